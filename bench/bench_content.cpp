// Content bundles from the backend on loopback: downloading and verifying every sample bundle
// through the bundle manager (the download queue, the hash check, the store in the cache), against a
// raw download of the same files with the same HTTP client in the same run (the reference); and the
// memory that loading every bundle takes.
//
//   BM_BundleDownload   a first run: BundleData.json, the manifest, every bundle downloaded,
//                       hashed and stored (no load); between two passes (untimed) the reference
//                       fetches the same files with the same client, bytes only; vs_raw = the
//                       run's throughput / the reference's
//   BM_BundleLoadMemory every bundle loaded from a warm cache; the peak resident memory above the
//                       start of the load, beside the bytes of the assets and of the bundle files
//
// The sample bundles are the sample content as it ships: gamedata's scripts and the pictures and
// sounds of resources/, packed by the packer at the start of the run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ServerApp.h"
#include "app/AssetBundleSetting.h"
#include "content/BundleManager.h"
#include "content/PacketManager.h"
#include "pack/BundlePacker.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/log.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/record.h"
#include "platform/resources.h"

namespace Quillmoth {
namespace {

namespace fs = std::filesystem;

struct Sample {
    std::string root;
    std::vector<std::string> bundles;  // names
    uint64_t bundleBytes = 0;
    std::unique_ptr<ServerApp> server;
    std::string base;  // http://127.0.0.1:port/content/
    bool ok = false;
    ~Sample() {
        server.reset();
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

void Prepare(Sample& s) {
    {
        Log::SetSink([](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
        });
        s.root = (fs::temp_directory_path() / ("qm-bench-bundles-" + std::to_string(::getpid()))).string();
        fs::remove_all(s.root);
        const fs::path content = fs::path(s.root) / "content";
        const fs::path resources = Resources::DefaultResourceFolder();
        const auto copy = [](const fs::path& from, const fs::path& to) {
            fs::create_directories(to);
            fs::copy(from, to, fs::copy_options::recursive);
        };
        copy(fs::path(Resources::DefaultGameDataFolder()) / "Scripts", content / "Scripts");
        copy(fs::path(Resources::DefaultGameDataFolder()) / "server", content / "server");
        for (const char* f : {"Textures/BG", "Textures/Character", "Textures/Illust", "Textures/ScreenEffect",
                              "Sounds/BGM", "Sounds/SFX"})
            copy(resources / f, content / f);
        AssetBundleSetting settings;
        std::string error;
        if (!BundlePacker::ReadSettings((resources / "Settings/AssetBundleSetting.json").string(), settings,
                                        error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        const PackResult packed =
            BundlePacker(settings).Pack(content.string(), {resources.string()}, s.root + "/published", 1);
        if (!packed.ok) {
            std::fprintf(stderr, "pack refused: %s\n",
                         packed.problems.empty() ? "" : packed.problems[0].c_str());
            return;
        }
        for (const PackedBundle& b : packed.bundles)
            s.bundles.push_back(b.name);
        s.bundleBytes = packed.totalSize;

        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.listenPort = 0;
        config.dataDir = s.root + "/server";
        config.projectId = "quillmoth-bench";
        config.apiKey = "bench-api-key";
        config.providerMode = "local";
        config.contentDir = s.root + "/published";
        config.durable = false;
        fs::create_directories(config.dataDir);
        if (!config.Finish(error)) {
            std::fprintf(stderr, "server config: %s\n", error.c_str());
            return;
        }
        s.server = std::make_unique<ServerApp>(config);
        if (!s.server->Start(error)) {
            std::fprintf(stderr, "server: %s\n", error.c_str());
            return;
        }
        s.base = "http://127.0.0.1:" + std::to_string(s.server->Port()) + "/content/";
        s.ok = true;
    }
}

Sample& TheSample() {
    static Sample s;
    static bool prepared = (Prepare(s), true);
    (void)prepared;
    return s;
}

// One raw download of the files a first run fetches (the list, the manifest, every bundle), with
// the same client: the bytes only. Its seconds.
double RawPass(const Sample& s, CurlHttpClient& http, uint64_t& bytes) {
    std::vector<std::string> files = {BundleManager::kBUNDLE_DATA, BundlePacker::kMANIFEST_NAME};
    files.insert(files.end(), s.bundles.begin(), s.bundles.end());
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& name : files) {
        bool done = false;
        HttpRequest request;
        request.url = s.base + "AOS/1/" + name;
        request.maxResponseBytes = size_t(1) << 30;
        http.Send(std::move(request), [&](const HttpResponse& r) {
            bytes += r.body.size();
            done = true;
        });
        while (!done)
            http.Pump();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs frames until `done`.
void RunUntil(HeadlessEngine& engine, HttpClient& http, const std::function<bool()>& done) {
    for (int frame = 0; frame < 10000000 && !done(); ++frame) {
        engine.Step();
        http.Pump();
    }
}

void BM_BundleDownload(benchmark::State& state) {
    Sample& s = TheSample();
    if (!s.ok) return state.SkipWithError("no sample server");
    CurlHttpClient http;
    HeadlessEngine engine;
    PacketManager::SetHttpClient(&http);
    using R = BundleManager::kRESULT_TYPE;
    uint64_t bytes = 0, rawBytes = 0;
    double seconds = 0, rawSeconds = 0;
    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        // The reference in turn with every pass, so both see the same load of the machine.
        rawSeconds += RawPass(s, http, rawBytes);
        BundleManager::DisposeInstance();
        fs::remove_all(fs::path(engine.GetDevice().DataFolder()) / "Bundles");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        BundleManager* bundles = BundleManager::Instance();
        bundles->Initialization(1, true, s.base);
        size_t proceeds = 0;
        bool listed = false;
        bundles->ReqBundleData(BundleManager::kBUNDLE_DATA, false, [&](R r) {
            if (r == R::Error) failed = true;
            if (r == R::ProceedToTheNext) ++proceeds;
            listed = true;
        });
        RunUntil(engine, http, [&] { return listed; });
        const size_t downloads = bundles->GetDownloadPacketCount();
        bundles->ReqBundleDownload(nullptr);
        RunUntil(engine, http, [&] { return failed || proceeds == downloads; });
        if (failed || downloads != s.bundles.size()) break;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes += s.bundleBytes;
    }
    BundleManager::DisposeInstance();
    PacketManager::DisposeInstance();
    PacketManager::SetHttpClient(nullptr);
    if (failed) return state.SkipWithError("a download failed");
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["bundles"] = static_cast<double>(s.bundles.size());
    state.counters["MB"] = static_cast<double>(s.bundleBytes) / 1e6;
    const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
    const double raw = rawSeconds > 0 ? static_cast<double>(rawBytes) / rawSeconds : 0;
    state.counters["MB_per_s"] = rate / 1e6;
    state.counters["raw_MB_per_s"] = raw / 1e6;
    if (raw > 0) state.counters["vs_raw"] = rate / raw;
}

// Reads a "Vm...:" line of /proc/self/status in KiB.
long StatusKiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    }
    return 0;
}

// Asset name → size of a loaded bundle.
std::vector<std::pair<std::string, size_t>> BundleManagerAssets(const std::string& bundle) {
    std::vector<std::pair<std::string, size_t>> out;
    BundleManager* m = BundleManager::Instance();
    std::string error;
    for (const Hash128& h : m->Cache().Versions(bundle)) {
        auto file = m->Cache().Open(bundle, h, error);
        if (!file) continue;
        auto assets = BundleArchive::Read(file->Data(), file->Size(), error);
        if (!assets) continue;
        for (const auto& [entry, bytes] : *assets) {
            if (m->LoadBundleObject(bundle, entry)) out.emplace_back(entry, bytes->size());
        }
    }
    return out;
}

void BM_BundleLoadMemory(benchmark::State& state) {
    Sample& s = TheSample();
    if (!s.ok) return state.SkipWithError("no sample server");
    CurlHttpClient http;
    HeadlessEngine engine;
    PacketManager::SetHttpClient(&http);
    using R = BundleManager::kRESULT_TYPE;
    bool failed = false;
    size_t proceeds = 0;
    bool listed = false;
    auto pass = [&](bool download) {
        BundleManager* bundles = BundleManager::Instance();
        bundles->Initialization(1, true, s.base);
        proceeds = 0;
        listed = false;
        bundles->ReqBundleData(BundleManager::kBUNDLE_DATA, false, [&](R r) {
            if (r == R::Error) failed = true;
            if (r == R::ProceedToTheNext) ++proceeds;
            listed = true;
        });
        RunUntil(engine, http, [&] { return listed; });
        if (download) {
            const size_t n = bundles->GetDownloadPacketCount();
            bundles->ReqBundleDownload(nullptr);
            RunUntil(engine, http, [&] { return failed || proceeds == n; });
            return;
        }
        const size_t loads = bundles->GetLoadPacketCount();
        bundles->ReqBundleLoad(nullptr);
        RunUntil(engine, http, [&] { return failed || proceeds == loads; });
    };
    pass(true);  // the cache filled; nothing loaded yet
    BundleManager::DisposeInstance();
    long peakAbove = 0, heldAbove = 0;
    for (auto _ : state) {
        { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets the peak to the current size
        const long before = StatusKiB("VmRSS:");
        pass(false);
        peakAbove = StatusKiB("VmHWM:") - before;
        heldAbove = StatusKiB("VmRSS:") - before;
    }
    // The bytes of every asset held: what loading must keep at the least.
    uint64_t assetBytes = 0;
    for (const std::string& name : s.bundles) {
        for (const auto& [entry, bytes] : BundleManagerAssets(name))
            assetBytes += bytes;
    }
    const size_t loaded = BundleManager::Instance()->LoadedCount();
    BundleManager::DisposeInstance();
    PacketManager::DisposeInstance();
    PacketManager::SetHttpClient(nullptr);
    if (failed || loaded != s.bundles.size()) return state.SkipWithError("a load failed");
    state.counters["peak_above_MB"] = static_cast<double>(peakAbove) / 1024.0;
    state.counters["held_above_MB"] = static_cast<double>(heldAbove) / 1024.0;
    state.counters["assets_MB"] = static_cast<double>(assetBytes) / (1024.0 * 1024.0);
    state.counters["files_MB"] = static_cast<double>(s.bundleBytes) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_BundleDownload)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BundleLoadMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace Quillmoth
