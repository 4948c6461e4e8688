/*
 * Feeds touch, key, text and wheel events straight into an Input, without an engine, and checks
 * what it reports for each frame. Queue calls only collect events; BeginFrame turns them into the
 * state that the getters show until the next BeginFrame. An event that would hide an earlier one,
 * such as a second press of the same finger, is held back for a later frame, and several tests
 * depend on that order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"

using namespace Quillmoth;

namespace {

// What one frame should report. The phase is compared only when touches is above zero, so a row
// without touches may carry any value there.
struct Frame {
    bool down, held, up;
    int touches;
    TouchPhase phase;  // of touch 0 when there is one
};

// Takes the caller's line so that a failure names the step of the test rather than this helper.
void Expect(const Input& in, const Frame& f, int line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(in.PointerDown(), f.down);
    EXPECT_EQ(in.PointerHeld(), f.held);
    EXPECT_EQ(in.PointerUp(), f.up);
    // Stops the helper before GetTouch(0) when the count is wrong; the calling test itself goes
    // on.
    ASSERT_EQ(in.TouchCount(), f.touches);
    if (f.touches > 0) {
        EXPECT_EQ(in.GetTouch(0).phase, f.phase);
    }
}

TEST(Input, PointerPhasesAcrossFrames) {
    Input in;
    in.QueueTouchDown(0, {10, 10});
    in.BeginFrame();
    Expect(in, {true, true, false, 1, TouchPhase::Began}, __LINE__);
    in.BeginFrame();
    Expect(in, {false, true, false, 1, TouchPhase::Stationary}, __LINE__);
    in.QueueTouchMove(0, {30, 10});
    in.BeginFrame();
    Expect(in, {false, true, false, 1, TouchPhase::Moved}, __LINE__);
    // The move is measured from the previous frame's position: 30 - 10 = 20.
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{20, 0}));
    in.QueueTouchUp(0, {35, 12});
    in.BeginFrame();
    // A lifted touch stays listed for the frame in which it ends, although the pointer is no
    // longer held, and is gone one frame later.
    Expect(in, {false, false, true, 1, TouchPhase::Ended}, __LINE__);
    EXPECT_EQ(in.PointerPosition(), (Vec2{35, 12}));
    in.BeginFrame();
    Expect(in, {false, false, false, 0, TouchPhase::Began}, __LINE__);
}

TEST(Input, DownAndUpBetweenTwoFramesIsOneTap) {
    Input in;
    in.QueueTouchDown(0, {5, 5});
    in.QueueTouchUp(0, {5, 5});
    in.BeginFrame();
    Expect(in, {true, false, true, 1, TouchPhase::Ended}, __LINE__);
    // The phase already says Ended, so this flag is how a reader of the touch can tell that it
    // also started in this frame.
    EXPECT_TRUE(in.GetTouch(0).beganThisFrame);
    // A second tap queued in the same gap waits for the next frame instead of being lost.
    in.QueueTouchDown(0, {6, 6});
    in.QueueTouchUp(0, {6, 6});
    // Of these three events the first frame takes the complete tap at (6, 6); the third is a new
    // press of the same finger and appears one BeginFrame later.
    in.QueueTouchDown(0, {7, 7});
    in.BeginFrame();
    Expect(in, {true, false, true, 1, TouchPhase::Ended}, __LINE__);
    in.BeginFrame();
    Expect(in, {true, true, false, 1, TouchPhase::Began}, __LINE__);
    EXPECT_EQ(in.PointerPosition(), (Vec2{7, 7}));
}

TEST(Input, TwoFingersLiftedInOneFrame) {
    Input in;
    in.QueueTouchDown(1, {1, 1});
    in.QueueTouchDown(2, {2, 2});
    in.BeginFrame();
    EXPECT_EQ(in.PointerFingerId(), 1) << "the first finger down is the primary pointer";
    in.QueueTouchUp(1, {1, 1});
    in.QueueTouchUp(2, {2, 2});
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 2);
    // GetTouch takes a position in the list, not a finger id: fingers 1 and 2 are at 0 and 1.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.PointerUp());
}

TEST(Input, SecondFingerIsNotThePointer) {
    Input in;
    in.QueueTouchDown(1, {1, 1});
    in.BeginFrame();
    // Finger 2 makes a whole tap within one frame while finger 1 stays down, and none of it may
    // reach the pointer flags.
    in.QueueTouchDown(2, {2, 2});
    in.QueueTouchUp(2, {2, 2});
    in.BeginFrame();
    EXPECT_FALSE(in.PointerDown());
    EXPECT_FALSE(in.PointerUp());
    EXPECT_TRUE(in.PointerHeld());
}

TEST(Input, KeysAndText) {
    Input in;
    in.QueueKey(Key::Back, true);
    in.QueueText("안녕");
    in.BeginFrame();
    EXPECT_TRUE(in.BackKeyDown());
    EXPECT_TRUE(in.GetKey(Key::Back));
    EXPECT_EQ(in.TextThisFrame(), "안녕");
    in.BeginFrame();
    // BackKeyDown marks the press for one frame, while GetKey stays true until the release.
    EXPECT_FALSE(in.BackKeyDown());
    EXPECT_TRUE(in.GetKey(Key::Back));
    EXPECT_EQ(in.TextThisFrame(), "");
    in.QueueKey(Key::Back, false);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyUp(Key::Back));
    EXPECT_FALSE(in.GetKey(Key::Back));
}

TEST(Input, ResetPendingForgetsThisFrameAndTheQueue) {
    Input in;
    in.QueueTouchDown(0, {1, 1});
    in.QueueKey(Key::Back, true);
    in.BeginFrame();
    in.QueueTouchUp(0, {1, 1});
    // Clears the press flags of the current frame at once and also drops the release still in the
    // queue.
    in.ResetPending();
    EXPECT_FALSE(in.PointerDown());
    EXPECT_FALSE(in.BackKeyDown());
    in.BeginFrame();
    EXPECT_FALSE(in.PointerUp()) << "the queued release was dropped";
}

// Text and Backspace presses of one frame, as the field will apply them: "+x" typed x, "-" one erase.
TEST(Input, EditsKeepTheirOrderAndEveryBackspaceCounts) {
    using Queue = std::function<void(Input&)>;
    // Holds its own copy of the text, since the event runs long after this call has returned.
    const auto text = [](std::string t) { return Queue([t](Input& in) { in.QueueText(t); }); };
    const Queue down = [](Input& in) { in.QueueKey(Key::Backspace, true); };
    const Queue up = [](Input& in) { in.QueueKey(Key::Backspace, false); };
    const Queue repeat = [](Input& in) { in.QueueKeyRepeat(Key::Backspace); };
    const Queue other = [](Input& in) { in.QueueKey(Key::A, true); };
    // Pieces of text with no erase between them join into one edit, so "M" and "ax" give "+Max".
    // In the row with a second press, the "k" typed after it waits as well; otherwise it would
    // overtake the erase.
    const struct {
        const char* what;
        std::vector<Queue> events;
        std::vector<std::string> frame1, frame2;  // edits of the two frames
    } cases[] = {
        {"erase then type", {down, up, text("M"), text("ax")}, {"-", "+Max"}, {}},
        {"type then erase", {text("ab"), down, up}, {"+ab", "-"}, {}},
        {"a held key repeats", {down, repeat, repeat, text("z")}, {"-", "-", "-", "+z"}, {}},
        {"a repeat of a key not held does nothing", {repeat, text("q")}, {"+q"}, {}},
        {"a second press after the release waits for the next frame, in order",
         {down, up, down, text("k")},
         {"-"},
         {"-", "+k"}},
        {"other keys are no edits", {other, text("a")}, {"+a"}, {}},
    };
    for (const auto& c : cases) {
        Input in;
        for (const Queue& q : c.events)
            q(in);
        // Nothing is queued between the two frames, so the second one shows just what the first
        // held back. An empty list means that no edit may appear.
        for (const auto* expected : {&c.frame1, &c.frame2}) {
            in.BeginFrame();
            std::vector<std::string> got;
            for (const TextEdit& e : in.EditsThisFrame())
                got.push_back(e.kind == TextEdit::Kind::Erase ? "-" : "+" + e.text);
            EXPECT_EQ(got, *expected) << c.what;
        }
    }
}

TEST(Input, ARepeatIsNoNewPress) {
    Input in;
    in.QueueKey(Key::Space, true);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyDown(Key::Space));
    // A repeat counts as another erase for Backspace, but it must not set the pressed flag again.
    in.QueueKeyRepeat(Key::Space);
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyDown(Key::Space)) << "holding Space does not read on line after line";
    EXPECT_TRUE(in.GetKey(Key::Space));
}

TEST(Input, WheelNotchesAddUpOverAFrame) {
    Input in;
    in.QueueWheel({10, 20}, 1.0f);
    in.QueueWheel({12, 22}, 2.0f);
    // The notches are summed, 1 + 2 = 3, while the position is that of the last event; the sum
    // starts from zero in the next frame.
    in.BeginFrame();
    EXPECT_EQ(in.WheelThisFrame(), 3.0f);
    EXPECT_EQ(in.WheelPosition(), (Vec2{12, 22}));
    in.BeginFrame();
    EXPECT_EQ(in.WheelThisFrame(), 0.0f);
}

}  // namespace
