// Metrics.h: the server's counters, written as plain text on /metrics.
//
// One record per answered request: its route label ("fn:user/1", "identity:signUp", "content"), its
// HTTP status and its latency (a histogram per route). Refusals inside successful answers are counted
// by their code. Labels are routes and codes only, never a player.
// Thread rule: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "store/Store.h"

namespace Quillmoth {

class Metrics {
public:
    static constexpr std::array<int64_t, 10> kBucketsMicros = {100,  250,   500,   1000,   2500,
                                                               5000, 10000, 25000, 100000, 1000000};

    void Record(const std::string& route, int httpStatus, int64_t micros);
    void Refusal(int code);
    // The text of /metrics, with the store's counters and the open connections.
    std::string Text(const StoreStats& store, int64_t openConnections) const;

    int64_t Requests(const std::string& route, int httpStatus) const;
    int64_t Refusals(int code) const;

private:
    struct Route {
        std::map<int, int64_t> byStatus;
        std::array<int64_t, kBucketsMicros.size() + 1> buckets{};
        int64_t count = 0;
        int64_t sumMicros = 0;
    };

    mutable std::mutex m_Mutex;
    std::map<std::string, Route> m_Routes;
    std::map<int, int64_t> m_Refusals;
};

}  // namespace Quillmoth
