// Helpers of the transport tests: running frames until an answer came.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/http.h"

namespace Quillmoth::Testing {

// Runs frames (a pump, then a millisecond's pause) until `done` holds; false when it still does not
// after `maxMs` (the safety bound that keeps a broken transport from hanging the test).
inline bool PumpUntil(HttpClient& http, const std::function<bool()>& done, int maxMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        http.Pump();
        if (done()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs frames for a while, for checks that something does NOT happen.
inline void PumpFor(HttpClient& http, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        http.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace Quillmoth::Testing
