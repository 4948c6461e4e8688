// UITweenAlpha: once, loop and back-and-forth runs, the start delay and switching off.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessEngine.h"
#include "presentation/UITweenAlpha.h"

using namespace Quillmoth;

namespace {

// Drives one tween on a real headless engine and reads the result back from the widget beside it
// on the same node. SetUp configures a fade from 0 to 1 over 2 seconds, so alpha should equal half
// the elapsed play time. Each test then steps quarter-second frames and compares alpha and the
// enabled flag.
class TweenAlphaTest : public ::testing::Test {
protected:
    HeadlessEngine h;
    Widget* w = nullptr;
    UITweenAlpha* t = nullptr;

    void SetUp() override {
        Node* n = h.GetScene().CreateNode("w");
        w = n->AddComponent<Widget>();
        t = n->AddComponent<UITweenAlpha>();
        t->SetFrom(0.0f);
        t->SetTo(1.0f);
        t->SetDuring(2.0f);
    }
    // Adding 0.5 before the cast rounds to the nearest whole frame: 2.5 seconds gives 10.5, cut to
    // 10 frames.
    void Run(double seconds) { h.StepFrames(static_cast<int>(seconds / 0.25 + 0.5), 0.25); }
};

TEST_F(TweenAlphaTest, OnceReachesHalfwayAfterHalfTheTimeAndSwitchesOffAtTheEnd) {
    Run(1.0);
    EXPECT_FLOAT_EQ(w->Alpha(), 0.5f);
    EXPECT_TRUE(t->Enabled());
    Run(1.0);
    EXPECT_FLOAT_EQ(w->Alpha(), 1.0f);
    EXPECT_FALSE(t->Enabled());
    // 0.3 differs from the end value 1, so a tween still writing would show.
    w->SetAlpha(0.3f);
    Run(1.0);
    EXPECT_FLOAT_EQ(w->Alpha(), 0.3f) << "a switched-off tween leaves the widget alone";
}

TEST_F(TweenAlphaTest, LoopStartsOverAndPingPongTurnsBack) {
    struct Case {
        UITweenAlpha::kTYPE type;
        double at;
        float alpha;
    };
    // Loop at 2.0 still reads 1, and 2.5 is 0.5 seconds into the next pass. PingPong at 2.5 has
    // come back by 0.25, giving 0.75.
    const std::vector<Case> cases = {
        {UITweenAlpha::kTYPE::Loop, 1.0, 0.5f},      {UITweenAlpha::kTYPE::Loop, 2.0, 1.0f},
        {UITweenAlpha::kTYPE::Loop, 2.5, 0.25f},     {UITweenAlpha::kTYPE::PingPong, 1.0, 0.5f},
        {UITweenAlpha::kTYPE::PingPong, 2.5, 0.75f}, {UITweenAlpha::kTYPE::PingPong, 4.0, 0.0f},
        {UITweenAlpha::kTYPE::PingPong, 4.5, 0.25f},
    };
    for (const Case& c : cases) {
        t->SetType(c.type);
        // All cases share one tween, so each must discard the previous case's progress.
        t->ResetToPlay();
        t->SetStartDelay(0.0f);
        t->SetEnabled(true);
        // The reset leaves a delay of 0 pending: the first frame only ends it.
        h.Step(0.25);
        Run(c.at);
        EXPECT_FLOAT_EQ(w->Alpha(), c.alpha) << EnumName(c.type) << " at " << c.at;
        EXPECT_TRUE(t->Enabled());
    }
}

TEST_F(TweenAlphaTest, AResetWaitsForItsStartDelayThenPlaysFromTheStart) {
    EXPECT_FALSE(t->IsStartDelayPending()) << "a new tween has no pending delay";
    Run(1.0);
    t->SetStartDelay(0.5f);
    t->ResetToPlay();
    Run(0.5);
    EXPECT_FLOAT_EQ(w->Alpha(), 0.5f) << "held during the delay";
    Run(0.25);  // the delay ends: the time restarts at 0
    EXPECT_FLOAT_EQ(w->Alpha(), 0.0f);
    Run(1.0);
    EXPECT_FLOAT_EQ(w->Alpha(), 0.5f);
}

}  // namespace
