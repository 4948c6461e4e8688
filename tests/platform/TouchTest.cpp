// Touch routing: picking order, clipping, cameras, and the press/drag/click sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/headless/HeadlessEngine.h"
#include "platform/touch.h"
#include "platform/widget.h"

using namespace Quillmoth;

namespace {

// Writes "<name>:<event>" for every touch event it receives.
class Journal : public Component, public TouchHandler {
public:
    // Only the pointer is kept, so the log has to outlive the component. Several journals write to
    // one log, which is how tests check order across nodes.
    Journal(std::vector<std::string>* log, std::string name, bool drags = false)
        : m_Log(log), m_Name(std::move(name)), m_Drags(drags) {}
    void OnPress(bool pressed) override { Note(pressed ? "press1" : "press0"); }
    void OnClick() override { Note("click"); }
    void OnDragStart() override { Note("dragstart"); }
    void OnDrag(Vec2 d) override {
        // Distances are rounded to whole units, so the small float error of the
        // design-to-screen-and-back conversion can't break the text comparison.
        Note("drag(" + std::to_string(std::lround(d.x)) + "," + std::to_string(std::lround(d.y)) + ")");
    }
    void OnDragEnd() override { Note("dragend"); }
    void OnHover(bool over) override { Note(over ? "hover1" : "hover0"); }
    // False does not refuse drags. It lets a drag receiver higher in the tree take them, and with
    // none there the pressed area's own node still gets the drag events.
    bool ReceivesDrag() const override { return m_Drags; }

private:
    void Note(const std::string& what) { m_Log->push_back(m_Name + ":" + what); }
    std::vector<std::string>* m_Log;  // shared journal
    std::string m_Name;               // entry prefix
    bool m_Drags;                     // takes drags from areas below it
};

// A scene with an event system and helpers to build areas and script touches in design units.
struct TouchWorld {
    // A node at `pos` with a touch area of `size` and a journal named after the node.
    Node* AddArea(const std::string& name, Vec2 pos, Vec2 size = {100, 100}, Node* parent = nullptr) {
        // Creation order matters: areas of equal depth are ranked by tree order, so of two
        // siblings made here the later one lies on top.
        Node* n = h.GetScene().CreateNode(name, parent);
        n->SetLocalPosition(pos);
        n->AddComponent<TouchArea>()->SetSize(size);
        n->AddComponent<Journal>(&log, name);
        return n;
    }
    Node* AddPanel(const std::string& name, int depth) {
        Node* n = h.GetScene().CreateNode(name);
        n->AddComponent<Panel>()->SetDepth(depth);
        return n;
    }
    // Gives "" when the ray meets nothing, so a miss can be compared like a name. Raycast only
    // asks: no event is sent and nothing is added to the log.
    std::string HitName(Vec2 design) const {
        const TouchArea* a = es->Raycast(design);
        return a ? a->GetNode()->Name() : "";
    }
    // Converts to screen pixels, queues the touch and runs one frame, so the resulting events are
    // in the log on return. Tests that need two touches in the same frame have to call the engine
    // directly instead.
    void Down(Vec2 design, int finger = 0) {
        h.TouchDown(finger, h.DesignToScreen(design));
        h.Step();
    }
    void Move(Vec2 design, int finger = 0) {
        h.TouchMove(finger, h.DesignToScreen(design));
        h.Step();
    }
    // The release position counts as a last movement: releasing at a new point can start a drag or
    // change the hover before the press ends.
    void Up(Vec2 design, int finger = 0) {
        h.TouchUp(finger, h.DesignToScreen(design));
        h.Step();
    }

