// Curves, animation clips and the Animation component, at fixed 0.25 s frames.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/animation.h"
#include "platform/curve.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/widget.h"

using namespace Quillmoth;

namespace {

constexpr double kFrame = 0.25;
using Strings = std::vector<std::string>;

// ---- Curve ------------------------------------------------------------------------------------

TEST(Curve, LinearHoldsItsEndsAndRunsStraightBetween) {
    // The arguments are start time, start value, end time and end value. The slope is 20 / 2 = 10,
    // so 1.5 gives 10 + 0.5 * 10 = 15; before 1 and after 3 the end values hold.
    const Curve c = Curve::Linear(1, 10, 3, 30);
    const struct {
        float t, v;
    } cases[] = {{-5, 10}, {1, 10}, {1.5f, 15}, {2, 20}, {2.5f, 25}, {3, 30}, {9, 30}};
    for (const auto& k : cases)
        EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.v) << "t " << k.t;
}

TEST(Curve, HermiteSegmentsFollowTheirTangents) {
    // Time 0.5 is a quarter of the two seconds, and 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    const Curve ease = Curve::EaseInOut(0, 0, 2, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.15625f);  // smoothstep(0.25)
    EXPECT_FLOAT_EQ(ease.Evaluate(1.0f), 0.5f);
    // Leaving at slope 2, arriving flat: 0.5 * 1 + 0.125 * 2 at the middle.
    const Curve steep{{0, 0, 0, 2}, {1, 1, 0, 0}};
    EXPECT_FLOAT_EQ(steep.Evaluate(0.5f), 0.75f);
    // An infinite out tangent holds the key's value up to the next key.
    const float inf = std::numeric_limits<float>::infinity();
    // A key lists time, value, in tangent and out tangent. Infinity cannot go through the Hermite
    // formula, so the segment needs a case of its own; the value jumps to 5 exactly at the next
    // key.
    const Curve step{{0, 1, 0, inf}, {1, 5, 0, 0}};
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(Curve, EdgeCasesAndKeyOrder) {
    EXPECT_EQ(Curve().Evaluate(3), 0.0f);
    EXPECT_EQ(Curve::Constant(7).Evaluate(-1), 7.0f);
    // Keys arrive out of order, and AddKey returns the index where the key landed: time 1 goes
    // between 0 and 2, so index 1.
    Curve c;
    c.AddKey(2, 20);
    c.AddKey(0, 0);
    EXPECT_EQ(c.AddKey(1, 5), 1) << "inserted between, in time order";
    // Straightens the segments between the keys 0, 5 and 20: halfway through them the values are
    // 2.5 and 12.5.
    c.MakeLinear();
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 2.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 12.5f);
    // Stepping takes the last key at or before the time without blending, and the first key's
    // value for any earlier time.
    EXPECT_EQ(c.EvaluateStep(1.9f), 5.0f);
    EXPECT_EQ(c.EvaluateStep(-1.0f), 0.0f);
    EXPECT_EQ(c.EvaluateStep(2.0f), 20.0f);
}

TEST(Curve, WrapHelpers) {
    // At a whole length the helpers differ: repeat is back at 0 while ping-pong is at its far end,
    // 1. A negative time of -0.25 wraps to 0.75 or mirrors to 0.25, and a length of 0 gives 0 for
    // both.
    const struct {
        float t, length, repeat, pingPong;
    } cases[] = {
        {0.25f, 1, 0.25f, 0.25f},  {1.25f, 1, 0.25f, 0.75f}, {2.25f, 1, 0.25f, 0.25f},
        {-0.25f, 1, 0.75f, 0.25f}, {1.0f, 1, 0.0f, 1.0f},    {5.0f, 0, 0.0f, 0.0f},
    };
    for (const auto& k : cases) {
        EXPECT_FLOAT_EQ(WrapRepeat(k.t, k.length), k.repeat) << "t " << k.t;
        EXPECT_FLOAT_EQ(WrapPingPong(k.t, k.length), k.pingPong) << "t " << k.t;
    }
    const Curve c = Curve::Linear(0, 0, 2, 20);
    // On a curve of 2 seconds, 2.5 becomes 0.5 when looped, 1.5 on the way back of a ping-pong and
    // 2 when clamped, hence 5, 15 and 20.
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f, CurveWrap::Loop), 5.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f, CurveWrap::PingPong), 15.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f, CurveWrap::Clamp), 20.0f);
}

