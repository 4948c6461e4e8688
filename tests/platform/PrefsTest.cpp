/*
 * Runs PreferenceStore against real files in a temporary folder. A test usually seeds the store
 * file with raw bytes or through the store's own setters, then opens another store on the same
 * path, so what it reads back comes from disk and not from the first object's memory. The ".tmp"
 * and ".corrupt" files beside the store are inspected as well, since they show how an interrupted
 * write or unusable content was handled. Where warnings matter, a LogCapture is created before the
 * action that should or should not log.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include "TestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.h"

namespace Quillmoth {
namespace {

using Testing::LogCapture;

namespace fs = std::filesystem;
using nlohmann::json;

// Each test gets a fresh folder; the store lives at "<folder>/prefs.json".
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qm-prefs-test-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer from
        // data(), and afterwards pattern holds the real folder name. If it fails, the fatal
        // assertion makes googletest skip the test body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        m_Store = (m_Folder / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    static void WriteFile(const std::string& file, const std::string& content) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a store opens it. Binary mode keeps the bytes exact. The parent folder
        // must already exist, because ofstream does not create it.
        std::ofstream(file, std::ios::binary) << content;
    }
    // Gives the exact bytes. A missing file yields an empty string just as an empty file does, so
    // tests that care about the difference check fs::exists first.
    static std::string ReadFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // With exceptions switched off, broken text gives a discarded value instead of a throw, and
    // is_object() is then false.
    static json ReadJson(const std::string& file) { return json::parse(ReadFile(file), nullptr, false); }

    fs::path m_Folder;    // the test's own temporary folder
    std::string m_Store;  // the store file
};

TEST_F(PrefsTest, MissingFileIsAnEmptyStoreAndIsNotCreatedByReading) {
    LogCapture log;
    PreferenceStore prefs(m_Store);
    EXPECT_EQ(prefs.Count(), 0u);
    EXPECT_FALSE(prefs.HasKey("anything"));
    EXPECT_EQ(prefs.GetString("anything", "fallback"), "fallback");
    EXPECT_FALSE(fs::exists(m_Store));
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(PrefsTest, ValuesSurviveAReopenWithTheirTypes) {
    {
        PreferenceStore prefs(m_Store);
        // The three bytes ED 95 9C form one UTF-8 character, while the quotes and the newline must
        // be escaped in JSON. All of them have to come back unchanged.
        prefs.SetString("name", "Mina \xED\x95\x9C \"quoted\"\n");
        prefs.SetString("empty", "");
        prefs.SetInt("coins", -42);
        prefs.SetInt("max", std::numeric_limits<int64_t>::max());
        prefs.SetInt("min", std::numeric_limits<int64_t>::min());
        prefs.SetFloat("volume", 0.1);
        prefs.SetFloat("whole", 1.0);  // must come back as a float, not as the integer 1
        prefs.SetFloat("tiny", 1e-300);
        prefs.SetInt("coins", 7);  // overwritten
        EXPECT_TRUE(prefs.LastWriteSucceeded());
    }
    LogCapture log;
    PreferenceStore reopened(m_Store);
    // Nine Set calls were made on eight different keys: the second write to "coins" replaced -42
    // with 7 and added no entry.
    EXPECT_EQ(reopened.Count(), 8u);
    EXPECT_EQ(reopened.GetString("name"), "Mina \xED\x95\x9C \"quoted\"\n");
    EXPECT_TRUE(reopened.HasKey("empty"));
    // A stored empty string is a value, so the default "x" must not take its place.
    EXPECT_EQ(reopened.GetString("empty", "x"), "");
    EXPECT_EQ(reopened.GetInt("coins"), 7);
    // The largest int64_t has no exact double, so this fails if integers take a detour through
    // floating point.
    EXPECT_EQ(reopened.GetInt("max"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(reopened.GetInt("min"), std::numeric_limits<int64_t>::min());
    // Compared exactly on purpose: the file must hold enough digits to rebuild the same double,
    // not just a close one.
    EXPECT_EQ(reopened.GetFloat("volume"), 0.1);
    EXPECT_EQ(reopened.GetFloat("whole", -1.0), 1.0);
    // Numbers are not converted between the two kinds: "whole" is a float, so asking for an
    // integer gives the default.
    EXPECT_EQ(reopened.GetInt("whole", -1), -1);
    EXPECT_EQ(reopened.GetFloat("tiny"), 1e-300);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(PrefsTest, FileIsAJsonObjectWithNativeTypes) {
    PreferenceStore prefs(m_Store);
    prefs.SetString("s", "text");
    prefs.SetInt("i", 3);
    prefs.SetFloat("f", 2.5);
    prefs.SetFloat("g", 2.0);
    // operator[] on a const json does not insert missing keys, so the lookups below cannot inflate
    // the size checked at the end.
    const json file = ReadJson(m_Store);
    ASSERT_TRUE(file.is_object()) << ReadFile(m_Store);
    EXPECT_TRUE(file["s"].is_string());
    EXPECT_TRUE(file["i"].is_number_integer());
    EXPECT_TRUE(file["f"].is_number_float());
    // 2.0 has to be written with a fraction or exponent; a bare 2 would parse as an integer and
    // change type on reopening.
    EXPECT_TRUE(file["g"].is_number_float());
    EXPECT_EQ(file.size(), 4u);
    EXPECT_FALSE(fs::exists(m_Store + ".tmp"));
}

TEST_F(PrefsTest, EveryChangeIsOnDiskAtOnce) {
    PreferenceStore prefs(m_Store);
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    // The first store is still open here, so the value must have been written by SetInt itself and
    // not by a destructor.
    EXPECT_EQ(PreferenceStore(m_Store).GetInt("b"), 2);
    prefs.DeleteKey("a");
    {
        PreferenceStore other(m_Store);
        EXPECT_FALSE(other.HasKey("a"));
        EXPECT_EQ(other.GetInt("b"), 2);
    }
    prefs.DeleteAll();
    EXPECT_EQ(PreferenceStore(m_Store).Count(), 0u);
    // DeleteAll leaves an empty JSON object behind. A removed or zero-length file would parse as
    // discarded and fail here.
    EXPECT_TRUE(ReadJson(m_Store).is_object());
}

// One key with the getters that should find it. With all three flags false, as for "missing",
// every getter must return its default.
struct MismatchCase {
    const char* key;
    bool isString;
    bool isInt;
    bool isFloat;
};

TEST_F(PrefsTest, ReadingWithAnotherTypeGivesTheDefault) {
    // The same amount is stored as text, integer and float, so a getter that converted between
    // types would return twelve instead of the default.
    WriteFile(m_Store, R"({"s": "12", "i": 12, "f": 12.0})");
    PreferenceStore prefs(m_Store);
    const MismatchCase cases[] = {
        {"s", true, false, false},
        {"i", false, true, false},
        {"f", false, false, true},
        {"missing", false, false, false},
    };
    for (const MismatchCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(prefs.GetString(c.key, "default"), c.isString ? "12" : "default");
        EXPECT_EQ(prefs.GetInt(c.key, -5), c.isInt ? 12 : -5);
        EXPECT_EQ(prefs.GetFloat(c.key, -5.5), c.isFloat ? 12.0 : -5.5);
    }
    // Changing the type of a key replaces the value and its type.
    prefs.SetString("i", "now text");
    EXPECT_EQ(prefs.GetInt("i", -1), -1);
    EXPECT_EQ(PreferenceStore(m_Store).GetString("i"), "now text");
}

TEST_F(PrefsTest, LeftOverTemporaryFileFromACrashIsIgnoredAndRemoved) {
    {
        PreferenceStore prefs(m_Store);
        prefs.SetString("chapter", "3");
        prefs.SetInt("gems", 120);
    }
    // A kill between writing the temporary file and the rename leaves it half written.
    WriteFile(m_Store + ".tmp", "{\"chapter\": \"9\", \"gems\": 99");
    LogCapture log;
    PreferenceStore prefs(m_Store);
    EXPECT_EQ(prefs.GetString("chapter"), "3");
    EXPECT_EQ(prefs.GetInt("gems"), 120);
    EXPECT_FALSE(fs::exists(m_Store + ".tmp"));
    // The store file itself was intact, so nothing may be set aside as corrupt.
    EXPECT_FALSE(fs::exists(m_Store + ".corrupt"));
    EXPECT_TRUE(log.AnyWarningContains(".tmp"));
}

TEST_F(PrefsTest, LeftOverTemporaryFileWithoutAStoreGivesAnEmptyStore) {
    // This leftover is complete, valid JSON, yet it must not be promoted to the store: only a file
    // that reached the final name counts.
    WriteFile(m_Store + ".tmp", R"({"looks": "valid"})");
    PreferenceStore prefs(m_Store);
    EXPECT_EQ(prefs.Count(), 0u);
    EXPECT_FALSE(fs::exists(m_Store + ".tmp"));
}

TEST_F(PrefsTest, StoreThatIsNotAJsonObjectIsKeptAsideAndStartsEmpty) {
    const char* contents[] = {
        "this is not json {", "[1, 2, 3]", "\"just a string\"", "42", "", "{\"cut\": \"off",
    };
    for (const char* content : contents) {
        SCOPED_TRACE(std::string("content: ") + content);
        // Clears the copy from the previous pass, so the check below proves that this content was
        // set aside.
        fs::remove(m_Store + ".corrupt");
        WriteFile(m_Store, content);
        LogCapture log;
        PreferenceStore prefs(m_Store);
        EXPECT_EQ(prefs.Count(), 0u);
        // The bad file is moved, not copied, so no store file exists until the next write.
        EXPECT_FALSE(fs::exists(m_Store));
        ASSERT_TRUE(fs::exists(m_Store + ".corrupt"));
        EXPECT_EQ(ReadFile(m_Store + ".corrupt"), content);
        EXPECT_TRUE(log.AnyWarningContains(m_Store + ".corrupt"));
        // The store works again afterwards.
        prefs.SetInt("fresh", 1);
        EXPECT_TRUE(prefs.LastWriteSucceeded());
        EXPECT_EQ(PreferenceStore(m_Store).GetInt("fresh"), 1);
        fs::remove(m_Store);
    }
}

TEST_F(PrefsTest, RepeatedCorruptionKeepsOneCopyTheLatest) {
    WriteFile(m_Store, "first bad");
    // Opening moves "first bad" aside, and the write then leaves a good store, so the next
    // corruption meets an existing ".corrupt" file.
    PreferenceStore(m_Store).SetInt("between", 1);
    WriteFile(m_Store, "[\"second bad\"]");
    EXPECT_EQ(PreferenceStore(m_Store).Count(), 0u);
    WriteFile(m_Store, "third bad");
    EXPECT_EQ(PreferenceStore(m_Store).Count(), 0u);

    EXPECT_EQ(ReadFile(m_Store + ".corrupt"), "third bad");
    EXPECT_FALSE(fs::exists(m_Store + ".corrupt.1")) << "copies do not pile up";
}

TEST_F(PrefsTest, UnreadableStoreIsMovedAsideNotOverwritten) {
    fs::create_directories(m_Store);  // a folder where the file should be cannot be read as one
    WriteFile(m_Store + "/inside.txt", "keep me");
    LogCapture log;
    PreferenceStore prefs(m_Store);
    EXPECT_EQ(prefs.Count(), 0u);
    // The whole folder was renamed with its content, which leaves the name free for the write that
    // follows.
    EXPECT_EQ(ReadFile(m_Store + ".corrupt/inside.txt"), "keep me");
    prefs.SetInt("k", 1);
    EXPECT_TRUE(prefs.LastWriteSucceeded());
    EXPECT_EQ(log.Warnings().size(), 1u);
}

TEST_F(PrefsTest, BadValuesAreDroppedOnceTheGoodOnesKeptAndTheFileCleaned) {
    // Ten keys, of which three can be kept. 18446744073709551615 is above the int64_t maximum of
    // 9223372036854775807, and 1e400 and -2E+999 are outside the range of a double. nlohmann
    // reports such floats as errors while parsing, yet the good keys around them must survive.
    const std::string original =
        R"({"coins": 5, "name": "Ari", "list": [1], "nested": {"a": 1}, "nothing": null, "flag": true,)"
        R"( "huge": 18446744073709551615, "far": 1e400, "ratio": 0.5, "tiny": -2E+999})";
    WriteFile(m_Store, original);
    {
        LogCapture log;
        PreferenceStore prefs(m_Store);
        EXPECT_EQ(prefs.Count(), 3u);
        EXPECT_EQ(prefs.GetInt("coins"), 5);
        EXPECT_EQ(prefs.GetString("name"), "Ari");
        EXPECT_EQ(prefs.GetFloat("ratio"), 0.5);
        for (const char* skipped : {"list", "nested", "nothing", "flag", "huge", "far", "tiny"}) {
            SCOPED_TRACE(skipped);
            EXPECT_FALSE(prefs.HasKey(skipped));
            EXPECT_TRUE(log.AnyWarningContains(std::string("\"") + skipped + "\""));
        }
        EXPECT_EQ(log.Warnings().size(), 1u) << "one line for every bad value";
    }
    // The cleaned file was written back at once; the original is kept beside it.
    EXPECT_EQ(ReadFile(m_Store + ".corrupt"), original);
    const std::string cleaned = ReadFile(m_Store);
    EXPECT_EQ(cleaned.find("nested"), std::string::npos);
    EXPECT_NE(cleaned.find("coins"), std::string::npos);
    // A second start finds a clean file: nothing to say, no second copy.
    LogCapture again;
    EXPECT_EQ(PreferenceStore(m_Store).Count(), 3u);
    EXPECT_TRUE(again.Warnings().empty());
    EXPECT_EQ(ReadFile(m_Store + ".corrupt"), original);
    EXPECT_FALSE(fs::exists(m_Store + ".corrupt.1"));
}

TEST_F(PrefsTest, OneBadValueAmongGoodOnesOnTwoStartsLeavesOneCopy) {
    const char* bad[] = {R"({"a": 1})", "null", "1e400"};
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        fs::remove(m_Store + ".corrupt");
        WriteFile(m_Store,
                  std::string(R"({"volume": 0.25, "language": "ko", "bad": )") + value + R"(, "level": 7})");
        // The first start drops "bad" and rewrites the file; the second reads the cleaned file and
        // must find the same three values without making another copy.
        for (int start = 0; start < 2; ++start) {
            PreferenceStore prefs(m_Store);
            EXPECT_EQ(prefs.GetFloat("volume"), 0.25);
            EXPECT_EQ(prefs.GetString("language"), "ko");
            EXPECT_EQ(prefs.GetInt("level"), 7);
            EXPECT_FALSE(prefs.HasKey("bad"));
        }
        EXPECT_TRUE(fs::exists(m_Store + ".corrupt"));
        EXPECT_FALSE(fs::exists(m_Store + ".corrupt.1"));
    }
}

TEST_F(PrefsTest, MissingParentFoldersAreCreatedOnFirstWrite) {
    const std::string nested = (m_Folder / "a" / "b" / "prefs.json").string();
    PreferenceStore prefs(nested);
    // Opening a store only reads, so the folders must not appear before the first Set call.
    EXPECT_FALSE(fs::exists(m_Folder / "a"));
    prefs.SetString("k", "v");
    EXPECT_TRUE(prefs.LastWriteSucceeded());
    EXPECT_EQ(PreferenceStore(nested).GetString("k"), "v");
}

TEST_F(PrefsTest, FailedWriteIsReportedAndKeepsTheValueInMemory) {
    // A regular file in the middle of the path makes it impossible to create the parent folder, so
    // the write fails whatever rights the user running the test has.
    WriteFile((m_Folder / "blocker").string(), "a file where a folder should be");
    const std::string blocked = (m_Folder / "blocker" / "prefs.json").string();
    LogCapture log;
    PreferenceStore prefs(blocked);
    prefs.SetInt("k", 9);
    EXPECT_FALSE(prefs.LastWriteSucceeded());
    EXPECT_FALSE(log.Warnings().empty());
    EXPECT_EQ(prefs.GetInt("k"), 9);
    // A later good write clears the flag.
    fs::remove(m_Folder / "blocker");
    prefs.SetInt("k", 10);
    EXPECT_TRUE(prefs.LastWriteSucceeded());
    EXPECT_EQ(PreferenceStore(blocked).GetInt("k"), 10);
}

TEST_F(PrefsTest, ValuesJsonCannotHoldAreRefusedAndTheOldValueStays) {
    PreferenceStore prefs(m_Store);
    prefs.SetFloat("volume", 0.5);
    prefs.SetString("name", "Ari");
    LogCapture log;
    prefs.SetFloat("volume", std::nan(""));
    prefs.SetFloat("volume", std::numeric_limits<double>::infinity());
    // C3 opens a two-byte sequence, but a space follows where a continuation byte is needed.
    prefs.SetString("name", "bad \xC3 text");  // cut-off UTF-8 sequence
    prefs.SetString("bad \xFF key", "value");  // not UTF-8 at all
    // Four refused calls, one warning each: two floats, one string value and one key.
    EXPECT_EQ(log.Warnings().size(), 4u);
    EXPECT_EQ(prefs.GetFloat("volume"), 0.5);
    EXPECT_EQ(prefs.GetString("name"), "Ari");
    EXPECT_EQ(prefs.Count(), 2u);
    // Reopening shows that the refused values did not reach the file either.
    PreferenceStore reopened(m_Store);
    EXPECT_EQ(reopened.GetFloat("volume"), 0.5);
    EXPECT_EQ(reopened.GetString("name"), "Ari");
}

}  // namespace
}  // namespace Quillmoth