    std::vector<std::string> log;  // before the engine: handlers may write while it shuts down
    HeadlessEngine h;
    // Has to be declared after `h`, because members are initialised in declaration order and this
    // one uses the scene. It also makes the event system's node the first top-level node, ahead of
    // the areas the tests add.
    UIEventSystem* es = UIEventSystem::Ensure(h.GetScene());
};

// The helpers live in a plain struct so that a table test can build a new world for each case,
// while this fixture gives the other tests one world each.
class TouchFixture : public ::testing::Test, public TouchWorld {};

using Log = std::vector<std::string>;

TEST(TouchScreen, ScreenToDesignMatchesTheCanvasFit) {
    struct Case {
        Vec2 screen, pixel, design;
    };
    // The expected values follow from scale = min(width / 720, height / 1280) with the origin at
    // the screen centre. For 1080x2400 that is min(1.5, 1.875) = 1.5, so the top edge is (2400 -
    // 1200) / 1.5 = 800. For 1600x1280 it is 1, so the right edge is 1600 - 800 = 800.
    const Case cases[] = {
        {{720, 1280}, {360, 640}, {0, 0}},         // one pixel per unit, origin at the centre
        {{720, 1280}, {0, 0}, {-360, -640}},       // lower-left corner, y up
        {{1440, 2560}, {1440, 2560}, {360, 640}},  // two pixels per unit
        {{1080, 2400}, {540, 2400}, {0, 800}},     // a taller phone sees more above and below
        {{1600, 1280}, {1600, 640}, {800, 0}},     // a wide screen sees more at the sides
    };
    for (const Case& c : cases) {
        // The pixel comes first and the screen size second. Both are Vec2, so swapping them would
        // still compile.
        const Vec2 d = ScreenToDesign(c.pixel, c.screen);
        EXPECT_FLOAT_EQ(d.x, c.design.x) << c.screen.x << "x" << c.screen.y;
        EXPECT_FLOAT_EQ(d.y, c.design.y) << c.screen.x << "x" << c.screen.y;
    }
}

TEST(TouchScreen, EnsureMakesOneEventSystem) {
    HeadlessEngine h;
    UIEventSystem* a = UIEventSystem::Ensure(h.GetScene());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetNode()->Name(), "UIEventSystem");
    EXPECT_EQ(UIEventSystem::Ensure(h.GetScene()), a);
    // Counting the top nodes as well shows that the second call left no extra node behind.
    EXPECT_EQ(h.GetScene().TopCount(), 1u);
}

