// Scroll views: dragging, momentum, spring-back, positions, and touches on clipped content.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless/HeadlessEngine.h"
#include "platform/scrollview.h"
#include "platform/touch.h"
#include "platform/widget.h"

using namespace Quillmoth;

namespace {

// Counts the clicks of its node.
class ClickCount : public Component, public TouchHandler {
public:
    // Runs for each click delivered to this component's own node, so a count belongs to one row
    // and tells which row a tap reached.
    void OnClick() override { ++m_Clicks; }
    int m_Clicks = 0;  // clicks so far
};

// A 400 by 400 view at the origin (y -200..200) clipping a column of ten 400 by 100 rows whose top
// edge is the content's origin: content bounds y -1000..0, so the scroll range is 0..600 and the
// content sits at y = 200 + s.
class ScrollFixture : public ::testing::Test {
protected:
    // Builds the view and its rows first and adds the ScrollView last. One frame then runs before
    // ResetPosition, so each test begins with the content at its start, s = 0.
    void SetUp() override {
        Node* view = h.GetScene().CreateNode("view");
        Panel* panel = view->AddComponent<Panel>();
        panel->SetClipping(ClipMode::SoftClip);
        panel->SetClipRegion({0, 0}, {400, 400});
        view->AddComponent<TouchArea>()->SetSize({400, 400});
        content = h.GetScene().CreateNode("content", view);
        for (int i = 0; i < 10; ++i) {
            Node* row = content->CreateChild("row" + std::to_string(i));
            // Row i is centred at -50 - 100 * i, so row 0 spans y -100..0 and row 9 spans
            // -1000..-900, with no gaps between rows.
            row->SetLocalPosition({0, -50.0f - 100.0f * static_cast<float>(i), 0});
            row->AddComponent<Widget>()->SetSize({400, 100});
            row->AddComponent<TouchArea>()->FitToWidget();
            row->AddComponent<ClickCount>();
        }
        scroll = view->AddComponent<ScrollView>();
        h.Step();
        scroll->ResetPosition();
    }
    // The view stays at the origin, so the content's local y can be compared directly with world
    // coordinates: 200 + s.
    float ContentY() const { return content->LocalPosition().y; }
    // Down, Move and Up take design coordinates, act with finger 0 and run one frame each. The
    // frame in Up matters to the tests below: by the time it returns, the view has already had a
    // frame of coasting or springing back.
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
    // Looks the row up by name and dereferences the result at once, so `row` must be 0 to 9.
    int Clicks(int row) const {
        return content->FindChild("row" + std::to_string(row))->GetComponent<ClickCount>()->m_Clicks;
    }

    HeadlessEngine h;
    // Must stay declared after `h`: members are initialised in declaration order, and this
    // initialiser uses the scene of `h`.
    UIEventSystem* es = UIEventSystem::Ensure(h.GetScene());
    Node* content = nullptr;
    ScrollView* scroll = nullptr;
};

// The range is the height of the rows less that of the view: 1000 - 400 = 600.
TEST_F(ScrollFixture, StartsAtTheTopWithBoundsFromTheRows) {
    EXPECT_FLOAT_EQ(ContentY(), 200.0f) << "the content's top edge at the view's top edge";
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 0.0f);
    EXPECT_FLOAT_EQ(scroll->MaxScroll(), 600.0f);
    h.StepFrames(10);
    EXPECT_FLOAT_EQ(ContentY(), 200.0f) << "at rest it stays";
}

TEST_F(ScrollFixture, DragOnARowScrollsAndDoesNotClickIt) {
    Down({0, 150});  // on row 0
    Move({0, 200});
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 50.0f)
        << "the first drag step carries the movement from the press";
    // The finger has left the view, whose top edge is at y = 200, yet the drag goes on: 320 - 150
    // = 170.
    Move({0, 320});
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 170.0f);
    EXPECT_TRUE(scroll->IsDragging());
    Up({0, 320});
    EXPECT_FALSE(scroll->IsDragging());
    // The content followed the finger, which is still 50 units below the top of row 0, as at the
    // press. It is the drag, not a change of row, that keeps the click away.
    EXPECT_EQ(Clicks(0), 0);
    // A tap without movement is a click on the row.
    scroll->ResetPosition();
    // ResetPosition has put row 0 back at y 100..200, so the tap lands where the drag began.
    h.Tap(h.DesignToScreen({0, 150}));
    h.StepFrames(2);
    EXPECT_EQ(Clicks(0), 1);
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 0.0f);
}

