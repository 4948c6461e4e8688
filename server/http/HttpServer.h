// HttpServer.h: HTTP/1.1 with keep-alive on Boost.Beast and Asio, one coroutine per connection.
//
// The listener accepts connections on the io_context; each connection reads a request header, picks
// the body limit for its path (BodyLimitFor), reads the body, hands the request to the handler and
// writes the answer, as long as both sides keep the connection alive. A body over its limit is
// answered 413 and the connection closed; a connection idle longer than the idle time is closed. The
// handler is a coroutine on the connection's executor; work that blocks (storage) must be sent to
// another thread by the handler and awaited, never run here.
// Thread rule: Listen and Start before the io_context runs; Stop from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace Quillmoth {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

struct InboundRequest {
    http::request<http::string_body> message;
    std::string remoteAddress;  // the peer's address, for rate limits and logs
};

struct HttpLimits {
    size_t headerBytes = 16 * 1024;
    size_t bodyBytes = 64 * 1024;              // ordinary requests
    size_t largeBodyBytes = 16 * 1024 * 1024;  // requests whose path takes a large body (uploads)
    std::chrono::seconds idle{30};
};

class HttpServer {
public:
    using Handler = std::function<asio::awaitable<http::message_generator>(InboundRequest)>;
    // Whether a request target takes the large body limit.
    using LargeBodyTest = std::function<bool(std::string_view target)>;

    HttpServer(asio::io_context& io, HttpLimits limits, Handler handler, LargeBodyTest largeBody);

    // Binds and listens; false with `error` on failure. Port 0 takes a free port (see Port()).
    bool Listen(const std::string& address, uint16_t port, std::string& error);
    uint16_t Port() const { return m_Port; }
    void Start();
    // Stops accepting; a connection waiting for its next request is closed, one inside a request
    // ends after its answer. OpenConnections() reaches 0 once every connection has ended.
    void Stop();
    int64_t OpenConnections() const;

private:
    struct Connection;
    // What a connection's coroutine touches while it ends; shared so that a coroutine destroyed
    // with the io_context after the server has gone touches nothing freed.
    struct Shared;

    asio::awaitable<void> Accept();
    asio::awaitable<void> Serve(asio::ip::tcp::socket socket);

    asio::io_context& m_Io;
    HttpLimits m_Limits;
    Handler m_Handler;
    LargeBodyTest m_LargeBody;
    asio::ip::tcp::acceptor m_Acceptor;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::shared_ptr<Shared> m_Shared;
};

}  // namespace Quillmoth
