// RateLimiter.h: a token bucket per client address (anonymous sign-ups).
//
// Each address may take `burst` actions at once and `perMinute` more per minute after that. A rate of
// 0 turns the limit off (load tests from one address). Buckets idle for ten minutes are dropped, so the
// table stays bounded by the addresses seen recently.
// Thread rule: any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Quillmoth {

class RateLimiter {
public:
    RateLimiter(double perMinute, double burst) : m_PerMinute(perMinute), m_Burst(burst) {}

    // Takes one action for `address` at `nowMs`; false when the address is over its rate.
    bool Allow(const std::string& address, int64_t nowMs);

private:
    struct Bucket {
        double tokens = 0;
        int64_t lastMs = 0;
    };

    double m_PerMinute;
    double m_Burst;
    std::mutex m_Mutex;
    std::unordered_map<std::string, Bucket> m_Buckets;
    int64_t m_LastSweepMs = 0;
};

}  // namespace Quillmoth