TEST_F(ScrollFixture, BeyondAnEndTheContentFollowsAtHalfSpeed) {
    Down({0, 0});
    Move({0, -100});  // pulled down from the start: the step that crosses the end is followed fully
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), -100.0f);
    // This step starts beyond the end, so its 40 units count half: -100 - 20 = -120.
    Move({0, -140});
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), -120.0f);
}

TEST_F(ScrollFixture, SpringsBackToTheEndAfterRelease) {
    // The amount is a fraction of the range, so 1 means s = 600.
    scroll->SetDragAmount(1.0f);
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 600.0f);
    Down({0, 0});
    // A single step from the end to 100 units past it is followed fully, to s = 700. The release
    // frame then takes part of that back, hence the open interval checked below.
    Move({0, 100});
    Up({0, 100});
    const float released = scroll->ScrollAmount();
    ASSERT_GT(released, 600.0f);
    EXPECT_LT(released, 700.0f) << "the release frame already springs back";
    float previous = released;
    // Checks each frame rather than just the last one, so a bounce below 600 that later recovered
    // would still fail.
    for (int i = 0; i < 60; ++i) {
        h.Step();
        const float s = scroll->ScrollAmount();
        EXPECT_LE(s, previous) << "frame " << i;
        EXPECT_GE(s, 600.0f) << "frame " << i << ": no overshoot past the end";
        previous = s;
    }
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 600.0f);
    EXPECT_FLOAT_EQ(ContentY(), 800.0f);
}

TEST_F(ScrollFixture, MomentumDecaysByTheDampingAndDoesNotDependOnTheFrameTime) {
    // Damping 0.9: a tenth of the speed remains after one second; from 1000 units per second the
    // content travels 1000 * (1 - 0.1) / ln(10) = 390.865 units in that second.
    const float expected = 1000.0f * 0.9f / std::log(10.0f);
    struct Case {
        int frames;
        double frameSeconds;
    };
    // Each case adds up to one second. Moving by speed times frame time would carry the single
    // one-second frame 1000 units, so the view has to integrate the decay exactly. The 390.865
    // units stay inside the range of 600, so neither end disturbs the result.
    for (const Case c : {Case{60, 1.0 / 60.0}, Case{15, 1.0 / 15.0}, Case{1, 1.0}}) {
        SCOPED_TRACE(c.frames);
        // Clears the position and speed left by the previous case.
        scroll->ResetPosition();
        scroll->SetVelocity(1000.0f);
        h.StepFrames(c.frames, c.frameSeconds);
        EXPECT_NEAR(scroll->ScrollAmount(), expected, 0.05f);
        EXPECT_NEAR(scroll->Velocity(), 100.0f, 0.01f);
    }
    // It comes to rest inside the range and stays.
    h.RunFor(5.0);
    // Decay alone would leave 1000 * 0.1^6 = 0.001 units per second after six seconds. An exact
    // zero therefore needs a cut-off at low speed.
    EXPECT_EQ(scroll->Velocity(), 0.0f);
    const float rest = scroll->ScrollAmount();
    // Without a cut-off the whole travel would approach 1000 / ln(10) = 434.3 units; the tolerance
    // allows for the little that the cut-off takes away.
    EXPECT_NEAR(rest, 1000.0f / std::log(10.0f), 1.0f);
    h.StepFrames(10);
    EXPECT_EQ(scroll->ScrollAmount(), rest);
}

