/*
 * Simulates a capped set of particles and draws them as tinted rectangles. Update is the frame
 * step: it ages and moves the live particles, emits the burst and the rate's share for the frame,
 * then marks the geometry as changed so that OnFill rebuilds it. Play and Stop switch emission and
 * its cycle; particles already out live on after Stop unless it is told to clear them.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine.h"

namespace Quillmoth {

namespace {

Color LerpColor(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// Lets the setters take a range in either order and still store the smaller value first.
void Ordered(float& lo, float& hi) {
    if (hi < lo) std::swap(lo, hi);
}

}  // namespace

ParticleEmitter::ParticleEmitter() {
    // Room for the full cap up front, so that emitting does not reallocate.
    m_Particles.reserve(static_cast<size_t>(m_Max));
}

void ParticleEmitter::SetMaxParticles(int count) {
    // A negative count becomes 0, which leaves Emit no room.
    m_Max = count > 0 ? count : 0;
    if (m_Particles.size() > static_cast<size_t>(m_Max)) {
        // Cuts from the end, where the newest particles are.
        m_Particles.resize(static_cast<size_t>(m_Max));
        MarkAsChanged();
    }
    m_Particles.reserve(static_cast<size_t>(m_Max));
}

void ParticleEmitter::SetLifetime(float minSeconds, float maxSeconds) {
    Ordered(minSeconds, maxSeconds);
    m_LifeMin = minSeconds;
    m_LifeMax = maxSeconds;
}

void ParticleEmitter::SetStartSpeed(float minUnitsPerSecond, float maxUnitsPerSecond) {
    Ordered(minUnitsPerSecond, maxUnitsPerSecond);
    m_SpeedMin = minUnitsPerSecond;
    m_SpeedMax = maxUnitsPerSecond;
}

void ParticleEmitter::SetStartSize(float minUnits, float maxUnits) {
    Ordered(minUnits, maxUnits);
    m_SizeMin = minUnits;
    m_SizeMax = maxUnits;
}

void ParticleEmitter::SetColorOverLife(Color start, Color end) {
    m_ColorKeys[0] = start;
    m_ColorKeys[1] = end;
    m_ColorKeyCount = 2;
    // Live particles take their colour from these keys when drawn, so they change at once. Speed,
    // size and lifetime ranges are read only at emission and need no redraw.
    MarkAsChanged();
}

void ParticleEmitter::SetColorOverLife(Color start, Color middle, Color end) {
    m_ColorKeys[0] = start;
    m_ColorKeys[1] = middle;
    m_ColorKeys[2] = end;
    m_ColorKeyCount = 3;
    MarkAsChanged();
}

Color ParticleEmitter::ColorOverLife(float life) const {
    const float t = Clamp01(life);
    if (m_ColorKeyCount == 2) return LerpColor(m_ColorKeys[0], m_ColorKeys[1], t);
    // Each half of life blends one pair of keys, rescaled to 0..1: life 0.25 is halfway from start
    // to middle, 0.75 halfway from middle to end.
    return t < 0.5f ? LerpColor(m_ColorKeys[0], m_ColorKeys[1], t * 2.0f)
                    : LerpColor(m_ColorKeys[1], m_ColorKeys[2], (t - 0.5f) * 2.0f);
}

void ParticleEmitter::SetTexture(TexturePtr texture) {
    if (texture == m_Texture) return;
    m_Texture = std::move(texture);
    MarkAsChanged();
}

void ParticleEmitter::Play() {
    m_Particles.reserve(static_cast<size_t>(m_Max));  // a copied emitter holds only what it copied
    m_Emitting = true;
    // Only flagged here: Update emits the burst after Simulate, so new particles are not aged in
    // their first frame.
    m_BurstPending = m_Burst > 0;
    m_CycleTime = 0.0f;
    m_EmitCarry = 0.0f;
}

void ParticleEmitter::Stop(bool clear) {
    m_Emitting = false;
    m_BurstPending = false;
    if (clear && !m_Particles.empty()) {
        m_Particles.clear();
        MarkAsChanged();
    }
}

void ParticleEmitter::OnEnable() {
    if (m_PlayOnEnable && !m_Emitting) Play();
}

void ParticleEmitter::Simulate(float dt) {
    // Compacts in place, keeping the oldest first (they are drawn first, below the newer ones).
    size_t w = 0;
    for (size_t r = 0; r < m_Particles.size(); ++r) {
        Particle p = m_Particles[r];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity changes first and the new value moves the particle. `w` never passes `r`, so no
        // unread particle is overwritten.
        p.velocity = p.velocity + m_Gravity * dt;
        p.position = p.position + p.velocity * dt;
        m_Particles[w++] = p;
    }
    m_Particles.resize(w);  // shrinking keeps the capacity
}

void ParticleEmitter::Emit(int count) {
    Engine* engine = Engine::Current();
    if (!engine || count <= 0) return;
    Random& random = engine->GetRandom();
    const int room = m_Max - static_cast<int>(m_Particles.size());
    // What does not fit under the cap is dropped, not saved for later.
    const int n = count < room ? count : room;
    for (int i = 0; i < n; ++i) {
        Particle p;
        p.lifetime = random.Range(m_LifeMin, m_LifeMax);
        const float speed = random.Range(m_SpeedMin, m_SpeedMax);
        // Half the spread lies on each side: direction 90 with spread 30 gives angles from 75 to
        // 105 degrees.
        const float angle = (m_Direction + random.Range(-0.5f * m_Spread, 0.5f * m_Spread)) * kDegToRad;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.startSize = random.Range(m_SizeMin, m_SizeMax);
        m_Particles.push_back(p);
    }
}

void ParticleEmitter::Update() {
    if (!m_Emitting && m_Particles.empty()) return;  // idle: nothing to do, nothing to draw
    const Engine* engine = Engine::Current();
    if (!engine) return;
    const FrameTime& ft = engine->Time();
    const float dt = m_IgnoreTimeScale ? ft.unscaledDeltaTime : ft.deltaTime;

    if (GetScene()) GetScene()->KeepAwake();  // an emitter between two particles
    Simulate(dt);
    if (m_Emitting) {
        if (m_BurstPending) {
            m_BurstPending = false;
            Emit(m_Burst);
        }
        // The part of this frame that falls inside the emission cycle emits at the rate.
        float emitSeconds = dt;
        // With duration 1, cycle time 0.95 and dt 0.1, only 0.05 seconds emit. The max covers a
        // cycle time already past the duration.
        if (!m_Loop && m_CycleTime + dt > m_Duration) emitSeconds = std::max(0.0f, m_Duration - m_CycleTime);
        m_CycleTime += dt;
        // Fractions carry over between frames: at rate 30 and dt 0.02 the carry goes 0.6, then
        // 1.2, which emits one particle and leaves 0.2. Without it low rates would emit nothing.
        m_EmitCarry += m_Rate * emitSeconds;
        const float whole = std::floor(m_EmitCarry);
        m_EmitCarry -= whole;
        Emit(static_cast<int>(whole));
        if (m_CycleTime >= m_Duration) {
            if (!m_Loop) {
                m_Emitting = false;
            } else if (m_Duration > 0.0f) {
                // The next cycle begins within this frame; its burst goes out now.
                m_CycleTime = WrapRepeat(m_CycleTime, m_Duration);
                Emit(m_Burst);
            }
        }
    }
    MarkAsChanged();  // particles moved, appeared or (the last ones) went
}

void ParticleEmitter::OnFill(Geometry& out) {
    const Color tint = m_Color;
    const Rect fullUv{0.0f, 0.0f, 1.0f, 1.0f};
    const bool sizeCurve = !m_SizeOverLife.Empty();
    for (const Particle& p : m_Particles) {
        // Avoids dividing by zero; such a particle counts as at the end of its life.
        const float life = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
        const float size = p.startSize * (sizeCurve ? m_SizeOverLife.Evaluate(life) : 1.0f);
        const float half = 0.5f * size;
        // The position is the centre, so the corner lies half a size away.
        out.AddRect(m_Texture, {p.position.x - half, p.position.y - half, size, size}, fullUv,
                    ColorOverLife(life) * tint);
    }
}

}  // namespace Quillmoth
