/*
 * Runs a HeadlessEngine frame by frame and checks what one Step does: the order of its phases, its
 * clocks, input, random numbers and drawing. Tests queue events or change the scene first, then
 * call Step with a given or default frame time, then read the engine's state, so no test depends
 * on the wall clock. The EngineIdle tests switch to DrawPolicy::WhenChanged and check which frames
 * are drawn and how long a front end may wait before the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "TestSupport.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/widget.h"

using namespace Quillmoth;

namespace {

// Writes the engine phase it observes into a shared journal.
class PhaseProbe : public Component {
public:
    // Borrowed, and dereferenced by each hook without a check, so it must be set before the first
    // Step and outlive the engine.
    std::vector<std::string>* m_J = nullptr;
    // Asks for destruction in the middle of Update; the journal then shows that OnDestroy waits
    // until the late phase is over.
    bool m_DestroySelf = false;
    using Component::StartTask;

protected:
    void Update() override {
        m_J->push_back("update");
        if (Engine::Current()->GetInput().PointerDown()) m_J->push_back("input-seen");
        if (m_DestroySelf) GetNode()->Destroy();
    }
    void LateUpdate() override { m_J->push_back("late"); }
    void OnDestroy() override { m_J->push_back("destroy"); }
};

TEST(Engine, FrameOrderIsInputStepTasksLateDestroyDraw) {
    std::vector<std::string> j;  // before the engine: hooks write to it while it shuts down
    HeadlessEngine h;
    auto* p = h.GetScene().CreateNode("p")->AddComponent<PhaseProbe>();
    p->m_J = &j;
    p->m_DestroySelf = true;
    // The journal is passed as a parameter because a coroutine keeps copies of its parameters in
    // its own frame. A capture would live in the lambda object, a temporary that is gone before
    // the task resumes.
    p->StartTask([](std::vector<std::string>* j) -> Task {
        co_await WaitFrame();
        j->push_back("task");
    }(&j));
    h.GetEngine().SetDrawHandler([&j] { j.push_back("draw"); });
    h.TouchDown(0, {1, 1});
    h.Step();
    // Destroy was called during "update", yet "late" still runs on the node and "destroy" comes
    // after it, before the draw.
    EXPECT_EQ(j, (std::vector<std::string>{"update", "input-seen", "task", "late", "destroy", "draw"}));
}

TEST(Engine, TimeValuesFollowTheGivenFrameTimes) {
    HeadlessEngine h;
    Engine& e = h.GetEngine();
    // Game time adds 0.25 * 1 and then 0.25 * 2, giving 0.75, while real time adds 0.25 twice,
    // giving 0.5. The delta values describe the last frame alone.
    h.Step(0.25);
    e.SetTimeScale(2.0f);
    h.Step(0.25);
    EXPECT_EQ(e.Time().frameCount, 2);
    EXPECT_DOUBLE_EQ(e.Time().time, 0.75);
    EXPECT_DOUBLE_EQ(e.Time().realTime, 0.5);
    EXPECT_FLOAT_EQ(e.Time().deltaTime, 0.5f);
    EXPECT_FLOAT_EQ(e.Time().unscaledDeltaTime, 0.25f);
    h.SpendInBackground(30.0);
    EXPECT_DOUBLE_EQ(e.Time().realTime, 30.5) << "real time runs on in the background";
    EXPECT_DOUBLE_EQ(e.Time().time, 0.75) << "game time does not";
    EXPECT_EQ(e.TargetFrameRate(), 60);
}

TEST(Engine, FocusListenersSeeTheRealTimeOfTheChange) {
    HeadlessEngine h;
    Engine& e = h.GetEngine();
    std::vector<std::pair<bool, double>> seen;
    // The listener reads the clock while it is being called, so the recorded time shows whether
    // real time was already moved forward at that moment.
    const int id = e.AddFocusListener([&](bool f) { seen.emplace_back(f, e.Time().realTime); });
    h.Step(1.0);
    h.SpendInBackground(30.0);
    e.RemoveFocusListener(id);
    // This second trip comes after the removal and must leave no entry, which keeps the list at
    // two.
    h.SpendInBackground(1.0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<bool, double>{false, 1.0}));
    // On return the 30 seconds are already counted: 1 + 30 = 31.
    EXPECT_EQ(seen[1], (std::pair<bool, double>{true, 31.0}));
}

TEST(Engine, KeepAwakeQuitAndCurrent) {
    HeadlessEngine h;
    Engine& e = h.GetEngine();
    EXPECT_EQ(Engine::Current(), &e);
    e.SetKeepScreenAwake(true);
    EXPECT_TRUE(h.GetDevice().KeepScreenAwake());
    EXPECT_FALSE(e.IsQuitRequested());
    // Quit returns normally and leaves a request that the caller reads back.
    e.Quit();
    EXPECT_TRUE(e.IsQuitRequested());
}

TEST(Engine, TapGoesDownThenUpOnTheNextFrame) {
    HeadlessEngine h;
    Input& in = h.GetEngine().GetInput();
    // One Tap call covers a press and a release, but they are seen in separate frames, so two
    // Steps are needed to observe both.
    h.Tap({100, 200});
    h.Step();
    EXPECT_TRUE(in.PointerDown());
    EXPECT_FALSE(in.PointerUp());
    h.Step();
    EXPECT_TRUE(in.PointerUp());
    EXPECT_EQ(in.PointerPosition(), (Vec2{100, 200}));
}

TEST(Engine, RandomIsSeededAndRepeatable) {
    EngineConfig c;
    c.randomSeed = 42;
    // Both engines come from the same config and are drawn from in turn, so equal numbers mean
    // that neither one's draws advance the other's sequence.
    HeadlessEngine a(c), b(c);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a.GetEngine().GetRandom().Range(0, 1000), b.GetEngine().GetRandom().Range(0, 1000));
    }
}

TEST(Engine, HeadlessDrawingReadsBackAndSavesAPNG) {
    HeadlessEngine h;
    // Drawing has to be enabled before the canvas is fetched; the assertion ends the test rather
    // than going on without one.
    ASSERT_TRUE(h.EnableDrawing());
    SdlCanvas* c = h.GetCanvas();
    h.GetEngine().SetDrawHandler([c] {
        c->Clear({0, 0, 0, 1});
        c->FillRect({-100, -100, 200, 200}, {1, 0, 0, 1});     // red square at the centre
        c->FillRect({-100, -100, 100, 100}, {0, 0, 1, 0.5f});  // half-transparent blue quarter
    });
    h.Step();
    uint8_t px[4];
    // Design coordinates start at the screen centre with y upwards, pixels at the top left with y
    // downwards. On the 720 by 1280 screen, pixel (410, 590) is therefore design point (50, 50),
    // in the red square but outside the blue one.
    ASSERT_TRUE(c->ReadPixel(360 + 50, 640 - 50, px));  // upper-right quarter: pure red
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 0);
    // Pixel (310, 690) is design point (-50, -50). Half of 255 is 127.5 for both red and blue, and
    // the tolerance of 2 absorbs rounding.
    ASSERT_TRUE(c->ReadPixel(360 - 50, 640 + 50, px));  // lower-left quarter: blue over red
    EXPECT_NEAR(px[0], 128, 2);
    EXPECT_NEAR(px[2], 128, 2);
    ASSERT_TRUE(c->ReadPixel(10, 10, px));  // outside: the clear colour
    EXPECT_EQ(px[0], 0);
    const std::string path = h.GetDevice().DataFolder() + "/frame.png";
    ASSERT_TRUE(h.SaveFrame(path));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
}

TEST(Engine, CanvasMappingKeepsTheDesignScreenInsideAnyWindow) {
    // Stubs out drawing and supplies just a size, so the mapping functions of the Canvas base
    // class are what gets tested.
    struct FakeCanvas : Canvas {
        Vec2 m_Size;
        Vec2 SizePixels() const override { return m_Size; }
        void Clear(Color) override {}
        void FillRect(Rect, Color) override {}
        void DrawTriangles(Texture*, const CanvasVertex*, int, const int*, int) override {}
        void Present() override {}
        bool SavePNG(const std::string&) override { return false; }
    };
    struct Case {
        Vec2 size;
        float ppu;
        Vec2 visible;
    };
    // The scale is the smaller of width / 720 and height / 1280. For 1080 by 2340 that is min(1.5,
    // 1.83) = 1.5, so 720 by 1560 units are visible: the design screen fits and the spare room
    // goes to the longer side.
    for (const Case& k :
         {Case{{720, 1280}, 1.0f, {720, 1280}}, Case{{1080, 2340}, 1.5f, {720, 1560}},
          Case{{1536, 2048}, 1.6f, {960, 1280}}, Case{{1280, 720}, 0.5625f, {2275.5555f, 1280}}}) {
        FakeCanvas f;
        f.m_Size = k.size;
        EXPECT_FLOAT_EQ(f.PixelsPerUnit(), k.ppu);
        EXPECT_NEAR(f.VisibleDesignSize().x, k.visible.x, 0.01);
        EXPECT_NEAR(f.VisibleDesignSize().y, k.visible.y, 0.01);
        // The round trip shows that the two conversions are inverses of each other; it does not
        // pin down where a point lands.
        const Vec2 back = f.PixelToDesign(f.DesignToPixel({123, -45}));
        EXPECT_NEAR(back.x, 123, 1e-3);
        EXPECT_NEAR(back.y, -45, 1e-3);
    }
}

}  // namespace

// ---- idle frames: what a front end that draws only on change may skip ------------------------------

namespace {

// A widget-free component that counts a change or asks for frames when told to.
class IdleProbe : public Component {
public:
    using Component::StartTask;
    std::function<void(Scene&)> m_EveryFrame;  // run in Update

protected:
    void Update() override {
        if (m_EveryFrame) m_EveryFrame(*GetScene());
    }
};

// Brings an engine to a quiet state in which nothing is left to draw. The draw handler captures
// this, so a fixture must stay where it was constructed.
struct IdleFixture {
    HeadlessEngine h;
    int draws = 0;
    Node* node = nullptr;
    IdleProbe* probe = nullptr;
    IdleFixture() {
        h.GetEngine().SetDrawHandler([this] { ++draws; });
        h.GetEngine().SetDrawPolicy(DrawPolicy::WhenChanged);
        node = h.GetScene().CreateNode("n");
        probe = node->AddComponent<IdleProbe>();
        h.StepFrames(2);  // the build is drawn once; then nothing changes
    }
};

}  // namespace

TEST(EngineIdle, OnlyAFrameAfterAChangeIsDrawn) {
    IdleFixture f;
    const TexturePtr texture = Texture::FromPixels(2, 2, std::vector<uint8_t>(16, 255));
    // The rows share one fixture and run in order, so each builds on the state left by those
    // before it: "the same position again" means something only after "a position". The texture is
    // attached to no widget, yet applying its pixels still counts as a change.
    const struct {
        const char* what;
        std::function<void()> change;  // none: nothing changes
        bool drawn;
    } cases[] = {
        {"nothing", nullptr, false},
        {"a position",
         [&] {
             f.node->SetLocalPosition({3, 4, 0});
         },
         true},
        {"the same position again",
         [&] {
             f.node->SetLocalPosition({3, 4, 0});
         },
         false},
        {"a scale",
         [&] {
             f.node->SetLocalScale({2, 2, 1});
         },
         true},
        {"a rotation",
         [&] {
             f.node->SetLocalEulerAngles({0, 0, 30});
         },
         true},
        {"an active flag", [&] { f.node->SetActive(false); }, true},
        {"the same flag again", [&] { f.node->SetActive(false); }, false},
        {"a new node", [&] { f.h.GetScene().CreateNode("m"); }, true},
        {"a widget's fill", [&] { f.node->AddComponent<Widget>(); }, true},
        {"a texture's pixels", [&] { texture->Apply(); }, true},
        {"a redraw request (exposure)", [&] { f.h.GetEngine().RequestRedraw(); }, true},
    };
    for (const auto& c : cases) {
        if (c.change) c.change();
        // Counted after the change and before the Step, so the difference covers exactly one
        // frame.
        const int before = f.draws;
        f.h.Step();
        EXPECT_EQ(f.draws - before, c.drawn ? 1 : 0) << c.what;
        EXPECT_EQ(f.h.GetEngine().DrewLastFrame(), c.drawn) << c.what;
        // Shows that a change is drawn once, and leaves the engine quiet for the next row.
        f.h.Step();  // a frame without any change after each case
        EXPECT_FALSE(f.h.GetEngine().DrewLastFrame()) << "after " << c.what;
    }
}

TEST(EngineIdle, EveryFrameIsDrawnByDefault) {
    HeadlessEngine h;
    int draws = 0;
    h.GetEngine().SetDrawHandler([&] { ++draws; });
    h.StepFrames(5);
    EXPECT_EQ(draws, 5) << "the headless engine and the tests see every frame";
}

TEST(EngineIdle, RestLastsUntilTheNextTaskOrRequestIsDue) {
    const double inf = std::numeric_limits<double>::infinity();
    // Game-time waits are converted to real seconds by dividing by the time scale: 2 / 0.5 = 4,
    // and at scale 0 the wait never ends. Frame counts and conditions can't be turned into a time,
    // so they allow no rest.
    const struct {
        const char* what;
        float timeScale;
        std::function<void(IdleFixture&)> setUp;
        double rest;  // seconds the front end may wait after the next frame
    } cases[] = {
        {"nothing runs", 1.0f, nullptr, inf},
        {"a task waits 2 game seconds", 1.0f,
         [](IdleFixture& f) { f.probe->StartTask([]() -> Task { co_await WaitSeconds(2.0); }()); }, 2.0},
        {"at half speed that is 4 real seconds", 0.5f,
         [](IdleFixture& f) { f.probe->StartTask([]() -> Task { co_await WaitSeconds(2.0); }()); }, 4.0},
        {"paused game time never ends it", 0.0f,
         [](IdleFixture& f) { f.probe->StartTask([]() -> Task { co_await WaitSeconds(2.0); }()); }, inf},
        {"real seconds ignore the time scale", 0.0f,
         [](IdleFixture& f) { f.probe->StartTask([]() -> Task { co_await WaitRealSeconds(1.5); }()); }, 1.5},
        {"a task waits frames", 1.0f,
         [](IdleFixture& f) { f.probe->StartTask([]() -> Task { co_await WaitFrames(100); }()); }, 0.0},
        {"a task waits for a condition", 1.0f,
         [](IdleFixture& f) {
             f.probe->StartTask([]() -> Task { co_await WaitUntil([] { return false; }); }());
         },
         0.0},
        {"a component keeps awake", 1.0f,
         [](IdleFixture& f) { f.probe->m_EveryFrame = [](Scene& s) { s.KeepAwake(); }; }, 0.0},
        {"a component wakes after 3 s", 1.0f,
         [](IdleFixture& f) { f.probe->m_EveryFrame = [](Scene& s) { s.WakeAfter(3.0); }; }, 3.0},
        {"input waits", 1.0f, [](IdleFixture& f) { f.h.GetEngine().GetInput().QueueKey(Key::A, true); }, 0.0},
    };
    for (const auto& c : cases) {
        // A new fixture for each row keeps one row's task from shortening the rest of another.
        IdleFixture f;
        f.h.GetEngine().SetTimeScale(c.timeScale);
        f.h.Step();
        if (c.setUp) c.setUp(f);
        // A Step would consume the queued key, so this row is measured while the key still waits.
        // The row is recognised by its text, which must be changed here too if it is renamed.
        if (std::string(c.what) != "input waits") f.h.Step();
        const double rest = f.h.GetEngine().SecondsToNextFrame();
        // Infinity is tested apart, because the difference of two infinities is NaN and can't be
        // held against a tolerance.
        if (std::isinf(c.rest))
            EXPECT_TRUE(std::isinf(rest)) << c.what << ": " << rest;
        else
            EXPECT_NEAR(rest, c.rest, 0.05) << c.what;
    }
}

TEST(EngineIdle, NoRestRightAfterAChange) {
    IdleFixture f;
    f.node->SetLocalPosition({1, 0, 0});
    EXPECT_EQ(f.h.GetEngine().SecondsToNextFrame(), 0.0) << "a change made between frames";
    f.h.Step();
    // The frame that draws the change still reports no rest; one more frame without changes has to
    // pass before the wait becomes unlimited.
    EXPECT_EQ(f.h.GetEngine().SecondsToNextFrame(), 0.0) << "a frame that changed the picture goes on";
    f.h.Step();
    EXPECT_EQ(f.h.GetEngine().SecondsToNextFrame(), std::numeric_limits<double>::infinity());
}
