/*
 * Feeds touches, keys and text into Input and checks what a frame sees of them. The cycle is to
 * queue events, call BeginFrame, then read the state of that frame. Presses, releases and text
 * last one frame, while held state stays until a release arrives.
 */
#include <gtest/gtest.h>

#include "platform/input.h"

using namespace Quillmoth;

namespace {

// Expected state of one frame; phase is ignored when touches is 0.
struct Frame {
    bool down, held, up;
    int touches;
    TouchPhase phase;  // of touch 0 when there is one
};

// The trace adds the caller's line to failures that would otherwise all point in here. A failed
// ASSERT leaves only this helper, before GetTouch(0) is read, and the test goes on.
void Expect(const Input& in, const Frame& f, int line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(in.PointerDown(), f.down);
    EXPECT_EQ(in.PointerHeld(), f.held);
    EXPECT_EQ(in.PointerUp(), f.up);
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
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{20, 0}));
    in.QueueTouchUp(0, {35, 12});
    in.BeginFrame();
    // A lifted touch stays listed for the frame of its release and is gone in the next.
    Expect(in, {false, false, true, 1, TouchPhase::Ended}, __LINE__);
    // The release brings its own position, which replaces the one from the last move.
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
    // The phase can hold only the later event, Ended, so this flag is what still tells of the
    // press.
    EXPECT_TRUE(in.GetTouch(0).beganThisFrame);
    // A second tap queued in the same gap waits for the next frame instead of being lost.
    in.QueueTouchDown(0, {6, 6});
    in.QueueTouchUp(0, {6, 6});
    // Finger 0 is pressed again behind a complete tap, so the queue spreads over two frames: the
    // tap at (6, 6), then this press alone.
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
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.PointerUp());
}

TEST(Input, SecondFingerIsNotThePointer) {
    Input in;
    in.QueueTouchDown(1, {1, 1});
    in.BeginFrame();
    in.QueueTouchDown(2, {2, 2});
    in.QueueTouchUp(2, {2, 2});
    in.BeginFrame();
    // Finger 2 made a whole tap, but the pointer follows finger 1, which is still down.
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
    // Called with a press already delivered and a release still queued, so both kinds of state
    // must go.
    in.ResetPending();
    EXPECT_FALSE(in.PointerDown());
    EXPECT_FALSE(in.BackKeyDown());
    in.BeginFrame();
    EXPECT_FALSE(in.PointerUp()) << "the queued release was dropped";
}

}  // namespace
