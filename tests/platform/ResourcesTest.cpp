/*
 * Exercises the lookup of resources by relative path across an ordered list of search folders. A
 * path is first checked for parts that could leave those folders, then tried with each extension
 * in each folder, and the file found is returned as text or as shared bytes. Bytes go through a
 * cache that UnloadUnused trims, so several tests compare pointers and CachedCount. The fixture
 * builds real folders and files, and the environment tests override the default folders for the
 * length of a scope.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"

namespace Quillmoth {
namespace {

using Testing::LogCapture;
using Testing::ScopedEnv;

namespace fs = std::filesystem;

// A fresh folder for each test: "<tmp>/res" and "<tmp>/extra" as search folders, removed afterwards.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qm-resources-test-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so the string is modified in place
        // and is only valid as a folder name after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
        fs::create_directories(m_Root / "res");
        fs::create_directories(m_Root / "extra");
    }
    void TearDown() override { fs::remove_all(m_Root); }

    std::string Folder(const char* name) const { return (m_Root / name).string(); }
    // The path is relative to the test's root, not to a search folder, so the prefix decides
    // whether a file lands in "res", in "extra" or outside both. Missing parent folders are
    // created first, because ofstream would not do it.
    void WriteFile(const fs::path& relative, const std::string& content) const {
        const fs::path file = m_Root / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    fs::path m_Root;  // the test's own temporary folder
};

struct PathCase {
    const char* path;
    bool safe;
};

TEST(ResourcesPathTest, RefusesPathsThatCouldLeaveTheSearchFolders) {
    // Any part that is exactly ".." is refused, even in "Scripts/..", which would not leave the
    // folder. Backslashes, absolute paths and the empty path are refused too.
    const PathCase cases[] = {
        {"../x", false},
        {"/etc/passwd", false},
        {"a/../../b", false},
        {"a\\b", false},
        {"", false},
        {"..", false},
        {"Scripts/..", false},
        {"Scripts/STRING_LOCAL", true},
        {"Prefabs/UI/Common/UIToast", true},
        {"a..b/..c/d..", true},  // dots inside a name are not a ".." part
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string("path \"") + c.path + "\"");
        LogCapture log;
        EXPECT_EQ(Resources::IsSafePath(c.path), c.safe);
        if (c.safe) {
            EXPECT_TRUE(log.Warnings().empty());
        } else {
            // A refusal is logged once and names the path in quotes, so even the empty path shows
            // up as "".
            ASSERT_EQ(log.Warnings().size(), 1u);
            EXPECT_NE(log.Warnings()[0].find(std::string("\"") + c.path + "\""), std::string::npos)
                << log.Warnings()[0];
        }
    }
}

TEST_F(ResourcesTest, RefusedPathNeverReachesAFileOutsideTheFolders) {
    WriteFile("outside.txt", "secret");
    WriteFile("res/inside.txt", "ok");
    Resources resources(Folder("res"));
    LogCapture log;

    // The target really exists one level above "res", so only the path check can make this return
    // null.
    EXPECT_EQ(resources.LoadBytes("../outside.txt"), nullptr);
    EXPECT_FALSE(resources.Exists("../outside", {".txt"}));
    EXPECT_FALSE(resources.LoadText("res/../../outside").has_value());
    EXPECT_EQ(resources.Resolve((m_Root / "outside.txt").string(), {""}), "");
    // One warning for each of the four refused calls. LoadText adds just one, although it has
    // several extensions to try.
    EXPECT_EQ(log.Warnings().size(), 4u);
    EXPECT_EQ(resources.CachedCount(), 0u);
    // An extension cannot be used to climb out either.
    EXPECT_EQ(resources.Resolve("inside", {"/../../outside.txt"}), "");
    // The same name with an ordinary extension still resolves, so the empty result before it came
    // from the extension and not from a missing file.
    EXPECT_EQ(resources.Resolve("inside", {".txt"}), (m_Root / "res" / "inside.txt").string());
}

TEST_F(ResourcesTest, SearchFoldersAreTriedInOrder) {
    WriteFile("res/Scripts/Story.txt", "built-in");
    WriteFile("extra/Scripts/Story.txt", "writer");
    WriteFile("extra/Scripts/OnlyExtra.txt", "only in extra");

    Resources resources(Folder("res"));
    resources.AddSearchFolder(Folder("extra"));
    EXPECT_EQ(resources.LoadText("Scripts/Story"), "built-in");
    EXPECT_EQ(resources.LoadText("Scripts/OnlyExtra"), "only in extra");  // later folders are still searched

    Resources writerFirst(Folder("res"));
    // Passing true puts the folder in front of the existing ones; without it the folder goes to
    // the end, as in the first half of this test.
    writerFirst.AddSearchFolder(Folder("extra"), true);
    ASSERT_EQ(writerFirst.SearchFolders().size(), 2u);
    EXPECT_EQ(writerFirst.SearchFolders()[0], Folder("extra"));
    EXPECT_EQ(writerFirst.LoadText("Scripts/Story"), "writer");

    // Adding a folder again moves it instead of listing it twice.
    writerFirst.AddSearchFolder(Folder("res"), true);
    // The list was extra, res. Adding "res" at the front again gives res, extra, still with two
    // entries.
    EXPECT_EQ(writerFirst.SearchFolders(), (std::vector<std::string>{Folder("res"), Folder("extra")}));
}

TEST_F(ResourcesTest, ExtensionsAreTriedInOrderWithinEachFolder) {
    WriteFile("res/Data/Table", "bare");
    WriteFile("res/Data/Table.json", "json");
    WriteFile("res/Data/Table.txt", "txt");
    WriteFile("res/Data/Table.bytes", "bytes");
    Resources resources(Folder("res"));

    EXPECT_EQ(resources.Resolve("Data/Table", {".txt", ".json"}), Folder("res") + "/Data/Table.txt");
    EXPECT_EQ(resources.Resolve("Data/Table", {".png", ".json"}), Folder("res") + "/Data/Table.json");
    // The bare file "Table" exists, but it is only considered when the caller lists the empty
    // extension.
    EXPECT_EQ(resources.Resolve("Data/Table", {".png"}), "");

    // The text loader prefers "", then ".json", ".txt", ".bytes".
    const char* order[][2] = {
        {"Table", "bare"}, {"Table.json", "json"}, {"Table.txt", "txt"}, {"Table.bytes", "bytes"}};
    // Each pass deletes the file that just won, so the next pass has to fall through to the next
    // extension.
    for (const auto& [file, content] : order) {
        SCOPED_TRACE(file);
        // A new object for each pass, so nothing remembered from the previous file can answer.
        Resources fresh(Folder("res"));
        EXPECT_EQ(fresh.LoadText("Data/Table"), content);
        fs::remove(m_Root / "res" / "Data" / file);
    }
}

TEST_F(ResourcesTest, AnEarlierFolderWinsOverAnEarlierExtension) {
    WriteFile("res/Pic.png", "first folder, second extension");
    WriteFile("extra/Pic", "second folder, first extension");
    Resources resources(Folder("res"));
    resources.AddSearchFolder(Folder("extra"));
    // Folders form the outer loop and extensions the inner one: res/Pic is missing, res/Pic.png
    // matches, and extra/Pic is never reached.
    EXPECT_EQ(resources.Resolve("Pic", {"", ".png"}), Folder("res") + "/Pic.png");
}

TEST_F(ResourcesTest, AFolderWithTheResourceNameIsNotAResource) {
    // The folder "Intro" matches the bare name, which the text loader tries first. It has to be
    // passed over for the search to get to Intro.json.
    fs::create_directories(m_Root / "res" / "Scripts" / "Intro");
    WriteFile("res/Scripts/Intro.json", "{}");
    Resources resources(Folder("res"));
    EXPECT_EQ(resources.LoadText("Scripts/Intro"), "{}");
    EXPECT_FALSE(resources.Exists("Scripts"));
}

TEST_F(ResourcesTest, TextLoaderStripsOnlyALeadingByteOrderMark) {
    // The same three bytes stand at both ends; only the leading ones are a mark, the trailing ones
    // are content.
    WriteFile("res/WithBom.txt", "\xEF\xBB\xBFhello \xEF\xBB\xBF");
    WriteFile("res/Short.txt", "\xEF\xBB");  // a cut-off mark is kept as it is
    Resources resources(Folder("res"));
    EXPECT_EQ(resources.LoadText("WithBom"), "hello \xEF\xBB\xBF");
    EXPECT_EQ(resources.LoadText("Short"), "\xEF\xBB");
    // The byte loader gives the file exactly.
    const auto bytes = resources.LoadBytes("WithBom", {".txt"});
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "\xEF\xBB\xBFhello \xEF\xBB\xBF");
}

TEST_F(ResourcesTest, MissingResourceGivesNothingAndCachesNothing) {
    Resources resources(Folder("res"));
    EXPECT_EQ(resources.LoadBytes("Nope", {"", ".bin"}), nullptr);
    // Missing text is nullopt and not an empty string, so a caller can tell it from an empty file.
    EXPECT_EQ(resources.LoadText("Nope"), std::nullopt);
    EXPECT_FALSE(resources.Exists("Nope"));
    EXPECT_EQ(resources.CachedCount(), 0u);
}

TEST_F(ResourcesTest, BytesAreCachedByFileUntilNothingHoldsThem) {
    WriteFile("res/Blob.bin", "v1");
    Resources resources(Folder("res"));

    auto first = resources.LoadBytes("Blob", {".bin"});
    ASSERT_NE(first, nullptr);
    // The same file by another name shares the cache entry.
    auto second = resources.LoadBytes("Blob.bin");
    // Comparing addresses proves that both calls share one buffer; equal content alone would also
    // hold for two separate reads.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(resources.CachedCount(), 1u);

    // While cached, a change on disk is not seen.
    WriteFile("res/Blob.bin", "v2");
    EXPECT_EQ(std::string(second->begin(), second->end()), "v1");
    EXPECT_EQ(resources.LoadBytes("Blob.bin").get(), first.get());

    // Held resources survive UnloadUnused; released ones are dropped and read afresh.
    second.reset();
    resources.UnloadUnused();
    // second was released, but first still holds the same buffer, so the entry has to stay.
    EXPECT_EQ(resources.CachedCount(), 1u);
    first.reset();
    resources.UnloadUnused();
    EXPECT_EQ(resources.CachedCount(), 0u);
    const auto reloaded = resources.LoadBytes("Blob.bin");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(std::string(reloaded->begin(), reloaded->end()), "v2");
}

TEST_F(ResourcesTest, UnloadUnusedKeepsOnlyHeldEntries) {
    WriteFile("res/A", "a");
    WriteFile("res/B", "b");
    WriteFile("res/C", "c");
    Resources resources(Folder("res"));
    auto held = resources.LoadBytes("B");
    // The results of these two calls are thrown away, yet the count below is 3: the cache itself
    // keeps entries alive until UnloadUnused runs.
    resources.LoadBytes("A");
    resources.LoadBytes("C");
    ASSERT_EQ(resources.CachedCount(), 3u);
    resources.UnloadUnused();
    EXPECT_EQ(resources.CachedCount(), 1u);
    // The same address as before, so the held entry was left in place and not dropped and read
    // again.
    EXPECT_EQ(resources.LoadBytes("B").get(), held.get());
}

TEST_F(ResourcesTest, DefaultFoldersFollowTheEnvironment) {
    std::string builtInResources;
    std::string builtInGameData;
    {
        // Both variables are taken away first, so the built-in folders can be recorded whatever
        // the environment of the test run holds.
        ScopedEnv noResources("QUILLMOTH_RESOURCES", nullptr);
        ScopedEnv noGameData("QUILLMOTH_GAMEDATA", nullptr);
        builtInResources = Resources::DefaultResourceFolder();
        builtInGameData = Resources::DefaultGameDataFolder();
        EXPECT_FALSE(builtInResources.empty());
        EXPECT_FALSE(builtInGameData.empty());
        EXPECT_NE(builtInResources, builtInGameData);
    }
    {
        ScopedEnv resources("QUILLMOTH_RESOURCES", Folder("res").c_str());
        ScopedEnv gameData("QUILLMOTH_GAMEDATA", Folder("extra").c_str());
        EXPECT_EQ(Resources::DefaultResourceFolder(), Folder("res"));
        EXPECT_EQ(Resources::DefaultGameDataFolder(), Folder("extra"));
    }
    {
        // An empty variable is the same as none.
        ScopedEnv resources("QUILLMOTH_RESOURCES", "");
        EXPECT_EQ(Resources::DefaultResourceFolder(), builtInResources);
    }
}

TEST_F(ResourcesTest, EmptyRootMeansTheDefaultFolder) {
    WriteFile("res/Scripts/STRING_LOCAL.json", "[\"hi\"]");
    // The variable has to be set before the Resources object is constructed, since that is where
    // the default folder enters the search list.
    ScopedEnv env("QUILLMOTH_RESOURCES", Folder("res").c_str());
    Resources resources;
    ASSERT_EQ(resources.SearchFolders().size(), 1u);
    EXPECT_EQ(resources.SearchFolders()[0], Folder("res"));
    EXPECT_EQ(resources.LoadText("Scripts/STRING_LOCAL"), "[\"hi\"]");
}

}  // namespace
}  // namespace Quillmoth
