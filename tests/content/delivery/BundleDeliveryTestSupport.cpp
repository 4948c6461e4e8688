/*
 * Packs a shared content folder into two published versions, then gives a test its own engine,
 * HTTP client and loopback server and drives the bundle manager through a whole pass. The packed
 * folder is built on the first Get and reused by later callers, while SetUp and TearDown make and
 * drop the rest around each test. Pass sends the list, download and load requests in that order
 * and waits in RunUntil, where engine steps and HTTP pumping let the reports arrive. A server must
 * be started before Pass is left to pick the address itself.
 */
#include "BundleDeliveryTestSupport.h"

#include <unistd.h>

#include <fstream>

#include "app/AssetBundleSetting.h"
#include "pack/BundlePacker.h"
#include "platform/resources.h"
#include "server/ServerTestSupport.h"

namespace Quillmoth::Testing {

namespace fs = std::filesystem;

namespace {

struct SampleHolder {
    PackedSample sample;
    std::string root;
    ~SampleHolder() {
        std::error_code ec;
        // Passing ec makes file system failures come back as a value, because an exception leaving
        // a destructor would end the process.
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

void CopyFolder(const fs::path& from, const fs::path& to) {
    // fs::copy creates only the last level of its target, so the parents of a path such as
    // content/Textures/BG have to exist first.
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace

const PackedSample& PackedSample::Get() {
    static SampleHolder holder = [] {
        SampleHolder h;
        h.root = (fs::temp_directory_path() / ("qm-bundles-" + std::to_string(::getpid()))).string();
        // Process ids are reused, so a folder left behind by an earlier run could otherwise mix
        // its files into this one.
        fs::remove_all(h.root);
        const fs::path content = fs::path(h.root) / "content";
        const fs::path resources = Resources::DefaultResourceFolder();
        CopyFolder(fs::path(Resources::DefaultGameDataFolder()) / "Scripts", content / "Scripts");
        CopyFolder(fs::path(Resources::DefaultGameDataFolder()) / "server", content / "server");
        for (const char* folder : {"Textures/BG", "Textures/Character", "Textures/Illust",
                                   "Textures/ScreenEffect", "Sounds/BGM", "Sounds/SFX"}) {
            CopyFolder(resources / folder, content / folder);
        }
        h.sample.contentFolder = content.string();
        h.sample.publishRoot = (fs::path(h.root) / "published").string();
        AssetBundleSetting settings;
        std::string error;
        // The EXPECT form is needed here: a failing ASSERT does a plain return, which does not
        // compile in a lambda that returns a value.
        EXPECT_TRUE(BundlePacker::ReadSettings((resources / "Settings/AssetBundleSetting.json").string(),
                                               settings, error))
            << error;
        const BundlePacker packer(settings);
        const PackResult v1 = packer.Pack(content.string(), {resources.string()}, h.sample.publishRoot, 1);
        EXPECT_TRUE(v1.ok) << (v1.problems.empty() ? "" : v1.problems.front());
        // A trailing newline changes the file's bytes but not its JSON meaning. It must come after
        // version 1 is packed, and the temporary stream closes at the end of the statement, so the
        // packer then reads the complete file.
        std::ofstream(content / "Scripts/VALUE.json", std::ios::app) << "\n";
        const PackResult v2 = packer.Pack(content.string(), {resources.string()}, h.sample.publishRoot, 2);
        EXPECT_TRUE(v2.ok) << (v2.problems.empty() ? "" : v2.problems.front());
        return h;
    }();
    return holder.sample;
}

// Keeps the AOS/<version> layout, so `into` can itself be served as a publish root. With version 2
// and `into` /tmp/x the result is /tmp/x/AOS/2, the folder a test can then alter.
std::string CopyPublished(const std::string& publishRoot, int version, const std::string& into) {
    const fs::path to = fs::path(into) / "AOS" / std::to_string(version);
    CopyFolder(fs::path(publishRoot) / "AOS" / std::to_string(version), to);
    return to.string();
}

struct BundleDeliveryTest::Server {
    explicit Server(const std::string& root) : server([root](ServerConfig& c) { c.contentDir = root; }) {}
    Quillmoth::Test::TestServer server;
};

// Constructor and destructor are defined here, below Server, because destroying the unique_ptr
// member needs the complete type and the header only declares it.
BundleDeliveryTest::BundleDeliveryTest() = default;
BundleDeliveryTest::~BundleDeliveryTest() = default;

void BundleDeliveryTest::SetUp() {
    // Called only for its effect: the first test pays for the packing here, outside the time limit
    // of RunUntil.
    PackedSample::Get();
    m_Resources =
        (fs::temp_directory_path() / ("qm-bundle-res-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .string();
    fs::remove_all(m_Resources);
    fs::create_directories(fs::path(m_Resources) / "Settings");
    std::ofstream(fs::path(m_Resources) / "Settings/AssetBundleSetting.json")
        << R"({"m_BundleType": 1, "m_BundleResourcePath": "Assets/Editor Default Resources/BundleResources/"})";
    AssetBundleSetting::Reset();
    EngineConfig config;
    config.resourceFolder = m_Resources;
    m_Headless = std::make_unique<HeadlessEngine>(config);
    PacketManager::SetHttpClient(&m_Http);
}

void BundleDeliveryTest::TearDown() {
    BundleManager::DisposeInstance();
    PacketManager::DisposeInstance();
    // The packet manager was given the address of a fixture member, so the address is withdrawn
    // before the fixture is destroyed.
    PacketManager::SetHttpClient(nullptr);
    m_Headless.reset();
    m_Server.reset();
    AssetBundleSetting::Reset();
    std::error_code ec;
    fs::remove_all(m_Resources, ec);
    for (const std::string& folder : m_TempFolders)
        fs::remove_all(folder, ec);
}

// The name is made of tag, process id and test name, so a second call with the same tag in one
// test empties and returns the same folder.
std::string BundleDeliveryTest::Temp(const std::string& tag) {
    const fs::path p =
        fs::temp_directory_path() / ("qm-bundle-" + tag + "-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(p);
    fs::create_directories(p);
    m_TempFolders.push_back(p.string());
    return p.string();
}

void BundleDeliveryTest::StartServer(const std::string& publishRoot) {
    // The old server is gone before the new one starts. The port may differ afterwards, so an
    // address read earlier should be fetched again.
    m_Server.reset();
    m_Server = std::make_unique<Server>(publishRoot);
}

std::string BundleDeliveryTest::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_Server->server.Port()) + "/content/";
}

const std::string& BundleDeliveryTest::DataFolder() {
    return m_Headless->GetDevice().DataFolder();
}

// `done` can run twice in a round and must tolerate that. If it already holds, no frame is run at
// all. The limit is checked between frames, so it cannot interrupt a step that blocks.
bool BundleDeliveryTest::RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        m_Headless->Step();
        m_Http.Pump();
        if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void BundleDeliveryTest::Restart() {
    BundleManager::DisposeInstance();
    PacketManager::DisposeInstance();
}

PassOutcome BundleDeliveryTest::Pass(int version, const std::string& baseUrl, bool isServer) {
    using R = BundleManager::kRESULT_TYPE;
    PassOutcome out;
    // Throws away names left from before, so `requested` covers this pass alone.
    m_Http.TakeSentNames();
    BundleManager& bundles = Bundles();
    bundles.ResetDownloadPacket();
    bundles.ResetLoadPacket();
    // An empty baseUrl is replaced by the server's address only when isServer is true; otherwise
    // it is passed on as it is, and no server has to be running.
    bundles.Initialization(version, isServer, !isServer || !baseUrl.empty() ? baseUrl : BaseUrl());
    size_t proceeds = 0;
    bundles.ReqBundleData(BundleManager::kBUNDLE_DATA, false, [&](R r) {
        out.reports.push_back(r);
        if (r == R::Error) out.error = true;
        if (r == R::ProceedToTheNext) ++proceeds;
    });
    EXPECT_TRUE(RunUntil([&] { return !out.reports.empty(); })) << "no answer to the bundle list";
    // On this early return the counts, sizes and requested names keep their defaults.
    if (out.reports.empty() || out.error) return out;
    out.first = out.reports.front();
    out.downloads = bundles.GetDownloadPacketCount();
    out.downloadMiB = bundles.GetDownloadSize();
    // Downloads run one at a time and each ends with its report: the values seen before the n-th
    // report are the n-th download's.
    auto progress = [&](float p) { out.progress[proceeds].push_back(p); };
    if (out.downloads > 0) {
        bundles.ReqBundleDownload(progress);
        // An error also ends the wait, since the count might then never be reached.
        EXPECT_TRUE(RunUntil([&] { return out.error || proceeds == out.downloads; })) << "downloads stalled";
        if (out.error) {
            out.requested = m_Http.TakeSentNames();
            return out;
        }
    }
    const size_t loads = bundles.GetLoadPacketCount();
    // Reset before the request, so that reports made during the call itself are counted too. With
    // no loads the wait ends at once, as 0 equals 0.
    proceeds = 0;
    bundles.ReqBundleLoad([&](float) {});
    EXPECT_TRUE(RunUntil([&] { return out.error || proceeds == loads; })) << "loads stalled";
    out.requested = m_Http.TakeSentNames();
    out.finished = !out.error;
    return out;
}

}  // namespace Quillmoth::Testing
