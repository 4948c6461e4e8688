/*
 * Checks that structs declared with QM_RECORD can be filled from JSON and written back. Face and
 * Step cover scalars, an enum, nested records, lists and a map with integer keys. Reading collects
 * problems in a RecordIssues list instead of stopping, so the tests look at both the filled struct
 * and that list.
 */
#include <gtest/gtest.h>

#include "platform/record.h"

namespace Quillmoth {
// The values are not consecutive, so reading 3 as Angry shows that the number is matched by value
// and not by position.
QM_ENUM(kMood, Calm, Angry = 3)

struct Face {
    int FACE = 0;
    float X = 0;
    QM_RECORD(Face, FACE, X)
};

// Several defaults differ from zero or empty, which lets a test tell a kept default from a field
// that was merely cleared.
struct Step {
    int INDEX = -1;
    int64_t DT = 0;
    bool AUTO = false;
    double SPEED = 1.0;
    std::string SCRIPT = "none";
    kMood MOOD = kMood::Calm;
    std::vector<Face> CHARACTER;
    std::vector<int> TAGS;
    std::map<int, std::string> NAMES;
    QM_RECORD(Step, INDEX, DT, AUTO, SPEED, SCRIPT, MOOD, CHARACTER, TAGS, NAMES)
};
}  // namespace Quillmoth

using namespace Quillmoth;

namespace {

TEST(Record, FillsByKeyNameKeepingDefaultsAndIgnoringUnknownKeys) {
    RecordIssues issues;
    Step s;
    ASSERT_TRUE(ReadRecord(s, ParseJson(R"({"INDEX": 7, "DT": "1700000000123", "UNKNOWN": [1], "MOOD": 3,
        "CHARACTER": [{"FACE": 90, "X": -1.5}], "TAGS": [1, 2], "NAMES": {"1": "Amy", "20": "Ivan"}})"),
                           issues));
    EXPECT_TRUE(issues.empty());
    EXPECT_EQ(s.INDEX, 7);
    EXPECT_EQ(s.DT, 1700000000123LL) << "64-bit values travel as decimal strings";
    EXPECT_EQ(s.SCRIPT, "none") << "absent: default kept";
    EXPECT_EQ(s.MOOD, kMood::Angry);
    ASSERT_EQ(s.CHARACTER.size(), 1u);
    EXPECT_EQ(s.CHARACTER[0].FACE, 90);
    EXPECT_FLOAT_EQ(s.CHARACTER[0].X, -1.5f);
    EXPECT_EQ(s.NAMES.at(20), "Ivan");
}

TEST(Record, WrongTypesKeepDefaultsAndAreReportedWithTheirField) {
    struct Case {
        const char* json;
        const char* field;
    };
    // Each input holds one fault. 1.5 must not be cut to 1, and 99999999999 exceeds the 32-bit
    // maximum of 2147483647. A fault inside a list is reported with its index, as in
    // CHARACTER[0].FACE.
    for (const Case& c :
         {Case{R"({"INDEX": "seven"})", "INDEX"}, Case{R"({"INDEX": 1.5})", "INDEX"},
          Case{R"({"INDEX": 99999999999})", "INDEX"}, Case{R"({"AUTO": "yes"})", "AUTO"},
          Case{R"({"SCRIPT": {}})", "SCRIPT"}, Case{R"({"CHARACTER": [{"FACE": "x"}]})", "CHARACTER[0].FACE"},
          Case{R"({"TAGS": 5})", "TAGS"}, Case{R"({"NAMES": {"a": "b"}})", "NAMES"},
          Case{R"({"MOOD": "Sleepy"})", "MOOD"}}) {
        SCOPED_TRACE(c.json);
        RecordIssues issues;
        Step s;
        ReadRecord(s, ParseJson(c.json), issues);
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].field, c.field);
        EXPECT_EQ(s.INDEX, -1);
        EXPECT_FALSE(s.AUTO);
        EXPECT_EQ(s.SCRIPT, "none");
    }
}

TEST(Record, WriteThenReadRoundTrips) {
    Step s;
    s.INDEX = 3;
    s.DT = -5;
    s.SCRIPT = "안녕 {0}";
    s.CHARACTER = {{1, 2.5f}, {3, 0}};
    s.NAMES = {{2, "x"}};
    const Json j = WriteRecord(s);
    EXPECT_EQ(j["INDEX"], 3);
    RecordIssues issues;
    Step back;
    ReadRecord(back, j, issues);
    EXPECT_TRUE(issues.empty());
    // Step has no equality operator, so the two records are compared through their JSON.
    EXPECT_EQ(WriteRecord(back), j);
    EXPECT_STREQ(RecordName<Step>(), "Step");
}

TEST(Record, ListsSkipElementsThatAreNotObjects) {
    RecordIssues issues;
    auto list = ReadRecordList<Face>(ParseJson(R"([{"FACE": 1}, 5, "x", {"FACE": 2}])"), issues);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].FACE, 2);
    // Of the four elements, 5 and "x" are skipped with one issue each, and the objects on both
    // sides of them are kept.
    EXPECT_EQ(issues.size(), 2u);
    EXPECT_TRUE(ReadRecordList<Face>(ParseJson("{}"), issues).empty());
    EXPECT_TRUE(ParseJson("[1, 2").is_discarded());
    EXPECT_TRUE(ParseJson(std::string(20000, '[')).is_discarded()) << "deep nesting is refused, not a crash";
}

}  // namespace
