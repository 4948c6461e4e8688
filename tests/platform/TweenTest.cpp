// Tweens driven by the headless engine at fixed frame times (0.25 s: exact in binary floats).
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/tween.h"
#include "platform/widget.h"

using namespace Quillmoth;

namespace {

// Four frames make one second, so a one-second tween from 0 to 100 moves 25 per frame, and
// positions can be compared with exact equality.
constexpr double kFrame = 0.25;

// A widget that can be copied with its node.
class CopyableWidget : public Widget {
public:
    QM_CLONEABLE(CopyableWidget)
};

struct TweenFixture {
    HeadlessEngine h;
    Node* node = h.GetScene().CreateNode("mover");

    // A position tween from x 0 to x 100 over one second, not yet playing.
    TweenPosition* MakeX(TweenStyle style = TweenStyle::Once) {
        // No curve is set here, so the blend is linear unless a test sets one.
        auto* t = node->AddComponent<TweenPosition>();
        t->SetFrom({0, 0, 0});
        t->SetTo({100, 0, 0});
        t->SetDuration(1.0f);
        t->SetStyle(style);
        return t;
    }
    float X() const { return node->LocalPosition().x; }
    // x after each of `frames` frames.
    std::vector<float> Trace(int frames) {
        std::vector<float> xs;
        for (int i = 0; i < frames; ++i) {
            // Steps before reading, so the value at the start of play is not part of the trace.
            h.Step(kFrame);
            xs.push_back(X());
        }
        return xs;
    }
};

struct StyleCase {
    const char* name;
    TweenStyle style;
    std::vector<float> xs;  // x after each frame
};

TEST(Tween, StylesOverFrames) {
    // The fourth frame reaches the end of the second. Once stays at 100, loop wraps to 0 in that
    // same frame so 100 is never seen, and ping-pong shows 100 and then turns. The length of each
    // list also sets how many frames are run.
    const StyleCase cases[] = {
        {"once stops at the end", TweenStyle::Once, {25, 50, 75, 100, 100, 100}},
        {"loop starts over", TweenStyle::Loop, {25, 50, 75, 0, 25, 50, 75, 0}},
        {"ping-pong turns at both ends", TweenStyle::PingPong, {25, 50, 75, 100, 75, 50, 25, 0, 25}},
    };
    for (const StyleCase& c : cases) {
        TweenFixture f;
        TweenPosition* t = f.MakeX(c.style);
        t->PlayForward();
        EXPECT_EQ(f.X(), 0.0f) << c.name << ": playing applies the start value at once";
        EXPECT_EQ(f.Trace(static_cast<int>(c.xs.size())), c.xs) << c.name;
        EXPECT_EQ(t->IsPlaying(), c.style != TweenStyle::Once) << c.name;
        EXPECT_EQ(t->Enabled(), c.style != TweenStyle::Once)
            << c.name << ": a finished tween disables itself";
    }
}

// With a delay of 0.375 s the first frame leaves 0.125 s to wait. The second frame uses that up
// and plays its other 0.125 s, giving 12.5. Full steps of 25 follow, and the last is held at 100
// instead of reaching 112.5.
TEST(Tween, DelayWaitsAndTheRestOfTheFrameCounts) {
    struct Case {
        float delay;
        std::vector<float> xs;
    } cases[] = {
        {0.5f, {0, 0, 25, 50, 75, 100}},
        {0.375f, {0, 12.5f, 37.5f, 62.5f, 87.5f, 100}},  // 0.125 s of the second frame moves
    };
    for (const Case& c : cases) {
        TweenFixture f;
        TweenPosition* t = f.MakeX();
        t->SetDelay(c.delay);
        t->PlayForward();
        EXPECT_EQ(f.Trace(static_cast<int>(c.xs.size())), c.xs) << "delay " << c.delay;
    }
}

TEST(Tween, TimeScaleSlowsTweensUnlessTheyIgnoreIt) {
    TweenFixture f;
    Node* other = f.h.GetScene().CreateNode("real-time");
    TweenPosition* scaled = f.MakeX();
    auto* real = other->AddComponent<TweenPosition>();
    real->SetTo({100, 0, 0});
    real->SetDuration(1.0f);
    real->SetIgnoreTimeScale(true);
    scaled->PlayForward();
    real->PlayForward();
    // Two frames at half speed are 2 * 0.25 * 0.5 = 0.25 s of game time, so x is 25. The other
    // tween counts the full 0.5 s and is at 50.
    f.h.GetEngine().SetTimeScale(0.5f);
    f.h.StepFrames(2, kFrame);
    EXPECT_EQ(f.X(), 25.0f);
    EXPECT_EQ(other->LocalPosition().x, 50.0f);
    f.h.GetEngine().SetTimeScale(0.0f);
    f.h.Step(kFrame);
    EXPECT_EQ(f.X(), 25.0f) << "paused game time";
    EXPECT_EQ(other->LocalPosition().x, 75.0f);
}

TEST(Tween, CurveEasesTheBlend) {
    TweenFixture f;
    TweenPosition* t = f.MakeX();
    t->SetCurve(Curve::EaseInOut(0, 0, 1, 1));
    t->PlayForward();
    // Flat tangents: the blend is the smoothstep 3s^2 - 2s^3.
    EXPECT_EQ(f.Trace(4), (std::vector<float>{15.625f, 50, 84.375f, 100}));
}

TEST(Tween, ReverseRunsBackAndResetGoesToTheStartOfTheDirection) {
    TweenFixture f;
    TweenPosition* t = f.MakeX();
    int finished = 0;
    t->SetOnFinished([&] { ++finished; });
    t->PlayForward();
    f.h.StepFrames(4, kFrame);
    ASSERT_EQ(finished, 1);
    // The tween disabled itself when it finished, so playing has to enable it again. It runs back
    // from the end it reached, which makes 75 the first value.
    t->PlayReverse();
    EXPECT_TRUE(t->Enabled());
    EXPECT_EQ(f.Trace(4), (std::vector<float>{75, 50, 25, 0}));
    EXPECT_EQ(finished, 2) << "the callback is kept for the next play";

    t->ResetToBeginning();  // reverse: the beginning is 1
    EXPECT_EQ(f.X(), 100.0f);
    EXPECT_FALSE(t->IsPlaying()) << "reset does not play";
}

TEST(Tween, DisablingPausesAndEnablingResumes) {
    TweenFixture f;
    TweenPosition* t = f.MakeX();
    t->PlayForward();
    f.h.Step(kFrame);
    t->SetEnabled(false);
    // Time spent disabled must not be made up later: after these frames the tween goes on from 25
    // to 50.
    f.h.StepFrames(3, kFrame);
    EXPECT_EQ(f.X(), 25.0f);
    EXPECT_TRUE(t->IsPlaying()) << "paused, not finished";
    t->SetEnabled(true);
    EXPECT_EQ(f.Trace(3), (std::vector<float>{50, 75, 100}));

    // The same through the node: an inactive node pauses its tweens.
    t->ResetToBeginning();
    // The tween had finished and disabled itself, so it has to be played again. One frame brings
    // it to 25, and the frames spent inactive add nothing before the final 50.
    t->PlayForward();
    f.h.Step(kFrame);
    f.node->SetActive(false);
    f.h.StepFrames(2, kFrame);
    f.node->SetActive(true);
    EXPECT_EQ(f.Trace(1), (std::vector<float>{50}));
}

TEST(Tween, FinishedCallbackRunsOnceAfterTheTweenStopped) {
    TweenFixture f;
    TweenPosition* t = f.MakeX();
    int calls = 0;
    t->SetOnFinished([&] {
        ++calls;
        EXPECT_EQ(f.X(), 100.0f) << "the end value is applied first";
        EXPECT_FALSE(t->Enabled());
        EXPECT_FALSE(t->IsPlaying());
    });
    t->PlayForward();
    // Three frames bring the tween to 75, one short of the end. The fourth finishes it, and the
    // later frames show that a finished tween does not call back again.
    f.h.StepFrames(3, kFrame);
    EXPECT_EQ(calls, 0);
    f.h.Step(kFrame);
    EXPECT_EQ(calls, 1);
    f.h.StepFrames(4, kFrame);
    EXPECT_EQ(calls, 1);
}

TEST(Tween, FinishedCallbackMayBeginTheNextTweenOnTheSameNode) {
    TweenFixture f;
    int first = 0, second = 0;
    TweenPosition* out = TweenPosition::Begin(f.node, 1.0f, {100, 0, 0});
    out->SetOnFinished([&] {
        ++first;
        // Reuses this very component: it restarts with a callback of its own.
        TweenPosition* back = TweenPosition::Begin(f.node, 0.5f, {0, 0, 0});
        EXPECT_EQ(back, out);
        // Replaces the callback that is running at this moment, so the tween has to cope with its
        // callback changing during the call.
        back->SetOnFinished([&] { ++second; });
        TweenScale::Begin(f.node, 0.5f, {2, 2, 1});  // and adds another kind
    });
    // The last value is still 100 although the callback has already begun the way back, because
    // Begin starts from the current value. Over 0.5 s the next two frames then give 50 and 0.
    EXPECT_EQ(f.Trace(4), (std::vector<float>{25, 50, 75, 100}));
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(out->Enabled());
    EXPECT_EQ(f.Trace(3), (std::vector<float>{50, 0, 0}));
    EXPECT_EQ(first, 1) << "Begin replaced the first callback";
    EXPECT_EQ(second, 1);
    // One position tween, used twice, and the scale tween added by the callback.
    EXPECT_EQ(f.node->ComponentCount(), 2u);
}

TEST(Tween, FinishedCallbackMayDestroyTheNode) {
    TweenFixture f;
    // A Ref turns false once its node is gone, which a plain pointer could not show.
    Ref<Node> node = f.node;
    TweenScale* t = TweenScale::Begin(f.node, 0.5f, {2, 2, 1});
    t->SetOnFinished([&] { node->Destroy(); });
    f.h.StepFrames(2, kFrame);
    EXPECT_FALSE(node) << "destroyed at the end of the frame it finished in";
    // One more frame after the node is gone, to show that the loop no longer runs its tween.
    f.h.Step(kFrame);
}

TEST(Tween, BeginReusesTheTweenAndStartsFromTheCurrentValue) {
    TweenFixture f;
    TweenPosition* a = TweenPosition::Begin(f.node, 1.0f, {100, 0, 0});
    a->SetStyle(TweenStyle::Loop);
    f.h.StepFrames(2, kFrame);
    ASSERT_EQ(f.X(), 50.0f);
    // The new tween goes from the current 50 to 0 in four frames, so each takes 12.5 off. If the
    // loop style had been kept, the fourth frame would wrap back instead of ending at 0.
    TweenPosition* b = TweenPosition::Begin(f.node, 1.0f, {0, 0, 0});
    EXPECT_EQ(a, b);
    EXPECT_EQ(f.node->ComponentCount(), 1u);
    EXPECT_EQ(b->Style(), TweenStyle::Once) << "Begin is a one-off tween to a value";
    EXPECT_EQ(f.Trace(4), (std::vector<float>{37.5f, 25, 12.5f, 0}));
    EXPECT_FALSE(b->IsPlaying());
}

TEST(Tween, InstantTweenShowsTheEndAtOnceAndFinishesInItsNextFrame) {
    TweenFixture f;
    TweenPosition* t = TweenPosition::Begin(f.node, 0.0f, {40, 0, 0});
    int calls = 0;
    // The callback can still be set after Begin, although the end value is already applied,
    // because finishing waits for the next frame.
    t->SetOnFinished([&] { ++calls; });
    EXPECT_EQ(f.X(), 40.0f);
    f.h.Step(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t->Enabled());
}

TEST(Tween, BeginWithoutANodeWarns) {
    HeadlessEngine h;
    // Must exist before the call so that the warning is captured.
    Testing::LogCapture log;
    EXPECT_EQ(TweenAlpha::Begin(nullptr, 1.0f, 0.0f), nullptr);
    EXPECT_TRUE(log.Contains("TweenAlpha::Begin"));
}

TEST(Tween, EachKindDrivesItsProperty) {
    TweenFixture f;
    auto* widget = f.node->AddComponent<Widget>();
    f.node->SetLocalEulerAngles({0, 0, 10});
    // Read after the widget is set up and before any tween begins, so a higher number later comes
    // from the tweens.
    const uint64_t revision = widget->Revision();
    TweenRotation::Begin(f.node, 1.0f, {90, 0, 370});
    TweenScale::Begin(f.node, 1.0f, {3, 1, 1});
    TweenColor::Begin(f.node, 1.0f, Color{0, 0, 1, 1});
    f.h.StepFrames(2, kFrame);
    // Halfway from 10 to 370 is 190. Since 370 is the same angle as 10, the shortest way round
    // would not turn at all.
    EXPECT_EQ(f.node->LocalEulerAngles(), (Vec3{45, 0, 190})) << "per axis, no shortest way round";
    EXPECT_EQ(f.node->LocalScale(), (Vec3{2, 1, 1}));
    EXPECT_EQ(widget->GetColor(), (Color{0.5f, 0.5f, 1, 1}));
    EXPECT_GT(widget->Revision(), revision) << "the widget is asked to fill again";
}

TEST(Tween, AlphaFadesTheWidgetElseThePanel) {
    TweenFixture f;
    Node* withWidget = f.node;
    auto* widget = withWidget->AddComponent<Widget>();
    withWidget->AddComponent<Panel>();
    Node* panelOnly = f.h.GetScene().CreateNode("panel");
    auto* panel = panelOnly->AddComponent<Panel>();
    Node* bare = f.h.GetScene().CreateNode("bare");

    Testing::LogCapture log;
    // This node has both a widget and a panel, so it shows which of the two is chosen.
    TweenAlpha::Begin(withWidget, 1.0f, 0.0f);
    TweenAlpha::Begin(panelOnly, 1.0f, 0.0f);
    TweenAlpha::Begin(bare, 1.0f, 0.0f);
    f.h.StepFrames(2, kFrame);
    EXPECT_EQ(widget->Alpha(), 0.5f);
    EXPECT_EQ(withWidget->GetComponent<Panel>()->Alpha(), 1.0f) << "the widget takes precedence";
    EXPECT_EQ(panel->Alpha(), 0.5f);
    f.h.StepFrames(2, kFrame);
    // The bare node's tween has run for four frames by now, so a warning in every frame would be
    // counted here.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "a node with nothing to fade warns once";
    EXPECT_TRUE(log.Contains("\"bare\""));
}

TEST(Tween, ACopyKeepsItsSettingsButNotTheCallbackOrTheTarget) {
    TweenFixture f;
    auto* widget = f.node->AddComponent<CopyableWidget>();
    TweenAlpha* t = TweenAlpha::Begin(f.node, 1.0f, 0.0f);
    int calls = 0;
    t->SetOnFinished([&] { ++calls; });
    f.h.Step(kFrame);  // finds the widget on the original
    // Copied in mid-fade, at alpha 0.75, after the tween has already found its target. The copy
    // has to look for its own widget and carry on from the same progress, so three more frames
    // bring both to 0. A copied callback would raise `calls` to 2.
    Node* copy = f.node->Clone();
    auto* copyWidget = copy->GetComponent<Widget>();
    ASSERT_NE(copyWidget, nullptr);
    f.h.StepFrames(3, kFrame);
    EXPECT_EQ(widget->Alpha(), 0.0f);
    EXPECT_EQ(copyWidget->Alpha(), 0.0f) << "the copy fades its own widget";
    EXPECT_EQ(calls, 1) << "only the original calls back";
}

}  // namespace
