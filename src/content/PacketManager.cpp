#include "content/PacketManager.h"

#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace Quillmoth {

PacketManager::~PacketManager() {
    if (m_IsDownloading || !m_Queue.empty()) OnConnect.Raise(false);
}

void PacketManager::AddPacket(std::unique_ptr<BasedPacket> packet) {
    if (!packet) return;
    m_Queue.push_back(Entry{std::move(packet), 0});
}

void PacketManager::Update() {
    // Finished packets go; one whose task still runs (it completed its transfer and finishes its
    // own work) stays until that task ends.
    // A packet dropped by a reset goes at once (nothing of it is on the call stack here).
    std::erase_if(m_Done, [](const Done& d) {
        if (d.dropped || !d.packet->IsRunning()) {
            d.packet->DisposePacket();
            return true;
        }
        return false;
    });
    StartHead();
}

void PacketManager::StartHead() {
    if (m_IsDownloading || m_Queue.empty() || m_IsError || m_Starting) return;
    m_Starting = true;
    m_IsDownloading = true;
    if (Engine* engine = Engine::Current()) m_ExecuteTime = engine->Time().realTime;
    OnConnect.Raise(true);
    if (m_Queue.empty()) {  // a listener reset the queue
        m_IsDownloading = false;
        m_Starting = false;
        return;
    }
    Entry& head = m_Queue.front();
    head.start = ++m_LastStart;
    Ref<PacketManager> self(this);
    const uint64_t start = head.start;
    head.packet->Execute([self, start] {
        if (PacketManager* m = self.Get()) m->Complete(start);
    });
    m_Starting = false;
}

void PacketManager::Complete(uint64_t start) {
    if (m_Queue.empty() || m_Queue.front().start != start || start == 0) return;
    ResDownload();
}

void PacketManager::ResDownload() {
    if (!m_Queue.empty()) {
        std::unique_ptr<BasedPacket> packet = std::move(m_Queue.front().packet);
        m_Queue.pop_front();
        // Disposed and released on a later frame, once its task has ended: its completion may still
        // be on the call stack, and it may still be finishing its own work.
        m_Done.push_back(Done{std::move(packet), false});
    }
    if (m_Queue.empty()) OnConnect.Raise(false);
    m_IsDownloading = false;
    // The next transfer starts at once, so the line is never idle between two packets (a packet
    // that completes while it is being started leaves the next one to the next frame).
    StartHead();
}

void PacketManager::ResDownloadError(const std::function<void()>& callback) {
    m_IsError = true;
    while (!m_Queue.empty()) {
        std::unique_ptr<BasedPacket> packet = std::move(m_Queue.front().packet);
        m_Queue.pop_front();
        packet->DisposePacket();  // its result never comes
        m_Done.push_back(Done{std::move(packet), true});
    }
    OnConnect.Raise(false);
    m_IsDownloading = false;
    m_IsError = false;
    if (callback) callback();
}

void PacketManager::DisposeObject() {
    if (m_IsDownloading || !m_Queue.empty()) OnConnect.Raise(false);
    OnConnect.Clear();
    m_Queue.clear();
    m_Done.clear();
    m_IsDownloading = false;
    SingletonGameObject<PacketManager>::DisposeObject();
}

namespace {

// Cancels a request still in flight when the task that waits for it goes away.
struct RequestGuard {
    HttpClient* http = nullptr;
    HttpRequestId id = 0;
    std::shared_ptr<bool> done;
    ~RequestGuard() {
        if (http && id && done && !*done && PacketManager::GetHttpClient() == http) http->Cancel(id);
    }
};

void ReadLocalFile(const std::string& path, HttpResponse& response) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        response.error = HttpError::InvalidRequest;
        response.errorText = "the file \"" + path + "\" cannot be read";
        return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    response.status = 200;
    response.body = std::move(bytes).str();
}

}  // namespace

Task PacketManager::Fetch(HttpRequest request, BasedPacket& progress, AnswerCallback onAnswer) {
    const bool web = request.url.rfind("http://", 0) == 0 || request.url.rfind("https://", 0) == 0;
    if (!web) {
        HttpResponse response;
        ReadLocalFile(request.url, response);
        onAnswer(response);
        co_return;
    }
    HttpClient* http = s_Http;
    if (!http) {
        HttpResponse response;
        response.error = HttpError::Other;
        response.errorText = "there is no HTTP client";
        onAnswer(response);
        co_return;
    }
    auto done = std::make_shared<bool>(false);
    RequestGuard guard;
    guard.http = http;
    guard.done = done;
    guard.id = http->Send(std::move(request), [done, onAnswer = std::move(onAnswer)](const HttpResponse& r) {
        *done = true;
        onAnswer(r);
    });
    while (!*done) {
        co_await WaitFrame();
        if (!*done) progress.InvokeProgress(http->Progress(guard.id).Fraction());
    }
}

}  // namespace Quillmoth
