/*
 * Runs the engine without a window, one Step per frame, and checks from outside what a frame does:
 * the order of its phases, its clocks, focus notices, input edges, random numbers and drawn
 * pixels. The engine tests build their own HeadlessEngine, so nothing carries over between them.
 * The last test needs no engine: it checks the coordinate mapping in the Canvas base class through
 * a stub with a settable size.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/headless/HeadlessEngine.h"
#include "platform/sdl/SdlCanvas.h"
#include "TestSupport.h"

using namespace Quillmoth;

namespace {

// Writes the engine phase it observes into a shared journal.
class PhaseProbe : public Component {
public:
    // Not owned. Must be set before the first Step, as each hook writes through it.
    std::vector<std::string>* m_J = nullptr;
    // Asks for destruction in Update, the earliest hook here, so the later entries show which
    // phases a doomed node still gets.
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
    // The journal is a parameter, not a capture: a coroutine keeps its parameters in its own
    // frame, while captures live in the lambda, a temporary that is gone after this statement.
    p->StartTask([](std::vector<std::string>* j) -> Task {
        co_await WaitFrame();
        j->push_back("task");
    }(&j));
    h.GetEngine().SetDrawHandler([&j] { j.push_back("draw"); });
    h.TouchDown(0, {1, 1});
    h.Step();
    // Destroy was called during update, yet the task and LateUpdate still run: removal waits until
    // just before drawing.
    EXPECT_EQ(j, (std::vector<std::string>{"update", "input-seen", "task", "late", "destroy", "draw"}));
}

TEST(Engine, TimeValuesFollowTheGivenFrameTimes) {
    HeadlessEngine h;
    Engine& e = h.GetEngine();
    h.Step(0.25);
    e.SetTimeScale(2.0f);
    h.Step(0.25);
    EXPECT_EQ(e.Time().frameCount, 2);
    // Scaled time is 0.25 * 1 + 0.25 * 2 = 0.75; real time adds the plain 0.25 twice.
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
    const int id = e.AddFocusListener([&](bool f) { seen.emplace_back(f, e.Time().realTime); });
    h.Step(1.0);
    h.SpendInBackground(30.0);
    // With the listener gone, the second trip to the background must not add to the two entries.
    e.RemoveFocusListener(id);
    h.SpendInBackground(1.0);
    ASSERT_EQ(seen.size(), 2u);
    // The loss of focus is reported before the 30 seconds are added, the return after them: 1.0
    // and 31.0.
    EXPECT_EQ(seen[0], (std::pair<bool, double>{false, 1.0}));
    EXPECT_EQ(seen[1], (std::pair<bool, double>{true, 31.0}));
}

TEST(Engine, KeepAwakeQuitAndCurrent) {
    HeadlessEngine h;
    Engine& e = h.GetEngine();
    EXPECT_EQ(Engine::Current(), &e);
    e.SetKeepScreenAwake(true);
    EXPECT_TRUE(h.GetDevice().KeepScreenAwake());
    EXPECT_FALSE(e.IsQuitRequested());
    e.Quit();
    EXPECT_TRUE(e.IsQuitRequested());
}

TEST(Engine, TapGoesDownThenUpOnTheNextFrame) {
    HeadlessEngine h;
    Input& in = h.GetEngine().GetInput();
    // One call supplies both halves, but the release arrives a frame later, unlike a raw down and
    // up queued together, which Input reports in one frame.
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
    HeadlessEngine a(c), b(c);
    for (int i = 0; i < 5; ++i) {
        // Draws alternate, so equal values also show that the engines do not share one random
        // stream.
        EXPECT_EQ(a.GetEngine().GetRandom().Range(0, 1000), b.GetEngine().GetRandom().Range(0, 1000));
    }
}

TEST(Engine, HeadlessDrawingReadsBackAndSavesAPNG) {
    HeadlessEngine h;
    ASSERT_TRUE(h.EnableDrawing());
    SdlCanvas* c = h.GetCanvas();
    h.GetEngine().SetDrawHandler([c] {
        c->Clear({0, 0, 0, 1});
        c->FillRect({-100, -100, 200, 200}, {1, 0, 0, 1});       // red square at the centre
        c->FillRect({-100, -100, 100, 100}, {0, 0, 1, 0.5f});    // half-transparent blue quarter
    });
    h.Step();
    uint8_t px[4];
    // Pixels count down from the top, design units up from the centre, which is pixel (360, 640).
    // Pixel (410, 590) is therefore design point (50, 50), outside the blue quarter.
    ASSERT_TRUE(c->ReadPixel(360 + 50, 640 - 50, px));  // upper-right quarter: pure red
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 0);
    ASSERT_TRUE(c->ReadPixel(360 - 50, 640 + 50, px));  // lower-left quarter: blue over red
    // Half of 255 is 127.5 for both channels; the tolerance absorbs rounding in the renderer.
    EXPECT_NEAR(px[0], 128, 2);
    EXPECT_NEAR(px[2], 128, 2);
    ASSERT_TRUE(c->ReadPixel(10, 10, px));  // outside: the clear colour
    EXPECT_EQ(px[0], 0);
    const std::string path = h.GetDevice().DataFolder() + "/frame.png";
    ASSERT_TRUE(h.SaveFrame(path));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
}

TEST(Engine, CanvasMappingKeepsTheDesignScreenInsideAnyWindow) {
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
    // The scale is the smaller of width / 720 and height / 1280, so the other axis shows extra
    // space. For 1080 by 2340 that is min(1.5, 1.83) = 1.5, and 2340 / 1.5 = 1560 units of height
    // are visible.
    for (const Case& k : {Case{{720, 1280}, 1.0f, {720, 1280}}, Case{{1080, 2340}, 1.5f, {720, 1560}},
                          Case{{1536, 2048}, 1.6f, {960, 1280}}, Case{{1280, 720}, 0.5625f, {2275.5555f, 1280}}}) {
        FakeCanvas f;
        f.m_Size = k.size;
        EXPECT_FLOAT_EQ(f.PixelsPerUnit(), k.ppu);
        EXPECT_NEAR(f.VisibleDesignSize().x, k.visible.x, 0.01);
        EXPECT_NEAR(f.VisibleDesignSize().y, k.visible.y, 0.01);
        const Vec2 back = f.PixelToDesign(f.DesignToPixel({123, -45}));
        EXPECT_NEAR(back.x, 123, 1e-3);
        EXPECT_NEAR(back.y, -45, 1e-3);
    }
}

}  // namespace
