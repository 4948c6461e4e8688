// frametime.h: the clock values of one frame, as the engine sets them before each frame step.
//
// Game code reads time only from here (through the engine), never from the wall clock: the headless
// engine fills these values from the frame times a test or tool chooses, the desktop engine from a
// monotonic clock. Thread rule: main thread only.
#pragma once

#include <cstdint>

namespace Quillmoth {

struct FrameTime {
    int64_t frameCount = 0;          // frames begun since start-up; the first frame is 1
    double time = 0.0;               // seconds of scaled game time since start-up
    double realTime = 0.0;           // seconds of real time since start-up (keeps running in the background)
    float deltaTime = 0.0f;          // seconds of scaled game time of this frame
    float unscaledDeltaTime = 0.0f;  // seconds of real time of this frame, before the time scale
    float timeScale = 1.0f;          // factor from real to game time; 0 pauses game time
};

}  // namespace Quillmoth
