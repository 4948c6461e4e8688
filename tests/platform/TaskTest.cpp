/*
 * Exercises coroutine tasks started on a component: when their bodies run, what each kind of wait
 * counts, and what ends them early. A headless engine is stepped by hand, so the test decides how
 * many frames and seconds pass. Task bodies write to journals or counters that belong to the test,
 * and the expectations between steps read these to tell how far a body got. Handles tell whether a
 * task still runs and can stop it from outside or from within.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "platform/headless/HeadlessEngine.h"

using namespace Quillmoth;

namespace {

// A component whose tasks are written by each test.
class Host : public Component {
public:
    using Component::StartTask;
};

struct Fixture {
    HeadlessEngine h;
    Host* host = nullptr;
    // The scene is ready here because h is a member and so is built before this body runs. The
    // host pointer owns nothing and dangles once its node is destroyed.
    Fixture() { host = h.GetScene().CreateNode("host")->AddComponent<Host>(); }
};

// The last journal entry tells which wait is pending. The coroutine keeps a copy of the pointer,
// not of the vector, so the vector must be alive whenever the body resumes.
Task Steps(std::vector<std::string>* j) {
    j->push_back("start");
    co_await WaitFrame();
    j->push_back("frame");
    co_await WaitSeconds(0.5);
    j->push_back("seconds");
}

TEST(Tasks, BodyRunsAtOnceToItsFirstWaitThenOncePerFrame) {
    Fixture f;
    std::vector<std::string> j;
    TaskHandle t = f.host->StartTask(Steps(&j));
    EXPECT_EQ(j, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(t.IsRunning());
    f.h.Step(0.1);  // frame wait over
    EXPECT_EQ(j.back(), "frame");
    // The half second counts from the step that wrote "frame", without that step's own 0.1 s;
    // otherwise these four steps would already complete it.
    f.h.StepFrames(4, 0.1);  // 0.4 s of 0.5
    EXPECT_EQ(j.back(), "frame");
    f.h.Step(0.1);
    EXPECT_EQ(j.back(), "seconds");
    EXPECT_FALSE(t.IsRunning());
}

TEST(Tasks, WaitSecondsFollowsScaledTimeAndRealSecondsDoNot) {
    Fixture f;
    int game = 0, real = 0;
    // The counter comes in as a parameter, not a capture: parameters are copied into the
    // coroutine's frame, while captures would die with this temporary lambda before the body
    // resumes.
    f.host->StartTask([](int* n) -> Task {
        co_await WaitSeconds(1.0);
        ++*n;
    }(&game));
    f.host->StartTask([](int* n) -> Task {
        co_await WaitRealSeconds(1.0);
        ++*n;
    }(&real));
    f.h.GetEngine().SetTimeScale(0.5f);
    f.h.StepFrames(4, 0.25);  // 1 s real, 0.5 s game
    EXPECT_EQ(real, 1);
    EXPECT_EQ(game, 0);
    // Eight steps of 0.25 s at half speed make 1.0 s of game time. These fractions are exact in
    // binary, so rounding cannot delay the end by a frame.
    f.h.StepFrames(4, 0.25);
    EXPECT_EQ(game, 1);
}

TEST(Tasks, WaitUntilIsCheckedFromTheNextFrame) {
    Fixture f;
    // True from the start, so the outcome depends on when the condition is checked, not on when it
    // changes.
    bool flag = true;
    int done = 0;
    f.host->StartTask([](bool* fl, int* d) -> Task {
        co_await WaitUntil([fl] { return *fl; });
        ++*d;
    }(&flag, &done));
    EXPECT_EQ(done, 0) << "a condition that already holds still waits for the next frame";
    f.h.Step();
    EXPECT_EQ(done, 1);
}

TEST(Tasks, ATaskThatEndsBeforeItsFirstWait) {
    Fixture f;
    int runs = 0;
    TaskHandle t = f.host->StartTask([](int* r) -> Task {
        ++*r;
        co_return;
    }(&runs));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(f.h.GetScene().Tasks().RunningCount(), 0u);
    f.h.Step();
    EXPECT_EQ(runs, 1);
}

TEST(Tasks, StoppedFromOutsideAndFromItsOwnBody) {
    Fixture f;
    std::vector<std::string> j;
    TaskHandle outside = f.host->StartTask(Steps(&j));
    outside.Stop();
    EXPECT_FALSE(outside.IsRunning());
    f.h.StepFrames(60);
    EXPECT_EQ(j, (std::vector<std::string>{"start"}));

    // From its own body: the body goes on to its next wait, then ends.
    TaskHandle self;
    std::vector<std::string> k;
    // This form of StartTask fills in self before the body starts, so Stop reaches the running
    // task. A handle assigned from the return value would come too late.
    f.host->StartTask(self, [](TaskHandle* me, std::vector<std::string>* k) -> Task {
        k->push_back("a");
        me->Stop();
        k->push_back("b");
        co_await WaitFrame();
        k->push_back("never");
    }(&self, &k));
    EXPECT_EQ(k, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(self.IsRunning());
    f.h.StepFrames(3);
    EXPECT_EQ(k.size(), 2u);
}

TEST(Tasks, HandleIsWrittenBeforeTheBodyRunsSoACallbackCanReplaceIt) {
    Fixture f;
    TaskHandle slot;
    bool sawOwnHandle = false;
    std::function<void()> callback = [&] {
        // A callback inside the task starts the next task in the same slot.
        f.host->StartTask(slot, [](void) -> Task { co_await WaitSeconds(10); }());
    };
    // The first task finds itself in the slot, then the callback puts the second task there. Were
    // the slot written after the body returned, it would end up holding the finished first task.
    f.host->StartTask(slot, [](TaskHandle* s, bool* saw, std::function<void()>* cb) -> Task {
        *saw = s->IsRunning();
        (*cb)();
        co_return;
    }(&slot, &sawOwnHandle, &callback));
    EXPECT_TRUE(sawOwnHandle);
    EXPECT_TRUE(slot.IsRunning()) << "the second task's handle was not overwritten by the first";
}

TEST(Tasks, StopWhenTheComponentIsDisabledOrDestroyedOrTheNodeDeactivated) {
    Fixture f;
    std::vector<std::string> j;
    Node* n = f.host->GetNode();
    TaskHandle a = f.host->StartTask(Steps(&j));
    n->SetActive(false);
    EXPECT_FALSE(a.IsRunning());
    // Reactivating the node does not revive the stopped task: the "frame" count at the end would
    // be higher if it did.
    n->SetActive(true);
    TaskHandle b = f.host->StartTask(Steps(&j));
    f.host->SetEnabled(false);
    EXPECT_FALSE(b.IsRunning());
    f.host->SetEnabled(true);
    TaskHandle c = f.host->StartTask(Steps(&j));
    n->Destroy();
    f.h.Step();  // destruction is deferred: c still sees this frame, then goes with its component
    EXPECT_FALSE(c.IsRunning());
    f.h.StepFrames(60);
    EXPECT_EQ(std::count(j.begin(), j.end(), "frame"), 1) << "only c, in the frame of its destruction";
    EXPECT_EQ(std::count(j.begin(), j.end(), "seconds"), 0);
}

TEST(Tasks, StartingOnAnInactiveComponentWarnsAndDoesNothing) {
    Fixture f;
    Testing::LogCapture log;
    f.host->GetNode()->SetActive(false);
    std::vector<std::string> j;
    // Steps is called before StartTask can refuse, yet the journal stays empty: creating a Task
    // runs none of its body.
    TaskHandle t = f.host->StartTask(Steps(&j));
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

Task Inner(std::vector<std::string>* j) {
    j->push_back("inner-1");
    co_await WaitFrame();
    j->push_back("inner-2");
}

Task Outer(std::vector<std::string>* j) {
    // The inner body runs at once to its own wait. When it ends, this body continues in the same
    // frame, so "inner-2" and "outer" come from one step.
    co_await Inner(j);
    j->push_back("outer");
    co_await WaitFrame();
    j->push_back("end");
}

TEST(Tasks, NestedTasksRunAsOneTask) {
    Fixture f;
    std::vector<std::string> j;
    TaskHandle t = f.host->StartTask(Outer(&j));
    EXPECT_EQ(j, (std::vector<std::string>{"inner-1"}));
    f.h.Step();
    EXPECT_EQ(j, (std::vector<std::string>{"inner-1", "inner-2", "outer"}));
    f.h.Step();
    EXPECT_EQ(j.back(), "end");
    EXPECT_FALSE(t.IsRunning());

    // Stopping the outer task while the inner waits releases both.
    j.clear();
    TaskHandle u = f.host->StartTask(Outer(&j));
    u.Stop();
    f.h.StepFrames(3);
    EXPECT_EQ(j, (std::vector<std::string>{"inner-1"}));
}

TEST(Tasks, ResumedAfterUpdateAndBeforeLateUpdateInStartOrder) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    struct Ordered : public Component {
        std::vector<std::string>* m_J = nullptr;
        void Update() override { m_J->push_back("update"); }
        void LateUpdate() override { m_J->push_back("late"); }
        using Component::StartTask;
    };
    auto* o = h.GetScene().CreateNode("o")->AddComponent<Ordered>();
    // Must be set before the first step, since the hooks write through it unchecked.
    o->m_J = &j;
    for (const char* name : {"t1", "t2"}) {
        o->StartTask([](std::vector<std::string>* j, std::string n) -> Task {
            co_await WaitFrame();
            j->push_back(n);
        }(&j, name));
    }
    h.Step();
    EXPECT_EQ(j, (std::vector<std::string>{"update", "t1", "t2", "late"}));
}

TEST(Tasks, WaitStartedInAFrameNeverEndsInTheSameFrame) {
    // A task started from Update waits one frame even though the task phase follows in that frame.
    HeadlessEngine h;
    int resumed = 0;
    struct Starter : public Component {
        int* m_R = nullptr;
        bool m_Started = false;
        void Update() override {
            // Keeps the count to a single task, as Update runs again in the second step.
            if (m_Started) return;
            m_Started = true;
            StartTask([](int* r) -> Task {
                co_await WaitFrame();
                ++*r;
            }(m_R));
        }
    };
    h.GetScene().CreateNode("s")->AddComponent<Starter>()->m_R = &resumed;
    h.Step();
    EXPECT_EQ(resumed, 0);
    h.Step();
    EXPECT_EQ(resumed, 1);
}

}  // namespace
