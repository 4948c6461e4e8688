// particles.h: a particle emitter drawn as a widget: one quad per particle.
//
// Emission: `rate` particles per second (a fractional part carries over to the next frame) for
// `duration` seconds after Play, plus `burst` particles at once in the first frame after Play. With
// loop set the emission starts over at the end of each duration (with a new burst); without it the
// emitter stops emitting at the end and the particles alive live out their lives. A duration of 0
// without loop emits the burst only.
// Each particle is given, from the engine's random source (so a seeded engine repeats itself): a
// lifetime, a speed and a size from their ranges, and a direction within `spread` degrees (the whole
// width of the cone) centred on `direction` degrees (0: +x, 90: up). It then moves by its velocity,
// which gravity changes, and its size follows the size-over-life curve (a factor over life 0..1;
// none: 1) and its colour the two or three colour keys (evenly spaced over life, blended; times the
// widget's tint and alpha).
// Space: particles live in the emitter node's local space (they move with the node); the emitter
// sits at the node's origin.
// Order within a frame: particles age and move, those past their lifetime go, then new ones are
// emitted at the origin with age 0. At most MaxParticles live at once: emissions over the cap are
// dropped. Particle storage is reserved for the cap, so emitting allocates nothing.
// Thread rule: main thread only.
#pragma once

#include <vector>

#include "platform/curve.h"
#include "platform/widget.h"

namespace Quillmoth {

class ParticleEmitter : public Widget {
public:
    struct Particle {
        Vec2 position;            // local design units
        Vec2 velocity;            // local design units per second
        float age = 0.0f;         // seconds since emission
        float lifetime = 1.0f;    // seconds it lives
        float startSize = 10.0f;  // design units, before the size-over-life factor
    };

    ParticleEmitter();
    const char* ClassName() const override { return "ParticleEmitter"; }
    QM_CLONEABLE(ParticleEmitter)

    // ---- emission
    float EmissionRate() const { return m_Rate; }
    // Particles per second; may change while playing (negative counts as 0).
    void SetEmissionRate(float perSecond) { m_Rate = perSecond > 0.0f ? perSecond : 0.0f; }
    int BurstCount() const { return m_Burst; }
    void SetBurstCount(int count) { m_Burst = count > 0 ? count : 0; }
    float Duration() const { return m_Duration; }
    void SetDuration(float seconds) { m_Duration = seconds > 0.0f ? seconds : 0.0f; }
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    int MaxParticles() const { return m_Max; }
    // The cap; reserves storage for it. Lowering it below the live count drops the newest.
    void SetMaxParticles(int count);
    bool PlayOnEnable() const { return m_PlayOnEnable; }
    // Play each time the widget is enabled unless it is already emitting (default on).
    void SetPlayOnEnable(bool play) { m_PlayOnEnable = play; }
    bool IgnoreTimeScale() const { return m_IgnoreTimeScale; }
    void SetIgnoreTimeScale(bool ignore) { m_IgnoreTimeScale = ignore; }

    // ---- particles
    // Seconds; the ranges are inclusive and swapped when given the wrong way round.
    void SetLifetime(float minSeconds, float maxSeconds);
    void SetStartSpeed(float minUnitsPerSecond, float maxUnitsPerSecond);
    void SetStartSize(float minUnits, float maxUnits);
    // Degrees: the centre of the cone (0: +x, 90: up) and its whole width.
    void SetDirection(float degrees) { m_Direction = degrees; }
    void SetSpread(float degrees) { m_Spread = degrees > 0.0f ? degrees : 0.0f; }
    // Acceleration, design units per second squared ({0, -500}: falling).
    void SetGravity(Vec2 gravity) { m_Gravity = gravity; }
    // Size factor over life (time 0 to 1); an empty curve means no change.
    void SetSizeOverLife(Curve curve) { m_SizeOverLife = std::move(curve); }
    void SetColorOverLife(Color start, Color end);
    void SetColorOverLife(Color start, Color middle, Color end);
    // Colour over life at a life fraction (0..1), before the tint.
    Color ColorOverLife(float life) const;
    // None: flat-coloured quads.
    void SetTexture(TexturePtr texture);
    const TexturePtr& GetTexture() const { return m_Texture; }

    // ---- control
    // Starts the emission cycle from the beginning (with its burst); live particles carry on.
    void Play();
    // Stops emitting; with clear, removes the live particles too.
    void Stop(bool clear = false);
    bool IsEmitting() const { return m_Emitting; }
    // Emitting, or particles still alive.
    bool IsAlive() const { return m_Emitting || !m_Particles.empty(); }
    int GetParticleCount() const { return static_cast<int>(m_Particles.size()); }
    const std::vector<Particle>& Particles() const { return m_Particles; }

    void OnFill(Geometry& out) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Simulate(float dt);
    void Emit(int count);

    float m_Rate = 10.0f;            // particles per second
    int m_Burst = 0;                 // particles at the start of each cycle
    float m_Duration = 5.0f;         // seconds of emission per cycle
    bool m_Loop = true;              // cycles repeat
    int m_Max = 100;                 // most particles alive at once
    bool m_PlayOnEnable = true;      // Play when enabled (unless emitting)
    bool m_IgnoreTimeScale = false;  // simulate by real time
    float m_LifeMin = 1.0f;          // seconds
    float m_LifeMax = 1.0f;          // seconds
    float m_SpeedMin = 100.0f;       // design units per second
    float m_SpeedMax = 100.0f;       // design units per second
    float m_SizeMin = 10.0f;         // design units
    float m_SizeMax = 10.0f;         // design units
    float m_Direction = 90.0f;       // degrees, 0 is +x
    float m_Spread = 0.0f;           // degrees, whole width of the cone
    Vec2 m_Gravity;                  // design units per second squared
    Curve m_SizeOverLife;            // size factor over life; empty: 1
    Color m_ColorKeys[3] = {{1, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 1, 0}};  // start, (middle,) end
    int m_ColorKeyCount = 2;                                            // 2 or 3 keys in use
    TexturePtr m_Texture;  // drawn on every quad; none: flat colour

    std::vector<Particle> m_Particles;  // live particles, oldest first; capacity >= m_Max
    bool m_Emitting = false;            // the emission cycle runs
    bool m_BurstPending = false;        // the burst goes out in the next frame
    float m_CycleTime = 0.0f;           // seconds into the current emission cycle
    float m_EmitCarry = 0.0f;           // fraction of a particle owed to the next frame
};

}  // namespace Quillmoth
