// Content bundles against the real backend on loopback: the first run downloads everything with
// its progress and sizes, later runs download nothing or only what changed, damaged and failed
// transfers are found, and the resource loader reads episodes, pictures and sounds from the bundles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "../../platform/TestSupport.h"
#include "../../platform/net/LoopbackServer.h"
#include "BundleDeliveryTestSupport.h"
#include "app/ResourceManager.h"
#include "platform/BundleCache.h"
#include "platform/record.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;
namespace fs = std::filesystem;
using R = BundleManager::kRESULT_TYPE;

namespace {

// The file is opened without a check, so a missing one reaches the parser as an empty text.
Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return ParseJson(text.str());
}

// Binary mode keeps each byte as it is, which matters because the results are compared with
// bundles and also served as bundles. A missing file reads as an empty string.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The published layout is root, then AOS, then the version number, so version 2 lies in AOS/2
// under the root.
fs::path VersionFolder(const std::string& root, int version) {
    return fs::path(root) / "AOS" / std::to_string(version);
}

// The bundle names of a published version, from its list.
std::set<std::string> BundleNames(const std::string& root, int version) {
    // The names are the keys of the size table. BundleData.json and the manifest are not among
    // them, so tests that compare requests add those two themselves.
    std::set<std::string> names;
    // The list is held in a variable because items() refers into it for the whole loop.
    const Json list = ReadJson(VersionFolder(root, version) / "BundleData.json");
    for (auto& [name, size] : list["BUNDLE_SIZE"].items())
        names.insert(name);
    return names;
}

// Order and repeats are lost here, so a test that needs each request to happen once also compares
// the number of requests.
std::set<std::string> AsSet(const std::vector<std::string>& v) {
    return {v.begin(), v.end()};
}

}  // namespace

TEST_F(BundleDeliveryTest, FirstRunDownloadsEverythingWithProgressAndSizesThenLaterRunsDownloadNothing) {
    const PackedSample& sample = PackedSample::Get();
    StartServer(sample.publishRoot);
    // The expected names come from the published files on disk and not from the client under test.
    const std::set<std::string> names = BundleNames(sample.publishRoot, 1);
    ASSERT_GE(names.size(), 5u) << "scripts, bg, character, illust, bgm, sfx, ...";

    const PassOutcome first = Pass(1);
    ASSERT_TRUE(first.finished);
    // Nothing is cached yet, so the first report asks for all bundles.
    EXPECT_EQ(first.first, R::NeedToAll);
    EXPECT_EQ(first.downloads, names.size());
    // The size offered is the list's, and the list's sizes are the files' own.
    const Json list = ReadJson(VersionFolder(sample.publishRoot, 1) / "BundleData.json");
    int64_t total = 0;
    for (const std::string& name : names) {
        const int64_t listed = list["BUNDLE_SIZE"][name].get<int64_t>();
        // The client offers sizes from the list without having the files, so a listed size that
        // differs from the file would make the offer wrong.
        EXPECT_EQ(listed, static_cast<int64_t>(fs::file_size(VersionFolder(sample.publishRoot, 1) / name)))
            << name;
        total += listed;
    }
    EXPECT_EQ(list["TOTAL_SIZE"].get<int64_t>(), total);
    // The offer is in MiB: a total of 3145728 bytes is offered as 3.0.
    EXPECT_DOUBLE_EQ(first.downloadMiB, static_cast<double>(total) / (1024.0 * 1024.0));
    // Progress of every download runs from 0 up to 100 %, never backwards.
    ASSERT_EQ(first.progress.size(), names.size());
    // Values are grouped by download, since each download starts again from 0. Equal neighbours
    // pass the sorted check; only a step back fails.
    for (const auto& [index, values] : first.progress) {
        ASSERT_FALSE(values.empty());
        EXPECT_GE(values.front(), 0.0f);
        EXPECT_FLOAT_EQ(values.back(), 1.0f) << "download " << index;
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "download " << index;
    }
    // The list, the manifest and every bundle, each once; then nothing is fetched while loading.
    std::set<std::string> expected = names;
    expected.insert({"BundleData.json", "manifest"});
    // The equal count together with the equal set proves that no file was requested twice.
    EXPECT_EQ(first.requested.size(), expected.size());
    EXPECT_EQ(AsSet(first.requested), expected);
    for (const std::string& name : names)
        EXPECT_TRUE(Bundles().IsLoaded(name)) << name;

    // Again in the same run: everything is loaded already.
    const PassOutcome again = Pass(1);
    // This result is for bundles already loaded in this run. After a restart they are only in the
    // cache, and the same pass then reports None and loads them from there.
    EXPECT_EQ(again.first, R::AlreadyAllExist);
    // The list is requested even when nothing is needed, since it is what tells the client whether
    // something has changed.
    EXPECT_EQ(again.requested, std::vector<std::string>{"BundleData.json"})
        << "the manifest comes from the cache";

    // The next start: every bundle loads from the cache, nothing but the list is downloaded.
    Restart();
    const PassOutcome next = Pass(1);
    ASSERT_TRUE(next.finished);
    EXPECT_EQ(next.first, R::None);
    EXPECT_EQ(next.downloads, 0u);
    EXPECT_EQ(next.requested, std::vector<std::string>{"BundleData.json"});
    // No bundle was requested, so all that is loaded now came out of the cache.
    EXPECT_EQ(Bundles().LoadedCount(), names.size());
}

