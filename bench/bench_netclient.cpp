// The game's request layer against the backend running in this process (as the embedded default
// runs it): a callable request made on the frame loop until its answer is merged and its completion
// ran, and what the frame loop pays while 50 requests are in flight, against an idle frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ServerApp.h"
#include "data/DataManager.h"
#include "data/TableManager.h"
#include "data/client/NetworkManager.h"
#include "platform/authsession.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/log.h"
#include "platform/net/CallableFunctionsClient.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/IdentityClient.h"

namespace Quillmoth {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kApiKey = "bench-api-key";
constexpr const char* kProject = "quillmoth-bench";

// A guest on the backend's identity service.
class BenchAccount final : public NetworkAccount {
public:
    explicit BenchAccount(AuthSession& session) : m_Session(session) {}
    std::string GetUUID() const override {
        return m_Session.IsSignedIn() ? m_Session.LocalId() : std::string();
    }
    bool IsAnonymous() const override { return true; }
    std::vector<std::string> GetProviderIds() const override { return {}; }
    void SignIn(SettingData::kLOGIN_TYPE, SignInDone done) override { done(kAUTH_STATE::Failure); }

private:
    AuthSession& m_Session;
};

// The backend, the transport, a signed-in guest and the game's frame loop.
struct Rig {
    std::string dataDir;
    std::unique_ptr<ServerApp> server;
    std::unique_ptr<HeadlessEngine> engine;
    std::unique_ptr<CurlHttpClient> http;
    std::unique_ptr<IdentityClient> identity;
    std::unique_ptr<AuthSession> session;
    std::unique_ptr<CallableFunctionsClient> functions;
    std::unique_ptr<BenchAccount> account;
    NetworkManager* net = nullptr;
    bool ready = false;

    Rig() {
        Log::SetMinimumLevel(LogLevel::Error);
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-bench-net-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dataDir = pattern;
        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.listenPort = 0;
        config.dataDir = dataDir;
        config.projectId = kProject;
        config.apiKey = kApiKey;
        config.tableDirs = {std::string(QM_SOURCE_DIR) + "/tests/server/data/tables"};
        config.durable = false;
        std::string error;
        if (!config.Finish(error)) return;
        server = std::make_unique<ServerApp>(config);
        if (!server->Start(error)) return;
        const std::string url = "http://127.0.0.1:" + std::to_string(server->Port());

        engine = std::make_unique<HeadlessEngine>();
        http = std::make_unique<CurlHttpClient>();
        identity =
            std::make_unique<IdentityClient>(*http, IdentitySettings::ForServer(url, kApiKey, kProject));
        session = std::make_unique<AuthSession>(*identity);
        functions = std::make_unique<CallableFunctionsClient>(
            *http, FunctionsSettings::ForServer(url, kProject, "local"), session.get());
        account = std::make_unique<BenchAccount>(*session);
        net = NetworkManager::Instance();
        net->SetFunctionsClient(functions.get());
        net->SetAccount(account.get());
        // This build's entry names the backend's table set 1.
        DataManager::Instance()->SetServerData(ParseJson(
            R"({"DT":1767225600000,"PLATFORM":{"AOS":{"VERSION":[{"VERSION_CODE":71,"SERVER_VERSION":1}]}}})"));

        bool signedUp = false;
        identity->SignUpAnonymous([&](const AuthSignInResult& r) {
            if (r.Ok()) session->SignIn(r.tokens);
            signedUp = true;
        });
        if (!FramesUntil([&] { return signedUp; }) || !session->IsSignedIn()) return;
        int notes = 0;
        const int listener = NetworkManager::OnNotifyTitle.Add([&](Enum) { ++notes; });
        net->ResSignIn(NetworkAccount::kAUTH_STATE::Success);
        FramesUntil([&] { return notes > 0; });
        NetworkManager::OnNotifyTitle.Remove(listener);
        if (!DataManager::Instance()->GetUserData()) return;
        // A long-expired mail the backend does not know: every removal request is sent, answered
        // with nothing removed, and merged.
        DataManager::Instance()->GetState().ParseToMail(
            ParseJson(R"({"987654":{"MAIL_ID":987654,"STDT":1000,"EDDT":2000}})"));
        ready = true;
    }
    ~Rig() {
        if (net) net->SetFunctionsClient(nullptr);
        NetworkManager::DisposeInstance();
        DataManager::DisposeInstance();
        TableManager::DisposeInstance();
        functions.reset();
        session.reset();
        identity.reset();
        http.reset();
        engine.reset();
        server.reset();
        std::error_code ec;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
    }

    // One frame of the game: the transport's outcomes, then the engine's frame.
    void Frame() {
        http->Pump();
        engine->Step(1.0 / 60.0);
    }
    template <class F>
    bool FramesUntil(F done, int maxMs = 10000) {
        const auto end = Clock::now() + std::chrono::milliseconds(maxMs);
        while (!done()) {
            if (Clock::now() > end) return false;
            Frame();
        }
        return true;
    }
};

double Percentile(std::vector<double>& v, int p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
}

// From the request on the frame loop to its merged answer and completion, frames run back to back.
void BM_RequestRoundTrip(benchmark::State& state) {
    Rig rig;
    if (!rig.ready) {
        state.SkipWithError("the backend or the sign-in did not start");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        int done = 0;
        const auto start = Clock::now();
        rig.net->ReqClearInvalidMail([&done] { ++done; });
        if (!rig.FramesUntil([&] { return done > 0; })) {
            state.SkipWithError("a request was not answered");
            return;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["median_us"] = Percentile(us, 50);
    state.counters["p99_us"] = Percentile(us, 99);
}
BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The longest frame (transport pump and engine frame) while 50 requests are in flight until every
// answer is merged, against the longest of as many idle frames; the target is at most 2 ms more.
void BM_FrameWith50RequestsInFlight(benchmark::State& state) {
    Rig rig;
    if (!rig.ready) {
        state.SkipWithError("the backend or the sign-in did not start");
        return;
    }
    double worstBusy = 0, worstIdle = 0;
    std::vector<double> idle;
    for (auto _ : state) {
        size_t frames = 0;
        int done = 0;
        for (int i = 0; i < 50; ++i)
            rig.net->ReqClearInvalidMail([&done] { ++done; });
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (done < 50 && Clock::now() < end) {
            const auto start = Clock::now();
            rig.Frame();
            worstBusy =
                std::max(worstBusy, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            ++frames;
        }
        if (done < 50) {
            state.SkipWithError("the requests were not answered");
            return;
        }
        for (size_t i = 0; i < std::max<size_t>(frames, 60); ++i) {
            const auto start = Clock::now();
            rig.Frame();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            idle.push_back(ms);
            worstIdle = std::max(worstIdle, ms);
        }
    }
    state.counters["busy_max_ms"] = worstBusy;
    state.counters["idle_max_ms"] = worstIdle;
    state.counters["idle_median_ms"] = Percentile(idle, 50);
    state.counters["over_idle_ms"] = worstBusy - worstIdle;
    state.counters["within_2ms"] = worstBusy - worstIdle <= 2.0 ? 1 : 0;
}
BENCHMARK(BM_FrameWith50RequestsInFlight)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace Quillmoth
