/*
 * Keeps one token bucket per address, refilled lazily from the time elapsed whenever that address
 * calls again.
 */
#include "RateLimiter.h"

#include <algorithm>

namespace Quillmoth {

bool RateLimiter::Allow(const std::string& address, int64_t nowMs) {
    if (m_PerMinute <= 0) return true;
    std::lock_guard lock(m_Mutex);
    if (nowMs - m_LastSweepMs > 60000) {
        std::erase_if(m_Buckets, [&](const auto& entry) { return nowMs - entry.second.lastMs > 600000; });
        m_LastSweepMs = nowMs;
    }
    auto [it, inserted] = m_Buckets.try_emplace(address, Bucket{m_Burst, nowMs});
    Bucket& b = it->second;
    if (!inserted) {
        // At 6 per minute, 10000 ms add one token. Fractions are kept, even when the call is
        // refused.
        b.tokens = std::min(
            m_Burst, b.tokens + double(std::max<int64_t>(0, nowMs - b.lastMs)) * m_PerMinute / 60000.0);
        b.lastMs = nowMs;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

}  // namespace Quillmoth