TEST_F(BundleDeliveryTest, ANewVersionWithOneChangedBundleDownloadsOnlyThatOne) {
    const PackedSample& sample = PackedSample::Get();
    StartServer(sample.publishRoot);
    ASSERT_TRUE(Pass(1).finished);
    // The hash that names the cached version is noted now, because the second pass removes that
    // version.
    const Hash128 oldScripts = Bundles().Cache().Versions("scripts").at(0);

    Restart();
    const PassOutcome next = Pass(2);
    ASSERT_TRUE(next.finished);
    // Version 2 differs from version 1 in the scripts bundle alone, so the other bundles cached
    // for version 1 are used for version 2 as they are.
    EXPECT_EQ(next.first, R::NeedToPart);
    EXPECT_EQ(next.downloads, 1u);
    // The manifest is fetched again because it is remembered for each version, and version 2 has
    // none yet.
    EXPECT_EQ(AsSet(next.requested), (std::set<std::string>{"BundleData.json", "manifest", "scripts"}));
    // The new version replaced the old one in the cache.
    const std::vector<Hash128> cached = Bundles().Cache().Versions("scripts");
    // A count of two would mean that the old version stays behind and the cache grows with each
    // update.
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_NE(cached[0], oldScripts);
    EXPECT_EQ(Bundles().LoadedCount(), BundleNames(sample.publishRoot, 2).size());
}

TEST_F(BundleDeliveryTest, ADamagedCachedBundleIsFoundAndDownloadedAgain) {
    const PackedSample& sample = PackedSample::Get();
    StartServer(sample.publishRoot);
    ASSERT_TRUE(Pass(1).finished);
    const Hash128 bg = Bundles().Cache().Versions("bg").at(0);
    // A cached bundle is a file named by its hash, in a folder named after the bundle.
    const fs::path file = fs::path(DataFolder()) / "Bundles" / "bg" / bg.ToString();
    {
        // Opening for reading and writing keeps the content; opening for writing alone would empty
        // the file. The block around it closes the stream, so the change is on disk before the
        // restart.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // One byte in the middle is overwritten, so the size stays the same and only a check of
        // the content can find the damage.
        f.seekp(static_cast<std::streamoff>(fs::file_size(file) / 2));
        f.put('\x5a');
    }

    Restart();
    LogCapture log;
    const PassOutcome next = Pass(1);
    ASSERT_TRUE(next.finished);
    EXPECT_EQ(next.first, R::NeedToPart);
    // The manifest is not requested, as version 1's is still remembered. Of the bundles only the
    // damaged one is fetched.
    EXPECT_EQ(AsSet(next.requested), (std::set<std::string>{"BundleData.json", "bg"}));
    EXPECT_TRUE(log.AnyWarningContains("damaged"));
    // The repaired file has the same hash and so the same path, which means the damaged file was
    // replaced in place.
    EXPECT_EQ(ReadBytes(file), ReadBytes(VersionFolder(sample.publishRoot, 1) / "bg"));
    EXPECT_TRUE(Bundles().IsLoaded("bg"));
}