TEST_F(ScrollFixture, AFlickKeepsMovingAfterReleaseAndSlowsDown) {
    // The finger speeds up, with steps of 20, 30 and 30 units, and the last 30 arrive together
    // with the release.
    Down({0, -100});
    Move({0, -80});
    Move({0, -50});
    Up({0, -20});
    const float atRelease = scroll->ScrollAmount();
    EXPECT_GT(atRelease, 80.0f) << "the finger moved 80 units; the release frame already coasts on";
    EXPECT_GT(scroll->Velocity(), 0.0f);
    h.Step();
    const float step1 = scroll->ScrollAmount() - atRelease;
    h.Step();
    // What is left after taking out the first frame's travel is the travel of the second frame
    // alone.
    const float step2 = scroll->ScrollAmount() - atRelease - step1;
    EXPECT_GT(step1, 0.0f) << "it keeps moving in the drag direction";
    EXPECT_GT(step2, 0.0f);
    EXPECT_LT(step2, step1) << "and slows down";
    // The distance coasted depends on the measured speed, so the test asks for rest somewhere in
    // the range and not for an exact place.
    h.RunFor(10.0);
    EXPECT_EQ(scroll->Velocity(), 0.0f);
    EXPECT_GE(scroll->ScrollAmount(), 0.0f);
    EXPECT_LE(scroll->ScrollAmount(), 600.0f);
}

TEST_F(ScrollFixture, ResetPositionStopsAtTheStart) {
    scroll->SetDragAmount(0.5f);
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 300.0f);
    EXPECT_FLOAT_EQ(ContentY(), 500.0f);
    // Gives the reset both an offset and a running motion to clear. The frames after it would show
    // any speed left over.
    scroll->SetVelocity(2000.0f);
    h.Step();
    EXPECT_GT(scroll->ScrollAmount(), 300.0f);
    scroll->ResetPosition();
    EXPECT_FLOAT_EQ(ContentY(), 200.0f);
    EXPECT_EQ(scroll->Velocity(), 0.0f);
    h.StepFrames(5);
    EXPECT_FLOAT_EQ(ContentY(), 200.0f);
}

TEST_F(ScrollFixture, RowsOutsideTheViewCannotBeTouchedUntilScrolledIn) {
    const TouchArea* row5 = content->FindChild("row5")->GetComponent<TouchArea>();
    // Row 5 spans content y -600..-500, at the start world y -400..-300: below the view.
    EXPECT_EQ(es->Raycast({0, -350}), nullptr);
    h.Tap(h.DesignToScreen({0, -350}));
    h.StepFrames(2);
    EXPECT_EQ(Clicks(5), 0);
    scroll->SetDragAmount(0.5f);  // s = 300: row 5 at world y -100..0
    // The view's touch area covers this point too; the row has to win over it.
    EXPECT_EQ(es->Raycast({0, -50}), row5);
    h.Tap(h.DesignToScreen({0, -50}));
    h.StepFrames(2);
    EXPECT_EQ(Clicks(5), 1);
}

TEST_F(ScrollFixture, OwnThresholdDropsTheFirstUnits) {
    scroll->SetDragThreshold(20.0f);
    Down({0, 0});
    Move({0, 30});
    // The threshold is taken off once per drag: 30 - 20 = 10 here, then 60 - 20 = 40 below.
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 10.0f);
    Move({0, 60});
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 40.0f);
}

TEST_F(ScrollFixture, ExplicitBoundsReplaceTheMeasuredOnes) {
    // The rectangle spans y -2000..0, so the range becomes 2000 - 400 = 1600 and the content ends
    // at 200 + 1600 = 1800.
    scroll->SetContentBounds(Rect{-200, -2000, 400, 2000});
    EXPECT_FLOAT_EQ(scroll->MaxScroll(), 1600.0f);
    scroll->SetDragAmount(1.0f);
    EXPECT_FLOAT_EQ(ContentY(), 1800.0f);
    // An empty optional goes back to the bounds measured from the rows.
    scroll->SetContentBounds(std::nullopt);
    EXPECT_FLOAT_EQ(scroll->MaxScroll(), 600.0f);
}

TEST_F(ScrollFixture, TheWheelOverTheViewScrollsByNotchesWithinTheEnds) {
    // Returns the scroll amount after one frame, so a wheel movement must take full effect in the
    // frame that reads it.
    auto wheel = [&](Vec2 design, float notches) {
        h.GetEngine().GetInput().QueueWheel(h.DesignToScreen(design), notches);
        h.Step();
        return scroll->ScrollAmount();
    };
    // The steps share one view and run in order, each starting where the last one ended. A notch
    // is worth 120 units: -2 gives 240, then +1 gives 120. The last step would move 360 units back
    // if the view reacted to it.
    const struct {
        const char* what;
        Vec2 at;
        float notches;
        float scroll;  // afterwards
    } steps[] = {
        {"towards the player: on towards the end", {0, 100}, -2.0f, 240.0f},
        {"away from the player: back towards the start", {0, 0}, 1.0f, 120.0f},
        {"not past the start", {0, 0}, 5.0f, 0.0f},
        {"not past the end", {0, 0}, -20.0f, 600.0f},
        {"outside the view nothing moves", {0, 500}, 3.0f, 600.0f},
    };
    for (const auto& s : steps)
        EXPECT_FLOAT_EQ(wheel(s.at, s.notches), s.scroll) << s.what;
}

