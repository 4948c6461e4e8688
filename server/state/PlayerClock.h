// PlayerClock.h: the player-local frame the server decides days and windows in.
//
// The device sends its local wall clock ("LOCAL_DT", the server clock shifted by the device's UTC
// offset); the difference to the server clock, rounded to 15 minutes and clamped to [−12 h, +14 h],
// is the offset. The offset in force is pinned until the player-local day it was set in has ended, so
// changing the device's time zone cannot give a second day inside one day.
// Thread rule: pure; any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace Quillmoth {

class PlayerClock {
public:
    static constexpr int64_t kDayMs = 86400000;

    // The offset in minutes that `localDt` shows at server time `nowMs`.
    static int32_t EstimateOffset(int64_t localDt, int64_t nowMs);
    // Updates a player's pinned offset with a new estimate (when the pin has run out). Returns whether
    // anything changed.
    static bool Update(int32_t& offsetMin, int64_t& pinnedUntil, std::optional<int64_t> localDt,
                       int64_t nowMs);
    // Server time in the player-local frame.
    static int64_t LocalNow(int64_t nowMs, int32_t offsetMin) { return nowMs + int64_t(offsetMin) * 60000; }
    // The player-local calendar day (days since 1970-01-01 in that frame) of a server time.
    static int64_t LocalDay(int64_t nowMs, int32_t offsetMin) {
        const int64_t local = LocalNow(nowMs, offsetMin);
        return local / kDayMs - (local % kDayMs < 0 ? 1 : 0);
    }
    // Whether a window (local wall-clock ms) holds `localNow`: both 0 is always, else STDT ≤ now ≤ EDDT.
    static bool InWindow(int64_t stdt, int64_t eddt, int64_t localNow) {
        return (stdt == 0 && eddt == 0) || (stdt <= localNow && localNow <= eddt);
    }
};

}  // namespace Quillmoth
