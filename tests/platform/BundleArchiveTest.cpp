// Reading a bundle's zip archive: every asset whole, and an archive refused whole when an entry
// name could leave its folder, when data is damaged, or when it would inflate past the limit; the
// bundle cache's names, damaged files and atomic stores.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/BundleArchive.h"
#include "platform/BundleCache.h"
#include "platform/Hash128.h"

using namespace Quillmoth;
namespace fs = std::filesystem;

namespace {

// A zip archive in memory with these entries (name → bytes), deflated or stored.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate = true) {
    // Writes the archive into a growing memory buffer through libzip, then reads the buffer back
    // into a string.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The archive takes over one reference to the buffer and drops it on closing. This extra one
    // keeps the finished bytes readable afterwards.
    zip_source_keep(buffer);
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    EXPECT_NE(za, nullptr);
    std::vector<std::string> keep;  // the sources read from these until zip_close
    // Without the reservation a growing vector would move its strings, and the pointers already
    // handed to libzip would dangle; short strings store their text inside the object itself.
    keep.reserve(entries.size());
    for (const auto& [name, bytes] : entries) {
        keep.push_back(bytes);
        zip_source_t* s = zip_source_buffer(za, keep.back().data(), keep.back().size(), 0);
        const zip_int64_t i = zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(i, 0) << name;
        zip_set_file_compression(za, static_cast<zip_uint64_t>(i), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 0);
    }
    // Only here are the entries read, compressed and written, so everything they point to must
    // live up to this line.
    EXPECT_EQ(zip_close(za), 0);
    zip_source_open(buffer);
    // The size is found by seeking to the end and asking for the position, then going back to the
    // start before reading.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::string out(static_cast<size_t>(size), '\0');
    zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    // Gives up the extra reference taken at the top, which frees the buffer.
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// The default limit is 1 << 20, or 1,048,576 bytes of inflated data, small enough for a test to
// exceed cheaply.
std::optional<BundleArchive::Assets> Read(const std::string& zip, std::string& error,
                                          uint64_t limit = 1 << 20) {
    return BundleArchive::Read(reinterpret_cast<const uint8_t*>(zip.data()), zip.size(), error, limit);
}

}  // namespace

TEST(BundleArchiveTest, ReadsEveryAssetWholeAndSkipsFolders) {
    const std::string big(200000, 'x');
    // Runs the same checks on deflated and on stored entries, since the two take different ways
    // through the reader.
    for (bool deflate : {true, false}) {
        const std::string zip =
            MakeZip({{"A/b.json", "[1,2]"}, {"A/", ""}, {"A/c/big.bin", big}, {"empty", ""}}, deflate);
        std::string error;
        auto assets = Read(zip, error);
        ASSERT_TRUE(assets) << error;
        // Four entries go in and three come out: "A/" is only a folder, while "empty" is a real
        // asset with no bytes and must be kept.
        ASSERT_EQ(assets->size(), 3u);
        EXPECT_EQ(std::string(assets->at("A/b.json")->begin(), assets->at("A/b.json")->end()), "[1,2]");
        EXPECT_EQ(assets->at("A/c/big.bin")->size(), big.size());
        EXPECT_TRUE(assets->at("empty")->empty());
    }
}

TEST(BundleArchiveTest, RefusesTheWholeArchiveWhenAnyEntryIsUnsafeDamagedOrTooLarge) {
    std::string damaged = MakeZip({{"a.json", std::string(5000, 'a')}, {"b.json", "[]"}});
    // Deflated data of the first entry starts after its local header (30 bytes + the name).
    damaged[30 + 6 + 8] ^= 0x55;
    struct Case {
        const char* name;
        std::string zip;
        const char* reason;
    };
    // In the first case a good entry comes before the bad one and must not be delivered either. In
    // the limit case each entry has 700,000 bytes and would fit alone; together they make
    // 1,400,000, which is over 1,048,576, so the sum has to be what is checked.
    const std::vector<Case> cases = {
        {"a parent part", MakeZip({{"ok.json", "[]"}, {"../escape.json", "[]"}}), "plain relative path"},
        {"a parent part inside", MakeZip({{"a/../../escape.json", "[]"}}), "plain relative path"},
        {"an absolute name", MakeZip({{"/etc/escape", "[]"}}), "plain relative path"},
        {"a backslash", MakeZip({{"a\\..\\escape", "[]"}}), "plain relative path"},
        {"a dot part", MakeZip({{"./a", "[]"}}), "plain relative path"},
        {"damaged data", damaged, "damaged"},
        {"more than the limit", MakeZip({{"a", std::string(700000, 'a')}, {"b", std::string(700000, 'b')}}),
         "add up to more"},
        {"not an archive", std::string("PK\x03\x04 but nothing else"), "not a zip archive"},
        {"nothing", std::string(), "not a zip archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Read(c.zip, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(BundleCacheTest, NamesAreRefusedBeforeTheyTouchTheDiskAndDamagedFilesAreRemoved) {
    const fs::path root = fs::temp_directory_path() / ("qm-cache-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(root);
    BundleCache cache((root / "Bundles").string());
    const std::string bytes = "bundle bytes";
    const Hash128 hash = Hash128::Of(bytes);
    std::string error;
    for (const char* bad : {"", "..", "../x", "a/b", ".hidden", "Upper", "a b", "x\\y"}) {
        EXPECT_FALSE(BundleCache::IsSafeName(bad)) << bad;
        // Store has to refuse by itself and not rely on callers asking IsSafeName first.
        EXPECT_FALSE(cache.Store(bad, hash, bytes, error)) << bad;
    }
    // From inside Bundles the name "../x" leads to exactly this path, so its absence shows that
    // nothing was written outside the cache folder.
    EXPECT_FALSE(fs::exists(root / "x"));
    ASSERT_TRUE(cache.Store("scripts", hash, bytes, error)) << error;
    EXPECT_TRUE(cache.Has("scripts", hash));
    EXPECT_TRUE(cache.Open("scripts", hash, error));
    // No temporary file is left beside the stored one.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "Bundles/scripts"), fs::directory_iterator()), 1);
    // The new text has the same length as the old one, so a size check would miss the change; only
    // hashing the content again reveals it. The file's name is the hash of the bytes it should
    // hold.
    std::ofstream(root / "Bundles/scripts" / hash.ToString(), std::ios::trunc) << "bundle bytez";
    EXPECT_FALSE(cache.Open("scripts", hash, error));
    EXPECT_NE(error.find("damaged"), std::string::npos);
    // The failed Open deletes the file, so the next lookup is a plain miss and the bundle can be
    // stored afresh.
    EXPECT_FALSE(cache.Has("scripts", hash)) << "removed";
    fs::remove_all(root);
}

TEST(Hash128Test, ReadsAndWritesThirtyTwoHexDigits) {
    const Hash128 h = Hash128::Of(std::string_view("quillmoth"));
    const std::string text = h.ToString();
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(Hash128::Parse(text), h);
    // Digits are written in one form but read in either case; both spellings must give the same
    // hash.
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Hash128::Parse(upper), h);
    // Covers wrong lengths, among them 33 digits, and a string of the right length whose last
    // character is no hex digit.
    for (const char* bad :
         {"", "123", "zz", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"})
        EXPECT_FALSE(Hash128::Parse(bad)) << bad;
    EXPECT_NE(Hash128::Of(std::string_view("quillmotH")), h);
}
