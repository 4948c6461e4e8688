/*
 * A small HTTP/1.1 server on the loopback address that lets tests script the replies, including
 * broken ones. An accept thread starts one Serve thread per connection; Serve parses a request,
 * records it, asks the handler for a reply and then answers, resets, closes or hangs as the
 * reply's mode says. m_Mutex guards the lists of open descriptors, connection threads and recorded
 * requests. Blocking waits are cut into short polls or sleeps so that m_Stopping is noticed soon,
 * and Stop relies on this to join all threads.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace Quillmoth::Testing {

namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char above 127 may have.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Unlisted codes still give a well-formed status line: 409 goes out as "HTTP/1.1 409 Status".
const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// One send may take only part of the data, so the loop continues from where it stopped.
// MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE would
// end the whole test process.
bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Lingering with a timeout of zero makes close send a reset instead of the orderly end of stream,
// so the client sees a broken connection.
void ResetAndClose(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    ::close(fd);
}

}  // namespace

// Names are stored in lower case, so the argument must be lower case to match. The first match
// wins. An absent header and an empty one both give an empty string; HasHeader tells them apart.
std::string ServerRequest::Header(const std::string& lowerName) const {
    for (const auto& [n, v] : headers) {
        if (n == lowerName) return v;
    }
    return {};
}

bool ServerRequest::HasHeader(const std::string& lowerName) const {
    for (const auto& [n, v] : headers) {
        if (n == lowerName) return true;
    }
    return false;
}

LoopbackServer::LoopbackServer(Handler handler) : m_Handler(std::move(handler)) {
    m_ListenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_ListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below, so servers
    // running side by side do not collide.
    addr.sin_port = 0;
    ::bind(m_ListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(m_ListenFd, 128);
    socklen_t len = sizeof(addr);
    ::getsockname(m_ListenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_Port = ntohs(addr.sin_port);
    // Started last, once the socket is listening and the port is known. Clients may connect as
    // soon as the constructor returns, since the system queues them until they are accepted.
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

void LoopbackServer::Stop() {
    // Only the first call does the teardown, so an explicit Stop followed by the destructor is
    // fine.
    if (m_Stopping.exchange(true)) return;
    // The acceptor must end first: after that no connection can be added behind the swap below,
    // and nobody polls the listening socket when it is closed.
    if (m_Acceptor.joinable()) m_Acceptor.join();
    ::close(m_ListenFd);
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Shutting down wakes threads blocked on their sockets but leaves the closing to Serve,
        // which owns the descriptor.
        for (int fd : m_Fds)
            ::shutdown(fd, SHUT_RDWR);
        threads.swap(m_Connections);
    }
    // Joined outside the lock, because each Serve thread takes m_Mutex to forget its descriptor
    // before it ends; holding it here would deadlock.
    for (auto& t : threads)
        t.join();
}

std::vector<ServerRequest> LoopbackServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

size_t LoopbackServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests.size();
}

// The predicate runs on the caller's thread with no lock held, so it may call RequestCount or
// Requests. It is tried at least once, even when maxMs is 0.
bool LoopbackServer::WaitFor(const std::function<bool()>& predicate, int maxMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void LoopbackServer::AcceptLoop() {
    while (!m_Stopping) {
        pollfd p{m_ListenFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(m_ListenFd, nullptr, nullptr);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        const int connection = ++m_Accepted;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Listed before its thread starts, so the thread's own forget always finds the descriptor.
        m_Fds.push_back(fd);
        m_Connections.emplace_back([this, fd, connection] { Serve(fd, connection); });
    }
}

void LoopbackServer::Serve(int fd, int connection) {
    std::string buffer;
    bool open = true;
    // Must run before the descriptor is closed. The system may reuse the number at once, and Stop
    // would then shut down an unrelated socket.
    auto forget = [this, fd] {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Fds.erase(std::remove(m_Fds.begin(), m_Fds.end(), fd), m_Fds.end());
    };
    // Reads more bytes; false when the client closed or the server stops.
    auto readMore = [&]() -> bool {
        while (!m_Stopping) {
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 20);
            if (r == 0) continue;
            if (r < 0) return false;
            char chunk[16384];
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0) {
                // Zero means an orderly end of the stream and is counted; a negative result, such
                // as a reset, is not.
                if (n == 0) ++m_ClosedByClient;
                return false;
            }
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        return false;
    };
    while (open) {
        size_t headerEnd;
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            // A request starts with a method name, hence a letter. Other input, such as a TLS
            // handshake, is refused at once instead of waiting for a blank line that may never
            // come.
            if (!buffer.empty() && !std::isalpha(static_cast<unsigned char>(buffer[0]))) {
                SendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                open = false;
                break;
            }
            if (!readMore()) {
                open = false;
                break;
            }
        }
        if (!open) break;
        ServerRequest request;
        request.connection = connection;
        {
            const std::string head = buffer.substr(0, headerEnd);
            size_t lineEnd = head.find("\r\n");
            const std::string first = head.substr(0, lineEnd);
            // For "POST /x HTTP/1.1" the spaces are at 4 and 7, so the method is the first 4
            // characters and the target the 7 - 4 - 1 = 2 characters from position 5.
            const size_t s1 = first.find(' ');
            const size_t s2 = first.find(' ', s1 + 1);
            request.method = first.substr(0, s1);
            request.target = first.substr(s1 + 1, s2 - s1 - 1);
            size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
            while (pos < head.size()) {
                size_t end = head.find("\r\n", pos);
                if (end == std::string::npos) end = head.size();
                const std::string line = head.substr(pos, end - pos);
                const size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string value = line.substr(colon + 1);
                    while (!value.empty() && value.front() == ' ')
                        value.erase(0, 1);
                    request.headers.emplace_back(Lower(line.substr(0, colon)), value);
                }
                pos = end + 2;
            }
        }
        // Dropping the head and its blank line leaves the buffer starting at the body, part of
        // which may have arrived with the head. Bytes past the body stay for the next request on
        // this connection.
        buffer.erase(0, headerEnd + 4);
        const std::string lengthText = request.Header("content-length");
        const size_t length = lengthText.empty() ? 0 : std::stoul(lengthText);
        while (buffer.size() < length) {
            if (!readMore()) {
                open = false;
                break;
            }
        }
        if (!open) break;
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);
        {
            // Recorded before the handler is called, so a test that has its answer can rely on
            // finding the request. The lock ends with this block, which lets a handler query the
            // server itself.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        // Runs on this connection's thread, so handlers for different connections can overlap.
        const ServerReply reply = m_Handler(request);
        if (reply.delayMs > 0) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.delayMs);
            while (!m_Stopping && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        switch (reply.mode) {
            case ServerReply::Mode::Answer: {
                std::string out =
                    "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
                out += "Content-Type: " + reply.contentType + "\r\n";
                // The exact length tells the client where the body ends, so the connection stays
                // open and the loop goes on to the next request.
                out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
                out += reply.body;
                if (!SendAll(fd, out)) open = false;
                break;
            }
            case ServerReply::Mode::ResetMidBody: {
                std::string out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
                // Announces the full length but sends only half: a body of 10 bytes is announced
                // as 10 and cut after 5. The reply's own status is not used here.
                out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
                out += reply.body.substr(0, reply.body.size() / 2);
                SendAll(fd, out);
                // Gives the half body time to reach the client before the reset, which discards
                // whatever is still unsent.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                forget();
                ResetAndClose(fd);
                // Returns directly, since the descriptor is already closed and the end of the
                // function would close it a second time.
                return;
            }
            case ServerReply::Mode::CloseWithoutAnswer:
                forget();
                ::close(fd);
                return;
            case ServerReply::Mode::Hang:
                // Wait for the client to give up (or the server to stop), reading whatever comes.
                while (readMore()) {
                }
                open = false;
                break;
        }
    }
    forget();
    ::close(fd);
}

// Binds to port 0 to learn a free port, then releases it without ever listening, so a connection
// to it is refused as long as nothing else takes the port.
uint16_t UnusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace Quillmoth::Testing