// ---- Animation --------------------------------------------------------------------------------

// A widget that records the sprite frames it is asked to show.
class FrameWidget : public Widget {
public:
    // Records repeated requests too, so the tests can see that a frame is asked for when it
    // changes and not on every step.
    bool SetSpriteFrame(const std::string& name) override {
        frames.push_back(name);
        return true;
    }
    Strings frames;  // every frame asked for, in order
};

// "Hero" (animated) with "Body" (a FrameWidget), "Body/Glow" (a Panel) and "Badge".
struct AnimFixture {
    // The members below are initialized in this order, and each one needs those before it: the
    // scene comes from the engine, the children from "Hero" and the components from their nodes.
    // Moving one up would use a pointer that is not set yet.
    HeadlessEngine h;
    Node* hero = h.GetScene().CreateNode("Hero");
    Node* body = hero->CreateChild("Body");
    Node* glow = body->CreateChild("Glow");
    Node* badge = hero->CreateChild("Badge");
    FrameWidget* widget = body->AddComponent<FrameWidget>();
    Panel* panel = glow->AddComponent<Panel>();
    Animation* anim = hero->AddComponent<Animation>();
    Strings events;  // events heard, in order

    AnimFixture() {
        // Track paths are relative to the node with the Animation, and "" is that node itself. The
        // sprite frames and events are added out of time order, so the tests also show that
        // playback goes by time and not by the order of adding.
        AnimationClip intro("intro", 1.0f);
        intro.AddTrack("", AnimProperty::PositionX, Curve::Linear(0, 0, 1, 100));
        intro.AddTrack("Body", AnimProperty::Alpha, Curve::Linear(0, 0, 0.5f, 1));
        intro.AddTrack("Body/Glow", AnimProperty::Alpha, Curve::Linear(0, 1, 1, 0));
        // The badge has to stay off until the key at 0.5 is reached. Blending between the two keys
        // would give 0.5 at 0.25 s, where the first row of the sampling test still expects it
        // inactive.
        intro.AddTrack("Badge", AnimProperty::Active, Curve{{0, 0}, {0.5f, 1}});
        intro.AddSpriteFrame("Body", 0.75f, "c");
        intro.AddSpriteFrame("Body", 0.0f, "a");
        intro.AddSpriteFrame("Body", 0.25f, "b");
        intro.AddEvent(1.0f, "end");
        intro.AddEvent(0.0f, "start");
        intro.AddEvent(0.5f, "mid");
        anim->AddClip(std::move(intro));

        // This clip has events at both of its ends, which makes the wrap visible: "end" of one
        // pass and "zero" of the next fall on the same moment.
        AnimationClip loop("loop", 1.0f, ClipWrap::Loop);
        loop.AddTrack("", AnimProperty::ScaleY, Curve::Linear(0, 1, 1, 2));
        loop.AddEvent(0.0f, "zero");
        loop.AddEvent(0.5f, "half");
        loop.AddEvent(1.0f, "end");
        anim->AddClip(std::move(loop));

        for (const char* e : {"start", "mid", "end", "zero", "half"}) {
            // The listener keeps a pointer to the fixture, so a fixture must stay where it was
            // built. The name is captured by value because the loop variable is gone when the
            // event fires.
            anim->AddEventListener(e, [this, e] { events.push_back(e); });
        }
    }
};