// Two overlapping areas "a" (first in the tree) and "b" at the origin; each case arranges them and
// names the one that must be on top.
TEST(TouchPicking, OrderAcrossCamerasPanelsWidgetsAndTree) {
    struct Case {
        const char* what;
        std::function<void(TouchWorld&, Node* a, Node* b)> arrange;
        const char* winner;
    };
    // With nothing arranged, b wins by tree order, so a case that expects "a" proves that its rule
    // outranks that default. Together they give the order: camera depth, camera order, panel
    // depth, panel order, widget depth or its override, then tree order.
    const Case cases[] = {
        {"equal depths: the later in tree order", [](TouchWorld&, Node*, Node*) {}, "b"},
        {"widget depth",
         [](TouchWorld&, Node* a, Node* b) {
             a->AddComponent<Widget>()->SetDepth(3);
             b->AddComponent<Widget>()->SetDepth(1);
         },
         "a"},
        {"the highest of several widgets on the node",
         [](TouchWorld&, Node* a, Node* b) {
             a->AddComponent<Widget>()->SetDepth(1);
             // The second widget decides: 7 beats b's 5, whereas the first widget's 1 would lose.
             a->AddComponent<Widget>()->SetDepth(7);
             b->AddComponent<Widget>()->SetDepth(5);
         },
         "a"},
        {"depth override in place of the widget's",
         [](TouchWorld&, Node* a, Node* b) {
             a->AddComponent<Widget>()->SetDepth(0);
             // Without the override a would count with its widget's 0 and lose to 5. With it, 6
             // wins.
             a->GetComponent<TouchArea>()->SetDepthOverride(6);
             b->AddComponent<Widget>()->SetDepth(5);
         },
         "a"},
        {"panel depth before widget depth",
         [](TouchWorld& f, Node* a, Node* b) {
             a->SetParent(f.AddPanel("high", 2));
             b->SetParent(f.AddPanel("low", 1));
             a->AddComponent<Widget>()->SetDepth(0);
             b->AddComponent<Widget>()->SetDepth(10);
         },
         "a"},
        {"equal panel depths: the later panel, whatever the widget depths",
         [](TouchWorld& f, Node* a, Node* b) {
             Node* first = f.AddPanel("first", 1);
             Node* second = f.AddPanel("second", 1);
             // The nodes are crossed on purpose: b, with the higher widget depth of 9, goes under
             // the earlier panel, so only panel order can make a win.
             b->SetParent(first);
             a->SetParent(second);
             b->AddComponent<Widget>()->SetDepth(9);
         },
         "a"},
        {"equal camera depths: the later camera, whatever the panel depths",
         [](TouchWorld& f, Node* a, Node* b) {
             Node* first = f.h.GetScene().CreateNode("first");
             first->AddComponent<Camera>();
             Node* deep = f.AddPanel("deep", 30);
             // Moves the panel from the top level to below the first camera. Its depth of 30 then
             // counts only among areas of that camera, and a, which has no panel at all, still
             // wins through the later camera.
             deep->SetParent(first);
             b->SetParent(deep);
             Node* second = f.h.GetScene().CreateNode("second");
             second->AddComponent<Camera>();
             a->SetParent(second);
         },
         "a"},
        {"camera depth before panel depth",
         [](TouchWorld& f, Node* a, Node* b) {
             Node* cam = f.h.GetScene().CreateNode("cam");
             // b has no camera above it, and even a panel depth of 50 does not lift it over an
             // area whose camera has depth 1.
             cam->AddComponent<Camera>()->SetDepth(1);
             a->SetParent(cam);
             b->SetParent(f.AddPanel("ui", 50));
         },
         "a"},
        {"a disabled area is skipped",
         [](TouchWorld&, Node*, Node* b) { b->GetComponent<TouchArea>()->SetEnabled(false); }, "a"},
        {"an area on an inactive node is skipped", [](TouchWorld&, Node*, Node* b) { b->SetActive(false); },
         "a"},
        {"an area below an inactive node is skipped",
         [](TouchWorld& f, Node*, Node* b) {
             Node* hidden = f.h.GetScene().CreateNode("hidden");
             b->SetParent(hidden);
             hidden->SetActive(false);
         },
         "a"},
        {"neither",
         [](TouchWorld&, Node* a, Node* b) {
             a->SetActive(false);
             b->SetActive(false);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps the panels, cameras and depths of one case from
        // affecting the next.
        TouchWorld f;
        Node* a = f.AddArea("a", {0, 0});
        // a covers x -50..50 and b covers x -30..70, so the probe at x 10 lies inside both and
        // only the picking order decides.
        Node* b = f.AddArea("b", {20, 0});
        c.arrange(f, a, b);
        EXPECT_EQ(f.HitName({10, 0}), c.winner);
        // A real touch goes to the same one.
        f.Down({10, 0});
        const TouchArea* pressed = f.es->PressedObject();
        EXPECT_EQ(pressed ? pressed->GetNode()->Name() : "", c.winner);
    }
}

TEST_F(TouchFixture, BoxUsesTheCentreAndTheNodeTransform) {
    Node* n = AddArea("a", {100, 0}, {40, 20});
    // The offset is in the node's own space, so the scale below doubles it too: the box centre
    // ends up at y 0 + 30 * 2 = 60, and its half size of 20 by 10 becomes 40 by 20.
    n->GetComponent<TouchArea>()->SetCenter({0, 30});
    n->SetLocalScale({2, 2, 1});  // the box covers x 60..140, y 40..80 in the world
    EXPECT_EQ(HitName({100, 60}), "a");
    EXPECT_EQ(HitName({139, 79}), "a");
    EXPECT_EQ(HitName({100, 0}), "") << "the centre offset moved the box up";
    EXPECT_EQ(HitName({145, 60}), "");
}

TEST_F(TouchFixture, ClippedAwayAreaIsNotHitUntilTheRegionMovesOverIt) {
    Node* panelNode = AddPanel("list", 0);
    Panel* panel = panelNode->GetComponent<Panel>();
    panel->SetClipping(ClipMode::SoftClip);
    // The region covers x -100..100 while the item covers x 250..350, so the item starts out fully
    // clipped.
    panel->SetClipRegion({0, 0}, {200, 200});
    AddArea("item", {300, 0}, {100, 100}, panelNode);
    Node* under = AddArea("under", {300, 0}, {400, 400});  // outside the panel, below in order
    // This area comes later in the tree than the item. The lower depth makes it lose once both can
    // be hit, so a hit on it means that the item was clipped away.
    under->GetComponent<TouchArea>()->SetDepthOverride(-1);
    EXPECT_EQ(HitName({300, 0}), "under") << "the item is outside the clip region";
    // The offset shifts the region to x 200..400, which takes in the item without moving the item
    // itself.
    panel->SetClipOffset({300, 0});
    EXPECT_EQ(HitName({300, 0}), "item");
    panel->SetClipping(ClipMode::None);
    // Putting the region back at the origin would hide the item again if clipping were still on,
    // so the next hit shows that the mode was respected.
    panel->SetClipOffset({});
    EXPECT_EQ(HitName({300, 0}), "item") << "without clipping nothing is cut away";
}

TEST_F(TouchFixture, StoryCameraZoomAndViewPositionMoveTheAreasBelowIt) {
    Node* story = h.GetScene().CreateNode("story");
    Camera* cam = story->AddComponent<Camera>();
    cam->SetOrthographicSize(0.5f);
    cam->SetViewPosition({100, 50, 0});
    AddArea("prop", {150, 50}, {20, 20}, story);
    // The prop's world centre (150, 50) is shown at ((150-100)/0.5, (50-50)/0.5) = (100, 0) on screen,
    // twice as large: 40 units wide.
    EXPECT_EQ(HitName({100, 0}), "prop");
    // The shown box runs from x 80 to 120, so 118 is just inside the right edge and 122 just
    // outside.
    EXPECT_EQ(HitName({118, 0}), "prop") << "the zoom doubles the area on screen";
    EXPECT_EQ(HitName({122, 0}), "");
    EXPECT_EQ(HitName({150, 50}), "") << "the unzoomed position is not where it appears";
    // A real touch has to go through the same camera mapping as Raycast. The point (110, 5) is
    // inside the shown box but far from the prop's world position.
    Down({110, 5});
    EXPECT_EQ(log, (Log{"prop:hover1", "prop:press1"}));
}

TEST_F(TouchFixture, TapPressesReleasesAndClicks) {
    AddArea("a", {0, 0});
    // A tap is spread over two frames: the first Step delivers the press and the second the
    // release with its click.
    h.Tap(h.DesignToScreen({10, 10}));
    h.Step();
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1"}));
    ASSERT_NE(es->PressedObject(), nullptr);
    EXPECT_EQ(es->PressedObject()->GetNode()->Name(), "a");
    EXPECT_TRUE(es->IsPointerOverUI());
    h.Step();
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1", "a:press0", "a:click", "a:hover0"}));
    EXPECT_EQ(es->PressedObject(), nullptr);
    EXPECT_EQ(es->LastHit(), es->Raycast({0, 0}));
    EXPECT_TRUE(es->IsPointerOverUI()) << "in the frame it went up, the pointer is still over it";
    h.Step();
    EXPECT_FALSE(es->IsPointerOverUI());
}

TEST_F(TouchFixture, DownAndUpBetweenTwoFramesStillClicks) {
    AddArea("a", {0, 0});
    h.TouchDown(0, h.DesignToScreen({0, 0}));
    // Both touches are queued before a single Step, so the frame must handle them in order and not
    // just look at the final state of the finger, which is up.
    h.TouchUp(0, h.DesignToScreen({0, 0}));
    h.Step();
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1", "a:press0", "a:click", "a:hover0"}));
}

TEST_F(TouchFixture, MovesWithinTheThresholdClickMovesBeyondDrag) {
    struct Case {
        const char* what;
        std::vector<Vec2> moves;  // positions of the following frames; released at the last
        Log expected;
    };
    AddArea("a", {0, 0});
    // The wobble strays at most 6 units from the press point and still clicks, while 30 units
    // starts a drag. The first drag event carries the whole movement since the press, and later
    // ones only the change: (30,0), (10,0) and (0,10) add up to the final (40,10). At y 40 the
    // finger is still inside the box, which ends at 50, so hover is lost only in the case that
    // goes to 55.
    const Case cases[] = {
        {"small wobble: a click",
         {{4, 3}, {-6, 0}, {0, 0}},
         {"a:hover1", "a:press1", "a:press0", "a:click", "a:hover0"}},
        {"drag: events carry the movement, no click",
         {{30, 0}, {40, 0}, {40, 10}},
         {"a:hover1", "a:press1", "a:dragstart", "a:drag(30,0)", "a:drag(10,0)", "a:drag(0,10)", "a:dragend",
          "a:press0", "a:hover0"}},
        {"dragged away and back: still no click",
         {{0, 40}, {0, 0}},
         {"a:hover1", "a:press1", "a:dragstart", "a:drag(0,40)", "a:drag(0,-40)", "a:dragend", "a:press0",
          "a:hover0"}},
        {"released outside: a drag, no click",
         {{0, 55}},
         {"a:hover1", "a:press1", "a:dragstart", "a:drag(0,55)", "a:hover0", "a:dragend", "a:press0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        Down({0, 0});
        // Stops before the last position, which is passed to Up instead. `moves` must therefore
        // not be empty, and with a single entry the release itself has to produce the drag.
        for (size_t i = 0; i + 1 < c.moves.size(); ++i)
            Move(c.moves[i]);
        Up(c.moves.back());
        // An idle frame before the check, so that an event sent late would show up in the log.
        h.Step();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TouchFixture, ThresholdIsSettable) {
    AddArea("a", {0, 0}, {400, 400});
    // The box covers x -200..200. Moving from 0 to 150 stays under the threshold and inside the
    // box, so it clicks. Moving from 150 to 250 is also under the threshold, but it ends outside,
    // so neither a drag nor a click follows.
    es->SetDragThreshold(300);
    Down({0, 0});
    Up({150, 0});
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1", "a:press0", "a:click", "a:hover0"}));
    log.clear();
    Down({150, 0});
    Up({250, 0});
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1", "a:hover0", "a:press0"}))
        << "released outside the area without a drag: no click";
}

TEST_F(TouchFixture, HoverFollowsThePrimaryPointer) {
    AddArea("a", {0, 0});
    AddArea("b", {200, 0});
    Down({0, 0});
    // The finger leaves a for b. Hover changes to b, but the press and the drag events remain with
    // a, even later at x 400 where no area lies.
    Move({200, 0});
    EXPECT_EQ(es->HoveredObject()->GetNode()->Name(), "b");
    EXPECT_EQ(es->PressedObject()->GetNode()->Name(), "a") << "the press stays with the first area";
    Move({400, 0});
    EXPECT_FALSE(es->IsPointerOverUI());
    Up({400, 0});
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1", "a:dragstart", "a:drag(200,0)", "a:hover0", "b:hover1",
                        "a:drag(200,0)", "b:hover0", "a:dragend", "a:press0"}));
}

TEST_F(TouchFixture, DragsBubbleToTheNearestDragReceiverAbove) {
    Node* list = h.GetScene().CreateNode("list");
    list->AddComponent<Journal>(&log, "list", true);
    // The row takes no drags, so the search upward has to pass it to reach the list. Press and
    // hover are not redirected: they stay with the item.
    Node* row = h.GetScene().CreateNode("row", list);
    Node* item = AddArea("item", {0, 0}, {100, 100}, row);
    Node* knob = AddArea("knob", {200, 0}, {100, 100}, row);
    // Both journals on this node write the prefix "knob", so if the disabled one heard anything,
    // entries would appear twice. It is disabled before the second is added, so GetComponent can
    // only find the first.
    knob->GetComponent<Journal>()->SetEnabled(false);
    knob->AddComponent<Journal>(&log, "knob", true);
    (void)item;
    Down({0, 0});
    Move({0, 30});
    Up({0, 30});
    EXPECT_EQ(log, (Log{"item:hover1", "item:press1", "list:dragstart", "list:drag(0,30)", "list:dragend",
                        "item:press0", "item:hover0"}));
    log.clear();
    Down({200, 0});
    Move({230, 0});
    Up({230, 0});
    EXPECT_EQ(log, (Log{"knob:hover1", "knob:press1", "knob:dragstart", "knob:drag(30,0)", "knob:dragend",
                        "knob:press0", "knob:hover0"}))
        << "an area whose own node takes drags keeps them; a disabled handler gets nothing";
}

TEST_F(TouchFixture, TwoFingersPressAndClickTwoAreas) {
    AddArea("a", {-200, 0});
    AddArea("b", {200, 0});
    h.TouchDown(0, h.DesignToScreen({-200, 0}));
    h.Step();
    h.TouchDown(1, h.DesignToScreen({200, 0}));
    h.Step();
    EXPECT_EQ(es->PressedObject()->GetNode()->Name(), "a") << "the first finger is the primary pointer";
    EXPECT_EQ(es->LastHit()->GetNode()->Name(), "b");
    // Finger 1 is released first in the queue, yet the expected log has a's events first. Only the
    // primary pointer drives hover, so b is pressed and clicked without any hover entry.
    h.TouchUp(1, h.DesignToScreen({200, 0}));
    h.TouchUp(0, h.DesignToScreen({-200, 0}));
    h.Step();
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1", "b:press1", "a:press0", "a:click", "a:hover0", "b:press0",
                        "b:click"}));
}

