// The fast text reader (record_simd.h) against the nlohmann reader (record.h), over every field kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/record.h"
#include "platform/record_simd.h"

namespace Quillmoth {
// Light is value 4 at position 1, so a reader that took the number for a position would not find
// it.
QM_ENUM(kShade, Dark, Light = 4)

struct TextItem {
    int ID = 0;
    std::string NAME;
    QM_RECORD(TextItem, ID, NAME)
};

struct TextAll {
    int64_t DT = 0;
    uint64_t BIG = 0;
    // The default is not zero, so a refused value can be told from one that was stored as 0 after
    // wrapping, as 256 would be in eight bits.
    uint8_t SMALL = 7;
    int16_t SHORT = 0;
    double RATE = 1.0;
    float SCALE = 1.0f;
    bool ON = false;
    std::string TEXT = "none";
    kShade SHADE = kShade::Dark;
    std::vector<int> TAGS;
    std::vector<std::vector<int>> GRID;
    std::vector<TextItem> ITEMS;
    std::map<int, std::string> NAMES;
    std::map<std::string, TextItem> BY_NAME;
    std::map<int64_t, std::vector<int>> GROUPS;
    TextItem MAIN;
    QM_RECORD(TextAll, DT, BIG, SMALL, SHORT, RATE, SCALE, ON, TEXT, SHADE, TAGS, GRID, ITEMS, NAMES, BY_NAME,
              GROUPS, MAIN)
};
}  // namespace Quillmoth

using namespace Quillmoth;

namespace {

// The outcome of one reader in a form that can be compared: two readings agree when the success
// flag, the written JSON and the issues all match.
struct Reading {
    bool ok = false;
    std::string written;  // WriteRecord of the result
    RecordIssues issues;
};

// The error text is dropped because the other reader has none to compare it with. The record is
// written out even after a failed read, so a partly filled one would show up as a difference.
Reading Fast(const std::string& text) {
    Reading r;
    TextAll a;
    std::string error;
    r.ok = ReadRecordText(text, a, r.issues, error);
    r.written = WriteRecord(a).dump();
    return r;
}

Reading Slow(const std::string& text) {
    Reading r;
    TextAll a;
    r.ok = ReadRecord(a, ParseJson(text), r.issues);
    r.written = WriteRecord(a).dump();
    return r;
}

// Puts one issue on each line in the order reported, so a different order counts as a disagreement
// and a failed check prints readable text.
std::string Issues(const RecordIssues& issues) {
    std::string s;
    for (const RecordIssue& i : issues)
        s += i.field + " " + i.problem + "\n";
    return s;
}

// Runs each text through both readers and expects the same result, issues included. The texts are
// grouped by what they stress, and the checks after the loop pick some of them by index, so adding
// or moving a text means updating those indexes.
TEST(RecordText, FastReaderAgreesWithTheNlohmannReaderOnEveryFieldKind) {
    const char* cases[] = {
        R"({"DT": "1700000000123", "BIG": "18446744073709551615", "SMALL": 255, "SHORT": -32768,
            "RATE": 0.1, "SCALE": 2.5e-3, "ON": true, "TEXT": "é \u00e9 \ud83d\ude00", "SHADE": 4,
            "TAGS": [1, -2, 3], "GRID": [[1, 2], [], [3]], "ITEMS": [{"ID": 1, "NAME": "a"}, {"ID": 2}],
            "NAMES": {"1": "Amy", "-20": "Ivan"}, "BY_NAME": {"x": {"ID": 9}},
            "GROUPS": {"9000000000": [4, 5]}, "MAIN": {"ID": 3, "NAME": "m"}})",
        // out of range for the member's type
        R"({"SMALL": 256, "SHORT": 40000, "BIG": -1, "DT": 9223372036854775808, "SCALE": 1e300,
            "SHADE": 4294967296})",
        R"({"SMALL": -1.0, "SHORT": 1e5, "DT": 1e19, "BIG": "18446744073709551616",
            "NAMES": {"99999999999": "x"}})",
        // wrong kinds
        R"({"DT": "12x", "BIG": "", "SMALL": "3", "RATE": "fast", "ON": "yes", "TEXT": 1.5, "SHADE": "Dim",
            "TAGS": {"a": 1}, "GRID": [1, [2, "3"], null], "ITEMS": {"ID": 1}, "NAMES": [],
            "BY_NAME": {"y": 5}, "GROUPS": {"a": [1], "2": "x"}, "MAIN": []})",
        // accepted conversions
        R"({"DT": 5.0, "BIG": 18446744073709551615, "ON": 2, "TEXT": 12, "SHADE": "Light", "RATE": 3,
            "SCALE": -7, "SMALL": 9.0, "MAIN": {"NAME": -4}})",
        // repeated keys, nulls, unknown keys
        R"({"DT": 1, "DT": 2, "TAGS": [1], "TAGS": [2, 3], "MAIN": {"ID": 1, "NAME": "a"}, "MAIN": {"ID": 2},
            "NAMES": {"1": "a", "1": "b"}, "TEXT": null, "X": {"deep": [[[]]]}, "ITEMS": null, "ON": null})",
        R"({})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const Reading fast = Fast(text);
        const Reading slow = Slow(text);
        // Bad members alone do not make a read fail: texts full of wrong kinds still return true
        // and report through the issues.
        EXPECT_TRUE(fast.ok);
        EXPECT_EQ(fast.ok, slow.ok);
        EXPECT_EQ(fast.written, slow.written);
        EXPECT_EQ(Issues(fast.issues), Issues(slow.issues));
    }
    EXPECT_EQ(Fast(cases[0]).issues.size(), 0u);
    // One issue for each of the six members. DT is one above the int64_t maximum, and SHADE is 2
    // to the power 32, which would wrap to 0 and pass for Dark if it were cut to 32 bits.
    EXPECT_EQ(Fast(cases[1]).issues.size(), 6u) << Issues(Fast(cases[1]).issues);
    // One issue for each bad value gives 17: nine for DT, BIG, SMALL, RATE, ON, TEXT, SHADE, TAGS
    // and ITEMS, three inside GRID (1, "3" and null), one each for NAMES, BY_NAME and MAIN, and
    // two in GROUPS (the key "a" and the value "x").
    EXPECT_EQ(Fast(cases[3]).issues.size(), 17u) << Issues(Fast(cases[3]).issues);
}

