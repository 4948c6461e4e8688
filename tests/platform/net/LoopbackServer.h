// LoopbackServer: a small HTTP/1.1 server on 127.0.0.1 and a free port, for the transport tests.
//
// Each connection gets a thread that reads requests (keep-alive) and answers each with what the
// handler returns: a normal answer (optionally after a delay), a connection reset half-way through
// the body, a close without any answer, or no answer at all until the client goes away or the
// server stops. Bytes that do not start an HTTP request (a TLS handshake) get a 400 and a close.
// It records every request and counts the connections it accepted and those the client closed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quillmoth::Testing {

struct ServerRequest {
    std::string method;
    std::string target;  // as sent: "/fn/user?x=1" (or an absolute address, to a proxy)
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    int connection = 0;  // which accepted connection (1, 2, ...)

    std::string Header(const std::string& lowerName) const;
    bool HasHeader(const std::string& lowerName) const;
};

struct ServerReply {
    enum class Mode { Answer, ResetMidBody, CloseWithoutAnswer, Hang };
    Mode mode = Mode::Answer;
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    int delayMs = 0;  // before answering

    static ServerReply Json(int status, std::string body) {
        ServerReply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static ServerReply Text(int status, std::string body) {
        ServerReply r = Json(status, std::move(body));
        r.contentType = "text/html";
        return r;
    }
    static ServerReply WithMode(Mode mode, std::string body = "{\"result\":\"0123456789\"}") {
        ServerReply r;
        r.mode = mode;
        r.body = std::move(body);
        return r;
    }
};

class LoopbackServer {
public:
    using Handler = std::function<ServerReply(const ServerRequest&)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const { return m_Port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_Port); }

    int ConnectionsAccepted() const { return m_Accepted.load(); }
    int ConnectionsClosedByClient() const { return m_ClosedByClient.load(); }
    std::vector<ServerRequest> Requests() const;
    size_t RequestCount() const;
    // Waits (at most `maxMs`) until `predicate` holds; the tests' safety bound against hangs.
    bool WaitFor(const std::function<bool()>& predicate, int maxMs = 5000) const;

    // Stops accepting and closes every connection (the destructor does it too).
    void Stop();

private:
    void AcceptLoop();
    void Serve(int fd, int connection);

    Handler m_Handler;
    int m_ListenFd = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::atomic<int> m_Accepted{0};
    std::atomic<int> m_ClosedByClient{0};
    std::thread m_Acceptor;
    mutable std::mutex m_Mutex;
    std::vector<std::thread> m_Connections;
    std::vector<int> m_Fds;
    std::vector<ServerRequest> m_Requests;
};

// A free loopback port with nothing listening on it (bound, then released).
uint16_t UnusedLoopbackPort();

}  // namespace Quillmoth::Testing
