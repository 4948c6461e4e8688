// LoadGenerator.h: an open-loop load generator for quillmoth-server.
//
// Requests are scheduled at a fixed rate from the start of the run (request i is due at start + i/rate),
// whatever the server's answers do; many keep-alive connections each take the next due request, send it
// and wait for its answer. A request's latency is measured from the time it was due, not from the time
// it could be sent, so a server that falls behind shows its queueing in the figures (no coordinated
// omission). Every run is bounded by its count of requests and by a deadline.
// Thread rule: one LoadGenerator per run, driven from one thread; its io threads are its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quillmoth {

struct LoadTarget {
    std::string host = "127.0.0.1";
    uint16_t port = 8400;
};

// One request of a run: method, target, headers and body.
struct LoadRequest {
    std::string target;
    std::string body;
    std::string authorization;  // "Bearer ..." or empty
    std::string contentType = "application/json";
};

struct LoadResult {
    int64_t sent = 0;
    int64_t ok = 0;                        // HTTP 200 and, when checked, an answer that passes the check
    int64_t errors = 0;                    // connection failures, other statuses, failed checks
    double seconds = 0;                    // from the first due time to the last answer
    std::vector<int64_t> latenciesMicros;  // sorted

    double Rate() const { return seconds > 0 ? double(ok) / seconds : 0; }
    double PercentileMs(double p) const;
};

class LoadGenerator {
public:
    // Builds request number `i` (called on the io threads; must be thread-safe).
    using Maker = std::function<LoadRequest(int64_t i)>;
    // Checks an answer body (optional); false counts as an error.
    using Check = std::function<bool(int64_t i, int status, const std::string& body)>;
    // For multi-step requests: called with each answer, may return the next step's request.
    using Next = std::function<bool(int64_t i, int step, const std::string& body, LoadRequest& next)>;

    LoadGenerator(LoadTarget target, int connections, int threads);

    // `count` requests at `rate` per second, at most `deadlineSeconds` in all.
    LoadResult Run(int64_t count, double rate, double deadlineSeconds, const Maker& make,
                   const Check& check = {}, const Next& next = {});

private:
    LoadTarget m_Target;
    int m_Connections;
    int m_Threads;
};

}  // namespace Quillmoth