// Agreement between two readers would not show a mistake they share, so this test fixes the actual
// values and the exact wording of the issues.
TEST(RecordText, ValuesLandInTheirMembers) {
    TextAll a;
    RecordIssues issues;
    std::string error;
    ASSERT_TRUE(ReadRecordText(
        R"({"DT": "-1700000000123", "BIG": "18446744073709551615", "SMALL": 256, "SHADE": "Light",
        "GRID": [[1, 2], [3]], "NAMES": {"7": "Amy", "x": "no"}, "GROUPS": {"9000000000": [4]},
        "MAIN": {"ID": 3}})",
        a, issues, error));
    EXPECT_EQ(a.DT, -1700000000123LL);
    EXPECT_EQ(a.BIG, UINT64_MAX);
    EXPECT_EQ(a.SMALL, 7) << "256 does not fit: the default stays";
    EXPECT_EQ(a.SHADE, kShade::Light);
    ASSERT_EQ(a.GRID.size(), 2u);
    EXPECT_EQ(a.GRID[0][1], 2);
    // The entry with key "x" is dropped on its own, and the valid entry beside it stays.
    EXPECT_EQ(a.NAMES.size(), 1u);
    EXPECT_EQ(a.NAMES.at(7), "Amy");
    EXPECT_EQ(a.GROUPS.at(9000000000LL)[0], 4);
    EXPECT_EQ(a.MAIN.ID, 3);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].field, "SMALL");
    EXPECT_EQ(issues[0].problem, "is out of range: 256");
    EXPECT_EQ(issues[1].field, "NAMES");
    EXPECT_EQ(issues[1].problem, "key \"x\" is not a number");

    // Written and read back as text, every value survives (the unsigned maximum included).
    TextAll back;
    // A separate list is needed, as the one above already holds the two issues from the first
    // read.
    RecordIssues none;
    ASSERT_TRUE(ReadRecordText(WriteRecord(a).dump(), back, none, error));
    EXPECT_TRUE(none.empty()) << Issues(none);
    EXPECT_EQ(WriteRecord(back), WriteRecord(a));
}

