/*
 * Collects request and refusal counts in maps under one mutex and prints them in the Prometheus
 * text format. Record and Refusal create an entry on first use, while the readers use find and
 * return 0 for labels not seen yet. Text holds the lock while it formats, so its figures for
 * routes and refusals belong to one moment; the store and connection figures come from the caller.
 */
#include "Metrics.h"

#include <sstream>

namespace Quillmoth {

void Metrics::Record(const std::string& route, int httpStatus, int64_t micros) {
    std::lock_guard lock(m_Mutex);
    Route& r = m_Routes[route];
    ++r.byStatus[httpStatus];
    size_t bucket = 0;
    // Bounds are inclusive: 250 micros lands in bucket 1, and 2000000 passes all ten bounds into
    // the extra last bucket.
    while (bucket < kBucketsMicros.size() && micros > kBucketsMicros[bucket])
        ++bucket;
    ++r.buckets[bucket];
    ++r.count;
    r.sumMicros += micros;
}

void Metrics::Refusal(int code) {
    std::lock_guard lock(m_Mutex);
    ++m_Refusals[code];
}

int64_t Metrics::Requests(const std::string& route, int httpStatus) const {
    std::lock_guard lock(m_Mutex);
    const auto it = m_Routes.find(route);
    if (it == m_Routes.end()) return 0;
    const auto s = it->second.byStatus.find(httpStatus);
    return s == it->second.byStatus.end() ? 0 : s->second;
}

int64_t Metrics::Refusals(int code) const {
    std::lock_guard lock(m_Mutex);
    const auto it = m_Refusals.find(code);
    return it == m_Refusals.end() ? 0 : it->second;
}

std::string Metrics::Text(const StoreStats& store, int64_t openConnections) const {
    std::ostringstream out;
    std::lock_guard lock(m_Mutex);
    out << "# TYPE quillmoth_requests_total counter\n";
    for (const auto& [route, r] : m_Routes) {
        for (const auto& [status, n] : r.byStatus) {
            out << "quillmoth_requests_total{route=\"" << route << "\",code=\"" << status << "\"} " << n
                << "\n";
        }
    }
    out << "# TYPE quillmoth_request_seconds histogram\n";
    for (const auto& [route, r] : m_Routes) {
        int64_t cumulative = 0;
        for (size_t i = 0; i <= kBucketsMicros.size(); ++i) {
            // Record adds to one bucket only, but the format wants each "le" line to include all
            // faster requests. The "+Inf" line therefore equals the route's count.
            cumulative += r.buckets[i];
            out << "quillmoth_request_seconds_bucket{route=\"" << route << "\",le=\"";
            if (i < kBucketsMicros.size()) {
                // Bounds are stored in microseconds and printed in seconds: 2500 becomes 0.0025.
                out << double(kBucketsMicros[i]) / 1e6;
            } else {
                out << "+Inf";
            }
            out << "\"} " << cumulative << "\n";
        }
        out << "quillmoth_request_seconds_sum{route=\"" << route << "\"} " << double(r.sumMicros) / 1e6
            << "\n";
        out << "quillmoth_request_seconds_count{route=\"" << route << "\"} " << r.count << "\n";
    }
    out << "# TYPE quillmoth_refusals_total counter\n";
    for (const auto& [code, n] : m_Refusals)
        out << "quillmoth_refusals_total{code=\"" << code << "\"} " << n << "\n";
    out << "quillmoth_store_transactions_total " << store.transactions << "\n";
    out << "quillmoth_store_rolled_back_total " << store.rolledBack << "\n";
    out << "quillmoth_store_commits_total " << store.commits << "\n";
    out << "quillmoth_store_failed_commits_total " << store.failedCommits << "\n";
    out << "quillmoth_store_queue " << store.queued << "\n";
    out << "quillmoth_open_connections " << openConnections << "\n";
    return out.str();
}

}  // namespace Quillmoth
