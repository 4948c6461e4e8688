// PacketManager.h: the download queue; every plain web transfer of the game runs here, strictly one
// after another.
//
// AddPacket appends a packet; an idle queue starts it on a later frame (its frame step), and the next
// packet starts as soon as the one before it completes, raising OnConnect(true) at each start and
// OnConnect(false) once the queue has become empty, which gives the busy indicator one on/off
// signal. A packet stays at the head of the queue while it runs and is removed by its completion,
// which a packet calls once its transfer is over (it may still finish its own work after it, such as
// storing what it fetched while the next transfer runs). Completions go by identity: each start hands the
// packet a completion that names that start, so a completion that arrives after the queue was reset, or
// twice, removes nothing else. A failed transfer completes like any other (the error goes to the packet's own
// result) and the next packet starts on the next frame.
// The transfers go through the process's HTTP client (SetHttpClient; the composition root sets it and
// pumps it once a frame). Without one, every web transfer fails with an error at once.
// Disposing the manager raises OnConnect(false) when a transfer was on, drops every listener and
// empties the queue.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "app/ClassEvent.h"
#include "content/BasedPacket.h"
#include "platform/SingletonGameObject.h"
#include "platform/http.h"
#include "platform/task.h"

namespace Quillmoth {

class PacketManager : public SingletonGameObject<PacketManager> {
public:
    const char* ClassName() const override { return "PacketManager"; }
    ~PacketManager() override;

    static inline ClassEvent<bool> OnConnect;  // true when a packet starts, false when the queue empties

    // The HTTP client every web transfer uses (process-wide; none: web transfers fail).
    static void SetHttpClient(HttpClient* client) { s_Http = client; }
    static HttpClient* GetHttpClient() { return s_Http; }

    void AddPacket(std::unique_ptr<BasedPacket> packet);
    // Completes the packet at the head of the queue (the completion every executing packet calls).
    void ResDownload();
    // Empties the queue at once (the running packet is stopped), raises OnConnect(false) and then
    // calls `callback`.
    void ResDownloadError(const std::function<void()>& callback);

    size_t QueuedCount() const { return m_Queue.size(); }
    bool IsDownloading() const { return m_IsDownloading; }

    // A transfer inside a packet's task: `request` is sent (or, for an address without a scheme, the
    // file is read), `progress` gets the body's progress once a frame, and `onAnswer` sees the answer
    // once (inside the client's pump, so a large body is read where it lies), before the task goes on.
    // Stopping the task cancels the request.
    using AnswerCallback = std::function<void(const HttpResponse& response)>;
    static Task Fetch(HttpRequest request, BasedPacket& progress, AnswerCallback onAnswer);

    void Update() override;
    void DisposeObject() override;

private:
    void Complete(uint64_t start);
    // Starts the packet at the head of the queue when none runs.
    void StartHead();

    struct Entry {
        std::unique_ptr<BasedPacket> packet;
        uint64_t start = 0;  // the start that runs it; 0 while it waits
    };
    std::deque<Entry> m_Queue;  // waiting packets; the head runs
    struct Done {
        std::unique_ptr<BasedPacket> packet;
        bool dropped = false;  // by a reset: stopped on the next frame step
    };
    std::vector<Done> m_Done;      // completed packets, released on a later frame step
    bool m_IsDownloading = false;  // a packet is running
    bool m_IsError = false;        // set only while the queue is reset
    bool m_Starting = false;       // inside StartHead
    double m_ExecuteTime = 0.0;    // real time at which the running packet started
    uint64_t m_LastStart = 0;      // the identity of the latest start

    static inline HttpClient* s_Http = nullptr;
};

}  // namespace Quillmoth
