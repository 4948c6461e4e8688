/*
 * Exercises GameManager on a headless engine: layers are pushed from small JSON templates,
 * registered under the class named at the call, ordered by depth, then hidden, popped or cleared.
 * The fixture writes the templates and starts the engine before it makes the UI root; each test
 * then drives frames, keys and touches through m_Headless and reads the outcome from the layers
 * themselves. The layers count back-key events or write to a journal, which turns the order of
 * disposal, callbacks and top-layer events into something a test can compare. Work put off to the
 * end of a frame shows only after a Step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "AppFixture.h"

using namespace Quillmoth;
using Testing::AppFixture;

namespace Quillmoth {
// Test layers: a base class, its subclass, and one that records what reaches it.
class TestBaseLayer : public SLayer {
public:
    const char* ClassName() const override { return "TestBaseLayer"; }
    int m_Escapes = 0;
    void OnEscapeEvent() override { ++m_Escapes; }
};
class TestSubLayer : public TestBaseLayer {
public:
    const char* ClassName() const override { return "TestSubLayer"; }
};
class TestOtherLayer : public TestBaseLayer {
public:
    const char* ClassName() const override { return "TestOtherLayer"; }
    std::vector<std::string>* m_Journal = nullptr;
    std::function<void()> m_OnDispose;  // runs first when disposed
    // The hook and the journal entry come before the base call, so whatever SLayer::DisposeObject
    // sets off is journalled after "dispose". The journal must outlive the layer, because
    // OnDestroy writes to it in a later frame.
    void DisposeObject() override {
        if (m_OnDispose) m_OnDispose();
        if (m_Journal) m_Journal->push_back("dispose");
        SLayer::DisposeObject();
    }
    void OnDestroy() override {
        if (m_Journal) m_Journal->push_back("destroy");
    }
};
class TestPopupLayer : public TestBaseLayer {
public:
    const char* ClassName() const override { return "TestPopupLayer"; }
};
}  // namespace Quillmoth

namespace {

struct Registered {
    Registered() {
        auto& r = ComponentRegistry::Instance();
        r.Register<TestBaseLayer>("TestBaseLayer");
        r.Register<TestSubLayer>("TestSubLayer");
        r.Register<TestOtherLayer>("TestOtherLayer");
        r.Register<TestPopupLayer>("TestPopupLayer");
    }
};

class GameManagerTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // SetUp runs for each test, but the registry is an instance shared by the whole program;
        // the function-local static registers the four classes the first time only.
        static Registered once;
        WriteLayer("L/Base", "TestBaseLayer", 10);
        // Sub and Other share depth 20 on purpose: the tie between them is what the top-layer test
        // settles by order of registration.
        WriteLayer("L/Sub", "TestSubLayer", 20);
        WriteLayer("L/Other", "TestOtherLayer", 20);
        WriteLayer("L/Popup", "TestPopupLayer", 30);
        WriteLayer("L/Busy", "UINetworkProgress", 900);
        // A readable template with a panel but no layer component, which is a different failure
        // from a path that does not exist.
        Write("L/NoLayer.json", R"({"name": "x", "components": [{"type": "Panel"}]})");
        Start();
        MakeUIRoot();
    }
    GameManager* gm() { return GameManager::Instance(); }
};

TEST_F(GameManagerTest, ScreenSizeRule) {
    struct Case {
        Vec2 screen;
        ScreenOrientation orientation;
        Vec2 ratio;
        Vec2 fix;
    };
    // Ratio is how far the screen's shape exceeds 720x1280, and FixPixel is half the surplus. For
    // 1080x2340, (2340/1080) / (1280/720) = 1.21875; 1280 * 1.21875 = 1560, and (1560 - 1280) / 2
    // = 140. For 1080x2400 the quotient would be 1.25 and is held at 1.21875. In landscape the
    // surplus is on x: (720 * 1.21875 - 720) / 2 = 78.75.
    const Case cases[] = {
        {{720, 1280}, ScreenOrientation::Portrait, {1, 1}, {0, 0}},
        {{1080, 1920}, ScreenOrientation::Portrait, {1, 1}, {0, 0}},                   // exactly 9:16
        {{1080, 2340}, ScreenOrientation::Portrait, {1, 1.21875f}, {0, 140}},          // the limit
        {{1080, 2400}, ScreenOrientation::Portrait, {1, 1.21875f}, {0, 140}},          // clamped
        {{1536, 2048}, ScreenOrientation::Portrait, {1.33333f, 1}, {0, 0}},            // tablet: no clamp
        {{2340, 1080}, ScreenOrientation::LandscapeLeft, {1.21875f, 1}, {78.75f, 0}},  // landscape, clamped
        {{1080, 2340}, ScreenOrientation::LandscapeLeft, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        m_Headless->GetDevice().SetScreenSizePixels(c.screen);
        // All cases share one GameManager. Without this reset, a case that expects {1, 1} and {0,
        // 0} could be judged on values left by the case before it.
        gm()->Ratio = {1, 1};
        gm()->FixPixel = {0, 0};
        gm()->InitDefaultScreenSize(720, 1280, c.orientation);
        EXPECT_NEAR(gm()->Ratio.x, c.ratio.x, 1e-4);
        EXPECT_NEAR(gm()->Ratio.y, c.ratio.y, 1e-4);
        EXPECT_NEAR(gm()->FixPixel.x, c.fix.x, 1e-3);
        EXPECT_NEAR(gm()->FixPixel.y, c.fix.y, 1e-3);
        EXPECT_EQ(gm()->DeviceScreenSize, c.screen);
        EXPECT_EQ(gm()->GameScreenSize, (Vec2{720, 1280}));
    }
}

TEST_F(GameManagerTest, PushingTheSameClassTwiceKeepsTheFirst) {
    int calls = 0;
    gm()->Push<TestBaseLayer>("L/Base");
    TestBaseLayer* first = gm()->GetObject<TestBaseLayer>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Depth, 10) << "depth from the panel";
    // The key is already taken, so the second push neither replaces the layer nor runs its
    // callback; code that relies on the callback for set-up gets nothing here.
    gm()->Push<TestBaseLayer>([&](TestBaseLayer*) { ++calls; }, "L/Base");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(gm()->GetObject<TestBaseLayer>(), first);
    EXPECT_EQ(gm()->RegisteredCount(), 1u);
    // Adds one only if the callback receives a real layer, so a count of 1 proves both that it ran
    // and that its argument was not null.
    gm()->Push<TestOtherLayer>([&](TestOtherLayer* l) { calls += (l != nullptr); }, "L/Other");
    EXPECT_EQ(calls, 1);
}

TEST_F(GameManagerTest, TopLayerRules) {
    int changes = 0;
    GameManager::OnChangeTopLayer.Add([&](SLayer*) { ++changes; });
    // IsTop compares the layer's exact class, while IsActive, Hide and GetObject go by the key.
    // This push makes the two differ: the object is a TestSubLayer, the key TestBaseLayer.
    gm()->Push<TestBaseLayer>("L/Sub");  // a TestSubLayer registered under its base class
    EXPECT_FALSE(gm()->IsTop<TestBaseLayer>()) << "a subclass does not count";
    EXPECT_TRUE(gm()->IsTop<TestSubLayer>());
    EXPECT_TRUE(gm()->IsActive<TestBaseLayer>());
    EXPECT_FALSE(gm()->IsActive<TestSubLayer>()) << "the key is the class named at Push";
    // Equal depth 20: the one registered earlier stays on top.
    gm()->Push<TestOtherLayer>("L/Other");
    EXPECT_TRUE(gm()->IsTop<TestSubLayer>());
    // The busy indicator is never the top layer, whatever its depth.
    gm()->Push<UINetworkProgress>("L/Busy");
    gm()->Show<UINetworkProgress>();
    EXPECT_TRUE(gm()->IsActive<UINetworkProgress>());
    EXPECT_TRUE(gm()->IsTop<TestSubLayer>());
    // Hiding by the key takes the TestSubLayer off the top, and the other layer of depth 20 moves
    // up.
    gm()->Hide<TestBaseLayer>();
    EXPECT_TRUE(gm()->IsTop<TestOtherLayer>());
    // The two changes are from no layer to the TestSubLayer, and from it to the TestOtherLayer
    // after the hide. The tie and the busy indicator raise none.
    EXPECT_EQ(changes, 2);
}

TEST_F(GameManagerTest, PopDisposesThenChecksTheTopThenDestroysAtTheEndOfTheFrame) {
    std::vector<std::string> journal;
    gm()->Push<TestBaseLayer>("L/Base");
    gm()->Push<TestOtherLayer>("L/Other", [&] { journal.push_back("callback"); });
    gm()->GetObject<TestOtherLayer>()->m_Journal = &journal;
    // Added after both pushes, so the journal holds only the top change caused by the pop.
    GameManager::OnChangeTopLayer.Add(
        [&](SLayer* top) { journal.push_back(std::string("top:") + (top ? top->ClassName() : "none")); });
    gm()->Pop<TestOtherLayer>();
    // By the time listeners hear of the new top, the popped layer is disposed and its callback has
    // run. The object itself still exists until the frame ends.
    EXPECT_EQ(journal, (std::vector<std::string>{"dispose", "callback", "top:TestBaseLayer"}));
    EXPECT_FALSE(gm()->HasKey<TestOtherLayer>());
    m_Headless->Step();
    EXPECT_EQ(journal.back(), "destroy");
    // The dispose callback ran once only.
    gm()->Pop<TestOtherLayer>();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "callback"), 1);
}

TEST_F(GameManagerTest, TemplatesThatBuildNoLayerRegisterNothing) {
    Testing::LogCapture log;
    gm()->Push<TestBaseLayer>("L/Missing");
    gm()->Push<TestBaseLayer>("L/NoLayer");
    EXPECT_FALSE(gm()->HasKey<TestBaseLayer>());
    EXPECT_FALSE(gm()->CheckResult<TestBaseLayer>(kTAG::UIRoot));
}

TEST_F(GameManagerTest, BackKeyGoesToTheOldestPopupThenTheTopLayerAndNotWhileBusy) {
    gm()->Push<TestBaseLayer>("L/Base");
    gm()->Push<TestPopupLayer>("L/Popup");
    gm()->Push<TestOtherLayer>("L/Other");
    auto* base = gm()->GetObject<TestBaseLayer>();
    auto* popup = gm()->GetObject<TestPopupLayer>();
    auto* other = gm()->GetObject<TestOtherLayer>();
    // The popup order is the reverse of the depth order (20 before 30), so the first key press
    // shows that age decides among popups, not depth.
    gm()->AddPopup(other);  // opened first
    gm()->AddPopup(popup);
    m_Headless->PressKey(Key::Back);
    m_Headless->Step();
    EXPECT_EQ(other->m_Escapes, 1) << "the popup opened first";
    EXPECT_EQ(popup->m_Escapes, 0);
    // One removal for each AddPopup above; with the list empty, the back key falls through to the
    // top layer.
    gm()->RemovePopup();
    gm()->RemovePopup();
    // The release gets a frame of its own, so that the next PressKey counts as a new press and not
    // as a key still held.
    m_Headless->ReleaseKey(Key::Back);
    m_Headless->Step();
    m_Headless->PressKey(Key::Back);
    m_Headless->Step();
    EXPECT_EQ(popup->m_Escapes, 1) << "no popup: the top layer (depth 30)";
    // While the busy indicator shows, nothing.
    gm()->Push<UINetworkProgress>("L/Busy");
    gm()->Show<UINetworkProgress>();
    m_Headless->ReleaseKey(Key::Back);
    m_Headless->Step();
    m_Headless->PressKey(Key::Back);
    m_Headless->Step();
    EXPECT_EQ(popup->m_Escapes, 1);
    EXPECT_EQ(base->m_Escapes, 0);
    // A top layer that does not take the back key gets nothing.
    gm()->Hide<UINetworkProgress>();
    popup->IsEscapeEvent = false;
    m_Headless->ReleaseKey(Key::Back);
    m_Headless->Step();
    m_Headless->PressKey(Key::Back);
    m_Headless->Step();
    EXPECT_EQ(popup->m_Escapes, 1);
}

TEST_F(GameManagerTest, TickCountsFramesAndTimeInTheBackground) {
    // Four frames of 0.25 s make 1 s; the 30 s spent in the background below are added in full,
    // giving 31.
    m_Headless->StepFrames(4, 0.25);
    EXPECT_NEAR(gm()->GetTick(), 1.0f, 1e-5);
    bool sawLost = false, sawGained = false;
    // Each direction of the focus change sets its own flag, so the check below needs both the loss
    // and the return.
    GameManager::OnApplicationFocusEvent.Add([&](bool f) { (f ? sawGained : sawLost) = true; });
    m_Headless->SpendInBackground(30.0);
    EXPECT_NEAR(gm()->GetTick(), 31.0f, 1e-4);
    EXPECT_TRUE(sawLost && sawGained);
    gm()->ClearTick();
    EXPECT_EQ(gm()->GetTick(), 0.0f);
}

TEST_F(GameManagerTest, TwoFingersLiftedInOneFrameGiveTwoSparks) {
    WriteLayer("Prefabs/UI/Common/UITouchEffect", "UITouchEffect", 950);
    // The pool starts with one spark and two are needed at once, so it has to grow; both are idle
    // in it at the end.
    PoolManager::Instance()->Create<UITouchEffect>(Constants::kPREFAB_UI_COMMON_TOUCH_EFFECT, 1);
    gm()->SetTouchEffectType(std::type_index(typeid(UITouchEffect)));
    m_Headless->TouchDown(1, {100, 100});
    m_Headless->TouchDown(2, {700, 1270});  // far corner: clamped into the spark bounds
    m_Headless->Step();
    // Both fingers lift before the next Step, so one frame has to handle two touch ends without
    // dropping either.
    m_Headless->TouchUp(1, {100, 100});
    m_Headless->TouchUp(2, {700, 1270});
    m_Headless->Step();
    std::vector<UITouchEffect*> sparks;
    gm()->GetUIRoot()->GetComponentsInChildren(sparks);
    ASSERT_EQ(sparks.size(), 2u);
    // Design x is measured from the centre of a 720-wide screen: 100 - 360 = -260 and 700 - 360 =
    // 340.
    EXPECT_NEAR(sparks[0]->GetNode()->LocalPosition().x, -260, 1e-3);
    EXPECT_NEAR(sparks[1]->GetNode()->LocalPosition().x, 340, 1e-3);
    // They return to the pool once played.
    m_Headless->RunFor(0.5);
    sparks.clear();
    gm()->GetUIRoot()->GetComponentsInChildren(sparks);
    EXPECT_TRUE(sparks.empty());
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UITouchEffect>(), 2u);
}

TEST_F(GameManagerTest, ClearDisposesEveryLayerWithoutRaisingTheTopEvent) {
    int changes = 0;
    gm()->Push<TestBaseLayer>("L/Base");
    gm()->Push<TestOtherLayer>("L/Other");
    GameManager::OnChangeTopLayer.Add([&](SLayer*) { ++changes; });
    bool called = false;
    gm()->Clear([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(gm()->RegisteredCount(), 0u);
    EXPECT_EQ(changes, 0);
    // Cleared layers leave the registry at once, but their nodes go only when the frame ends, so
    // the scene is searched after a Step.
    m_Headless->Step();
    std::vector<SLayer*> layers;
    gm()->GetUIRoot()->GetComponentsInChildren(layers, true);
    EXPECT_TRUE(layers.empty());
}

TEST_F(GameManagerTest, ALayerDisposedByClearSeesTheRegistryAlreadyEmpty) {
    // The registry is emptied before the layers are disposed: a layer that pops or looks up another
    // while it is disposed finds nothing, so no layer is disposed twice and the list being walked
    // never changes under the walk.
    std::vector<std::string> journal;
    gm()->Push<TestOtherLayer>("L/Other");
    TestOtherLayer* other = gm()->GetObject<TestOtherLayer>();
    gm()->Push<TestBaseLayer>("L/Base");
    // A Ref can still be asked whether its object lives after the object is gone; the raw pointer
    // could not be used for that.
    Ref<TestBaseLayer> base(gm()->GetObject<TestBaseLayer>());
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(base.IsAlive());
    other->m_Journal = &journal;
    // Both start at values the checks reject, so the test also fails if the dispose hook never
    // runs.
    size_t seen = 99;
    bool found = true;
    other->m_OnDispose = [&] {
        seen = gm()->RegisteredCount();
        found = gm()->GetObject<TestBaseLayer>() != nullptr;
        // Popping from inside the walk must do nothing: the key is already gone, and the clear
        // reaches the base layer by itself.
        gm()->Pop<TestBaseLayer>();
    };
    gm()->Clear([] {});
    EXPECT_EQ(seen, 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(journal, std::vector<std::string>{"dispose"}) << "disposed once";
    EXPECT_EQ(gm()->RegisteredCount(), 0u);
    m_Headless->Step();
    EXPECT_FALSE(base.IsAlive()) << "the later layer is disposed by the clear itself";
}

}  // namespace
