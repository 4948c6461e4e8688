// The story layers' timing conventions at fixed frame times, and the direction protocol of a layer
// built on them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/HeadlessEngine.h"
#include "presentation/UIBaseVNLayer.h"
#include "presentation/VNEffectTiming.h"

using namespace Quillmoth;
using namespace Quillmoth::VNEffectTiming;

namespace {

// Starts a queued task inside its frame step, so an effect's first drawn step is a real frame.
class TaskHost : public Component {
public:
    const char* ClassName() const override { return "TaskHost"; }
    std::function<Task()> m_Pending;  // task to start in the next frame step
    TaskHandle m_Handle;              // the task started last
    int64_t m_StartFrame = 0;         // engine frame in which it started

protected:
    void Update() override {
        if (!m_Pending) return;
        auto make = std::move(m_Pending);
        m_Pending = nullptr;
        m_StartFrame = Engine::Current()->Time().frameCount;
        StartTask(m_Handle, make());
    }
};

// One drawn step: the effect's frame (1: the frame it started in) and the value handed over.
struct Draw {
    int frame;
    float value;
};

void ExpectDraws(const std::vector<Draw>& actual, const std::vector<Draw>& expected,
                 float tolerance = 1e-5f) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("draw " + std::to_string(i));
        EXPECT_EQ(actual[i].frame, expected[i].frame);
        EXPECT_NEAR(actual[i].value, expected[i].value, tolerance);
    }
}

class EffectTimingTest : public ::testing::Test {
protected:
    void SetUp() override { m_Host = m_Headless.GetScene().CreateNode("host")->AddComponent<TaskHost>(); }

    // The effect's current frame number.
    int Frame() const {
        return static_cast<int>(Engine::Current()->Time().frameCount - m_Host->m_StartFrame) + 1;
    }
    // A progress callback that records into `out`.
    StageApply Into(std::vector<Draw>* out) {
        return [this, out](float v) { out->push_back({Frame(), v}); };
    }
    std::function<void(bool)> VisibleInto(std::vector<Draw>* out) {
        return [this, out](bool v) { out->push_back({Frame(), v ? 1.0f : 0.0f}); };
    }
    // Starts `effect` in the next frame and notes the frame it ends in (0 while it runs).
    void Play(std::function<Task()> effect) {
        m_EndFrame = 0;
        m_Host->m_Pending = [this, effect = std::move(effect)] { return NoteEnd(effect()); };
    }
    Task NoteEnd(Task effect) {
        co_await effect;
        m_EndFrame = Frame();
    }
    void Run(int frames, double seconds) { m_Headless.StepFrames(frames, seconds); }

    HeadlessEngine m_Headless;   // fixed frame times
    TaskHost* m_Host = nullptr;  // owns the effect tasks
    std::vector<Draw> m_Draws;   // what the effect drew
    int m_EndFrame = 0;          // frame the effect ended in; 0 while it runs
};

// ---- single stages ------------------------------------------------------------------------------

TEST_F(EffectTimingTest, OneSecondFadeAtQuarterSecondFramesDrawsFourStepsAndEndsOnTheFifth) {
    Play([this] { return RunStage(1.0f, false, Into(&m_Draws)); });
    Run(4, 0.25);
    EXPECT_EQ(m_EndFrame, 0) << "the frame that draws 1 still waits";
    Run(1, 0.25);
    ExpectDraws(m_Draws, {{1, 0.25f}, {2, 0.5f}, {3, 0.75f}, {4, 1.0f}});
    EXPECT_EQ(m_EndFrame, 5);
    Run(3, 0.25);
    EXPECT_EQ(m_Draws.size(), 4u) << "nothing is drawn after the end";
}

