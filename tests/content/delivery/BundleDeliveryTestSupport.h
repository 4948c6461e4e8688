// BundleDeliveryTestSupport.h: the sample content packed into bundle versions once per run, a
// content server on loopback, and a game engine whose bundle manager talks to it over the real HTTP
// client, frame by frame.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/BundleManager.h"
#include "content/PacketManager.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/net/CurlHttpClient.h"

namespace Quillmoth::Testing {

// The client, recording the address of every request it sends.
class RecordingHttpClient final : public HttpClient {
public:
    HttpRequestId Send(HttpRequest request, Completion completion) override {
        m_Sent.push_back(request.url);
        return m_Http.Send(std::move(request), std::move(completion));
    }
    void Cancel(HttpRequestId id) override { m_Http.Cancel(id); }
    void Defer(std::function<void()> task) override { m_Http.Defer(std::move(task)); }
    void Pump() override { m_Http.Pump(); }
    size_t InFlight() const override { return m_Http.InFlight(); }
    HttpProgress Progress(HttpRequestId id) const override { return m_Http.Progress(id); }

    // The file names (the part after the last "/") of the requests sent since the last call.
    std::vector<std::string> TakeSentNames() {
        std::vector<std::string> names;
        for (const std::string& url : m_Sent)
            names.push_back(url.substr(url.rfind('/') + 1));
        m_Sent.clear();
        return names;
    }

private:
    CurlHttpClient m_Http;
    std::vector<std::string> m_Sent;
};

// What one validation pass saw.
struct PassOutcome {
    std::vector<BundleManager::kRESULT_TYPE> reports;  // every report, in order
    BundleManager::kRESULT_TYPE first = BundleManager::kRESULT_TYPE::None;
    size_t downloads = 0;                           // bundles the check found to download
    double downloadMiB = 0;                         // the size offered
    std::vector<std::string> requested;             // file names fetched over HTTP
    std::map<size_t, std::vector<float>> progress;  // the progress seen, per download in turn
    bool error = false;
    bool finished = false;  // every download and load reported
};

// The packed sample content: <root>/content (the packed folder: gamedata's scripts and the
// pictures and sounds of resources/), published as version 1 and as version 2 (the same with one
// table changed, so only the "scripts" bundle differs).
class PackedSample {
public:
    static const PackedSample& Get();
    std::string publishRoot;  // holds AOS/1 and AOS/2
    std::string contentFolder;
};

class BundleDeliveryTest : public ::testing::Test {
protected:
    BundleDeliveryTest();
    ~BundleDeliveryTest() override;
    void SetUp() override;
    void TearDown() override;

    // Serves `publishRoot` under /content/ on a fresh loopback backend.
    void StartServer(const std::string& publishRoot);
    std::string BaseUrl() const;

    // Runs frames (engine step, HTTP pump) until `done`, within a bound against hangs.
    bool RunUntil(const std::function<bool()>& done);
    // One whole validation pass of `version` against `baseUrl` (the server's by default):
    // list, manifest, downloads, loads.
    PassOutcome Pass(int version, const std::string& baseUrl = {}, bool isServer = true);
    // A fresh bundle manager, as at the next start of the game (the cache stays).
    void Restart();

    // A fresh folder of this test, removed when the test ends.
    std::string Temp(const std::string& tag);
    BundleManager& Bundles() { return *BundleManager::Instance(); }
    const std::string& DataFolder();

    std::string m_Resources;                 // this test's resources folder (the bundle settings)
    std::vector<std::string> m_TempFolders;  // removed at the end of the test
    std::unique_ptr<HeadlessEngine> m_Headless;
    RecordingHttpClient m_Http;
    struct Server;
    std::unique_ptr<Server> m_Server;
};

// A copy of a published version folder, for tests that break it.
std::string CopyPublished(const std::string& publishRoot, int version, const std::string& into);

}  // namespace Quillmoth::Testing
