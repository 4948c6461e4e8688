// curve.h: keyframed curves of one float value over time, and the time-wrap helpers they use.
//
// A Curve is a list of keys (time, value, in tangent, out tangent), kept sorted by time. Between two
// keys the value follows a cubic Hermite segment shaped by the left key's out tangent and the right
// key's in tangent (slopes in value per second). Before the first key the curve holds the first
// key's value, after the last key the last key's value; an empty curve is 0 everywhere. An infinite
// out tangent on a key holds its value up to the next key (a step).
//
// Curves are the easing of tweens (tween.h), the tracks of animation clips (animation.h) and the
// size over life of particles (particles.h). Evaluate allocates nothing.
// Thread rule: plain values; a curve may be read from any thread while nobody changes it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace Quillmoth {

// How a time outside a range is brought back into it.
enum class CurveWrap {
    Clamp,     // held at the nearer end
    Loop,      // repeats from the start
    PingPong,  // runs forwards, then backwards, then forwards again
};

// `t` repeated into [0, length): 2.5 in a length of 1 is 0.5. A length <= 0 gives 0.
float WrapRepeat(float t, float length);
// `t` bounced between 0 and length: 1.25 in a length of 1 is 0.75. A length <= 0 gives 0.
float WrapPingPong(float t, float length);
// `t` brought into [start, end] by the given wrap.
float WrapTime(float t, float start, float end, CurveWrap wrap);

struct Keyframe {
    float time = 0.0f;        // seconds (or any unit the user of the curve chooses)
    float value = 0.0f;       // the value at this time
    float inTangent = 0.0f;   // slope arriving at this key, value per time unit
    float outTangent = 0.0f;  // slope leaving this key, value per time unit; infinite: a step
};

class Curve {
public:
    Curve() = default;
    Curve(std::initializer_list<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static Curve Linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1), starting and ending at rest (flat tangents: smoothstep-like).
    static Curve EaseInOut(float t0, float v0, float t1, float v1);
    // The same value everywhere.
    static Curve Constant(float value);

    // Inserts a key in time order (after keys of the same time); returns its index.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value, float inTangent = 0.0f, float outTangent = 0.0f) {
        return AddKey(Keyframe{time, value, inTangent, outTangent});
    }
    // Sets every key's tangents to the slope of straight lines between neighbouring keys (the
    // curve then runs through its keys piece by piece in straight lines).
    void MakeLinear();
    void Clear() { m_Keys.clear(); }

    bool Empty() const { return m_Keys.empty(); }
    std::size_t KeyCount() const { return m_Keys.size(); }
    const Keyframe& Key(std::size_t index) const { return m_Keys[index]; }
    const std::vector<Keyframe>& Keys() const { return m_Keys; }
    // Time of the first and the last key; 0 for an empty curve.
    float StartTime() const { return m_Keys.empty() ? 0.0f : m_Keys.front().time; }
    float EndTime() const { return m_Keys.empty() ? 0.0f : m_Keys.back().time; }

    // The value at time t (see the top of this file).
    float Evaluate(float t) const;
    // The value at t after wrapping t into [StartTime, EndTime].
    float Evaluate(float t, CurveWrap wrap) const;
    // The value of the last key at or before t, ignoring tangents (the first key's before it).
    float EvaluateStep(float t) const;

private:
    // Index of the first key whose time is greater than t.
    std::size_t UpperBound(float t) const;

    std::vector<Keyframe> m_Keys;  // sorted by time; equal times keep insertion order
};

}  // namespace Quillmoth
