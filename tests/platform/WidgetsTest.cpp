// The interactive widgets: buttons, grids, toggles, sliders, input fields, and the UTF-8 helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/button.h"
#include "platform/grid.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/inputfield.h"
#include "platform/slider.h"
#include "platform/toggle.h"
#include "platform/touch.h"
#include "platform/utf8.h"
#include "platform/widget.h"

using namespace Quillmoth;

namespace {

using Log = std::vector<std::string>;

// An engine with an event system and touch helpers in design units.
class WidgetFixture : public ::testing::Test {
protected:
    // Runs two frames after the touch rather than one, so work that the tap leaves for a later
    // frame is done before the test looks. The point is in design units; the engine wants screen
    // units.
    void Tap(Vec2 d) {
        h.Tap(h.DesignToScreen(d));
        h.StepFrames(2);
    }
    // Down, Move and Up drive pointer 0 and step one frame each, so a test can check the state
    // between the parts of a gesture. A second finger has to go through the engine directly.
    void Down(Vec2 d) {
        h.TouchDown(0, h.DesignToScreen(d));
        h.Step();
    }
    void Move(Vec2 d) {
        h.TouchMove(0, h.DesignToScreen(d));
        h.Step();
    }
    void Up(Vec2 d) {
        h.TouchUp(0, h.DesignToScreen(d));
        h.Step();
    }
    // Press and release get a frame each, so calling this twice in a row makes two separate
    // presses of the key.
    void PressKey(Key k) {
        h.PressKey(k);
        h.Step();
        h.ReleaseKey(k);
        h.Step();
    }
    // The whole string arrives within one frame. The input field tests rely on this when they
    // count change callbacks.
    void Type(const std::string& text) {
        h.TypeText(text);
        h.Step();
    }
    // A node with a widget of `size` and a touch area covering it.
    Node* Touchable(const std::string& name, Vec2 pos, Vec2 size, Node* parent = nullptr) {
        // The size is set before the touch area is fitted, because the fit takes its extent from
        // the widget. With the pivot left alone the area is centred: a size of 100 by 100 at the
        // origin covers -50 to 50 on both axes.
        Node* n = h.GetScene().CreateNode(name, parent);
        n->SetLocalPosition(pos);
        n->AddComponent<Widget>()->SetSize(size);
        n->AddComponent<TouchArea>()->FitToWidget();
        return n;
    }

