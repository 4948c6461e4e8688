/*
 * Evaluates keyframed curves by finding the segment around a time and blending its two keys with
 * cubic Hermite weights. Insertion and evaluation share one binary search, which relies on the
 * keys being sorted; AddKey keeps that order. Wrapped evaluation first folds the time into the
 * curve's range, then evaluates as usual.
 */
#include "platform/curve.h"

#include <cmath>

namespace Quillmoth {

float WrapRepeat(float t, float length) {
    // Written as a negation so that a NaN length also gives 0.
    if (!(length > 0.0f)) return 0.0f;
    float r = std::fmod(t, length);
    // fmod keeps the sign of t: -0.25 in a length of 1 stays -0.25 and becomes 0.75 here.
    if (r < 0.0f) r += length;
    // fmod of a tiny negative value can round up to exactly `length`.
    return r >= length ? 0.0f : r;
}

float WrapPingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    // One full period is there and back: -0.25 in a length of 1 wraps to 1.75, which mirrors to
    // 0.25.
    const float r = WrapRepeat(t, 2.0f * length);
    return r <= length ? r : 2.0f * length - r;
}

float WrapTime(float t, float start, float end, CurveWrap wrap) {
    const float length = end - start;
    if (!(length > 0.0f)) return start;
    switch (wrap) {
        case CurveWrap::Clamp:
            return t < start ? start : (t > end ? end : t);
        case CurveWrap::Loop:
            // The end maps onto the start: in a range of 2 to 5, time 5 gives 2.
            return start + WrapRepeat(t - start, length);
        case CurveWrap::PingPong:
            return start + WrapPingPong(t - start, length);
    }
    return t;
}

Curve::Curve(std::initializer_list<Keyframe> keys) {
    m_Keys.reserve(keys.size());
    for (const Keyframe& k : keys)
        AddKey(k);
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    const float dt = t1 - t0;
    const float slope = dt != 0.0f ? (v1 - v0) / dt : 0.0f;
    return Curve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    return Curve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

Curve Curve::Constant(float value) {
    return Curve{{0.0f, value, 0, 0}};
}

std::size_t Curve::UpperBound(float t) const {
    std::size_t lo = 0, hi = m_Keys.size();
    // Keys before lo are at or before t, and keys from hi on are later.
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (m_Keys[mid].time <= t) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

int Curve::AddKey(const Keyframe& key) {
    const std::size_t at = UpperBound(key.time);
    m_Keys.insert(m_Keys.begin() + static_cast<std::ptrdiff_t>(at), key);
    return static_cast<int>(at);
}

void Curve::MakeLinear() {
    const std::size_t n = m_Keys.size();
    for (std::size_t i = 0; i < n; ++i) {
        Keyframe& k = m_Keys[i];
        k.inTangent = 0.0f;
        k.outTangent = 0.0f;
        if (i > 0) {
            const float dt = k.time - m_Keys[i - 1].time;
            // Keys at the same time keep a flat tangent, avoiding a division by zero.
            if (dt > 0.0f) k.inTangent = (k.value - m_Keys[i - 1].value) / dt;
        }
        if (i + 1 < n) {
            const float dt = m_Keys[i + 1].time - k.time;
            if (dt > 0.0f) k.outTangent = (m_Keys[i + 1].value - k.value) / dt;
        }
    }
}

float Curve::Evaluate(float t) const {
    if (m_Keys.empty()) return 0.0f;
    // The negated test also sends a NaN time to the first value.
    if (!(t > m_Keys.front().time)) return m_Keys.front().value;
    if (t >= m_Keys.back().time) return m_Keys.back().value;
    const std::size_t right = UpperBound(t);  // 1 .. size-1 here
    const Keyframe& a = m_Keys[right - 1];
    const Keyframe& b = m_Keys[right];
    const float dt = b.time - a.time;
    if (!(dt > 0.0f)) return b.value;
    // An infinite slope would spoil the sum below, so a step is settled first.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Slopes are per time unit while s runs from 0 to 1, hence the factor dt. With flat keys (0,
    // 0) and (2, 10), time 0.5 gives s = 0.25, h01 = 0.15625 and the value 1.5625.
    return h00 * a.value + h10 * (a.outTangent * dt) + h01 * b.value + h11 * (b.inTangent * dt);
}

float Curve::Evaluate(float t, CurveWrap wrap) const {
    if (m_Keys.empty()) return 0.0f;
    return Evaluate(WrapTime(t, StartTime(), EndTime(), wrap));
}

float Curve::EvaluateStep(float t) const {
    if (m_Keys.empty()) return 0.0f;
    // Among keys of equal time, the one added last wins.
    const std::size_t right = UpperBound(t);
    return right == 0 ? m_Keys.front().value : m_Keys[right - 1].value;
}

}  // namespace Quillmoth
