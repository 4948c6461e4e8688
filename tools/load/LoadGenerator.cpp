/*
 * Sends HTTP POST requests on a fixed timetable and collects their latencies. Run starts one
 * coroutine per connection on a shared io_context; each takes the next slot number from an atomic
 * counter, waits until that slot is due, and carries its request through all its steps. Counters
 * are shared atomics, while latencies stay local to a connection until it ends. The results are
 * put together after the io threads have been joined, so they need no locking there.
 */
#include "LoadGenerator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace Quillmoth {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

// Needs latenciesMicros sorted, as Run leaves it. The index is p percent of the count: with 10
// values p50 reads index 5, the sixth smallest, and p100 would read index 10, so it is held to 9.
// An empty list gives 0.
double LoadResult::PercentileMs(double p) const {
    if (latenciesMicros.empty()) return 0;
    const size_t index =
        std::min(latenciesMicros.size() - 1, size_t(p / 100.0 * double(latenciesMicros.size())));
    return double(latenciesMicros[index]) / 1000.0;
}

LoadGenerator::LoadGenerator(LoadTarget target, int connections, int threads)
    : m_Target(std::move(target)), m_Connections(connections), m_Threads(threads) {}

LoadResult LoadGenerator::Run(int64_t count, double rate, double deadlineSeconds, const Maker& make,
                              const Check& check, const Next& next) {
    asio::io_context io;
    std::atomic<int64_t> slot{0}, ok{0}, errors{0}, sent{0};
    std::mutex mutex;
    std::vector<int64_t> latencies;
    latencies.reserve(size_t(count));
    // The first slot is due 50 ms ahead, which gives the coroutines and threads time to start
    // before the timetable does.
    const auto start = Clock::now() + std::chrono::milliseconds(50);
    const auto deadline = start + std::chrono::milliseconds(int64_t(deadlineSeconds * 1000));
    std::atomic<int64_t> lastAnswerMicros{0};
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(m_Target.host), m_Target.port);

    // The coroutines reach the locals of Run through this lambda's captures, so the lambda object
    // and those locals must outlive them. The joins below see to that.
    const auto connection = [&]() -> asio::awaitable<void> {
        beast::tcp_stream stream(co_await asio::this_coro::executor);
        beast::flat_buffer buffer;
        bool connected = false;
        std::vector<int64_t> mine;
        for (;;) {
            const int64_t i = slot.fetch_add(1);
            if (i >= count) break;
            // Computed from i rather than from the previous slot, so rounding does not add up: at
            // 20000 per second slot 3 is due 150 microseconds after start. A slot already overdue
            // skips the timer and is sent at once.
            const auto due = start + std::chrono::nanoseconds(int64_t(double(i) * 1e9 / rate));
            if (due > deadline) break;
            if (due > Clock::now()) {
                asio::steady_timer timer(stream.get_executor(), due);
                co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
            }
            LoadRequest request = make(i);
            bool good = true;
            for (int step = 0;; ++step) {
                if (!connected) {
                    auto [ec] = co_await stream.async_connect(endpoint, asio::as_tuple(asio::use_awaitable));
                    if (ec) {
                        good = false;
                        break;
                    }
                    stream.socket().set_option(asio::ip::tcp::no_delay(true));
                    connected = true;
                }
                http::request<http::string_body> req{http::verb::post, request.target, 11};
                req.set(http::field::host, m_Target.host);
                req.set(http::field::content_type, request.contentType);
                if (!request.authorization.empty())
                    req.set(http::field::authorization, request.authorization);
                // The body is moved out, so a Next callback that asks for another step has to set
                // request.body again; the other fields keep their values unless it changes them.
                req.body() = std::move(request.body);
                req.keep_alive(true);
                req.prepare_payload();
                sent.fetch_add(1);
                // Bounds both the write and the read, so a server that stops answering makes them
                // fail five seconds after the deadline instead of holding the run open.
                stream.expires_at(deadline + std::chrono::seconds(5));
                auto [writeError, w] =
                    co_await http::async_write(stream, req, asio::as_tuple(asio::use_awaitable));
                http::response<http::string_body> res;
                boost::system::error_code readError = writeError;
                if (!writeError) {
                    auto [re, r] =
                        co_await http::async_read(stream, buffer, res, asio::as_tuple(asio::use_awaitable));
                    readError = re;
                }
                if (readError) {
                    beast::error_code ignored;
                    stream.socket().close(ignored);
                    connected = false;
                    good = false;
                    break;
                }
                // The answer is still judged below; only the connection is given up, and the next
                // step or slot opens a new one.
                if (!res.keep_alive()) {
                    beast::error_code ignored;
                    stream.socket().close(ignored);
                    connected = false;
                }
                // The status is tested first, so Check only sees answers with status 200.
                if (res.result_int() != 200 || (check && !check(i, int(res.result_int()), res.body()))) {
                    good = false;
                    break;
                }
                if (!next || !next(i, step, res.body(), request)) break;
            }
            // Covers the whole slot, all steps and any lateness in sending, and is recorded for
            // failed slots too.
            const int64_t micros =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - due).count();
            const int64_t sinceStart =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
            int64_t seen = lastAnswerMicros.load();
            // Keeps the maximum across connections: if 900 is stored, a connection finishing at
            // 700 leaves it alone. A failed exchange reloads seen, and the test is made again.
            while (sinceStart > seen && !lastAnswerMicros.compare_exchange_weak(seen, sinceStart)) {
            }
            (good ? ok : errors).fetch_add(1);
            mine.push_back(micros);
        }
        std::lock_guard lock(mutex);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
    };
    // The coroutines are spawned before the threads start because io.run() returns as soon as it
    // finds no work.
    for (int c = 0; c < m_Connections; ++c)
        asio::co_spawn(io, connection(), asio::detached);
    std::vector<std::thread> threads;
    for (int t = 0; t < m_Threads; ++t)
        threads.emplace_back([&] { io.run(); });
    for (auto& t : threads)
        t.join();

    LoadResult result;
    result.sent = sent.load();
    result.ok = ok.load();
    result.errors = errors.load();
    result.seconds = double(lastAnswerMicros.load()) / 1e6;
    std::sort(latencies.begin(), latencies.end());
    result.latenciesMicros = std::move(latencies);
    return result;
}

}  // namespace Quillmoth