    Log log;  // before the engine: callbacks may write while it shuts down
    HeadlessEngine h;
    // Initialised from the scene of `h`, so it has to stay declared below it: members are built in
    // the order of declaration.
    UIEventSystem* es = UIEventSystem::Ensure(h.GetScene());
};

// ==== Button ====================================================================================

constexpr Color kTint{0.2f, 0.4f, 0.6f, 1.0f};
// The state colours differ from each other, from the tint and from white, so a colour check alone
// tells which state is shown.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kGrey{0.3f, 0.3f, 0.3f, 1};

class ButtonTest : public WidgetFixture {
protected:
    // No colour is given for the normal state. The widget gets its tint before the button is
    // added, and that tint is what the tests expect whenever the button is at rest.
    void SetUp() override {
        node = Touchable("button", {0, 0}, {100, 100});
        widget = node->GetComponent<Widget>();
        widget->SetColor(kTint);
        button = node->AddComponent<Button>();
        button->SetStateColor(Button::State::Pressed, kRed);
        button->SetStateColor(Button::State::Hover, kGreen);
        button->SetStateColor(Button::State::Disabled, kGrey);
        button->AddOnClick([this] { log.push_back("click"); });
    }
    Node* node = nullptr;
    Widget* widget = nullptr;
    Button* button = nullptr;
};

// Follows one held finger off the button and back, then one that was pressed elsewhere. The button
// spans -50 to 50, so x = 200 is outside it and x = 10 inside. Sliding back restores the pressed
// colour, but having left the button costs the press its click.
TEST_F(ButtonTest, ColourFollowsPressAndPointer) {
    EXPECT_EQ(widget->GetColor(), kTint) << "the normal colour is the widget's own";
    Down({0, 0});
    EXPECT_EQ(button->GetState(), Button::State::Pressed);
    EXPECT_EQ(widget->GetColor(), kRed);
    Move({200, 0});  // slid off while held
    EXPECT_EQ(widget->GetColor(), kTint);
    Move({10, 0});  // and back
    EXPECT_EQ(widget->GetColor(), kRed);
    Up({10, 0});
    EXPECT_EQ(widget->GetColor(), kTint);
    EXPECT_TRUE(log.empty()) << "a drag is no click";
    // A press that starts elsewhere and slides over shows the hover colour.
    Down({200, 0});
    // The pointer is over the button but its press belongs to another place, so the state is
    // Hover, not Pressed, and letting go sends no click either: the log is still empty before the
    // tap below.
    Move({0, 0});
    EXPECT_EQ(button->GetState(), Button::State::Hover);
    EXPECT_EQ(widget->GetColor(), kGreen);
    Up({0, 0});
    EXPECT_EQ(widget->GetColor(), kTint);
    Tap({0, 0});
    EXPECT_EQ(log, (Log{"click"}));
}

TEST_F(ButtonTest, ASecondFingerShowsThePressedColourToo) {
    // This finger stays down to the end of the test. While it holds the role of primary pointer,
    // finger 1 can press but not hover, so the red must come from the press itself.
    Down({300, 300});  // the primary pointer, on nothing
    h.TouchDown(1, h.DesignToScreen({0, 0}));
    h.Step();
    EXPECT_EQ(widget->GetColor(), kRed)
        << "only the primary pointer hovers; a press is over the button anyway";
    h.TouchUp(1, h.DesignToScreen({0, 0}));
    h.Step();
    EXPECT_EQ(widget->GetColor(), kTint);
    EXPECT_EQ(log, (Log{"click"}));
}

// Being disabled has to block three things at once: the pressed colour, the press offset and the
// click, also when the click comes from Click() in code. The colours change within SetIsEnabled,
// with no frame stepped in between.
TEST_F(ButtonTest, DisabledShowsItsColourAndSendsNothing) {
    button->SetPressOffset({0, -5, 0});
    button->SetIsEnabled(false);
    EXPECT_EQ(widget->GetColor(), kGrey);
    Down({0, 0});
    EXPECT_EQ(widget->GetColor(), kGrey);
    EXPECT_EQ(node->LocalPosition(), (Vec3{0, 0, 0})) << "no press offset";
    Up({0, 0});
    button->Click();
    EXPECT_TRUE(log.empty());
    button->SetIsEnabled(true);
    EXPECT_EQ(widget->GetColor(), kTint);
    Tap({0, 0});
    EXPECT_EQ(log, (Log{"click"}));
}

// The offset is added to the place where the target rests: y goes from 7 to 3 with an offset of -4
// and back to 7. A resting place other than the origin shows a button that would return its target
// to zero.
TEST_F(ButtonTest, PressOffsetMovesTheTargetAndComesBack) {
    Node* face = node->CreateChild("face");
    face->SetLocalPosition({3, 7, 0});
    Widget* faceWidget = face->AddComponent<Widget>();
    button->SetTarget(faceWidget);
    button->SetPressOffset({0, -4, 0});
    EXPECT_EQ(widget->GetColor(), kTint) << "the old target keeps its colour";
    Down({0, 0});
    EXPECT_EQ(face->LocalPosition(), (Vec3{3, 3, 0}));
    EXPECT_EQ(faceWidget->GetColor(), kRed);
    EXPECT_EQ(node->LocalPosition(), (Vec3{0, 0, 0})) << "only the target moves";
    Up({0, 0});
    EXPECT_EQ(face->LocalPosition(), (Vec3{3, 7, 0}));
    // Disabling the component mid-press puts the target back too.
    Down({0, 0});
    // SetEnabled switches the component itself, unlike SetIsEnabled, which sets the button's own
    // disabled state. The finger is still down here, so no release can be what moves the face
    // back.
    button->SetEnabled(false);
    EXPECT_EQ(face->LocalPosition(), (Vec3{3, 7, 0}));
    // So does SetState from code, both ways.
    button->SetEnabled(true);
    button->SetState(Button::State::Pressed);
    EXPECT_EQ(face->LocalPosition(), (Vec3{3, 3, 0}));
    button->SetState(Button::State::Normal);
    EXPECT_EQ(face->LocalPosition(), (Vec3{3, 7, 0}));
    // The face never got a colour of its own, so its normal colour is the white a widget starts
    // with, not the tint of the first target.
    EXPECT_EQ(faceWidget->GetColor(), (Color{1, 1, 1, 1}));
}

// A callback may remove the button whose callbacks are being run. The remaining ones must then be
// skipped, whether the node goes at once or is only marked to go at the end of the frame.
TEST_F(ButtonTest, ClickCallbackThatDestroysTheButtonStopsTheRest) {
    struct Case {
        const char* what;
        bool immediate;
    };
    for (const Case c : {Case{"destroyed now", true}, Case{"destroyed at the end of the frame", false}}) {
        SCOPED_TRACE(c.what);
        log.clear();
        Node* n = Touchable("victim", {0, 300}, {100, 100});
        Button* b = n->AddComponent<Button>();
        // The node and the flag are captured by value because the loop's variables change with
        // each case. Destroying is the last thing the callback does, so no capture is read after
        // the button is gone.
        b->AddOnClick([this, n, immediate = c.immediate] {
            log.push_back("first");
            if (immediate) {
                h.GetScene().DestroyImmediate(n);
            } else {
                n->Destroy();
            }
        });
        b->AddOnClick([this] { log.push_back("second"); });
        // The raw pointer may not be used after the tap, so a Ref tells whether the node still
        // exists. Tap steps two frames, which gives the deferred case its end of frame.
        Ref<Node> ref(n);
        Tap({0, 300});
        EXPECT_EQ(log, (Log{"first"}));
        EXPECT_FALSE(ref.IsAlive());
    }
}

// A click works through the callbacks present when it began. The first click runs a and c although
// a has cleared the list, and does not reach the b added meanwhile; the second click finds only b.
TEST_F(ButtonTest, CallbacksChangedDuringAClickApplyFromTheNextClick) {
    button->ClearOnClick();
    button->AddOnClick([this] {
        log.push_back("a");
        button->ClearOnClick();
        button->AddOnClick([this] { log.push_back("b"); });
    });
    button->AddOnClick([this] { log.push_back("c"); });
    button->Click();
    EXPECT_EQ(log, (Log{"a", "c"}));
    button->Click();
    EXPECT_EQ(log, (Log{"a", "c", "b"}));
}

// ==== Grid =======================================================================================

TEST(GridSort, NaturalNameOrder) {
    struct Case {
        std::vector<std::string> names, sorted;
    };
    // Runs of digits compare as numbers, so a2 comes before a10. Equal numbers with fewer leading
    // zeros go first: x1, x01, x001. Letter case only breaks ties, giving a, B, b where plain byte
    // order would give B, a, b. The twenty-digit number does not fit in 64 bits, so digits cannot
    // simply be converted to an integer. An empty name comes first.
    const Case cases[] = {
        {{"a10", "b", "a2", "a1"}, {"a1", "a2", "a10", "b"}},
        {{"item10", "item2", "Item1"}, {"Item1", "item2", "item10"}},
        {{"x001", "x01", "x1", "x2"}, {"x1", "x01", "x001", "x2"}},
        {{"b", "a", "B"}, {"a", "B", "b"}},
        {{"v1.10", "v1.9", "v1"}, {"v1", "v1.9", "v1.10"}},
        {{"99999999999999999999", "100000000000000000000", "9"},
         {"9", "99999999999999999999", "100000000000000000000"}},
        {{"page", "page0", ""}, {"", "page", "page0"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> v = c.names;
        std::sort(v.begin(), v.end(),
                  [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
        EXPECT_EQ(v, c.sorted);
        // std::sort requires that nothing is less than itself; a comparison that breaks this makes
        // the sort undefined.
        for (const std::string& s : c.names)
            EXPECT_FALSE(NaturalLess(s, s)) << s;
    }
}

class GridTest : public WidgetFixture {
protected:
    // The children start at x = y = 0 with z = 5, so a test can tell a placed child from an
    // untouched one and see that z survives. Nothing is placed here: the caller sets its options
    // and then calls Reposition or steps a frame.
    Grid* MakeGrid(const std::vector<std::string>& names) {
        Node* n = h.GetScene().CreateNode("grid");
        for (const std::string& name : names)
            n->CreateChild(name)->SetLocalPosition({0, 0, 5});
        Grid* g = n->AddComponent<Grid>();
        g->SetCellSize(100, 50);
        return g;
    }
    // Lists positions by sibling index, not by cell. When the grid sorts, the result therefore
    // shows which cell each child was given.
    std::vector<Vec2> Positions(const Grid* g) const {
        std::vector<Vec2> out;
        for (size_t i = 0; i < g->GetNode()->ChildCount(); ++i)
            out.push_back(g->GetNode()->Child(i)->LocalPosition().XY());
        return out;
    }
};

TEST_F(GridTest, ArrangementLineLengthAndPivotPlaceTheCells) {
    struct Case {
        Grid::Arrangement arrangement;
        int maxPerLine;
        Pivot pivot;
        std::vector<Vec2> expected;  // of five children in sibling order
    };
    using A = Grid::Arrangement;
    // Lines fill from the top left, with y going down, and the pivot then shifts the whole block.
    // Five children at two per row make 2 columns and 3 rows, whose positions span 100 by 100;
    // Center shifts them by (-50, 50) and BottomRight by (-100, 100). The short last row keeps to
    // the left column and is not centred. A maximum of 0 means one line without limit: five
    // columns span 400, so Center starts at x = -200.
    const Case cases[] = {
        {A::Horizontal, 2, Pivot::TopLeft, {{0, 0}, {100, 0}, {0, -50}, {100, -50}, {0, -100}}},
        {A::Vertical, 2, Pivot::TopLeft, {{0, 0}, {0, -50}, {100, 0}, {100, -50}, {200, 0}}},
        {A::Horizontal, 0, Pivot::Center, {{-200, 0}, {-100, 0}, {0, 0}, {100, 0}, {200, 0}}},
        {A::Horizontal, 2, Pivot::Center, {{-50, 50}, {50, 50}, {-50, 0}, {50, 0}, {-50, -50}}},
        {A::Horizontal, 2, Pivot::BottomRight, {{-100, 100}, {0, 100}, {-100, 50}, {0, 50}, {-100, 0}}},
        {A::Vertical, 0, Pivot::Bottom, {{0, 200}, {0, 150}, {0, 100}, {0, 50}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        Grid* g = MakeGrid({"a", "b", "c", "d", "e"});
        g->SetArrangement(c.arrangement);
        g->SetMaxPerLine(c.maxPerLine);
        g->SetPivot(c.pivot);
        g->Reposition();
        EXPECT_EQ(Positions(g), c.expected);
        EXPECT_EQ(g->GetNode()->Child(0)->LocalPosition().z, 5.0f) << "z is kept";
        // Removes the grid at once, so each case starts without the one before.
        h.GetScene().DestroyImmediate(g->GetNode());
    }
}

// The natural order is a1, a2, a10, b, so a10, the first sibling, lands in the third cell at x =
// 200.
TEST_F(GridTest, SortingOrdersTheCellsNotTheChildren) {
    Grid* g = MakeGrid({"a10", "b", "a2", "a1"});
    g->SetSorting(Grid::Sorting::Alphabetic);
    g->Reposition();
    EXPECT_EQ(Positions(g), (std::vector<Vec2>{{200, 0}, {300, 0}, {100, 0}, {0, 0}}));
    EXPECT_EQ(g->GetNode()->Child(0)->Name(), "a10") << "sibling order is untouched";
    g->SetSorting(Grid::Sorting::Custom);
    // Descending by plain string comparison, which puts a2 before a10. Reversed natural order
    // would put a10 first, so the result proves that this comparator was used.
    g->SetComparator([](const Node* a, const Node* b) { return a->Name() > b->Name(); });
    g->Reposition();
    EXPECT_EQ(Positions(g), (std::vector<Vec2>{{200, 0}, {0, 0}, {100, 0}, {300, 0}}));  // b, a2, a10, a1
    g->SetSorting(Grid::Sorting::None);
    g->Reposition();
    EXPECT_EQ(Positions(g), (std::vector<Vec2>{{0, 0}, {100, 0}, {200, 0}, {300, 0}}));
}

// Inactive children are left out unless told otherwise: with b inactive, c moves up to x = 100.
// Once they count, b takes that cell while staying inactive and c goes to 200.
TEST_F(GridTest, HideInactiveDecidesWhetherInactiveChildrenTakeACell) {
    Grid* g = MakeGrid({"a", "b", "c"});
    g->GetNode()->Child(1)->SetActive(false);
    g->Reposition();
    EXPECT_EQ(g->GetNode()->Child(2)->LocalPosition().x, 100.0f) << "c closes the gap";
    g->SetHideInactive(false);
    g->Reposition();
    EXPECT_EQ(Positions(g), (std::vector<Vec2>{{0, 0}, {100, 0}, {200, 0}}));
}

// New children stay at x = 0 until the next frame, when a single pass places them. The two calls
// are the placement at start and the one request; the three further frames add none.
TEST_F(GridTest, RepositionNextFrameWaitsForTheFrame) {
    Grid* g = MakeGrid({"a"});
    int calls = 0;
    g->SetOnReposition([&calls] { ++calls; });
    h.Step();
    EXPECT_EQ(calls, 1) << "placed once at start";
    g->GetNode()->CreateChild("b");
    g->GetNode()->CreateChild("c");
    g->RepositionNextFrame();
    EXPECT_EQ(g->GetNode()->Child(2)->LocalPosition().x, 0.0f);
    EXPECT_TRUE(g->IsRepositionPending());
    h.Step();
    EXPECT_EQ(Positions(g), (std::vector<Vec2>{{0, 0}, {100, 0}, {200, 0}}));
    EXPECT_FALSE(g->IsRepositionPending());
    h.StepFrames(3);
    EXPECT_EQ(calls, 2) << "once per request";
}

// ==== Toggle =====================================================================================

class ToggleTest : public WidgetFixture {
protected:
    // Group 0 stands for no group. The callback writes the name and the new value, as in "a:1", so
    // the log shows both who changed and in which order.
    Toggle* Make(const std::string& name, float x, int group) {
        Node* n = Touchable(name, {x, 0}, {100, 100});
        Node* check = n->CreateChild("check");
        Toggle* t = n->AddComponent<Toggle>();
        t->SetGroup(group);
        t->SetCheckmark(check->AddComponent<Widget>());
        t->AddOnChange([this, name](bool v) { log.push_back(name + (v ? ":1" : ":0")); });
        return t;
    }
    float CheckAlpha(const Toggle* t) const { return t->Checkmark()->Alpha(); }
};

TEST_F(ToggleTest, GroupKeepsAtMostOneOn) {
    Toggle* a = Make("a", -200, 1);
    Toggle* b = Make("b", 0, 1);
    Toggle* c = Make("c", 200, 1);
    Toggle* other = Make("other", 0, 2);
    // Moved away because it was made on the same spot as b, where the taps at the origin must
    // reach b.
    other->GetNode()->SetLocalPosition({0, 300, 0});
    other->Set(true);
    c->GetNode()->SetActive(false);  // on a hidden page: still in the group
    c->Set(true);
    // Drops the entries written while setting up the two toggles above, so the log begins with the
    // first tap.
    log.clear();
    Tap({-200, 0});
    EXPECT_EQ(log, (Log{"c:0", "a:1"})) << "the others go off first";
    Tap({0, 0});
    EXPECT_EQ(log, (Log{"c:0", "a:1", "a:0", "b:1"}));
    EXPECT_FALSE(a->Value());
    EXPECT_TRUE(b->Value());
    EXPECT_FLOAT_EQ(CheckAlpha(a), 0.0f);
    EXPECT_FLOAT_EQ(CheckAlpha(b), 1.0f);
    EXPECT_TRUE(other->Value()) << "another group is not touched";
    EXPECT_EQ(Toggle::ActiveInGroup(h.GetScene(), 1), b);
    Tap({0, 0});
    EXPECT_TRUE(b->Value()) << "clicking the one that is on leaves it on";
    // Still four entries: a click that changes nothing sends no callback.
    EXPECT_EQ(log.size(), 4u);
    // Lifts the rule that a click cannot switch off the toggle that is on. The group is then left
    // with none, and ActiveInGroup reports that as null.
    b->SetNoneAllowed(true);
    Tap({0, 0});
    EXPECT_FALSE(b->Value());
    EXPECT_EQ(Toggle::ActiveInGroup(h.GetScene(), 1), nullptr);
}

TEST_F(ToggleTest, SetWithoutNotifyChangesSilently) {
    Toggle* a = Make("a", -200, 1);
    Toggle* b = Make("b", 0, 1);
    a->Set(true);
    log.clear();
    // The silence covers the whole change: a, which goes off because b goes on, sends nothing
    // either, while both checkmarks still follow.
    b->Set(true, false);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(a->Value());
    EXPECT_TRUE(b->Value());
    EXPECT_FLOAT_EQ(CheckAlpha(a), 0.0f);
    EXPECT_FLOAT_EQ(CheckAlpha(b), 1.0f);
    // b does not allow none, yet this works, since that rule binds clicks and not calls to Set.
    b->Set(false);
    EXPECT_EQ(log, (Log{"b:0"})) << "code may turn the last one off";
}

TEST_F(ToggleTest, WithoutAGroupAClickFlipsItAndTheCheckmarkCanUseActive) {
    Toggle* t = Make("solo", 0, 0);
    Node* mark = h.GetScene().CreateNode("mark", t->GetNode());
    // Replaces the checkmark from Make. In Active mode the node is switched on and off instead of
    // its alpha being changed, and it takes on the present value, off, straight away.
    t->SetCheckmark(mark->AddComponent<Widget>(), Toggle::CheckmarkMode::Active);
    EXPECT_FALSE(mark->ActiveSelf());
    Tap({0, 0});
    EXPECT_TRUE(t->Value());
    EXPECT_TRUE(mark->ActiveSelf());
    Tap({0, 0});
    EXPECT_FALSE(t->Value());
    EXPECT_FALSE(mark->ActiveSelf());
    EXPECT_EQ(log, (Log{"solo:1", "solo:0"}));
}

// ==== Slider =====================================================================================

// A 200 by 20 bar at the origin (x -100..100), a foreground filling it from its left edge, a thumb
// with its own touch area.
class SliderTest : public WidgetFixture {
protected:
    // The foreground sits at the bar's left edge with a left pivot, so a change of width moves
    // only its right end. It has its full size of 200 before the slider receives it, and that is
    // the width shown at value 1.
    void SetUp() override {
        Node* n = Touchable("slider", {0, 0}, {200, 20});
        Node* fill = n->CreateChild("fill");
        fill->SetLocalPosition({-100, 0, 0});
        foreground = fill->AddComponent<Widget>();
        foreground->SetPivot(Pivot::Left);
        foreground->SetSize({200, 20});
        // A child of the slider with its own touch area on top of the bar. A touch there drags the
        // thumb and is not a press on the bar.
        thumb = Touchable("thumb", {0, 0}, {40, 40}, n);
        slider = n->AddComponent<Slider>();
        slider->SetForeground(foreground);
        slider->SetThumb(thumb);
        // Logged as a whole percentage, so that rounding in the last digits of a float cannot
        // upset the comparison.
        slider->AddOnChange(
            [this](float v) { log.push_back("change " + std::to_string(std::lround(v * 100))); });
        slider->AddOnPress([this] { log.push_back("press"); });
        slider->AddOnRelease([this] { log.push_back("release"); });
    }
    Slider* slider = nullptr;
    Widget* foreground = nullptr;
    Node* thumb = nullptr;
};

// The bar starts at -100 and is 200 long, so x = 50 gives (50 + 100) / 200 = 0.75, a width of 150.
// At value 0 the thumb covers -120 to -80, out of the way of this tap. The thumb moves along the
// bar only and ignores the touch's y of 5.
TEST_F(SliderTest, ClickOnTheBarSetsTheValue) {
    EXPECT_FLOAT_EQ(foreground->Width(), 0.0f) << "value 0 shows an empty bar";
    EXPECT_FLOAT_EQ(thumb->LocalPosition().x, -100.0f);
    Tap({50, 5});
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
    EXPECT_FLOAT_EQ(foreground->Width(), 150.0f);
    EXPECT_FLOAT_EQ(foreground->Height(), 20.0f);
    EXPECT_EQ(thumb->LocalPosition(), (Vec3{50, 0, 0}));
    EXPECT_EQ(log, (Log{"press", "change 75", "release"}));
}

TEST_F(SliderTest, DraggingTheThumbFollowsTheFinger) {
    // Brings the thumb to x = 0, under the coming touch, without a log entry.
    slider->Set(0.5f, false);
    Down({0, 0});  // on the thumb: pressing it does not move the value
    EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
    // (-60 + 100) / 200 = 0.2. The finger has also drifted in y, which does not count. At x = 180
    // the formula would give 1.4, hence the clamp.
    Move({-60, 10});
    EXPECT_FLOAT_EQ(slider->Value(), 0.2f);
    Move({180, 30});
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f) << "beyond the bar: clamped";
    Up({180, 30});
    EXPECT_EQ(log, (Log{"change 20", "change 100"})) << "the thumb's own area sends no press to the slider";
    EXPECT_FLOAT_EQ(thumb->LocalPosition().x, 100.0f);
}

TEST_F(SliderTest, StepsSnapTheValue) {
    struct Case {
        int steps;
        float x;
        float value;
    };
    // The step count includes both ends: 5 steps stop at 0, 0.25, 0.5, 0.75 and 1. At x = -30 the
    // raw value 0.35 is nearest to 0.25, while at -20 the raw 0.4 is nearer to 0.5. With 0 steps
    // or 1 nothing snaps, and the raw 0.35 and 0.65 stay.
    const Case cases[] = {
        {5, -90, 0.0f}, {5, -30, 0.25f}, {5, -20, 0.5f},  {5, 90, 1.0f},
        {2, 10, 1.0f},  {2, -10, 0.0f},  {0, -30, 0.35f}, {1, 30, 0.65f},
    };
    thumb->SetActive(false);  // out of the way of the taps
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.steps) + " steps at " + std::to_string(c.x));
        slider->SetSteps(c.steps);
        Tap({c.x, -8});
        EXPECT_NEAR(slider->Value(), c.value, 1e-5f);
    }
    // The last case left 0.65. Three steps stop at 0, 0.5 and 1, so it becomes 0.5 without a
    // touch.
    slider->SetSteps(3);
    EXPECT_FLOAT_EQ(slider->Value(), 0.5f) << "a new step count snaps the present value";
}

// The value runs along y from -100 up, so y = -50 gives 0.25. Scale mode changes only the scale on
// that axis, leaving x and z at 1. Set clamps as dragging does, here from 7 to 1.
TEST_F(SliderTest, BottomToTopAndScaleFill) {
    Node* n = Touchable("vertical", {300, 0}, {20, 200});
    Node* fill = n->CreateChild("fill");
    Widget* w = fill->AddComponent<Widget>();
    Slider* s = n->AddComponent<Slider>();
    s->SetDirection(Slider::Direction::BottomToTop);
    s->SetForeground(w, Slider::FillMode::Scale);
    Tap({300, -50});
    EXPECT_FLOAT_EQ(s->Value(), 0.25f);
    EXPECT_EQ(fill->LocalScale(), (Vec3{1, 0.25f, 1}));
    s->Set(7.0f);
    EXPECT_FLOAT_EQ(s->Value(), 1.0f);
}

// ==== InputField ================================================================================

// Shows text like a label would, through the display interface.
class FakeLabel : public Widget, public TextDisplay {
public:
    void SetDisplayText(const std::string& utf8) override { m_Text = utf8; }
    std::string m_Text;  // last text shown
};

class InputFieldTest : public WidgetFixture {
protected:
    // The field covers y from -30 to 30. The second area, at y = 300, lies well clear of it and
    // gives the tests something else to touch.
    void SetUp() override {
        Node* n = Touchable("field", {0, 0}, {300, 60});
        field = n->AddComponent<InputField>();
        label = n->CreateChild("label")->AddComponent<FakeLabel>();
        field->SetTarget(label);
        field->AddOnChange([this](const std::string& t) { log.push_back("change " + t); });
        field->AddOnSubmit([this](const std::string& t) { log.push_back("submit " + t); });
        Touchable("elsewhere", {0, 300}, {100, 100});
    }
    InputField* field = nullptr;
    FakeLabel* label = nullptr;
};

// Nine syllables are typed into a field for five. Each takes three bytes in UTF-8, so a limit
// counted in bytes would keep only one whole syllable. Text typed before the tap is dropped, not
// held back until the field is selected.
TEST_F(InputFieldTest, KoreanTextIsCutAtTheMaximumInCodePoints) {
    field->SetMaxLength(5);
    Type("무시");
    EXPECT_EQ(field->Text(), "") << "nothing is typed before the field is selected";
    Tap({0, 0});
    ASSERT_TRUE(field->IsSelected());
    Type("안녕하세요반가워요");
    EXPECT_EQ(field->Text(), "안녕하세요");
    EXPECT_EQ(Utf8::Count(field->Text()), 5u);
    EXPECT_EQ(label->m_Text, "안녕하세요");
    EXPECT_EQ(log, (Log{"change 안녕하세요"})) << "one change per frame";
    Type("!");
    EXPECT_EQ(log.size(), 1u) << "a full field does not change";
}

// The three characters take 3, 1 and 4 bytes, and each Backspace removes one of them whole. The
// fourth Backspace meets an empty field and adds nothing, so the log holds one entry for typing
// and three for deleting.
TEST_F(InputFieldTest, BackspaceRemovesOneCodePoint) {
    Tap({0, 0});
    Type("가a😀");
    PressKey(Key::Backspace);
    EXPECT_EQ(field->Text(), "가a");
    PressKey(Key::Backspace);
    PressKey(Key::Backspace);
    EXPECT_EQ(field->Text(), "");
    PressKey(Key::Backspace);
    EXPECT_EQ(log, (Log{"change 가a😀", "change 가a", "change 가", "change "}))
        << "an empty field does not change";
}

TEST_F(InputFieldTest, EditsOfOneFrameApplyInTheOrderTheyCame) {
    const struct {
        const char* what;
        std::string before;
        std::function<void(HeadlessEngine&)> frame;  // what one frame receives
        std::string after;
    } cases[] = {
        {"quick typing after deleting", "Mx",
         [](HeadlessEngine& e) {
             // Backspace first turns Mx into M and the text then follows. Handling the text ahead
             // of the key would give Mxaximilian instead.
             e.PressKey(Key::Backspace);
             e.TypeText("aximiliana");
         },
         "Maximiliana"},
        {"a held Backspace repeats", "abcdef",
         [](HeadlessEngine& e) {
             // One press and two repeats in a frame remove three characters, f, e and d, but are
             // reported as one change.
             e.PressKey(Key::Backspace);
             e.GetEngine().GetInput().QueueKeyRepeat(Key::Backspace);
             e.GetEngine().GetInput().QueueKeyRepeat(Key::Backspace);
         },
         "abc"},
        {"typing then deleting", "",
         [](HeadlessEngine& e) {
             e.TypeText("ab");
             e.PressKey(Key::Backspace);
         },
         "a"},
    };
    Tap({0, 0});
    for (const auto& c : cases) {
        field->SetText(c.before, false);
        // The cases press Backspace and never let go. Releasing it in a frame of its own makes the
        // next case's press a new one.
        h.ReleaseKey(Key::Backspace);
        h.Step();
        log.clear();
        c.frame(h);
        h.Step();
        EXPECT_EQ(field->Text(), c.after) << c.what;
        EXPECT_EQ(log.size(), 1u) << c.what << ": one change for the frame";
        h.StepFrames(2);  // the rest of the queue (a press after a release waits a frame)
        EXPECT_EQ(field->Text(), c.after) << c.what;
    }
}

// Return submits the text without adding a line break to it, and the change is reported before the
// submit.
TEST_F(InputFieldTest, ReturnSubmitsAndDeselects) {
    Tap({0, 0});
    Type("이름");
    PressKey(Key::Return);
    EXPECT_FALSE(field->IsSelected());
    EXPECT_EQ(log, (Log{"change 이름", "submit 이름"}));
    Type("more");
    EXPECT_EQ(field->Text(), "이름") << "typing goes nowhere once deselected";
}

// Touches on the field, on another area and on nothing are three separate cases. The field spans
// -150 to 150 by -30 to 30, so (100, 10) is still on it. The callback reports both selecting and
// deselecting, as showing and hiding a keyboard needs.
TEST_F(InputFieldTest, ATouchElsewhereDeselects) {
    bool keyboard = false;
    field->SetOnSelect([&keyboard](bool on) { keyboard = on; });
    Tap({0, 0});
    EXPECT_TRUE(keyboard);
    Tap({100, 10});
    EXPECT_TRUE(field->IsSelected()) << "a touch on the field keeps it";
    Tap({0, 300});
    EXPECT_FALSE(field->IsSelected()) << "a touch on another area";
    EXPECT_FALSE(keyboard);
    Tap({0, 0});
    Tap({-300, -500});
    EXPECT_FALSE(field->IsSelected()) << "a touch on nothing";
}

TEST_F(InputFieldTest, ValidatorAndControlCharactersFilterTypedText) {
    field->SetValidator([](char32_t c) { return c >= U'0' && c <= U'9'; });
    Tap({0, 0});
    Type("a1b2\n3");
    EXPECT_EQ(field->Text(), "123");
    // A null validator lets everything printable through again. Tab and the delete character are
    // still dropped, so that filter does not depend on the validator. New text is added to the 123
    // already there.
    field->SetValidator(nullptr);
    Type("x\ty\x7F\xE6\x97");
    EXPECT_EQ(field->Text(), "123xy\xEF\xBF\xBD") << "a broken sequence becomes U+FFFD";
}

// The shown text is separate from the field's value. The default appears only while the field is
// empty and not selected, and the caret is appended only while it is selected. Setters update the
// display at once; typing needs the frame that Type steps.
TEST_F(InputFieldTest, DefaultTextCaretAndDisplayCallback) {
    std::string shown;
    field->SetOnDisplayText([&shown](const std::string& t) { shown = t; });
    field->SetDefaultText("이름을 입력하세요");
    field->SetCaret("|");
    EXPECT_EQ(shown, "이름을 입력하세요");
    EXPECT_EQ(label->m_Text, "이름을 입력하세요");
    Tap({0, 0});
    EXPECT_EQ(shown, "|") << "the default text goes away while selected";
    Type("민");
    EXPECT_EQ(shown, "민|");
    field->SetSelected(false);
    EXPECT_EQ(shown, "민");
    EXPECT_EQ(field->DisplayText(), "민");
}

TEST_F(InputFieldTest, SetTextSanitisesAndCuts) {
    field->SetMaxLength(3);
    field->SetText("가나다라", false);
    EXPECT_EQ(field->Text(), "가나다");
    EXPECT_TRUE(log.empty());
    // The literal is split because a hex escape takes as many hex digits as follow, and a and b
    // are hex digits. The bad byte becomes U+FFFD, so the text is three code points and just fits
    // the maximum. The callback receives the repaired text.
    field->SetText(
        "\xFF"
        "ab");
    EXPECT_EQ(field->Text(),
              "\xEF\xBF\xBD"
              "ab");
    EXPECT_EQ(log, (Log{"change \xEF\xBF\xBD"
                        "ab"}));
    // Lowering the maximum cuts the text already present. One code point remains, all three of its
    // bytes intact.
    field->SetMaxLength(1);
    EXPECT_EQ(field->Text(), "\xEF\xBF\xBD");
}

// ==== UTF-8 ======================================================================================

TEST(Utf8, DecodeReplacesEachMalformedSequenceOnce) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string expected;
    };
    // A sequence that began well but was cut short yields one U+FFFD for all its bytes, as with E6
    // 97. Where the second byte cannot follow the first, as in E0 80 or F4 90, the lead byte is
    // replaced alone and each leftover continuation byte again by itself, so three bytes give
    // three replacements.
    const Case cases[] = {
        {"ascii and Korean", "a\xEA\xB0\x80", U"a\uAC00"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"stray continuation", "\x80z", U"\uFFFDz"},
        {"overlong two-byte", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut short, then ascii", "\xE6\x97x", U"\uFFFDx"},
        {"cut short at the end", "ok\xF0\x9F\x98", U"ok\uFFFD"},
        {"never a lead byte", "\xFF\xFE", U"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8::Decode(c.bytes), c.expected);
        // Count must agree with Decode on malformed input too, or length limits and cuts would not
        // match the text that results.
        EXPECT_EQ(Utf8::Count(c.bytes), c.expected.size());
        EXPECT_EQ(Utf8::Decode(Utf8::Sanitize(c.bytes)), c.expected) << "sanitising keeps the meaning";
    }
}

TEST(Utf8, EncodeCountTruncatePopBack) {
    EXPECT_EQ(Utf8::Encode(U"가\U0001F600z"), "\xEA\xB0\x80\xF0\x9F\x98\x80z");
    std::string bad;
    // Surrogates and values above U+10FFFF have no valid UTF-8 form, so each is appended as
    // U+FFFD.
    Utf8::Append(bad, 0xD800);
    Utf8::Append(bad, 0x110000);
    EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Utf8::Truncate("한국어", 2), "한국");
    // A limit beyond the end returns the text whole.
    EXPECT_EQ(Utf8::Truncate("한국어", 9), "한국어");
    // Two code points come before the b: one byte for a and three for the syllable, so it starts
    // at byte 4.
    EXPECT_EQ(Utf8::ByteOffset("a한b", 2), 4u);
    struct Case {
        std::string before, after;
    };
    const Case pops[] = {
        {"a한", "a"},
        {"😀", ""},
        {"a\xE6\x97", "a"},                    // a cut-short sequence goes as one
        {"\xEA\xB0\x80\x80", "\xEA\xB0\x80"},  // a stray continuation byte goes alone
        {"\x80\x80", "\x80"},
    };
    for (const Case& c : pops) {
        std::string s = c.before;
        EXPECT_TRUE(Utf8::PopBack(s));
        EXPECT_EQ(s, c.after);
        // Ties PopBack to Count's idea of a code point, malformed bytes included: a followed by a
        // cut-short sequence counts as 2 and drops to 1.
        EXPECT_EQ(Utf8::Count(s) + 1, Utf8::Count(c.before)) << "one code point less";
    }
    std::string empty;
    // The return value tells whether anything was removed, so an empty string gives false.
    EXPECT_FALSE(Utf8::PopBack(empty));
}

}  // namespace