TEST_F(ScrollFixture, TheWheelOverSomethingInFrontDoesNotScroll) {
    // The cover is a separate node beside the view, not a child of it, with a panel of greater
    // depth over the same area. Uncovered, the same two notches would scroll to 240.
    Node* cover = h.GetScene().CreateNode("cover");
    cover->AddComponent<Panel>()->SetDepth(5);
    cover->AddComponent<Widget>()->SetSize({400, 400});
    cover->AddComponent<TouchArea>()->FitToWidget();
    h.Step();
    h.GetEngine().GetInput().QueueWheel(h.DesignToScreen({0, 0}), -2.0f);
    h.Step();
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 0.0f) << "a popup over the list takes the wheel";
}

TEST(ScrollViewHorizontal, DragLeftScrollsTowardsTheEnd) {
    HeadlessEngine h;
    UIEventSystem::Ensure(h.GetScene());
    Node* view = h.GetScene().CreateNode("view");
    view->AddComponent<Panel>()->SetClipRegion({0, 0}, {300, 100});
    view->AddComponent<TouchArea>()->SetSize({300, 100});
    Node* content = view->CreateChild("content");
    Widget* strip = content->AddComponent<Widget>();
    // With the pivot on the left, the strip's left edge is the content's origin, so the start is x
    // = -150, the view's left edge.
    strip->SetPivot(Pivot::Left);
    strip->SetSize({1000, 100});
    ScrollView* scroll = view->AddComponent<ScrollView>();
    // Set before the first frame and the reset, so that the reset aligns the content along x.
    scroll->SetMovement(ScrollMovement::Horizontal);
    h.Step();
    scroll->ResetPosition();
    EXPECT_FLOAT_EQ(content->LocalPosition().x, -150.0f) << "left edges aligned";
    EXPECT_FLOAT_EQ(scroll->MaxScroll(), 700.0f);
    h.TouchDown(0, h.DesignToScreen({100, 0}));
    h.Step();
    // Horizontally the content moves against the scroll amount: 200 units to the left give s = 200
    // and x = -150 - 200 = -350.
    h.TouchMove(0, h.DesignToScreen({-100, 0}));
    h.Step();
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 200.0f);
    EXPECT_FLOAT_EQ(content->LocalPosition().x, -350.0f);
    h.TouchMove(0, h.DesignToScreen({-100, 80}));
    h.Step();
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 200.0f) << "movement across the axis is ignored";
}

TEST(ScrollViewCamera, DragUnderAZoomedCameraMovesHalfInTheWorld) {
    HeadlessEngine h;
    UIEventSystem::Ensure(h.GetScene());
    Node* story = h.GetScene().CreateNode("story");
    // Half the orthographic size shows half as much of the world, so 100 design units on screen
    // are 50 world units. The drag has to be converted through this camera, not taken in design
    // units.
    story->AddComponent<Camera>()->SetOrthographicSize(0.5f);
    Node* view = story->CreateChild("view");
    view->AddComponent<Panel>()->SetClipRegion({0, 0}, {200, 200});
    view->AddComponent<TouchArea>()->SetSize({200, 200});
    Node* content = view->CreateChild("content");
    content->AddComponent<Widget>()->SetSize({200, 1000});
    ScrollView* scroll = view->AddComponent<ScrollView>();
    h.Step();
    scroll->ResetPosition();
    h.TouchDown(0, h.DesignToScreen({0, 0}));
    h.Step();
    h.TouchMove(0, h.DesignToScreen({0, 100}));
    h.Step();
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), 50.0f) << "the content stays under the finger on screen";
}

}  // namespace
