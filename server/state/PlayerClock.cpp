/*
 * Turns a device's local time into a UTC offset and holds it until that local day ends.
 */
#include "state/PlayerClock.h"

#include <algorithm>
#include <cmath>

namespace Quillmoth {

int32_t PlayerClock::EstimateOffset(int64_t localDt, int64_t nowMs) {
    const double minutes = double(localDt - nowMs) / 60000.0;
    // A difference of 539 minutes gives 35.93 quarters, rounded to 36, so 540.
    const int64_t rounded = int64_t(std::llround(minutes / 15.0)) * 15;
    return int32_t(std::clamp<int64_t>(rounded, -12 * 60, 14 * 60));
}

bool PlayerClock::Update(int32_t& offsetMin, int64_t& pinnedUntil, std::optional<int64_t> localDt,
                         int64_t nowMs) {
    if (!localDt || (pinnedUntil != 0 && nowMs < pinnedUntil)) return false;
    const int32_t offset = EstimateOffset(*localDt, nowMs);
    const int64_t localNow = LocalNow(nowMs, offset);
    // The second modulo keeps the remainder from being negative for times before 1970, so dayStart
    // stays the earlier midnight.
    const int64_t dayStart = localNow - ((localNow % kDayMs) + kDayMs) % kDayMs;
    const int64_t until = dayStart + kDayMs - int64_t(offset) * 60000;  // the local day's end in server time
    const bool changed = offset != offsetMin || until != pinnedUntil;
    offsetMin = offset;
    pinnedUntil = until;
    return changed;
}

}  // namespace Quillmoth
