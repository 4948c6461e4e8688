#include "http/HttpServer.h"

#include <mutex>
#include <unordered_map>

#include <boost/asio/as_tuple.hpp>

#include "platform/log.h"

namespace Quillmoth {

namespace {

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

http::message_generator PlainAnswer(http::status status, std::string_view text, bool keepAlive) {
    http::response<http::string_body> res{status, 11};
    res.set(http::field::content_type, "application/json");
    res.body() = std::string(text);
    res.keep_alive(keepAlive);
    res.prepare_payload();
    return http::message_generator(std::move(res));
}

// After refusing a request whose body is still arriving: stop sending, then read and drop what the
// peer sends for a moment (bounded), so that closing does not reset the connection before the peer
// has read the answer.
asio::awaitable<void> Drain(beast::tcp_stream& stream) {
    boost::system::error_code ec;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    stream.expires_after(std::chrono::seconds(1));
    char scratch[16384];
    size_t total = 0;
    while (total < 4 * 1024 * 1024) {
        auto [error, n] = co_await stream.async_read_some(asio::buffer(scratch), kTuple);
        if (error) break;
        total += n;
    }
}

}  // namespace

struct HttpServer::Connection {
    explicit Connection(asio::ip::tcp::socket socket) : stream(std::move(socket)) {}
    beast::tcp_stream stream;
    bool waiting = false;  // between requests; only touched on the connection's strand
};

struct HttpServer::Shared {
    mutable std::mutex mutex;
    std::unordered_map<uint64_t, std::shared_ptr<Connection>> open;
    uint64_t nextId = 0;
};

HttpServer::HttpServer(asio::io_context& io, HttpLimits limits, Handler handler, LargeBodyTest largeBody)
    : m_Io(io),
      m_Limits(limits),
      m_Handler(std::move(handler)),
      m_LargeBody(std::move(largeBody)),
      m_Acceptor(io),
      m_Shared(std::make_shared<Shared>()) {}

int64_t HttpServer::OpenConnections() const {
    std::lock_guard lock(m_Shared->mutex);
    return int64_t(m_Shared->open.size());
}

bool HttpServer::Listen(const std::string& address, uint16_t port, std::string& error) {
    boost::system::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        error = "not an address: " + address;
        return false;
    }
    const asio::ip::tcp::endpoint endpoint(ip, port);
    m_Acceptor.open(endpoint.protocol(), ec);
    if (!ec) m_Acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) m_Acceptor.bind(endpoint, ec);
    if (!ec) m_Acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
        return false;
    }
    m_Port = m_Acceptor.local_endpoint().port();
    return true;
}

void HttpServer::Start() {
    asio::co_spawn(m_Acceptor.get_executor(), Accept(), asio::detached);
}

void HttpServer::Stop() {
    m_Stopping = true;
    asio::post(m_Acceptor.get_executor(), [this] {
        boost::system::error_code ignored;
        m_Acceptor.close(ignored);
    });
    std::lock_guard lock(m_Shared->mutex);
    for (const auto& entry : m_Shared->open) {
        std::shared_ptr<Connection> connection = entry.second;
        asio::post(connection->stream.get_executor(), [connection] {
            if (connection->waiting) connection->stream.cancel();
        });
    }
}

asio::awaitable<void> HttpServer::Accept() {
    while (!m_Stopping) {
        // Each connection gets a strand of its own, so the io threads share the connections.
        auto [ec, socket] = co_await m_Acceptor.async_accept(asio::make_strand(m_Io), kTuple);
        if (ec) {
            if (m_Stopping || ec == asio::error::operation_aborted) break;
            Log::Warning("http: accept failed: " + ec.message());
            continue;
        }
        boost::system::error_code ignored;
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        const auto executor = socket.get_executor();
        asio::co_spawn(executor, Serve(std::move(socket)), [](std::exception_ptr e) {
            if (!e) return;
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                Log::Error(std::string("http: connection ended by an exception: ") + ex.what());
            }
        });
    }
}

asio::awaitable<void> HttpServer::Serve(asio::ip::tcp::socket socket) {
    boost::system::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    const std::string remote = ec ? std::string() : peer.address().to_string();
    auto connection = std::make_shared<Connection>(std::move(socket));
    struct Closed {
        std::shared_ptr<Shared> shared;
        uint64_t id = 0;
        ~Closed() {
            std::lock_guard lock(shared->mutex);
            shared->open.erase(id);
        }
    } closed{m_Shared};
    {
        std::lock_guard lock(m_Shared->mutex);
        closed.id = m_Shared->nextId++;
        m_Shared->open.emplace(closed.id, connection);
    }
    beast::tcp_stream& stream = connection->stream;
    beast::flat_buffer buffer;
    // Stop's cancel runs on this strand, so it either finds the connection waiting or this check
    // sees the stop.
    while (!m_Stopping) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(uint32_t(m_Limits.headerBytes));
        // The header is read under the larger limit; the path then decides which one the body gets.
        parser.body_limit(m_Limits.largeBodyBytes);
        stream.expires_after(m_Limits.idle);
        connection->waiting = true;
        auto [headerError, headerBytes] = co_await http::async_read_header(stream, buffer, parser, kTuple);
        connection->waiting = false;
        bool tooLarge = headerError == http::error::body_limit;
        if (headerError && !tooLarge) {
            if (headerError == http::error::header_limit) {
                co_await beast::async_write(
                    stream, PlainAnswer(http::status::request_header_fields_too_large, "{}", false), kTuple);
            }
            break;
        }
        if (!tooLarge && !(m_LargeBody && m_LargeBody(parser.get().target()))) {
            parser.body_limit(m_Limits.bodyBytes);
            const auto length = parser.content_length();
            tooLarge = length && *length > m_Limits.bodyBytes;
        }
        boost::system::error_code bodyError =
            tooLarge ? http::error::body_limit : boost::system::error_code();
        if (!tooLarge) {
            auto [readError, bodyBytes] = co_await http::async_read(stream, buffer, parser, kTuple);
            bodyError = readError;
        }
        if (bodyError) {
            if (bodyError == http::error::body_limit) {
                co_await beast::async_write(
                    stream,
                    PlainAnswer(
                        http::status::payload_too_large,
                        R"({"error":{"status":"INVALID_ARGUMENT","message":"request body too large"}})",
                        false),
                    kTuple);
                co_await Drain(stream);
            } else if (bodyError != http::error::end_of_stream &&
                       bodyError != asio::error::operation_aborted && bodyError != beast::error::timeout) {
                co_await beast::async_write(stream, PlainAnswer(http::status::bad_request, "{}", false),
                                            kTuple);
            }
            break;
        }
        InboundRequest request{parser.release(), remote};
        const bool keepAlive = request.message.keep_alive();
        http::message_generator answer = co_await m_Handler(std::move(request));
        const bool answerKeepsAlive = answer.keep_alive();
        stream.expires_after(m_Limits.idle);
        auto [writeError, written] = co_await beast::async_write(stream, std::move(answer), kTuple);
        if (writeError || !keepAlive || !answerKeepsAlive) break;
    }
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
}

}  // namespace Quillmoth