// Destroys its own node when clicked; a second handler after it must hear nothing more.
class SelfDestroyer : public Component, public TouchHandler {
public:
    explicit SelfDestroyer(std::vector<std::string>* log) : m_Log(log) {}
    void OnClick() override {
        // Has to be written before the node is destroyed, because m_Log belongs to the object that
        // is deleted with it.
        m_Log->push_back("destroyer:click");
        GetScene()->DestroyImmediate(GetNode());  // nothing of this object is touched after this
    }

private:
    std::vector<std::string>* m_Log;  // shared journal
};

TEST_F(TouchFixture, ClickHandlerThatDestroysItsNodeStopsDelivery) {
    Node* n = h.GetScene().CreateNode("a");
    n->AddComponent<TouchArea>();
    n->AddComponent<SelfDestroyer>(&log);
    // Added after the destroyer, so the click reaches the destroyer first. The missing
    // "after:click" and "after:hover0" show that delivery stopped when the node went.
    n->AddComponent<Journal>(&log, "after");
    Ref<Node> ref(n);
    h.Tap(h.DesignToScreen({0, 0}));
    h.StepFrames(3);
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(log, (Log{"after:hover1", "after:press1", "after:press0", "destroyer:click"}));
    EXPECT_EQ(es->LastHit(), nullptr);
    EXPECT_FALSE(es->IsPointerOverUI());
}

