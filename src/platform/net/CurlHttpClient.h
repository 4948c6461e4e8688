// CurlHttpClient: the HTTP client of platform/http.h on libcurl.
//
// One worker thread drives every transfer through one curl multi handle, so connections to a host
// are kept and reused between requests. The worker never calls a completion: it records each
// outcome in a queue, and Pump (frame loop) delivers them. Destroying the client stops the worker
// at once: transfers in flight are abandoned and their completions never run.
// Thread rule: every public method on the thread that made the client (the frame loop).
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/http.h"

namespace Quillmoth {

class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpRequestId Send(HttpRequest request, Completion completion) override;
    void Cancel(HttpRequestId id) override;
    void Defer(std::function<void()> task) override;
    void Pump() override;
    size_t InFlight() const override { return m_Completions.size(); }
    HttpProgress Progress(HttpRequestId id) const override;

    // Connections the transport opened so far (a reused connection is not counted again).
    uint64_t ConnectionsOpened() const { return m_ConnectionsOpened.load(); }

private:
    struct Transfer;
    // Body bytes of one transfer, written by the worker and read by the frame loop.
    struct Counter {
        std::atomic<uint64_t> received{0};
        std::atomic<uint64_t> expected{0};
    };
    struct Outcome {
        HttpRequestId id = 0;  // 0: a deferred task
        HttpResponse response;
        std::function<void()> task;
    };

    void Run();  // the worker thread
    void Start(std::unique_ptr<Transfer> transfer);
    void Abandon(HttpRequestId id);
    void CollectFinished();
    void Record(HttpRequestId id, HttpResponse response);

    void* m_Multi = nullptr;  // CURLM*, used by the worker (and woken from the frame loop)
    std::thread m_Worker;

    std::mutex m_Mutex;  // guards everything below up to m_Completions
    std::vector<std::unique_ptr<Transfer>> m_Starting;
    std::vector<HttpRequestId> m_Cancelling;
    std::deque<Outcome> m_Outcomes;
    std::atomic<bool> m_HasOutcomes{false};  // m_Outcomes is not empty (read by Pump without the lock)
    bool m_Stop = false;

    // Worker only.
    std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> m_Active;
    std::atomic<uint64_t> m_ConnectionsOpened{0};

    // Frame loop only.
    std::unordered_map<HttpRequestId, Completion> m_Completions;
    std::unordered_map<HttpRequestId, std::shared_ptr<Counter>> m_Counters;  // of the same requests
    HttpRequestId m_NextId = 1;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);  // false once destroyed
};

}  // namespace Quillmoth
