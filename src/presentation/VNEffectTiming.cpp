/*
 * Runs the story effects' timing as coroutines stepped once per frame. Each routine adds up frame
 * time in its own local counter, so effects running side by side share no state. Longer effects
 * are built by awaiting RunStage and RunWait in turn, and every loop uses the same StillRunning
 * test.
 */
#include "presentation/VNEffectTiming.h"

#include <algorithm>

#include "platform/engine.h"

namespace Quillmoth::VNEffectTiming {

namespace {

// The elapsed time a stage starts at.
double StartTime(float duration, bool endless) {
    // The count starts so far below -1 that frame times would need about thirty years to reach it.
    return endless && IsEndless(duration) ? kLIMITED_TIME : 0.0;
}

// The test every frame makes first: the stage still has time left.
bool StillRunning(double elapsed, float duration) {
    return elapsed < static_cast<double>(duration) - kTIME_TOLERANCE;
}

}  // namespace

float ResolveDuration(float duration, bool endlessSupported) {
    if (duration == 0.0f) return kDURATION;
    // Must come before the negative test, which would otherwise turn -1 into an immediate end.
    if (duration == kLIMITED && endlessSupported) return kLIMITED;
    if (duration < 0.0f) return kENDS_AT_ONCE;
    return duration;
}

float FrameSeconds() {
    Engine* engine = Engine::Current();
    return engine ? engine->Time().deltaTime : 0.0f;
}

float StageProgress(double elapsed, float duration) {
    if (duration == 0.0f) return 1.0f;
    // An endless stage divides a huge negative time by -1, and the clamp turns that into 1.
    return static_cast<float>(std::clamp(elapsed / static_cast<double>(duration), 0.0, 1.0));
}

Task RunStage(float duration, bool endless, StageApply apply) {
    double elapsed = StartTime(duration, endless);
    // The frame on which the test fails does not wait: the caller goes on in this frame.
    while (StillRunning(elapsed, duration)) {
        elapsed += FrameSeconds();
        if (apply) apply(StageProgress(elapsed, duration));
        co_await WaitFrame();
    }
}

Task RunStages(std::vector<VNStage> stages) {
    for (VNStage& stage : stages)
        co_await RunStage(stage.duration, stage.endless, std::move(stage.apply));
}

Task RunWait(float seconds) {
    double elapsed = 0.0;
    while (StillRunning(elapsed, seconds)) {
        elapsed += FrameSeconds();
        co_await WaitFrame();
    }
}

Task RunTwoStages(float duration, StageApply first, StageApply second) {
    // Half of kENDS_AT_ONCE is -1, the endless mark, so passing false for endless is what makes
    // both halves still end at once.
    const float half = duration / 2.0f;
    co_await RunStage(half, false, std::move(first));
    co_await RunStage(half, false, std::move(second));
}

Task RunZoomStages(float duration, StageApply first, StageApply second, StageApply third) {
    co_await RunStage(duration, false, std::move(first));
    // With a duration of 1 the whole effect takes about six seconds, three of them pauses.
    co_await RunWait(kZOOM_DELAY);
    co_await RunStage(duration, false, std::move(second));
    co_await RunWait(kZOOM_DELAY);
    co_await RunStage(duration, false, std::move(third));
    co_await RunWait(kZOOM_DELAY);
}

Task RunFlicker(float duration, bool endless, std::function<void(bool visible)> setVisible,
                bool startVisible) {
    double elapsed = StartTime(duration, endless);
    double sinceToggle = 0.0;  // seconds since the last toggle
    bool visible = startVisible;
    while (StillRunning(elapsed, duration)) {
        const float dt = FrameSeconds();
        elapsed += dt;
        sinceToggle += dt;
        // With 0.02-second frames the counter reads 0.02, 0.04, 0.06, so the visibility flips on
        // every third frame.
        if (!StillRunning(sinceToggle, kFLICKER_DELAY)) {
            sinceToggle = 0.0;
            visible = !visible;
            if (setVisible) setVisible(visible);
        }
        co_await WaitFrame();
    }
}

Task RunRotation(float duration, bool endless, std::function<void(float degrees)> apply) {
    double elapsed = StartTime(duration, endless);
    double lap = 0.0;  // seconds into the current turn
    while (StillRunning(elapsed, duration)) {
        // Unlike the flicker, the excess is carried over: with 0.3-second frames the lap reaches
        // 1.2 and draws 360, then the next frame draws 0.2 + 0.3 = 0.5 of a turn, 180 degrees.
        if (!StillRunning(lap, kLIMITED_ROTATE_TIME)) lap -= kLIMITED_ROTATE_TIME;
        const float dt = FrameSeconds();
        elapsed += dt;
        lap += dt;
        if (apply) apply(360.0f * StageProgress(lap, kLIMITED_ROTATE_TIME));
        co_await WaitFrame();
    }
}

}  // namespace Quillmoth::VNEffectTiming