// Covers failures of the whole document, as opposed to a bad member: the call returns false, sets
// the error text, and leaves both the record and the issues as they were.
TEST(RecordText, DocumentsThatCannotBeReadLeaveTheRecordAlone) {
    struct Case {
        std::string text;
        const char* error;
    };
    // In the second text DT is valid and comes before the stray comma, so a reader that stored
    // members before checking the whole text would be caught. The bytes C0 AF are not valid UTF-8,
    // 1e400 is beyond a double, and the deep nesting under the unknown key X shows that a value
    // with no member is still checked.
    const Case cases[] = {
        {"", "is not JSON"},
        {R"({"DT": 1,})", "is not JSON"},
        {R"({"DT": 1} {})", "is not JSON"},
        {"{\"TEXT\": \"\xc0\xaf\"}", "is not JSON"},
        {R"({"TEXT": 1e400})", "is not JSON"},
        {std::string(2000, '[') + std::string(2000, ']'), "is not JSON"},
        {R"({"X": )" + std::string(1100, '[') + std::string(1100, ']') + "}", "is not JSON"},
        {R"([{"DT": 1}])", "is a list, expected an object"},
        {R"("text")", "is text, expected an object"},
    };
    for (const Case& c : cases) {
        // Some texts are thousands of brackets long, so the trace shows just the first 40
        // characters.
        SCOPED_TRACE(c.text.substr(0, 40));
        TextAll a;
        // 42 differs from the default of 0, so resetting the record would be noticed as well as
        // filling it.
        a.DT = 42;
        RecordIssues issues;
        std::string error;
        EXPECT_FALSE(ReadRecordText(c.text, a, issues, error));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and lets further detail follow.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(a.DT, 42);
        EXPECT_TRUE(issues.empty());
    }
}

TEST(RecordText, ListsAppendAndSkipElementsThatAreNotObjects) {
    std::vector<TextItem> items{{1, "kept"}};
    RecordIssues issues;
    std::string error;
    ASSERT_TRUE(ReadRecordListText(R"([{"ID": 2}, 3, {"ID": 4, "NAME": 5}])", items, issues, error));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].NAME, "kept");
    EXPECT_EQ(items[2].NAME, "5");
    ASSERT_EQ(issues.size(), 1u);
    // The index is the position in the JSON list, not in the vector: the 3 is element 1 of the
    // text, although items already held one entry before the read.
    EXPECT_EQ(issues[0].field, "[1]");

    EXPECT_FALSE(ReadRecordListText(R"({"ID": 2})", items, issues, error));
    EXPECT_EQ(error, "is an object, expected a list of objects");
    EXPECT_EQ(items.size(), 3u);

    // Beyond 64 bits the text goes to the nlohmann reader, with the same rules.
    std::vector<TextItem> big;
    RecordIssues bigIssues;
    // 99999999999999999999 is above the unsigned 64-bit maximum of about 1.8e19. That costs the
    // second element its ID but not its place in the list, while the 7 is skipped whole, which
    // gives two records and two issues.
    ASSERT_TRUE(ReadRecordListText(R"([{"ID": 1e2}, {"ID": 99999999999999999999, "NAME": "n"}, 7])", big,
                                   bigIssues, error));
    ASSERT_EQ(big.size(), 2u);
    EXPECT_EQ(big[0].ID, 100);
    EXPECT_EQ(big[1].NAME, "n");
    ASSERT_EQ(bigIssues.size(), 2u);
    EXPECT_EQ(bigIssues[0].field, "[1].ID");
    EXPECT_EQ(bigIssues[1].field, "[2]");
}

TEST(RecordText, ThreadsReadAtTheSameTimeWithTheirOwnParsers) {
    std::string text = "[";
    for (int i = 0; i < 2000; ++i)
        text += R"({"ID": )" + std::to_string(i) + R"(, "NAME": "n"},)";
    // The last element closes the list without a trailing comma, and its ID of -1 marks the end,
    // so each thread can tell that it read the text through. The list has 2000 + 1 = 2001
    // elements.
    text += R"({"ID": -1}])";
    // Each thread adds to its own slot, and the vector is not resized after this, so no lock is
    // needed.
    std::vector<size_t> counts(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < counts.size(); ++t) {
        // The index is captured by value because the loop changes t while the threads run. The
        // text and the counts are shared by reference and have to outlive the joins.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                std::vector<TextItem> items;
                RecordIssues issues;
                std::string error;
                // A failed round adds nothing, so it shows up later as a total below 20 * 2001 =
                // 40020.
                if (ReadRecordListText(text, items, issues, error) && items.back().ID == -1)
                    counts[t] += items.size();
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (size_t c : counts)
        EXPECT_EQ(c, 20u * 2001u);
    // Called after the joins, when none of the reading threads is still at work.
    ReleaseRecordTextBuffers();
}

}  // namespace