TEST_F(TouchFixture, PressedAreaDestroyedMidPressIsForgotten) {
    Node* a = AddArea("a", {0, 0});
    AddArea("b", {200, 0});
    Down({0, 0});
    h.GetScene().DestroyImmediate(a);
    EXPECT_EQ(es->PressedObject(), nullptr);
    // This point lies between the areas, so the finger arrives at b from outside. It is still down
    // from the press on a, which must not turn into a press or click on b.
    Move({100, 0});
    Move({200, 0});
    Up({200, 0});
    h.Step();
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1", "b:hover1", "b:hover0"}))
        << "b is only hovered, never pressed";
}

TEST_F(TouchFixture, TurningInputOffReleasesWithoutClickAndBlocksTouches) {
    AddArea("a", {0, 0});
    Down({0, 0});
    es->SetInputEnabled(false);
    // No frame has run since input was turned off: the release and the loss of hover are delivered
    // inside SetInputEnabled itself, without a click.
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1", "a:press0", "a:hover0"}));
    Up({0, 0});
    h.Tap(h.DesignToScreen({0, 0}));
    h.StepFrames(2);
    EXPECT_EQ(log.size(), 4u) << "nothing reaches the area while input is off";
    // Top(0) is the event system's own node, made with the fixture, so Top(1) is the area's node.
    EXPECT_EQ(es->Raycast({0, 0}), es->GetNode()->GetScene().Top(1)->GetComponent<TouchArea>())
        << "asking what is under a point still works";
    es->SetInputEnabled(true);
    h.Tap(h.DesignToScreen({0, 0}));
    h.StepFrames(2);
    EXPECT_EQ(log.back(), "a:hover0");
    // The four earlier entries plus the five of a full tap: hover1, press1, press0, click and
    // hover0.
    EXPECT_EQ(log.size(), 9u);
}

