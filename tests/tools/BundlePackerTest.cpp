// The bundle packer over small copies of the sample content: the rules give the bundles, the
// bundles and their list and manifest agree with each other and with the files, a repack of the same
// content is identical, and it refuses broken content, a published version and anything that would
// put an asset path outside its folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pack/BundlePacker.h"
#include "platform/BundleArchive.h"
#include "platform/Hash128.h"
#include "platform/MappedFile.h"
#include "platform/record.h"
#include "platform/resources.h"

using namespace Quillmoth;
namespace fs = std::filesystem;

namespace {

// The file is opened in binary so that the bytes reach the hash and size comparisons unchanged. A
// file that cannot be opened gives an empty string, so a missing bundle shows up as a failed
// comparison and not as an exception.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// SetUp builds a private content folder and reads the sample settings, Pack runs the packer from
// that folder into m_Out, and Version and PlatformFolderNames look at what was published. The
// content is a copy, so a test may break, extend or touch its files.
class BundlePackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Root =
            fs::temp_directory_path() / ("qm-pack-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would make the copies below fail,
        // since fs::copy without an overwrite option refuses existing files.
        fs::remove_all(m_Root);
        m_Content = m_Root / "content";
        m_Out = m_Root / "out";
        fs::create_directories(m_Content);
        fs::copy(fs::path(Resources::DefaultGameDataFolder()) / "Scripts", m_Content / "Scripts",
                 fs::copy_options::recursive);
        fs::copy(fs::path(Resources::DefaultGameDataFolder()) / "server", m_Content / "server",
                 fs::copy_options::recursive);
        // The copy below creates its target folder but not the parents of it, so Textures has to
        // exist first. BG is the one picture folder copied, which leaves the rules for other
        // picture folders without files.
        fs::create_directories(m_Content / "Textures");
        fs::copy(fs::path(Resources::DefaultResourceFolder()) / "Textures/BG", m_Content / "Textures/BG",
                 fs::copy_options::recursive);
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test packs with
        // settings that were not read.
        ASSERT_TRUE(BundlePacker::ReadSettings(
            Resources::DefaultResourceFolder() + "/Settings/AssetBundleSetting.json", m_Settings, error))
            << error;
    }
    void TearDown() override { fs::remove_all(m_Root); }

    // Without settings the sample rules are used; a test that adds rules passes its own changed
    // copy. The sample resource folder goes in beside the content copy, which holds little more
    // than tables and backgrounds.
    PackResult Pack(int version, const AssetBundleSetting* settings = nullptr) {
        return BundlePacker(settings ? *settings : m_Settings)
            .Pack(m_Content.string(), {Resources::DefaultResourceFolder()}, m_Out.string(), version);
    }
    fs::path Version(int v) const { return m_Out / "AOS" / std::to_string(v); }
    // Nothing but the published versions in the platform folder (no half-written leftovers).
    std::vector<std::string> PlatformFolderNames() const {
        std::vector<std::string> names;
        // With an error code, a platform folder that does not exist gives an empty list instead of
        // an exception. The tests of refused content rely on that.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(m_Out / "AOS", ec))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared. The
        // order is that of text, where \"10\" would come before \"2\".
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_Root, m_Content, m_Out;
    AssetBundleSetting m_Settings;
};

}  // namespace