TEST_F(EffectTimingTest, RecordDurationsResolveToTheirRunLength) {
    struct Case {
        float duration;  // as the record says
        bool endless;    // the effect supports endless running
        float resolved;  // ResolveDuration's answer
        int endFrame;    // frame the stage ends in; 0: still running after 40 frames
        size_t draws;    // drawn steps
    };
    const Case cases[] = {
        {0.0f, false, kDURATION, 5, 4},       // 0 is one second
        {0.0f, true, kDURATION, 5, 4},        //
        {0.5f, false, 0.5f, 3, 2},            // a plain duration is kept
        {-1.0f, false, kENDS_AT_ONCE, 1, 0},  // -1 on an effect that is not endless: over at once
        {-1.0f, true, kLIMITED, 0, 40},       // -1 with endless support: runs until stopped
        {-3.0f, true, kENDS_AT_ONCE, 1, 0},   // other negatives end at once even where -1 is endless
        {-0.5f, false, kENDS_AT_ONCE, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("duration " + std::to_string(c.duration) + (c.endless ? " endless" : ""));
        const float d = ResolveDuration(c.duration, c.endless);
        EXPECT_EQ(d, c.resolved);
        m_Draws.clear();
        Play([this, d, c] { return RunStage(d, c.endless, Into(&m_Draws)); });
        Run(40, 0.25);
        EXPECT_EQ(m_EndFrame, c.endFrame);
        EXPECT_EQ(m_Draws.size(), c.draws);
        if (c.draws > 0) {
            EXPECT_GT(m_Draws.front().value, 0.0f) << "the first drawn value is never 0";
        }
        m_Host->m_Handle.Stop();
    }
}

TEST_F(EffectTimingTest, MinusOneOnAStageThatIsNotEndlessEndsOnItsFirstFrame) {
    Play([this] { return RunStage(kLIMITED, false, Into(&m_Draws)); });
    Run(3, 0.25);
    EXPECT_EQ(m_EndFrame, 1);
    EXPECT_TRUE(m_Draws.empty());
}

TEST_F(EffectTimingTest, EndlessStageRunsUntilItsTaskIsStopped) {
    Play([this] { return RunStage(kLIMITED, true, Into(&m_Draws)); });
    Run(600, 1.0 / 60.0);
    Run(100, 1e6);  // about three years of game time more
    EXPECT_TRUE(m_Host->m_Handle.IsRunning());
    EXPECT_EQ(m_EndFrame, 0);
    ASSERT_EQ(m_Draws.size(), 700u) << "one step per frame";
    EXPECT_FLOAT_EQ(m_Draws.back().value, 1.0f) << "an endless stage reads as complete";
    m_Host->m_Handle.Stop();
    Run(3, 0.25);
    EXPECT_FALSE(m_Host->m_Handle.IsRunning());
    EXPECT_EQ(m_Draws.size(), 700u);
    EXPECT_EQ(m_EndFrame, 0) << "a stopped stage does not run on to its caller";
}

TEST_F(EffectTimingTest, StagesRunOnScaledGameTime) {
    m_Headless.GetEngine().SetTimeScale(0.5f);
    Play([this] { return RunStage(1.0f, false, Into(&m_Draws)); });
    Run(10, 0.25);
    ASSERT_EQ(m_Draws.size(), 8u);
    EXPECT_FLOAT_EQ(m_Draws[0].value, 0.125f);
    EXPECT_FLOAT_EQ(m_Draws[3].value, 0.5f);
    EXPECT_EQ(m_EndFrame, 9);
}

TEST_F(EffectTimingTest, FloatFrameTimesDoNotAddAnExtraFrame) {
    // 60 frames of 1/60 s (and 100 of 0.01 s) reach one second; the stage ends on the next frame.
    for (double dt : {1.0 / 60.0, 0.01}) {
        SCOPED_TRACE(dt);
        m_Draws.clear();
        Play([this] { return RunStage(1.0f, false, Into(&m_Draws)); });
        Run(200, dt);
        const size_t frames = static_cast<size_t>(1.0 / dt + 0.5);
        EXPECT_EQ(m_Draws.size(), frames);
        EXPECT_EQ(m_EndFrame, static_cast<int>(frames) + 1);
    }
}

// ---- sequences of stages ------------------------------------------------------------------------

TEST_F(EffectTimingTest, EachStageHandsOverToTheNextInTheSameFrame) {
    std::vector<Draw> a, b, c;
    Play([&] {
        return RunStages(
            {{0.5f, false, Into(&a)}, {kENDS_AT_ONCE, false, Into(&b)}, {0.25f, false, Into(&c)}});
    });
    Run(6, 0.25);
    ExpectDraws(a, {{1, 0.5f}, {2, 1.0f}});
    EXPECT_TRUE(b.empty()) << "a stage that ends at once draws nothing";
    // The frame that ends the first two stages draws the third.
    ExpectDraws(c, {{3, 1.0f}});
    EXPECT_EQ(m_EndFrame, 4);
}

TEST_F(EffectTimingTest, TwoStagesTakeHalfTheDurationEach) {
    struct Case {
        float duration;
        std::vector<Draw> first, second;
        int endFrame;
    };
    const Case cases[] = {
        {1.0f, {{1, 0.5f}, {2, 1.0f}}, {{3, 0.5f}, {4, 1.0f}}, 5},
        {0.5f, {{1, 1.0f}}, {{2, 1.0f}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        std::vector<Draw> first, second;
        Play([&] { return RunTwoStages(c.duration, Into(&first), Into(&second)); });
        Run(8, 0.25);
        ExpectDraws(first, c.first);
        ExpectDraws(second, c.second);
        EXPECT_EQ(m_EndFrame, c.endFrame);
    }
}

TEST_F(EffectTimingTest, ZoomStagesEachPauseForTheZoomDelay) {
    std::vector<Draw> first, second, third;
    Play([&] { return RunZoomStages(0.5f, Into(&first), Into(&second), Into(&third)); });
    Run(24, 0.25);
    // Each stage: two frames; each pause: one second (four frames); the next starts as one ends.
    ExpectDraws(first, {{1, 0.5f}, {2, 1.0f}});
    ExpectDraws(second, {{7, 0.5f}, {8, 1.0f}});
    ExpectDraws(third, {{13, 0.5f}, {14, 1.0f}});
    EXPECT_EQ(m_EndFrame, 19) << "the last pause counts too";
}

// ---- flicker and rotation -----------------------------------------------------------------------

TEST_F(EffectTimingTest, FlickerTogglesWhenItsCounterReachesTheDelay) {
    struct Case {
        double frame;              // seconds per frame
        float duration;            // seconds the flicker lasts
        std::vector<int> toggles;  // frames that toggle
        int endFrame;
    };
    const Case cases[] = {
        // Short frames: every fifth frame of 0.01 s reaches 0.05 s.
        {0.01, 0.2f, {5, 10, 15, 20}, 21},
        // A frame longer than the delay toggles once: the excess is dropped, never a double toggle.
        {0.1, 0.2f, {1, 2}, 3},
        // 0.03-s frames reach the delay every second frame, so the period becomes 0.06 s.
        {0.03, 0.3f, {2, 4, 6, 8, 10}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        std::vector<Draw> toggles;
        Play([&] { return RunFlicker(c.duration, false, VisibleInto(&toggles)); });
        Run(40, c.frame);
        ASSERT_EQ(toggles.size(), c.toggles.size());
        for (size_t i = 0; i < toggles.size(); ++i) {
            EXPECT_EQ(toggles[i].frame, c.toggles[i]);
            EXPECT_EQ(toggles[i].value, i % 2 == 0 ? 0.0f : 1.0f) << "starts visible, then alternates";
        }
        EXPECT_EQ(m_EndFrame, c.endFrame);
    }
}

TEST_F(EffectTimingTest, EndlessFlickerKeepsToggling) {
    std::vector<Draw> toggles;
    Play([&] { return RunFlicker(kLIMITED, true, VisibleInto(&toggles), false); });
    Run(500, 0.01);
    EXPECT_EQ(toggles.size(), 100u);
    ASSERT_FALSE(toggles.empty());
    EXPECT_EQ(toggles.front().value, 1.0f) << "a flicker that starts hidden first shows";
    EXPECT_TRUE(m_Host->m_Handle.IsRunning());
    m_Host->m_Handle.Stop();
}

TEST_F(EffectTimingTest, RotationDrawsWholeTurnsFromItsLapCounter) {
    struct Case {
        double frame;
        std::vector<float> degrees;  // per frame, from frame 1
    };
    const Case cases[] = {
        {0.25, {90, 180, 270, 360, 90, 180, 270, 360, 90}},
        // The frame that passes a full turn draws 360; the next frame starts from the remainder.
        {0.3, {108, 216, 324, 360, 180, 288, 360, 144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        std::vector<Draw> angles;
        Play([&] { return RunRotation(kLIMITED, true, Into(&angles)); });
        Run(static_cast<int>(c.degrees.size()), c.frame);
        std::vector<Draw> expected;
        for (size_t i = 0; i < c.degrees.size(); ++i)
            expected.push_back({static_cast<int>(i) + 1, c.degrees[i]});
        ExpectDraws(angles, expected, 1e-3f);
        EXPECT_TRUE(m_Host->m_Handle.IsRunning());
        m_Host->m_Handle.Stop();
    }
}

TEST_F(EffectTimingTest, TimedRotationEndsLikeAStage) {
    std::vector<Draw> angles;
    Play([&] { return RunRotation(1.0f, false, Into(&angles)); });
    Run(8, 0.25);
    ExpectDraws(angles, {{1, 90}, {2, 180}, {3, 270}, {4, 360}}, 1e-3f);
    EXPECT_EQ(m_EndFrame, 5);
}

// ---- the direction protocol of a story layer --------------------------------------------------

// A story layer with one fade direction, written to the base class's protocol.
class FadeLayer : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "FadeLayer"; }

    void UpdateUI(float duration, std::function<void()> callback) {
        UpdateEndCallback(std::move(callback));
        SetEnableDirection(true);
        Show();
        m_Alpha = 0.0f;
        StartTask(m_Coroutine, Fade(ResolveDuration(duration, false)));
    }
    void FinishDirection() override {
        if (!m_IsEnableDirection) return;
        StopVNCoroutine();
        m_Alpha = 1.0f;
        m_IsEnableDirection = false;
        ExecuteEndCallback();
    }
    bool RoutineRunning() const { return m_Coroutine.IsRunning(); }

    float m_Alpha = 0.0f;  // what the fade animates
    int m_Draws = 0;       // drawn steps

private:
    Task Fade(float duration) {
        co_await RunStage(duration, false, [this](float p) {
            m_Alpha = p;
            ++m_Draws;
        });
        EndDirection();
    }
};

class VNLayerProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Parent = m_Headless.GetScene().CreateNode("StoryRoot");
        m_Layer = m_Headless.GetScene().CreateNode("Fade", m_Parent)->AddComponent<FadeLayer>();
        m_Layer->Initialization();
        m_Headless.Step(0.25);  // directions started between frames see 0.25-s frames
    }
    std::function<void()> Count() {
        return [this] { ++m_Calls; };
    }

    HeadlessEngine m_Headless;     // fixed frame times
    Node* m_Parent = nullptr;      // the layer's parent
    FadeLayer* m_Layer = nullptr;  // the layer under test
    int m_Calls = 0;               // end callback calls
};

TEST_F(VNLayerProtocolTest, DirectionEndsByItselfAndCallsBackOnce) {
    m_Layer->UpdateUI(1.0f, Count());
    EXPECT_TRUE(m_Layer->IsEnableDirection());
    EXPECT_FLOAT_EQ(m_Layer->m_Alpha, 0.25f) << "the first step is drawn as the direction starts";
    m_Headless.StepFrames(3, 0.25);
    EXPECT_FLOAT_EQ(m_Layer->m_Alpha, 1.0f);
    EXPECT_EQ(m_Calls, 0) << "the frame that draws the end value still waits";
    m_Headless.Step(0.25);
    EXPECT_EQ(m_Calls, 1);
    EXPECT_FALSE(m_Layer->EnableDirection());
    EXPECT_FALSE(m_Layer->RoutineRunning());
    m_Layer->FinishDirection();
    m_Headless.StepFrames(4, 0.25);
    EXPECT_EQ(m_Calls, 1) << "finishing an ended direction does nothing";
}

TEST_F(VNLayerProtocolTest, FinishDirectionCompletesARunningDirectionAtOnce) {
    m_Layer->UpdateUI(1.0f, Count());
    m_Headless.Step(0.25);
    ASSERT_FLOAT_EQ(m_Layer->m_Alpha, 0.5f);
    m_Layer->FinishDirection();
    EXPECT_FLOAT_EQ(m_Layer->m_Alpha, 1.0f);
    EXPECT_EQ(m_Calls, 1);
    EXPECT_FALSE(m_Layer->EnableDirection());
    EXPECT_FALSE(m_Layer->RoutineRunning());
    const int draws = m_Layer->m_Draws;
    m_Headless.StepFrames(6, 0.25);
    EXPECT_EQ(m_Layer->m_Draws, draws) << "the stopped routine draws nothing more";
    EXPECT_EQ(m_Calls, 1) << "and does not call back again";
}

TEST_F(VNLayerProtocolTest, FinishDirectionOnAnIdleLayerDoesNothing) {
    m_Layer->UpdateEndCallback(Count());
    m_Layer->m_Alpha = 0.3f;
    m_Layer->FinishDirection();
    EXPECT_EQ(m_Calls, 0);
    EXPECT_FLOAT_EQ(m_Layer->m_Alpha, 0.3f);
}

TEST_F(VNLayerProtocolTest, AStepWithNothingToDoCallsBackBeforeUpdateUIReturns) {
    m_Layer->UpdateUI(-1.0f, Count());
    EXPECT_EQ(m_Calls, 1);
    EXPECT_EQ(m_Layer->m_Draws, 0);
    EXPECT_FALSE(m_Layer->EnableDirection());
    EXPECT_FALSE(m_Layer->RoutineRunning());
}

TEST_F(VNLayerProtocolTest, EndCallbackRunsOnceAndMayStartTheNextDirection) {
    m_Layer->UpdateEndCallback(Count());
    m_Layer->ExecuteEndCallback();
    m_Layer->ExecuteEndCallback();
    EXPECT_EQ(m_Calls, 1);

    // The first direction's callback starts the second one, whose callback must survive.
    int second = 0;
    m_Layer->UpdateUI(0.5f, [this, &second] { m_Layer->UpdateUI(0.5f, [&second] { ++second; }); });
    m_Headless.StepFrames(2, 0.25);  // the first direction ends; the second draws its first step
    EXPECT_TRUE(m_Layer->EnableDirection());
    EXPECT_TRUE(m_Layer->RoutineRunning());
    EXPECT_FLOAT_EQ(m_Layer->m_Alpha, 0.5f);
    EXPECT_EQ(second, 0);
    m_Headless.StepFrames(2, 0.25);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(m_Layer->EnableDirection());
}

TEST_F(VNLayerProtocolTest, HiddenLayerDoesNotCountAsDirecting) {
    m_Layer->SetEnableDirection(true);
    EXPECT_TRUE(m_Layer->IsEnableDirection());
    m_Layer->Hide();
    EXPECT_FALSE(m_Layer->IsEnableDirection());
    EXPECT_TRUE(m_Layer->EnableDirection()) << "the flag itself stays";
    m_Layer->Show();
    m_Parent->SetActive(false);
    EXPECT_FALSE(m_Layer->IsEnableDirection()) << "a hidden parent hides the layer too";
    m_Parent->SetActive(true);
    EXPECT_TRUE(m_Layer->IsEnableDirection());
}

}  // namespace