TEST(Animation, OnceClipSampledFrameByFrame) {
    AnimFixture f;
    ASSERT_TRUE(f.anim->Play("intro"));
    // Play shows the start at once; events wait for the frame step.
    EXPECT_EQ(f.hero->LocalPosition().x, 0.0f);
    EXPECT_EQ(f.widget->Alpha(), 0.0f);
    EXPECT_FALSE(f.badge->ActiveSelf());
    EXPECT_EQ(f.widget->frames, Strings{"a"});
    EXPECT_TRUE(f.events.empty());

    // Each row is the full state after one more frame, with the lists growing from the start of
    // the clip. Body alpha is done at 0.5 s and holds 1, and "b" is not asked for again at 0.5 s.
    // The last row runs a frame past the end: nothing moves and nothing fires.
    const struct Row {
        float x, bodyAlpha, glowAlpha;
        bool badge;
        Strings frames, events;
        bool playing;
    } rows[] = {
        {25, 0.5f, 0.75f, false, {"a", "b"}, {"start"}, true},
        {50, 1.0f, 0.5f, true, {"a", "b"}, {"start", "mid"}, true},
        {75, 1.0f, 0.25f, true, {"a", "b", "c"}, {"start", "mid"}, true},
        {100, 1.0f, 0.0f, true, {"a", "b", "c"}, {"start", "mid", "end"}, false},
        {100, 1.0f, 0.0f, true, {"a", "b", "c"}, {"start", "mid", "end"}, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        f.h.Step(kFrame);
        SCOPED_TRACE("after frame " + std::to_string(i + 1));
        EXPECT_FLOAT_EQ(f.hero->LocalPosition().x, r.x);
        EXPECT_FLOAT_EQ(f.widget->Alpha(), r.bodyAlpha);
        EXPECT_FLOAT_EQ(f.panel->Alpha(), r.glowAlpha);
        EXPECT_EQ(f.badge->ActiveSelf(), r.badge);
        EXPECT_EQ(f.widget->frames, r.frames);
        EXPECT_EQ(f.events, r.events);
        EXPECT_EQ(f.anim->IsPlaying(), r.playing);
        EXPECT_EQ(f.anim->IsPlaying("intro"), r.playing);
    }
}

TEST(Animation, LoopClipFiresItsEventsOnEveryPass) {
    AnimFixture f;
    f.anim->Play("loop");
    f.h.StepFrames(3, kFrame);
    EXPECT_FLOAT_EQ(f.hero->LocalScale().y, 1.75f);
    // The fourth frame reaches 1.0 exactly. That counts as the start of the next pass, so the
    // scale is 1 again and not the 2 of the clip's end.
    f.h.Step(kFrame);
    EXPECT_FLOAT_EQ(f.hero->LocalScale().y, 1.0f) << "wrapped to the start";
    f.h.StepFrames(4, kFrame);
    // Eight frames are 2 seconds. The two wraps, at 1 s and 2 s, each give "end" and then "zero";
    // the first "zero" belongs to the start.
    EXPECT_EQ(f.events, (Strings{"zero", "half", "end", "zero", "half", "end", "zero"}));
    EXPECT_TRUE(f.anim->IsPlaying("loop"));
    EXPECT_FALSE(f.anim->IsPlaying("intro"));

    // One long frame over two whole passes: each pass's events, in order.
    f.events.clear();
    // Time is at 0 and its "zero" has already fired, so it must not come again. The 2.25 s then
    // cross 0.5, the wrap, 0.5, the wrap, and stop at 0.25.
    f.h.Step(2.25);
    EXPECT_EQ(f.events, (Strings{"half", "end", "zero", "half", "end", "zero"}));
    EXPECT_FLOAT_EQ(f.anim->Time(), 0.25f);
}

TEST(Animation, JumpToEndShowsTheEndAndFiresNothing) {
    AnimFixture f;
    f.anim->Play("intro");
    f.h.Step(kFrame);
    // The jump goes from 0.25 s straight to the final values and stops playback. "mid" and "end"
    // are skipped, not delayed: the four frames after it add no event.
    f.anim->JumpToEnd();
    EXPECT_EQ(f.hero->LocalPosition().x, 100.0f);
    EXPECT_EQ(f.panel->Alpha(), 0.0f);
    EXPECT_TRUE(f.badge->ActiveSelf());
    EXPECT_EQ(f.widget->frames.back(), "c");
    EXPECT_FALSE(f.anim->IsPlaying());
    f.h.StepFrames(4, kFrame);
    EXPECT_EQ(f.events, Strings{"start"});
}

TEST(Animation, SampleShowsAClipWithoutPlayingIt) {
    AnimFixture f;
    // Sampling writes the values of a moment at once and may go backwards. It asks for the sprite
    // frame of that moment only: "c" at 0.75 s, without "a" and "b" before it.
    EXPECT_TRUE(f.anim->Sample("intro", 0.75f));
    EXPECT_EQ(f.hero->LocalPosition().x, 75.0f);
    EXPECT_EQ(f.widget->frames, Strings{"c"});
    EXPECT_TRUE(f.anim->Sample("intro", 0.25f));
    EXPECT_EQ(f.widget->frames, (Strings{"c", "b"}));
    EXPECT_FALSE(f.anim->IsPlaying());
    f.h.StepFrames(2, kFrame);
    EXPECT_TRUE(f.events.empty());
}

TEST(Animation, SpeedAndTimeScale) {
    const struct {
        float speed, timeScale;
        bool ignoreTimeScale;
        float x;  // after two frames of 0.25 s
    } cases[] = {
        {1, 1, false, 50},    {2, 1, false, 100},  {0.5f, 1, false, 25},
        {1, 0.5f, false, 25}, {1, 0.5f, true, 50},
    };
    // The position is 100 * 0.5 s * speed * time scale, for example 100 * 0.5 * 0.5 = 25 at half
    // speed; with ignoreTimeScale the last factor drops out. A fresh fixture for each row keeps an
    // engine's time scale from reaching the next.
    for (const auto& c : cases) {
        AnimFixture f;
        f.anim->SetSpeed(c.speed);
        f.anim->SetIgnoreTimeScale(c.ignoreTimeScale);
        f.h.GetEngine().SetTimeScale(c.timeScale);
        f.anim->Play("intro");
        f.h.StepFrames(2, kFrame);
        EXPECT_FLOAT_EQ(f.hero->LocalPosition().x, c.x)
            << "speed " << c.speed << " time scale " << c.timeScale << " ignore " << c.ignoreTimeScale;
    }
}

TEST(Animation, DisablingPausesAndPlayAutomaticallyRestartsOnEnable) {
    AnimFixture f;
    f.anim->Play("intro");
    f.h.Step(kFrame);
    // Disabling stops the clock but not the playback: two frames leave x at 25, IsPlaying stays
    // true, and the next enabled frame goes on to 50.
    f.anim->SetEnabled(false);
    f.h.StepFrames(2, kFrame);
    EXPECT_EQ(f.hero->LocalPosition().x, 25.0f);
    EXPECT_TRUE(f.anim->IsPlaying());
    f.anim->SetEnabled(true);
    f.h.Step(kFrame);
    EXPECT_EQ(f.hero->LocalPosition().x, 50.0f) << "resumed";

    f.anim->SetDefaultClip("loop");
    f.anim->SetPlayAutomatically(true);
    // With automatic play on, becoming active again does not resume "intro" but starts the default
    // clip from 0.
    f.hero->SetActive(false);
    f.hero->SetActive(true);
    EXPECT_TRUE(f.anim->IsPlaying("loop"));
    EXPECT_EQ(f.anim->Time(), 0.0f);
    EXPECT_EQ(f.hero->LocalScale().y, 1.0f);
}

TEST(Animation, ListenerPlayingAnotherClipDropsTheRestOfThePass) {
    AnimFixture f;
    AnimationClip twin("twin", 1.0f);
    // Two events share the time 0.5, so one of them is still waiting when the listener of the
    // other changes the clip.
    twin.AddEvent(0.5f, "first");
    twin.AddEvent(0.5f, "second");
    twin.AddEvent(0.75f, "late");
    f.anim->AddClip(std::move(twin));
    f.anim->AddEventListener("first", [&] {
        f.events.push_back("first");
        f.anim->Play("loop");
    });
    f.anim->AddEventListener("second", [&] { f.events.push_back("second"); });
    f.anim->AddEventListener("late", [&] { f.events.push_back("late"); });
    f.anim->Play("twin");
    f.h.Step(0.75);  // reaches first, second and late in one frame
    EXPECT_EQ(f.events, Strings{"first"});
    EXPECT_TRUE(f.anim->IsPlaying("loop"));
    // The event at 0 of the new clip is not lost by the switch; it fires on the first step after
    // it, while "half" at 0.5 is still ahead.
    f.h.Step(kFrame);
    EXPECT_EQ(f.events, (Strings{"first", "zero"})) << "the new clip's events start next frame";
}

TEST(Animation, EndOfAOnceClipMayPlayAgainOrDestroyTheNode) {
    {
        AnimFixture f;
        // The listener runs while "intro" is finishing. The end of a clip may stop playback only
        // if that clip is still the one playing, or it would stop the "loop" just started.
        f.anim->AddEventListener("end", [&] { f.anim->Play("loop"); });
        f.anim->Play("intro");
        f.h.StepFrames(4, kFrame);
        EXPECT_TRUE(f.anim->IsPlaying("loop")) << "the end left playback alone after the listener";
        f.h.Step(kFrame);
        EXPECT_EQ(f.events.back(), "zero");
    }
    {
        AnimFixture f;
        // The Ref turns false once the node is destroyed, whereas the plain pointer in the fixture
        // would dangle. The Animation is destroyed along with its node, in the middle of its own
        // event, and must not touch itself or fire "end" afterwards.
        Ref<Node> hero = f.hero;
        f.anim->AddEventListener("mid", [&] { hero->Destroy(); });
        f.anim->Play("intro");
        f.h.StepFrames(2, kFrame);
        EXPECT_FALSE(hero);
        f.h.StepFrames(3, kFrame);
        EXPECT_EQ(f.events, (Strings{"start", "mid"}));
    }
}

TEST(Animation, ListenersMayRemoveThemselvesWhileCalled) {
    AnimFixture f;
    int a = 0, b = 0;
    // Declared ahead of the listener that captures it by reference, as the id is known only when
    // AddEventListener returns.
    int idA = 0;
    idA = f.anim->AddEventListener("zero", [&] {
        ++a;
        f.anim->RemoveEventListener(idA);
    });
    f.anim->AddEventListener("zero", [&] { ++b; });
    f.anim->Play("loop");
    f.h.StepFrames(8, kFrame);  // "zero" fires three times
    // The listener is called once although it takes itself out during the call, and the one
    // registered after it misses none of the three events at 0, 1 and 2 s.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
}

TEST(Animation, BadNamesAndPathsWarn) {
    AnimFixture f;
    Testing::LogCapture log;
    EXPECT_FALSE(f.anim->Play("missing"));
    EXPECT_TRUE(log.Contains("\"missing\""));
    AnimationClip lost("lost", 1.0f);
    // An unknown clip makes Play fail, but an unknown path only costs its track: Play returns true
    // with a warning that names the path, and the clip runs to its end after four frames.
    lost.AddTrack("Nowhere/Node", AnimProperty::PositionY, Curve::Linear(0, 0, 1, 1));
    f.anim->AddClip(std::move(lost));
    EXPECT_TRUE(f.anim->Play("lost"));
    EXPECT_TRUE(log.Contains("\"Nowhere/Node\""));
    f.h.StepFrames(4, kFrame);
    EXPECT_FALSE(f.anim->IsPlaying());
}

}  // namespace