// Turns the event system off from inside a handler: on press, or when a drag starts.
class InputSwitch : public Component, public TouchHandler {
public:
    explicit InputSwitch(bool onDragStart) : m_OnDragStart(onDragStart) {}
    void OnPress(bool pressed) override {
        // Turning input off sends a release, which calls this method again with false. The check
        // on `pressed` makes that second call do nothing.
        if (pressed && !m_OnDragStart) TurnOff();
    }
    void OnDragStart() override {
        if (m_OnDragStart) TurnOff();
    }

private:
    void TurnOff() { UIEventSystem::Ensure(*GetScene())->SetInputEnabled(false); }
    bool m_OnDragStart;  // turn off when a drag starts instead of on press
};

TEST_F(TouchFixture, InputTurnedOffByAHandlerReleasesOnceTheEventIsDelivered) {
    Node* a = AddArea("a", {0, 0});
    a->AddComponent<InputSwitch>(false);
    Down({0, 0});
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1", "a:press0", "a:hover0"}));
    EXPECT_EQ(es->PressedObject(), nullptr);
    log.clear();
    es->SetInputEnabled(true);
    // The log is not cleared after this, and the check below expects none of its entries, so
    // lifting the finger must write nothing: its press already ended when input was turned off.
    Up({0, 0});
    a->GetComponent<InputSwitch>()->Destroy();
    a->AddComponent<InputSwitch>(true);
    // Lets the old switch go before the next press. If it were still there, it would turn input
    // off on that press and no drag could start.
    h.Step();
    Down({0, 0});
    // The switch acts during dragstart, but the drag event of the same movement still arrives
    // before dragend and the release.
    Move({30, 0});
    EXPECT_EQ(log, (Log{"a:hover1", "a:press1", "a:dragstart", "a:drag(30,0)", "a:dragend", "a:press0",
                        "a:hover0"}))
        << "no drag event after the drag was ended";
}

}  // namespace
