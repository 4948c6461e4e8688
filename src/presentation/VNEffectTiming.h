// VNEffectTiming.h: the timing conventions every effect routine of the story layers shares.
//
// An effect (a fade, a move, a zoom, a flicker) is one or more stages. A stage of d seconds runs a
// frame-stepped linear progress from 0 to 1 and hands it to the effect, which turns it into its own
// value (alpha, position, scale: Lerp(A, B, p)). The rule, frame by frame:
//   - the stage's elapsed time t starts at 0, or at kLIMITED_TIME for an endless stage;
//   - each frame first tests t < d. When the test fails the stage is over: the next stage starts at
//     once and draws its first step in this same frame; after the last stage the effect ends in
//     this frame, and nothing more is drawn for the finished stage;
//   - otherwise t grows by the frame time, p = clamp(t / d, 0, 1) goes to the effect, and the stage
//     waits for the next frame.
// So at 0.25-second frames a one-second stage draws 0.25, 0.5, 0.75 and 1 and ends on the fifth
// frame. The first drawn value is never 0. The frame time is the scaled game time of the frame
// (Engine::Current()->Time().deltaTime), so a paused game pauses its effects.
//
// Durations in story records: 0 means kDURATION; kLIMITED (-1) means endless where the effect
// supports it (the stage runs until its task is stopped); every other negative value, and -1 on an
// effect that is not endless, ends the effect on its first frame without drawing anything.
// ResolveDuration applies these.
//
// Time sums are kept in double, and a sum within kTIME_TOLERANCE of its goal counts as having
// reached it: float frame times (0.01, 1/60) do not add up exactly, and without the tolerance a
// stage would now and then draw one frame more than its duration says. The task scheduler's
// WaitSeconds uses the same tolerance.
//
// Every helper here is a Task to co_await inside a layer's effect routine. A nested Task that ends
// without waiting hands control back to its caller in the same frame, which is what makes the next
// stage start at once. The callbacks run inside the layer's task: they may capture the layer by
// pointer, because the layer's own task stops before the layer goes away.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/task.h"

namespace Quillmoth::VNEffectTiming {

inline constexpr float kDURATION = 1.0f;                // seconds an effect lasts when its record says 0
inline constexpr float kLIMITED = -1.0f;                // duration of an endless effect
inline constexpr double kLIMITED_TIME = -1000000000.0;  // seconds an endless stage starts its count at
inline constexpr float kZOOM_DELAY = 1.0f;              // seconds of pause after each zoom stage
inline constexpr float kFLICKER_DELAY = 0.05f;          // seconds between two visibility toggles
inline constexpr float kLIMITED_ROTATE_TIME = 1.0f;     // seconds of one full turn of an endless rotation
// Resolved duration of an effect that ends on its first frame (any negative value but kLIMITED).
inline constexpr float kENDS_AT_ONCE = -2.0f;
// Seconds by which a time sum may fall short of its goal and still count as having reached it.
inline constexpr double kTIME_TOLERANCE = 1e-6;

// The progress callback of a stage: p in [0, 1].
using StageApply = std::function<void(float p)>;

// One stage of a sequence.
struct VNStage {
    float duration = kDURATION;  // seconds (resolved); kLIMITED with endless: until stopped
    bool endless = false;        // a duration of kLIMITED means endless
    StageApply apply;            // receives the progress every drawn frame
};

// 0 -> kDURATION; kLIMITED with endless support -> kLIMITED; any other negative value, and
// kLIMITED without endless support -> kENDS_AT_ONCE; anything else unchanged.
float ResolveDuration(float duration, bool endlessSupported);
inline bool IsEndless(float resolvedDuration) {
    return resolvedDuration == kLIMITED;
}

// Seconds of scaled game time of the current frame; 0 outside an engine.
float FrameSeconds();

// Progress of a stage: clamp(elapsed / duration, 0, 1); 1 for a zero duration.
float StageProgress(double elapsed, float duration);

// One stage of `duration` seconds (see the rule at the top). `endless`: a duration of kLIMITED
// runs until the task is stopped (its progress reads 1 on every frame).
Task RunStage(float duration, bool endless, StageApply apply);
// The stages one after the other; each stage's end starts the next in the same frame.
Task RunStages(std::vector<VNStage> stages);
// Waits `seconds` with the same test-first rule (nothing drawn); 0 or less ends at once.
Task RunWait(float seconds);
// Two stages of duration / 2 each (a there-and-back effect). Never endless.
Task RunTwoStages(float duration, StageApply first, StageApply second);
// Three stages of `duration` each, each followed by a pause of kZOOM_DELAY. Never endless; the
// pauses run even when the stages end at once.
Task RunZoomStages(float duration, StageApply first, StageApply second, StageApply third);
// Toggles visibility for `duration` seconds (or endlessly, see RunStage): a second counter sums
// the frame times and, on every frame on which it has reached kFLICKER_DELAY, goes back to 0 and
// the visibility flips (setVisible gets the new state; the first toggle gives !startVisible).
// A frame longer than the delay toggles once, not several times: the counter's excess is
// dropped, so the flicker never runs faster than one toggle per frame. The visibility is not
// restored at the end; the effect sets its end state itself.
Task RunFlicker(float duration, bool endless, std::function<void(bool visible)> setVisible,
                bool startVisible = true);
// A rotation by whole turns of kLIMITED_ROTATE_TIME seconds, for `duration` seconds (or endlessly,
// see RunStage). A lap counter grows by the frame time and is reduced by one lap at the start of
// every frame on which it has reached one; the angle is 360 * clamp(lap / kLIMITED_ROTATE_TIME,
// 0, 1) degrees, so the frame that completes a lap draws exactly 360.
Task RunRotation(float duration, bool endless, std::function<void(float degrees)> apply);

}  // namespace Quillmoth::VNEffectTiming