// A transfer that fails: reported once as an error, the bundle neither cached nor loaded, what was
// downloaded before it kept; the next try downloads only what is still missing.
TEST_F(BundleDeliveryTest, FailedTransfersFailCleanlyAndTheNextTryResumesFromTheCache) {
    const PackedSample& sample = PackedSample::Get();
    struct Case {
        const char* name;
        // Breaks the served copy of version 1 in `folder`, or gives the address of a server that
        // breaks it; returns the base address to use ("" for the backend's).
        std::function<std::string(const fs::path& folder, std::unique_ptr<LoopbackServer>& proxy)> breakIt;
        const char* logged;  // part of the error line
    };
    // The broken bundle must have others after it in the list, because those are downloaded first.
    // Otherwise nothing would be cached at the failure and there would be nothing to resume from.
    const std::string broken = "illust";
    const std::vector<Case> cases = {
        {"missing on the server (404)",
         [&](const fs::path& folder, std::unique_ptr<LoopbackServer>&) {
             fs::remove(folder / broken);
             return std::string();
         },
         "HTTP 404"},
        {"served with other bytes than the manifest lists",
         [&](const fs::path& folder, std::unique_ptr<LoopbackServer>&) {
             std::string bytes = ReadBytes(folder / broken);
             // Flipping one bit keeps the length right, so the size check passes and the hash has
             // to find the difference.
             bytes[bytes.size() / 3] ^= 0x20;
             std::ofstream(folder / broken, std::ios::binary | std::ios::trunc) << bytes;
             return std::string();
         },
         "not to the manifest's"},
        {"longer than the list says",
         [&](const fs::path& folder, std::unique_ptr<LoopbackServer>&) {
             Json list = ReadJson(folder / "BundleData.json");
             // The file is left alone and the list says one byte less, so the transfer grows past
             // its listed size with its last byte.
             list["BUNDLE_SIZE"][broken] = list["BUNDLE_SIZE"][broken].get<int64_t>() - 1;
             std::ofstream(folder / "BundleData.json", std::ios::trunc) << list.dump();
             return std::string();
         },
         "larger than"},
        {"cut off in the middle of the transfer",
         [&](const fs::path& folder, std::unique_ptr<LoopbackServer>& proxy) {
             // The handler runs long after breakIt has returned, so it holds its own copies of the
             // folder and the name.
             proxy = std::make_unique<LoopbackServer>([folder, broken](const ServerRequest& request) {
                 // Only the part after the last slash is used, so a target ending in /illust
                 // serves the file illust from the folder.
                 const std::string file = request.target.substr(request.target.rfind('/') + 1);
                 ServerReply reply = ServerReply::Json(200, ReadBytes(folder / file));
                 reply.contentType = "application/octet-stream";
                 // The other files go through whole, so the pass fails at this one bundle.
                 if (file == broken) reply.mode = ServerReply::Mode::ResetMidBody;
                 return reply;
             });
             return proxy->BaseUrl() + "/content/";
         },
         "ConnectionLost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = Temp("served");
        // Each case breaks a new copy. The sample itself must stay whole, because the other tests
        // and the retry below serve from it.
        const fs::path folder = CopyPublished(sample.publishRoot, 1, root);
        StartServer(root);
        std::unique_ptr<LoopbackServer> proxy;
        const std::string base = c.breakIt(folder, proxy);

        Restart();
        // The retry of the case before has filled the cache. Without emptying it the broken bundle
        // would load from there and no transfer would fail.
        fs::remove_all(fs::path(DataFolder()) / "Bundles");
        PassOutcome failed;
        {
            LogCapture log;
            failed = Pass(1, base);
            EXPECT_TRUE(log.Count(LogLevel::Error) >= 1);
            // Both parts must be in the same error line; the bundle's name in one line and the
            // cause in another would not pass.
            bool named = false;
            for (const auto& [level, text] : log.m_Lines)
                named |= level == LogLevel::Error && text.find(c.logged) != std::string::npos &&
                         text.find(broken) != std::string::npos;
            EXPECT_TRUE(named) << "an error line names the bundle and what happened";
        }
        EXPECT_TRUE(failed.error);
        // Exactly one error report reaches the caller, however many lines are logged.
        EXPECT_EQ(std::count(failed.reports.begin(), failed.reports.end(), R::Error), 1);
        EXPECT_TRUE(Bundles().Cache().Versions(broken).empty()) << "nothing of it is kept";
        EXPECT_FALSE(Bundles().IsLoaded(broken));
        // Downloads run in reverse list order: those after the broken one in the list are cached.
        std::set<std::string> cachedBefore;
        // Noted before the retry, which fills the cache with the rest.
        for (const std::string& name : BundleNames(sample.publishRoot, 1)) {
            if (!Bundles().Cache().Versions(name).empty()) cachedBefore.insert(name);
        }
        // With an empty set the check of the retry's requests would pass without testing anything.
        EXPECT_FALSE(cachedBefore.empty());

        // Mended: the next try downloads only what the failure left missing.
        proxy.reset();
        fs::remove_all(root);
        StartServer(sample.publishRoot);
        // The restart drops what is loaded but keeps the cache on disk, which is what the retry
        // resumes from.
        Restart();
        const PassOutcome retry = Pass(1);
        ASSERT_TRUE(retry.finished);
        // The requests also contain the list, which is no bundle name and so cannot be in the set.
        for (const std::string& name : retry.requested)
            EXPECT_EQ(cachedBefore.count(name), 0u) << name << " was downloaded again";
        EXPECT_EQ(std::count(retry.requested.begin(), retry.requested.end(), broken), 1);
        EXPECT_EQ(Bundles().LoadedCount(), BundleNames(sample.publishRoot, 1).size());
    }
}

// What the server sends must name plain bundles with hashes; a list or manifest that does not is
// refused whole, and no file is written outside the cache.
TEST_F(BundleDeliveryTest, AListOrManifestWithUnusableNamesIsRefused) {
    const PackedSample& sample = PackedSample::Get();
    const std::string list = ReadBytes(VersionFolder(sample.publishRoot, 1) / "BundleData.json");
    Json good = ParseJson(list);
    struct Case {
        const char* name;
        std::string body;
    };
    // Each call changes a single key in its own copy of the good list, so a refusal can only come
    // from that key.
    auto with = [&](const char* key, Json value) {
        Json j = good;
        j[key] = std::move(value);
        return j.dump();
    };
    // The hash of 32 letters a has the right form, so only a comparison with the manifest can
    // refuse it. The last case has a number inside quotes, which must not be taken as a size.
    const std::vector<Case> cases = {
        {"not JSON", "<html>"},
        {"a manifest name that climbs out", with("MANIFEST_NAME", "../../escape")},
        {"a manifest name with a slash", with("MANIFEST_NAME", "a/b")},
        {"a hash that is not 32 hex digits", with("HASH", "1234")},
        {"a hash that is not the manifest's", with("HASH", std::string(32, 'a'))},
        {"a size that is text", with("TOTAL_SIZE", "12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = VersionFolder(sample.publishRoot, 1);
        // The list is replaced while the manifest and the bundles are served as published, so
        // nothing else can be the cause. Capturing by reference works because the server is
        // destroyed at the end of each round, before the folder and the case it refers to.
        LoopbackServer server([&](const ServerRequest& request) {
            const std::string file = request.target.substr(request.target.rfind('/') + 1);
            if (file == "BundleData.json") return ServerReply::Json(200, c.body);
            ServerReply reply = ServerReply::Json(200, ReadBytes(folder / file));
            reply.contentType = "application/octet-stream";
            return reply;
        });
        Restart();
        LogCapture log;
        const PassOutcome out = Pass(1, server.BaseUrl() + "/content/");
        EXPECT_TRUE(out.error);
        // The error is the only report, so a refused list leads to no offer of a download first.
        EXPECT_EQ(out.reports, std::vector<R>{R::Error});
        EXPECT_EQ(Bundles().LoadedCount(), 0u);
        // Two steps up from the Bundles folder in the data folder is the data folder's parent,
        // which is where the climbing name would have put a file.
        EXPECT_FALSE(fs::exists(fs::path(DataFolder()).parent_path() / "escape"));
        EXPECT_GE(log.Count(LogLevel::Error), 1);
    }
}

TEST_F(BundleDeliveryTest, TheResourceLoaderFindsEpisodesPicturesAndSoundsInTheBundles) {
    const PackedSample& sample = PackedSample::Get();
    StartServer(sample.publishRoot);
    ResourceManager* resources = ResourceManager::Instance();
    ASSERT_NE(resources, nullptr);
    // Nothing is loaded before the pass, so the loader returns an empty result. This also shows
    // that the later hit comes from the bundle.
    EXPECT_FALSE(resources->LoadBundleJson(kBUNDLE::Scripts, "Scripts/Story/EPISODE_01"))
        << "nothing before loading";
    ASSERT_TRUE(Pass(1).finished);

    const auto episode = resources->LoadBundleJson(kBUNDLE::Scripts, "Scripts/Story/EPISODE_01");
    ASSERT_TRUE(episode);
    // The path is given without .json, and the text must equal the source file that was packed,
    // byte for byte.
    EXPECT_EQ(*episode, ReadBytes(fs::path(sample.contentFolder) / "Scripts/Story/EPISODE_01.json"));
    EXPECT_TRUE(ParseJson(*episode).is_array());

    struct Asset {
        kBUNDLE bundle;
        const char* path;
        const char* extension;
    };
    // One asset from each of four bundles, with three different extensions, so neither the choice
    // of bundle nor the file type is tested by a single example.
    for (const Asset& a : {Asset{kBUNDLE::BG, "Textures/BG/bg_library", ".png"},
                           Asset{kBUNDLE::Illust, "Textures/Illust/il_letter", ".png"},
                           Asset{kBUNDLE::BGM, "Sounds/BGM/bgm_rain", ".ogg"},
                           Asset{kBUNDLE::SFX, "Sounds/SFX/sfx_bell", ".wav"}}) {
        SCOPED_TRACE(a.path);
        // The extension is handed over separately, and the source file is found by joining the
        // two: Textures/BG/bg_library and .png.
        const auto bytes = resources->LoadBundle(a.bundle, a.path, a.extension);
        ASSERT_TRUE(bytes);
        const std::string expected =
            ReadBytes(fs::path(sample.contentFolder) / (std::string(a.path) + a.extension));
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected);
    }
    EXPECT_TRUE(resources->LoadBundleTexture(kBUNDLE::BG, "Textures/BG/bg_library", ".png"));
    // Two different misses give the same empty result: a loaded bundle without that file here, and
    // a bundle that is not loaded in the next line.
    EXPECT_FALSE(resources->LoadBundle(kBUNDLE::BG, "Textures/BG/no_such_picture", ".png"));
    EXPECT_FALSE(resources->LoadBundle(kBUNDLE::Mission, "Textures/Mission/x", ".png"))
        << "a bundle never loaded";
}

// The bundles shipped inside the application (the local source) load from its folder without a
// network; what a version remembers (the manifest's address) goes with ClearCache.
TEST_F(BundleDeliveryTest, BundlesShippedWithTheApplicationLoadWithoutANetwork) {
    const PackedSample& sample = PackedSample::Get();
    fs::create_directories(fs::path(m_Resources) / "Bundles");
    // The shipped copy lies directly under the version number, without the AOS level of the
    // published layout.
    fs::copy(VersionFolder(sample.publishRoot, 1), fs::path(m_Resources) / "Bundles/1",
             fs::copy_options::recursive);
    // The last argument turns to the bundles inside the application. The test starts no server.
    const PassOutcome out = Pass(1, {}, false);
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.first, R::NeedToAll) << "copied into the cache like downloads";
    EXPECT_TRUE(out.requested.empty()) << "no HTTP request";
    EXPECT_EQ(Bundles().LoadedCount(), BundleNames(sample.publishRoot, 1).size());

    const std::string remembered = Bundles().GetCachingBundleInfo(1, "manifest");
    // What is remembered is where the manifest came from, here a path in the resource folder.
    EXPECT_EQ(remembered, m_Resources + "/Bundles/1/manifest");
    Bundles().ClearCache(0);
    EXPECT_EQ(Bundles().GetCachingBundleInfo(1, "manifest"), remembered) << "version 0 clears nothing";
    Bundles().ClearCache(1);
    // Clearing a version forgets its manifest address, so an empty string comes back.
    EXPECT_EQ(Bundles().GetCachingBundleInfo(1, "manifest"), "");
    EXPECT_FALSE(Bundles().Cache().Versions("scripts").empty()) << "the bundle cache is not a version's";
}

// A bundle the list gives no size adds nothing to the size offered, and still downloads.
TEST_F(BundleDeliveryTest, ABundleWithoutAListedSizeAddsNothingToTheOfferAndStillDownloads) {
    const PackedSample& sample = PackedSample::Get();
    const std::string root = Temp("unsized");
    const fs::path folder = CopyPublished(sample.publishRoot, 1, root);
    Json list = ReadJson(folder / "BundleData.json");
    // The size is read before its entry is erased, since the expected offer needs it.
    const int64_t bg = list["BUNDLE_SIZE"]["bg"].get<int64_t>();
    list["BUNDLE_SIZE"].erase("bg");
    std::ofstream(folder / "BundleData.json", std::ios::trunc) << list.dump();
    StartServer(root);
    const PassOutcome out = Pass(1);
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.first, R::NeedToAll);
    // TOTAL_SIZE was left unchanged, so the offer must be summed from the single sizes: with a
    // total of 1000 and 300 for bg, it is 700. Taking TOTAL_SIZE would give 1000.
    EXPECT_DOUBLE_EQ(out.downloadMiB,
                     static_cast<double>(list["TOTAL_SIZE"].get<int64_t>() - bg) / (1024.0 * 1024.0));
    // The bundle arrives without an entry in the size table, so that table does not decide what is
    // downloaded.
    EXPECT_TRUE(Bundles().IsLoaded("bg"));
    fs::remove_all(root);
}
