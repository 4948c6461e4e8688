// The network transport: a callable round trip over loopback through the client, against a raw
// blocking libcurl exchange with the same server (the reference), and what the frame loop pays for
// the pump while many requests are in flight.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/net/CallableFunctionsClient.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/LoopbackServer.h"

namespace Quillmoth {
namespace {

using Clock = std::chrono::steady_clock;
using Testing::LoopbackServer;
using Testing::ServerReply;
using Testing::ServerRequest;

const char* kAnswer =
    R"({"result":"{\"ITEM\":{\"200\":{\"ITEM_CODE\":200,\"QTY\":120,\"DT\":\"1735689600000\"}},\"DT\":\"1735689600000\"}"})";
const char* kRequest =
    R"({"UUID":"5mK3pQ9xT2aB7cD1eF4gH6jL8nR0","LOCAL_DT":"1735689600000","API_TYPE":5,"SERVER_VERSION":1,"DT":"1735689600000","INDEX":1001})";

ServerReply Answer(const ServerRequest& r) {
    if (r.target == "/fn/hang") return ServerReply::WithMode(ServerReply::Mode::Hang);
    return ServerReply::Json(200, kAnswer);
}

double g_RawMedianUs = 0;  // the reference's median, measured first in the same run

double ReportLatencies(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return 0;
    std::sort(us.begin(), us.end());
    const double median = us[us.size() / 2];
    state.counters["median_us"] = median;
    state.counters["p90_us"] = us[us.size() * 90 / 100];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    return median;
}

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// The reference: the same exchange as a blocking libcurl call on one reused handle.
void BM_RawCurlRoundTrip(benchmark::State& state) {
    LoopbackServer server(Answer);
    CURL* easy = curl_easy_init();
    const std::string url = server.BaseUrl() + "/fn/story";
    std::string body;
    std::string problem;
    CallableFunctionsClient::EncodeBody(CallableData::Text(kRequest), body, problem);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        curl_easy_perform(easy);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    g_RawMedianUs = ReportLatencies(state, us);
}
BENCHMARK(BM_RawCurlRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// From Call on the frame loop to the completion run by the pump (pumping without pause).
void BM_CallableRoundTrip(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    LoopbackServer server(Answer);
    CurlHttpClient http;
    CallableFunctionsClient functions(http, {server.BaseUrl() + "/fn", 5000}, nullptr);
    std::vector<double> us;
    for (auto _ : state) {
        bool done = false;
        const auto start = Clock::now();
        functions.Call("story", CallableData::Text(kRequest), [&](const CallableOutcome& o) {
            done = true;
            benchmark::DoNotOptimize(o.result.size());
        });
        while (!done) {
            http.Pump();
            std::this_thread::yield();
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const double median = ReportLatencies(state, us);
    if (g_RawMedianUs > 0) state.counters["x_raw_curl"] = median / g_RawMedianUs;
}
BENCHMARK(BM_CallableRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// One frame's pump while 50 requests wait on the server: nothing to deliver.
void BM_PumpWith50InFlight(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    LoopbackServer server(Answer);
    CurlHttpClient http;
    CallableFunctionsClient functions(http, {server.BaseUrl() + "/fn", 60000}, nullptr);
    for (int i = 0; i < 50; ++i)
        functions.Call("hang", CallableData::Text(kRequest), [](const CallableOutcome&) {});
    server.WaitFor([&] { return server.RequestCount() == 50; });
    for (auto _ : state)
        http.Pump();
    state.counters["in_flight"] = static_cast<double>(functions.InFlight());
}
BENCHMARK(BM_PumpWith50InFlight);

// The pump of the frame in which 50 answers arrive together (decoding and completions included),
// and the cost of starting 50 calls on the frame loop.
void BM_Pump50Answers(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    LoopbackServer server(Answer);
    CurlHttpClient http;
    CallableFunctionsClient functions(http, {server.BaseUrl() + "/fn", 60000}, nullptr);
    std::vector<double> sendUs;
    std::vector<double> pumpUs;
    for (auto _ : state) {
        state.PauseTiming();
        int done = 0;
        const size_t before = server.RequestCount();
        const auto s0 = Clock::now();
        for (int i = 0; i < 50; ++i) {
            functions.Call("story", CallableData::Text(kRequest), [&](const CallableOutcome&) { ++done; });
        }
        sendUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s0).count());
        server.WaitFor([&] { return server.RequestCount() == before + 50; });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // every answer recorded
        state.ResumeTiming();
        const auto p0 = Clock::now();
        http.Pump();
        pumpUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - p0).count());
        state.PauseTiming();
        while (done < 50)
            http.Pump();
        state.ResumeTiming();
    }
    std::sort(sendUs.begin(), sendUs.end());
    std::sort(pumpUs.begin(), pumpUs.end());
    state.counters["send50_median_us"] = sendUs[sendUs.size() / 2];
    state.counters["pump50_median_us"] = pumpUs[pumpUs.size() / 2];
    state.counters["pump50_max_us"] = pumpUs.back();
}
BENCHMARK(BM_Pump50Answers)->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace
}  // namespace Quillmoth