TEST_F(BundlePackerTest, PacksTheRulesBundlesWithAListAndManifestThatAgreeAndRepacksIdentically) {
    const PackResult first = Pack(1);
    ASSERT_TRUE(first.ok) << (first.problems.empty() ? "" : first.problems.front());
    std::vector<std::string> names;
    for (const PackedBundle& b : first.bundles)
        names.push_back(b.name);
    // The vectors are compared as they stand, so the order of the bundles is fixed here along with
    // their names.
    EXPECT_EQ(names, (std::vector<std::string>{"bg", "scripts"})) << "rules without files pack nothing";

    const Json list = ParseJson(ReadBytes(Version(1) / "BundleData.json"));
    EXPECT_EQ(list["MANIFEST_NAME"], "manifest");
    const std::string manifestBytes = ReadBytes(Version(1) / "manifest");
    // The hashes form a chain: the list holds the hash of the manifest file, and the manifest
    // holds the hash of each bundle file. The test follows it downwards from BundleData.json.
    EXPECT_EQ(list["HASH"], Hash128::Of(manifestBytes).ToString());
    std::string error;
    // The manifest file is itself a bundle archive. Its entry AssetBundleManifest holds JSON text,
    // whose BUNDLES array is read below.
    auto manifest = BundleArchive::Read(reinterpret_cast<const uint8_t*>(manifestBytes.data()),
                                        manifestBytes.size(), error);
    ASSERT_TRUE(manifest) << error;
    const auto& asset = manifest->at("AssetBundleManifest");
    const Json entries = ParseJson(std::string(asset->begin(), asset->end()))["BUNDLES"];
    ASSERT_EQ(entries.size(), 2u);
    uint64_t total = 0;
    for (const Json& e : entries) {
        const std::string name = e["NAME"];
        const std::string bytes = ReadBytes(Version(1) / name);
        EXPECT_EQ(e["HASH"], Hash128::Of(bytes).ToString()) << name;
        EXPECT_EQ(list["BUNDLE_SIZE"][name].get<uint64_t>(), bytes.size()) << name;
        total += bytes.size();
        // Every asset under the asset path prefix, with the bytes of its file.
        auto assets =
            BundleArchive::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
        ASSERT_TRUE(assets) << error;
        for (const auto& [entry, content] : *assets) {
            // rfind with position 0 asks whether the entry starts with the prefix. It has to be an
            // ASSERT, because the next line cuts off that many characters and would otherwise look
            // for an unrelated file or throw on a short name.
            ASSERT_EQ(entry.rfind(m_Settings.m_BundleResourcePath, 0), 0u) << entry;
            const fs::path source = m_Content / entry.substr(m_Settings.m_BundleResourcePath.size());
            EXPECT_EQ(std::string(content->begin(), content->end()), ReadBytes(source)) << entry;
        }
        // One known asset per bundle is asked for by name, since the loop above would also pass
        // over an archive with no entries.
        EXPECT_EQ(
            assets->count(m_Settings.m_BundleResourcePath +
                          (name == "bg" ? "Textures/BG/bg_library.png" : "Scripts/Story/EPISODE_01.json")),
            1u);
    }
    // TOTAL_SIZE is the sum of the two bundle files; the manifest's own size is not part of it.
    EXPECT_EQ(list["TOTAL_SIZE"].get<uint64_t>(), total);

    // The same content again, with newer file times: the same bytes, so no player downloads anything.
    for (const auto& e : fs::recursive_directory_iterator(m_Content))
        if (e.is_regular_file()) fs::last_write_time(e.path(), fs::file_time_type::clock::now());
    const PackResult second = Pack(2);
    ASSERT_TRUE(second.ok);
    // The loop below indexes both lists by the same number, so their sizes must match before it
    // starts.
    ASSERT_EQ(second.bundles.size(), first.bundles.size());
    for (size_t i = 0; i < first.bundles.size(); ++i)
        EXPECT_EQ(second.bundles[i].hash, first.bundles[i].hash) << first.bundles[i].name;
    EXPECT_EQ(second.manifestHash, first.manifestHash);
    EXPECT_EQ(PlatformFolderNames(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(BundlePackerTest, RefusesContentTheCheckRefusesAndWritesNothing) {
    // The text stops in the middle of a record and so is no valid JSON. The temporary stream
    // closes at the end of the statement, so the file is complete on disk before Pack reads it.
    std::ofstream(m_Content / "Scripts/Story/EPISODE_01.json", std::ios::trunc) << "[{\"INDEX\": 1,";
    const PackResult result = Pack(1);
    EXPECT_FALSE(result.ok);
    ASSERT_FALSE(result.problems.empty());
    // It is enough that one of the problems names the broken episode; the order and number of the
    // others are left open.
    bool named = false;
    for (const std::string& p : result.problems)
        named |= p.find("EPISODE_01") != std::string::npos;
    EXPECT_TRUE(named) << result.problems.front();
    EXPECT_FALSE(fs::exists(Version(1)));
    EXPECT_TRUE(PlatformFolderNames().empty());
}

TEST_F(BundlePackerTest, NeverOverwritesAPublishedVersion) {
    ASSERT_TRUE(Pack(3).ok);
    const std::string published = ReadBytes(Version(3) / "BundleData.json");
    const std::string scripts = ReadBytes(Version(3) / "scripts");
    // A line break at the end changes the bytes of the table but keeps it valid JSON. The refusal
    // therefore comes from the existing version 3, and a scripts bundle written over the old one
    // would differ from the bytes saved above.
    std::ofstream(m_Content / "Scripts/VALUE.json", std::ios::app) << "\n";
    const PackResult again = Pack(3);
    EXPECT_FALSE(again.ok);
    ASSERT_FALSE(again.problems.empty());
    EXPECT_NE(again.problems.front().find("never overwritten"), std::string::npos) << again.problems.front();
    EXPECT_EQ(ReadBytes(Version(3) / "BundleData.json"), published);
    EXPECT_EQ(ReadBytes(Version(3) / "scripts"), scripts);
    EXPECT_EQ(PlatformFolderNames(), std::vector<std::string>{"3"});
}

// Nothing a rule or the content folder holds can give an asset path outside its folder, or a bundle
// file name outside the version folder.
TEST_F(BundlePackerTest, RulesAndFilesThatWouldLeaveTheirFolderAreRefused) {
    // The folder lies beside the content folder and holds a real JSON file, so \"../outside\"
    // leads to something that exists. A refusal because of a missing target would prove nothing
    // about paths.
    fs::create_directories(m_Root / "outside");
    std::ofstream(m_Root / "outside/secret.json") << "[]";
    struct Case {
        const char* name;
        // Receives the case's own copy of the settings and the shared content folder; it may
        // change either.
        std::function<void(AssetBundleSetting&, const fs::path& content)> make;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"a target that climbs out",
         [](AssetBundleSetting& s, const fs::path&) {
             s.m_ListOfSettingData.push_back({true, "../outside", {}});
         },
         "relative path inside"},
        {"an absolute target",
         [this](AssetBundleSetting& s, const fs::path&) {
             s.m_ListOfSettingData.push_back({true, (m_Root / "outside").string(), {}});
         },
         "relative path inside"},
        {"a link that leads out",
         [this](AssetBundleSetting&, const fs::path& content) {
             // The link sits in Textures/BG, which a sample rule packs, and its own path is inside
             // the content folder. Its target is what lies outside.
             fs::create_symlink(m_Root / "outside/secret.json", content / "Textures/BG/secret.json");
         },
         "outside the content folder"},
        {"a folder whose name is no bundle name",
         [](AssetBundleSetting& s, const fs::path& content) {
             fs::create_directories(content / "Textures/Bad Name");
             std::ofstream(content / "Textures/Bad Name/a.json") << "[]";
             s.m_ListOfSettingData.push_back({true, "Textures/Bad Name", {}});
         },
         "not a plain bundle name"},
        {"a file two rules claim",
         [](AssetBundleSetting& s, const fs::path&) {
             // The sample rule for Textures/BG already takes this picture as part of the folder,
             // so this rule for the single file claims it a second time.
             s.m_ListOfSettingData.push_back(
                 {true, "Textures/BG/bg_library.png", BundleSettingData::kNAME_TYPE::FileName});
         },
         "two rules"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps a rule added by one case from reaching the next.
        AssetBundleSetting settings = m_Settings;
        c.make(settings, m_Content);
        // Version 1 can be asked for in each round because none of the cases may publish it, which
        // is checked below.
        const PackResult result = Pack(1, &settings);
        EXPECT_FALSE(result.ok);
        bool found = false;
        for (const std::string& p : result.problems)
            found |= p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << (result.problems.empty() ? "no problem" : result.problems.front());
        EXPECT_FALSE(fs::exists(Version(1)));
        std::error_code ec;
        // The settings start anew in each round but the content folder does not, so what a case
        // put there is taken out again. The error code lets the cases that made neither pass, and
        // removing the link leaves its target alone.
        fs::remove(m_Content / "Textures/BG/secret.json", ec);
        fs::remove_all(m_Content / "Textures/Bad Name", ec);
    }
}
