// The particle emitter under a seeded headless engine at fixed 0.25 s frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/headless/HeadlessEngine.h"
#include "platform/particles.h"

using namespace Quillmoth;

namespace {

// A quarter is exact in binary, so four frames add up to exactly 1 s and the expected counts can
// sit right on a lifetime or a duration.
constexpr double kFrame = 0.25;

EngineConfig SeededConfig(uint64_t seed) {
    EngineConfig c;
    c.randomSeed = seed;
    return c;
}

// An engine with one emitter that emits nothing until a test gives it a rate or a burst. A test
// sets its values first, calls Play and then steps, since particles appear only during a frame.
// The engine has to outlive emitter, which points at the component in its scene and is not deleted
// here.
struct EmitterFixture {
    explicit EmitterFixture(uint64_t seed = 7) : h(SeededConfig(seed)) {
        emitter = h.GetScene().CreateNode("sparks")->AddComponent<ParticleEmitter>();
        emitter->SetLifetime(100.0f, 100.0f);  // outlives every test unless a test says otherwise
        emitter->SetEmissionRate(0.0f);
    }
    // The particle count after each of `frames` frames.
    std::vector<int> Counts(int frames) {
        std::vector<int> n;
        for (int i = 0; i < frames; ++i) {
            h.Step(kFrame);
            n.push_back(emitter->GetParticleCount());
        }
        return n;
    }
    HeadlessEngine h;
    ParticleEmitter* emitter = nullptr;
};

TEST(Particles, RateEmitsWholeParticlesAndCarriesTheFraction) {
    // Whole particles come from a running sum. Rate 10 adds 2.5 a frame, so the sum goes 2.5, 5,
    // 7.5, 10 and the counts are 2, 5, 7, 10; rate 1 needs four frames for its first particle.
    const struct {
        float rate;
        std::vector<int> counts;
    } cases[] = {
        {4, {1, 2, 3, 4}},
        {10, {2, 5, 7, 10}},  // 2.5 per frame
        {1, {0, 0, 0, 1}},
        {0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EmitterFixture f;
        f.emitter->SetEmissionRate(c.rate);
        f.emitter->Play();
        EXPECT_EQ(f.Counts(4), c.counts) << "rate " << c.rate;
    }
}

TEST(Particles, RateChangesWhilePlaying) {
    EmitterFixture f;
    f.emitter->SetEmissionRate(4);
    f.emitter->Play();
    f.h.StepFrames(4, kFrame);
    f.emitter->SetEmissionRate(8);
    EXPECT_EQ(f.Counts(4), (std::vector<int>{6, 8, 10, 12}));
}

TEST(Particles, ParticlesDieAtTheEndOfTheirLifetime) {
    EmitterFixture f;
    f.emitter->SetBurstCount(5);
    f.emitter->SetLifetime(1.0f, 1.0f);
    f.emitter->SetDuration(0.0f);
    f.emitter->SetLoop(false);  // the burst only
    f.emitter->Play();
    // The burst appears in frame 1 at age 0, so frame 4 sees age 0.75 and frame 5 age 1. A
    // particle goes as soon as its age reaches its lifetime, not a frame later.
    EXPECT_EQ(f.Counts(5), (std::vector<int>{5, 5, 5, 5, 0}));
    EXPECT_FALSE(f.emitter->IsEmitting());
    EXPECT_FALSE(f.emitter->IsAlive());
}

TEST(Particles, RandomLifetimesStayInTheirRange) {
    EmitterFixture f;
    f.emitter->SetBurstCount(40);
    f.emitter->SetLifetime(0.5f, 1.5f);
    f.emitter->SetDuration(0.0f);
    f.emitter->SetLoop(false);
    f.emitter->Play();
    f.h.Step(kFrame);
    for (const auto& p : f.emitter->Particles()) {
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.5f);
    }
    const std::vector<int> n = f.Counts(6);  // up to 1.75 s after emission
    // The burst has age 0 after the Step above, so n[i] belongs to age 0.25 * (i + 1): 0.25 s for
    // n[0], 0.75 s for n[2] and 1.5 s, the longest lifetime, for n[5].
    EXPECT_EQ(n[0], 40) << "nothing lives less than 0.5 s";
    EXPECT_GT(n[2], 0);
    EXPECT_LT(n[2], 40) << "some of the lifetimes are under 1 s";
    EXPECT_EQ(n[5], 0);
    EXPECT_FALSE(f.emitter->IsAlive());
}

TEST(Particles, DurationEndsTheEmissionAndLoopStartsItOver) {
    {
        EmitterFixture f;
        f.emitter->SetEmissionRate(10);
        f.emitter->SetDuration(1.0f);
        f.emitter->SetLoop(false);
        f.emitter->Play();
        // At 2.5 a frame the 1 s duration ends with frame 4 and 10 particles; the count then
        // stands still because they live 100 s.
        EXPECT_EQ(f.Counts(6), (std::vector<int>{2, 5, 7, 10, 10, 10}));
        EXPECT_FALSE(f.emitter->IsEmitting());
        EXPECT_TRUE(f.emitter->IsAlive()) << "its particles still live";
    }
    {
        EmitterFixture f;
        f.emitter->SetDuration(0.75f);
        f.emitter->SetBurstCount(3);
        f.emitter->SetLoop(true);
        f.emitter->Play();
        // A cycle of 0.75 s is three frames. It starts over within the frame that completes it, so
        // bursts fall in frames 1, 3 and 6.
        EXPECT_EQ(f.Counts(7), (std::vector<int>{3, 3, 6, 6, 6, 9, 9})) << "a burst at every cycle";
        EXPECT_TRUE(f.emitter->IsEmitting());
    }
}

TEST(Particles, CapHoldsWithoutNewStorage) {
    EmitterFixture f;
    f.emitter->SetMaxParticles(5);
    f.emitter->SetEmissionRate(100);
    f.emitter->Play();
    f.h.Step(kFrame);
    // Taken after the first frame, when the cap is reached; a later reallocation would change the
    // address.
    const ParticleEmitter::Particle* storage = f.emitter->Particles().data();
    EXPECT_EQ(f.Counts(3), (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(f.emitter->Particles().data(), storage);

    // Dying and re-emitting under the cap reuses the same storage too.
    f.emitter->SetLifetime(0.25f, 0.25f);
    f.h.StepFrames(4, kFrame);
    EXPECT_EQ(f.emitter->GetParticleCount(), 5);
    EXPECT_EQ(f.emitter->Particles().data(), storage);
}

TEST(Particles, MotionFollowsDirectionSpeedAndGravity) {
    EmitterFixture f;
    f.emitter->SetBurstCount(1);
    f.emitter->SetDuration(0.0f);
    f.emitter->SetLoop(false);
    f.emitter->SetStartSpeed(100, 100);
    f.emitter->SetDirection(0.0f);  // +x
    f.emitter->SetGravity({0, -100});
    f.emitter->Play();
    f.h.Step(kFrame);  // emitted at the origin
    ASSERT_EQ(f.emitter->GetParticleCount(), 1);
    EXPECT_EQ(f.emitter->Particles()[0].position, (Vec2{0, 0}));
    f.h.Step(kFrame);
    // Gravity changes the velocity before the velocity moves the particle: the y speed is -100 *
    // 0.25 = -25 and y is -25 * 0.25 = -6.25. Moving first would leave y at 0 in this frame.
    const auto& p = f.emitter->Particles()[0];
    EXPECT_NEAR(p.velocity.x, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.velocity.y, -25.0f);
    EXPECT_NEAR(p.position.x, 25.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.position.y, -6.25f);
}

TEST(Particles, SpreadStaysInsideTheCone) {
    EmitterFixture f;
    f.emitter->SetBurstCount(50);
    f.emitter->SetDuration(0.0f);
    f.emitter->SetLoop(false);
    f.emitter->SetDirection(90.0f);
    f.emitter->SetSpread(60.0f);  // 60 to 120 degrees
    f.emitter->Play();
    f.h.Step(kFrame);
    float minX = 0, maxX = 0;
    for (const auto& p : f.emitter->Particles()) {
        const float deg = std::atan2(p.velocity.y, p.velocity.x) / kDegToRad;
        EXPECT_GE(deg, 60.0f - 1e-3f);
        EXPECT_LE(deg, 120.0f + 1e-3f);
        minX = std::min(minX, p.velocity.x);
        maxX = std::max(maxX, p.velocity.x);
    }
    // No start speed is set, so this leans on the default: at the edge of the cone x is half the
    // speed, which must therefore be over 40 to pass 20.
    EXPECT_LT(minX, -20.0f) << "spread to both sides";
    EXPECT_GT(maxX, 20.0f);
}

TEST(Particles, SeededEnginesRepeatTheirParticles) {
    auto run = [](uint64_t seed) {
        EmitterFixture f(seed);
        f.emitter->SetEmissionRate(20);
        f.emitter->SetStartSpeed(50, 150);
        f.emitter->SetSpread(180);
        f.emitter->SetStartSize(5, 15);
        f.emitter->Play();
        f.h.StepFrames(4, kFrame);
        std::vector<float> v;
        for (const auto& p : f.emitter->Particles())
            v.insert(v.end(), {p.position.x, p.position.y, p.startSize});
        return v;
    };
    const std::vector<float> a = run(11);
    // 20 a second for 1 s gives 20 particles of three floats. The size check also keeps the
    // comparisons below from passing on empty vectors.
    EXPECT_EQ(a.size(), 60u);
    EXPECT_EQ(run(11), a);
    EXPECT_NE(run(12), a);
}

TEST(Particles, StopEndsEmissionAndMayClear) {
    EmitterFixture f;
    f.emitter->SetEmissionRate(8);
    f.emitter->Play();
    f.h.StepFrames(2, kFrame);
    f.emitter->Stop();
    f.h.StepFrames(2, kFrame);
    EXPECT_EQ(f.emitter->GetParticleCount(), 4);
    EXPECT_TRUE(f.emitter->IsAlive());
    f.emitter->Stop(true);
    EXPECT_EQ(f.emitter->GetParticleCount(), 0);
    EXPECT_FALSE(f.emitter->IsAlive());
}

TEST(Particles, FillsOneQuadPerParticleAndRefillsOnlyWhileAlive) {
    EmitterFixture f;
    f.emitter->SetBurstCount(3);
    f.emitter->SetDuration(0.0f);
    f.emitter->SetLoop(false);
    f.emitter->SetLifetime(1.0f, 1.0f);
    f.emitter->SetStartSize(10, 10);
    f.emitter->SetSizeOverLife(Curve::Linear(0, 1, 1, 0.5f));
    f.emitter->SetColorOverLife({1, 0, 0, 1}, {0, 0, 1, 0});
    f.emitter->SetColor({1, 1, 1, 0.5f});  // the tint
    f.emitter->Play();
    f.h.Step(kFrame);
    f.h.Step(kFrame);  // a quarter of the way through a 1 s life

    Geometry g;
    f.emitter->OnFill(g);
    ASSERT_EQ(g.Batches().size(), 1u);
    const auto& batch = g.Batches()[0];
    EXPECT_EQ(batch.texture, nullptr);
    EXPECT_EQ(batch.vertices.size(), 12u);
    EXPECT_EQ(batch.indices.size(), 18u);
    // Vertices 0 and 2 are opposite corners, so their distance in x is the drawn size.
    const Geometry::Vertex& bl = batch.vertices[0];
    const Geometry::Vertex& tr = batch.vertices[2];
    EXPECT_FLOAT_EQ(tr.position.x - bl.position.x, 8.75f) << "size 10 times 0.875 at a quarter of life";
    EXPECT_FLOAT_EQ(bl.color.r, 0.75f);
    EXPECT_FLOAT_EQ(bl.color.b, 0.25f);
    EXPECT_FLOAT_EQ(bl.color.a, 0.375f) << "0.75 over life times the tint's 0.5";

    uint64_t revision = f.emitter->Revision();
    f.h.Step(kFrame);
    EXPECT_GT(f.emitter->Revision(), revision) << "alive: a new fill every frame";
    f.h.StepFrames(2, kFrame);  // the last frame removes them
    EXPECT_EQ(f.emitter->GetParticleCount(), 0);
    // Read again after the particles are gone, because the frame that removed them may have raised
    // it too.
    revision = f.emitter->Revision();
    f.h.StepFrames(3, kFrame);
    EXPECT_EQ(f.emitter->Revision(), revision) << "idle: nothing to fill";
}

TEST(Particles, ThreeColourKeysBlendThroughTheMiddle) {
    // No engine is needed, since the colour follows from the keys and the given point of life
    // alone. The middle key sits at 0.5, so 0.25 is halfway from the first to the second key: red
    // 0.5 and green 0.5.
    ParticleEmitter e;
    e.SetColorOverLife({1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0});
    const struct {
        float life;
        Color c;
    } cases[] = {{0, {1, 0, 0, 1}},
                 {0.25f, {0.5f, 0.5f, 0, 1}},
                 {0.5f, {0, 1, 0, 1}},
                 {0.75f, {0, 0.5f, 0.5f, 0.5f}},
                 {1, {0, 0, 1, 0}}};
    for (const auto& k : cases)
        EXPECT_EQ(e.ColorOverLife(k.life), k.c) << "life " << k.life;
}

TEST(Particles, PlaysOnEnableByDefault) {
    HeadlessEngine h;
    Node* n = h.GetScene().CreateNode("auto");
    // The emitter is added to an inactive node to show that adding it does not start it; enabling
    // the node does, without a call to Play.
    n->SetActive(false);
    auto* e = n->AddComponent<ParticleEmitter>();
    EXPECT_FALSE(e->IsEmitting());
    n->SetActive(true);
    EXPECT_TRUE(e->IsEmitting());
    h.Step(kFrame);
    EXPECT_GT(e->GetParticleCount(), 0);
}

}  // namespace
