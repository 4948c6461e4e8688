/*
 * Turns the last server time plus the tick into the current time, and maps UTC instants to local
 * time and local day numbers.
 */
#include "data/ServerClock.h"

#include <cmath>
#include <ctime>

namespace Quillmoth {

int64_t ServerClock::GetCurrentTime() const {
    const double tick = m_Tick ? m_Tick->TickSeconds() : 0.0;
    return m_ServerDT + static_cast<int64_t>(std::llround(tick * 1000.0));
}

int64_t ServerClock::UtcOffsetAt(int64_t utcMs) const {
    if (m_FixedOffset) return *m_FixedOffset;
    // Floor to whole seconds, also before 1970.
    int64_t seconds = utcMs / 1000;
    if (utcMs % 1000 < 0) --seconds;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

// Division truncates toward zero, so negative times need the step down: local -1 gives quotient 0,
// remainder -1, day -1.
int64_t ServerClock::LocalDay(int64_t utcMs) const {
    const int64_t local = ToLocal(utcMs);
    int64_t day = local / kDAY_MS;
    if (local % kDAY_MS < 0) --day;
    return day;
}

}  // namespace Quillmoth
