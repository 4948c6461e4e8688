/*
 * Checks how episode text becomes story records: which values are taken, converted or replaced by
 * defaults, and which warning a problem leaves behind. Two helpers run the normal reader and the
 * nlohmann one under a log capture and return records and warnings together, so that a test can
 * judge both and compare the readers. Whole records are compared by writing them back to JSON,
 * which also shows damage to neighbouring fields. Later tests read the choice and guessing tables,
 * where a single object does not count as a list. The last fixture runs a headless engine over a
 * temporary folder to check where script text is loaded from.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/AssetBundleSetting.h"
#include "platform/TestSupport.h"
#include "platform/headless/HeadlessEngine.h"
#include "story/EpisodeReader.h"
#include "story/StoryManager.h"
#include "story/VNTools.h"

using namespace Quillmoth;
using Quillmoth::Testing::LogCapture;

namespace {

// A label and not a file that gets opened: the tests hand over the text themselves, and the reader
// puts this name in front of its warnings.
const std::string kSource = "Story/EP_TEST";

// Reads one episode while capturing the log.
struct EpisodeRead {
    // Has no value when the text was empty or blank. Other unreadable text gives a list without
    // elements, so the two outcomes can be told apart.
    std::optional<std::vector<VNStoryData>> records;  // what ReadEpisode gave
    std::vector<std::string> warnings;                // the warning lines it logged
};

// The capture must exist before ReadEpisode runs, and it ends with this call, so warnings of one
// read do not mix with those of the next. Lines of other levels are left out.
EpisodeRead Read(std::string_view text) {
    LogCapture log;
    EpisodeRead r;
    r.records = ReadEpisode(text, kSource);
    for (auto& [level, line] : log.m_Lines) {
        if (level == LogLevel::Warning) r.warnings.push_back(line);
    }
    return r;
}

// Parses the text first and hands the tree to ReadEpisodeJson, going around the fast reader. The
// result serves as the reference in the agreement test, so both helpers must collect warnings in
// the same way.
EpisodeRead ReadWithNlohmann(std::string_view text) {
    LogCapture log;
    EpisodeRead r;
    r.records = ReadEpisodeJson(ParseJson(text), kSource);
    for (auto& [level, line] : log.m_Lines) {
        if (level == LogLevel::Warning) r.warnings.push_back(line);
    }
    return r;
}

// ---- the record rules

TEST(EpisodeReader, RecordWithOnlyIndexAndScriptHasEmptyParts) {
    const EpisodeRead r =
        Read(R"([{"INDEX": 1, "SCRIPT": {"KOREAN": "안녕", "ENGLISH": "Hi", "NAME_CODE": 12}}])");
    ASSERT_TRUE(r.records);
    ASSERT_EQ(r.records->size(), 1u);
    EXPECT_TRUE(r.warnings.empty());
    // Parts missing from the text are still present in the record with their default values, so
    // code that uses a record can read BG or SELECT without asking whether they were given. A
    // GROUP_CODE of 0 is what an absent SELECT or INFERENCE looks like.
    const VNStoryData& d = r.records->front();
    EXPECT_EQ(d.INDEX, 1);
    EXPECT_EQ(d.SCRIPT.KOREAN, "안녕");
    EXPECT_EQ(d.SCRIPT.ENGLISH, "Hi");
    EXPECT_EQ(d.SCRIPT.NAME_CODE, 12);
    EXPECT_EQ(d.SCRIPT.TYPE, VNScriptData::kTYPE::CenterTalkBox);
    EXPECT_TRUE(d.BG.IMAGE_NAME.empty());
    EXPECT_EQ(d.BG.EFFECT, VNBackgroundData::kEFFECT::None);
    EXPECT_TRUE(d.SOUND.BGM.empty());
    EXPECT_TRUE(d.CHARACTER.empty());
    EXPECT_TRUE(d.ILLUST.empty());
    EXPECT_EQ(d.SELECT.GROUP_CODE, 0);
    EXPECT_EQ(d.INFERENCE.GROUP_CODE, 0);
    EXPECT_TRUE(d.REWARD.IsEmpty());
    EXPECT_EQ(d.ESCAPE, VNStoryData::kESCAPE::None);
}

TEST(EpisodeReader, CharacterAndIllustObjectsBecomeOneElementLists) {
    struct Case {
        const char* parts;    // keys of one record
        size_t characters;    // CHARACTER entries expected
        size_t illusts;       // ILLUST entries expected
        const char* problem;  // the field named in a warning, or null for none
    };
    // Null and an empty list both mean no entries and bring no warning, while a number or text
    // gives no entries and one warning. Inside a list a wrong element keeps its slot: [{"CODE":
    // 3}, 7] gives two characters, the second with defaults. For a single object the path has no
    // position, so it reads CHARACTER.CODE and not CHARACTER[0].CODE.
    const Case cases[] = {
        {R"("CHARACTER": {"CODE": 3, "FACE": 2, "POSITION": 1}, "ILLUST": {"TYPE": 1, "IMAGE_NAME": "cut"})",
         1, 1, nullptr},
        {R"("CHARACTER": [{"CODE": 3}, {"CODE": 4}])", 2, 0, nullptr},
        {R"("CHARACTER": [], "ILLUST": null)", 0, 0, nullptr},
        {R"("CHARACTER": 5)", 0, 0, "[0].CHARACTER is an integer, expected a list"},
        {R"("ILLUST": "cut")", 0, 0, "[0].ILLUST is text, expected a list"},
        {R"("CHARACTER": [{"CODE": 3}, 7])", 2, 0, "[0].CHARACTER[1] is an integer, expected an object"},
        {R"("CHARACTER": {"CODE": "three"})", 1, 0, "[0].CHARACTER.CODE is text, expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts);
        const EpisodeRead r = Read(std::string(R"([{"INDEX": 1, )") + c.parts + "}]");
        ASSERT_TRUE(r.records);
        ASSERT_EQ(r.records->size(), 1u);
        const VNStoryData& d = r.records->front();
        EXPECT_EQ(d.CHARACTER.size(), c.characters);
        EXPECT_EQ(d.ILLUST.size(), c.illusts);
        if (c.problem) {
            ASSERT_EQ(r.warnings.size(), 1u);
            // Searches for part of the line, because the warning also carries the source and the
            // type name in front of the path.
            EXPECT_NE(r.warnings[0].find(c.problem), std::string::npos) << r.warnings[0];
        } else {
            EXPECT_TRUE(r.warnings.empty());
        }
    }
    // Copied by value, since the EpisodeRead that owns the records is a temporary that dies at the
    // end of this statement.
    const VNStoryData d = Read(std::string(R"([{"CHARACTER": {"CODE": 3, "FACE": 2, "POSITION": 1},
        "ILLUST": {"TYPE": 1, "IMAGE_NAME": "cut", "POS_X": -40}}])"))
                              .records->front();
    EXPECT_EQ(d.CHARACTER[0].CODE, 3);
    EXPECT_EQ(d.CHARACTER[0].FACE, 2);
    EXPECT_EQ(d.CHARACTER[0].POSITION, VNCharacterData::kPOSITION::Left);
    EXPECT_EQ(d.ILLUST[0].TYPE, VNIllustData::kTYPE::CutScene);
    EXPECT_EQ(d.ILLUST[0].IMAGE_NAME, "cut");
    EXPECT_EQ(d.ILLUST[0].POS_X, -40);
}

// Pairs a record holding one wrong value with the same record without it and expects equal
// results. One bad field must cost neither the record nor its other fields.
TEST(EpisodeReader, WrongValuesKeepDefaultsAndNameTheField) {
    struct Case {
        const char* bad;    // a record with one wrong value
        const char* same;   // the record without it
        const char* field;  // the path the warning names
    };
    // Some limits are easy to miss. 99999999999 is a valid integer but too large for VIB. 1e39 is
    // valid JSON but above the largest float, about 3.4e38. FACE refuses 1.5 because it is not
    // whole, and ESCAPE refuses even 1.0, although a plain integer field such as INDEX accepts
    // 4.0.
    const Case cases[] = {
        {R"({"INDEX": "one", "VIB": 1})", R"({"VIB": 1})", "[0].INDEX"},
        {R"({"INDEX": 2, "VIB": 99999999999})", R"({"INDEX": 2})", "[0].VIB"},
        {R"({"INDEX": 2, "BG": {"IMAGE_NAME": "sky", "DURATION": "long"}})",
         R"({"INDEX": 2, "BG": {"IMAGE_NAME": "sky"}})", "[0].BG.DURATION"},
        {R"({"SCRIPT": {"ENGLISH": "a", "AUTO": "yes"}})", R"({"SCRIPT": {"ENGLISH": "a"}})",
         "[0].SCRIPT.AUTO"},
        {R"({"SCRIPT": {"ENGLISH": "a", "KOREAN": {}}})", R"({"SCRIPT": {"ENGLISH": "a"}})",
         "[0].SCRIPT.KOREAN"},
        {R"({"SCRIPT": {"ENGLISH": "a", "SPEED": [1]}})", R"({"SCRIPT": {"ENGLISH": "a"}})",
         "[0].SCRIPT.SPEED"},
        {R"({"CHARACTER": {"CODE": 1, "FACE": 1.5}})", R"({"CHARACTER": {"CODE": 1}})", "[0].CHARACTER.FACE"},
        {R"({"INDEX": 2, "SOUND": ["bgm"]})", R"({"INDEX": 2})", "[0].SOUND"},
        {R"({"INDEX": 2, "ESCAPE": "Sometimes"})", R"({"INDEX": 2})", "[0].ESCAPE"},
        {R"({"INDEX": 2, "ESCAPE": 1.0})", R"({"INDEX": 2})", "[0].ESCAPE"},
        {R"({"INDEX": 2, "SELECT": {"GROUP_CODE": 4, "TIME_LIMIT": 1e39}})",
         R"({"INDEX": 2, "SELECT": {"GROUP_CODE": 4}})", "[0].SELECT.TIME_LIMIT"},
        {R"({"INDEX": 2, "REWARD": {"QTY": true}})", R"({"INDEX": 2, "REWARD": {}})", "[0].REWARD.QTY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        const EpisodeRead bad = Read(std::string("[") + c.bad + "]");
        const EpisodeRead same = Read(std::string("[") + c.same + "]");
        ASSERT_TRUE(bad.records && same.records);
        ASSERT_EQ(bad.records->size(), 1u) << "the record is kept";
        // Compares complete records through their JSON form, so a bad value that also disturbed
        // another field would show up here.
        EXPECT_EQ(WriteRecord(bad.records->front()), WriteRecord(same.records->front()))
            << "the wrong value reads as if it were absent";
        ASSERT_EQ(bad.warnings.size(), 1u);
        // The space after the path marks its end, so a warning about a field further down, such as
        // BG.DURATION when BG was meant, would not match.
        EXPECT_NE(bad.warnings[0].find(kSource + ": VNStoryData " + c.field + " "), std::string::npos)
            << bad.warnings[0];
    }
}

TEST(EpisodeReader, LenientValuesAreConverted) {
    // Conversion goes by the type of the field: 4.0 becomes 4 for INDEX, 12 becomes "12" for
    // KOREAN, and 1 becomes true for AUTO. The record is copied out because the read result is a
    // temporary.
    const VNStoryData d =
        Read(R"([{"INDEX": 4.0, "VIB": true, "SCRIPT": {"KOREAN": 12, "AUTO": 1, "SPEED": 2},
        "BG": {"DURATION": -1}}])")
            .records->front();
    EXPECT_EQ(d.INDEX, 4) << "a whole fraction is an integer";
    EXPECT_EQ(d.SCRIPT.KOREAN, "12") << "an integer is text";
    EXPECT_TRUE(d.SCRIPT.AUTO) << "a nonzero integer is true";
    EXPECT_FLOAT_EQ(d.SCRIPT.SPEED, 2.0f);
    EXPECT_FLOAT_EQ(d.BG.DURATION, -1.0f);
    // Conversion between integer and true/false works one way only. AUTO takes 1, but VIB refuses
    // true, keeps 0 and logs a warning.
    const EpisodeRead r = Read(R"([{"VIB": true}])");
    EXPECT_EQ(r.records->front().VIB, 0) << "true is not an integer";
    EXPECT_EQ(r.warnings.size(), 1u);
}

TEST(EpisodeReader, EnumerationsAreIntegers) {
    // The first record gives its enumerations as integers. The second has a background effect
    // number without a named member and a screen effect given by name, and neither brings a
    // warning. An unknown name is different: ESCAPE "Sometimes" in the test of wrong values is
    // refused.
    const EpisodeRead r = Read(R"([{"BG": {"EFFECT": 8}, "SCRIPT": {"TYPE": 1}, "ESCAPE": 2,
        "CHARACTER": {"EFFECT": 2, "POSITION": 2}, "ILLUST": {"TYPE": 2, "EFFECT": 18},
        "SCREEN_EFFECT": {"EFFECT": 21}}, {"BG": {"EFFECT": 6}, "SCREEN_EFFECT": {"EFFECT": "Bounce"}}])");
    ASSERT_EQ(r.records->size(), 2u);
    EXPECT_TRUE(r.warnings.empty());
    const VNStoryData& a = (*r.records)[0];
    EXPECT_EQ(a.BG.EFFECT, VNBackgroundData::kEFFECT::ZoomIn);
    EXPECT_EQ(a.SCRIPT.TYPE, VNScriptData::kTYPE::BottomTalkBox);
    EXPECT_EQ(a.ESCAPE, VNStoryData::kESCAPE::Failure);
    EXPECT_EQ(a.CHARACTER[0].EFFECT, VNCharacterData::kEFFECT::FadeIn);
    EXPECT_EQ(a.CHARACTER[0].POSITION, VNCharacterData::kPOSITION::Right);
    EXPECT_EQ(a.ILLUST[0].TYPE, VNIllustData::kTYPE::Video);
    EXPECT_EQ(a.ILLUST[0].EFFECT, VNIllustData::kEFFECT::AppearRight);
    EXPECT_EQ(a.SCREEN_EFFECT.EFFECT, VNScreenData::kEFFECT::Shaking);
    const VNStoryData& b = (*r.records)[1];
    EXPECT_EQ(static_cast<int>(b.BG.EFFECT), 6) << "a value without a member is carried as it is";
    EXPECT_EQ(b.SCREEN_EFFECT.EFFECT, VNScreenData::kEFFECT::Bounce) << "member names are read too";
    EXPECT_EQ(WriteRecord(a)["BG"]["EFFECT"], 8) << "written back as the integer";
}

TEST(EpisodeReader, RecordsStayInFileOrderWithDuplicateIndexes) {
    const EpisodeRead r =
        Read(R"([{"INDEX": 3}, {"INDEX": 1}, {"INDEX": 2, "VIB": 1}, {"INDEX": 2, "VIB": 2}])");
    // INDEX is used neither for sorting nor for removing doubles. The two records with INDEX 2
    // differ in VIB, which shows that both survive and in which order.
    ASSERT_EQ(r.records->size(), 4u);
    EXPECT_EQ((*r.records)[0].INDEX, 3);
    EXPECT_EQ((*r.records)[1].INDEX, 1);
    EXPECT_EQ((*r.records)[2].VIB, 1);
    EXPECT_EQ((*r.records)[3].VIB, 2);
    EXPECT_TRUE(r.warnings.empty());
}

TEST(EpisodeReader, RepeatedKeyTheLastWins) {
    // INDEX, BG and VIB appear twice each. The last value decides even when it is wrong: VIB is 1
    // and then "x", which gives the default 0 and the only warning.
    const EpisodeRead r = Read(R"([{"INDEX": 1, "BG": {"IMAGE_NAME": "a", "EFFECT": 1}, "INDEX": 2,
        "BG": {"IMAGE_NAME": "b"}, "VIB": 1, "VIB": "x"}])");
    const VNStoryData& d = r.records->front();
    EXPECT_EQ(d.INDEX, 2);
    EXPECT_EQ(d.BG.IMAGE_NAME, "b");
    // The first BG had EFFECT 1. Seeing None here means that the second object replaced the first
    // as a whole.
    EXPECT_EQ(d.BG.EFFECT, VNBackgroundData::kEFFECT::None) << "the earlier object is not merged in";
    EXPECT_EQ(d.VIB, 0) << "the last value was wrong: the default, not the earlier value";
    EXPECT_EQ(r.warnings.size(), 1u);
}

// ---- bad input

std::string Nested(size_t depth, bool closed) {
    // Builds text that is nothing but nested lists: depth 3 gives [[[]]] when closed and [[[ when
    // left open.
    std::string s(depth, '[');
    if (closed) s.append(depth, ']');
    return s;
}

TEST(EpisodeReader, BadTextGivesNoRecordsAndOneWarning) {
    struct Case {
        const char* name;
        std::string text;
        bool none;          // no result at all (empty text)
        const char* words;  // part of the warning
    };
    // A number too large for a double, such as 1e999, spoils the whole text, unlike 1e39, which
    // only costs its own field. Nesting is limited as well: closed brackets are valid JSON in
    // form, yet 100,000 levels are refused, and so are 5,000 levels inside a record. The UTF-8
    // case uses an ordinary literal because raw strings do not process byte escapes.
    const Case cases[] = {
        {"empty", "", true, "empty"},
        {"blank", " \n\t", true, "empty"},
        {"not JSON", "INDEX: 1", false, "not JSON"},
        {"cut short", R"([{"INDEX": 1}, {"INDEX": )", false, "not JSON"},
        {"trailing text", R"([{"INDEX": 1}] and more)", false, "not JSON"},
        {"NaN", R"([{"INDEX": NaN}])", false, "not JSON"},
        {"infinite", R"([{"BG": {"VALUE": 1e999}}])", false, "not JSON"},
        {"invalid UTF-8", "[{\"SCRIPT\": {\"KOREAN\": \"\xff\xfe\xc3\"}}]", false, "not JSON"},
        {"an object", R"({"INDEX": 1})", false, "expected a list"},
        {"a number", "42", false, "expected a list"},
        {"100,000 deep", Nested(100000, true), false, "not JSON"},
        {"100,000 deep, open", Nested(100000, false), false, "not JSON"},
        {"deep inside a record", R"([{"INDEX": 1, "X": )" + Nested(5000, true) + "}]", false, "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EpisodeRead r = Read(c.text);
        // Only empty and blank text gives no value at all; the other cases give a value that holds
        // an empty list.
        EXPECT_EQ(!r.records, c.none);
        if (r.records) {
            EXPECT_TRUE(r.records->empty());
        }
        ASSERT_EQ(r.warnings.size(), 1u);
        EXPECT_NE(r.warnings[0].find(kSource), std::string::npos) << r.warnings[0];
        EXPECT_NE(r.warnings[0].find(c.words), std::string::npos) << r.warnings[0];
        // Empty text gives no value with or without a reason to fill in, so only the remaining
        // cases are read a second time.
        if (c.none) continue;
        // A caller that takes the reason (the preview) gets it instead of a warning, and no records.
        LogCapture log;
        RecordIssues issues;
        std::string reason;
        // The same text returned an empty list above. With a place for the reason the result has
        // no value, so a caller can tell failure from an episode without records.
        EXPECT_FALSE(ReadEpisode(c.text, kSource, &issues, &reason).has_value());
        EXPECT_NE(reason.find(c.words), std::string::npos) << reason;
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
}

TEST(EpisodeReader, ElementsThatAreNotObjectsAreSkipped) {
    // Two of the seven elements are objects. The numbers in the warnings are positions in the
    // input, not in the result: the object with INDEX 2 is element 5 of the text but record 1, and
    // the final true is reported as [6].
    const EpisodeRead r = Read(R"([1, {"INDEX": 1}, "x", null, [], {"INDEX": 2}, true])");
    ASSERT_EQ(r.records->size(), 2u);
    EXPECT_EQ((*r.records)[1].INDEX, 2);
    ASSERT_EQ(r.warnings.size(), 5u);
    EXPECT_NE(r.warnings[0].find("[0] is an integer, expected an object; skipped"), std::string::npos)
        << r.warnings[0];
    EXPECT_NE(r.warnings[4].find("[6] is true/false"), std::string::npos) << r.warnings[4];
}

TEST(EpisodeReader, IssuesAreLoggedOncePerEpisodeCapped) {
    std::string text = "[";
    // Each of the 30 pieces ends in a comma, so the correct record added after the loop is also
    // what makes the list valid JSON.
    for (int i = 0; i < 30; ++i)
        text += R"({"INDEX": "x"},)";
    text += R"({"INDEX": 1}])";
    const EpisodeRead r = Read(text);
    // The limit applies to the warnings and not to the records: all 31 are kept, the 30 faulty
    // ones with a default INDEX.
    EXPECT_EQ(r.records->size(), 31u);
    // 30 problems give 20 lines of their own and one closing line for the remaining 10, which
    // makes 21.
    ASSERT_EQ(r.warnings.size(), 21u) << "20 problems and a count of the rest";
    EXPECT_NE(r.warnings[20].find("10 more problems"), std::string::npos) << r.warnings[20];
    for (const std::string& w : r.warnings)
        EXPECT_EQ(w.rfind(kSource + ": ", 0), 0u) << w;
}

TEST(EpisodeReader, HugeValuesAreReadOrRefusedWithoutHarm) {
    // 10 shifted left by 20 is 10,485,760 characters. The text is used twice, once in a field that
    // is read and once under NOTE, so a large value that ends up in no checked field must not
    // break the read either.
    const std::string big(10u << 20, 'a');
    const EpisodeRead r =
        Read(R"([{"INDEX": 1, "SCRIPT": {"ENGLISH": ")" + big + R"("}, "NOTE": ")" + big + R"("}])");
    ASSERT_EQ(r.records->size(), 1u);
    EXPECT_EQ(r.records->front().SCRIPT.ENGLISH.size(), big.size());
    EXPECT_TRUE(r.warnings.empty());

    // An integer beyond 64 bits is not lost with its episode: the other values are read.
    const EpisodeRead n = Read(R"([{"INDEX": 123456789012345678901234567890, "VIB": 1}, {"INDEX": 2}])");
    ASSERT_EQ(n.records->size(), 2u);
    // The oversized INDEX falls back to 0 while VIB beside it and the following record are read as
    // usual.
    EXPECT_EQ(n.records->front().INDEX, 0);
    EXPECT_EQ(n.records->front().VIB, 1);
    ASSERT_EQ(n.warnings.size(), 1u);
    EXPECT_NE(n.warnings[0].find("[0].INDEX is out of range"), std::string::npos) << n.warnings[0];

    // The three bytes before the bracket are the UTF-8 byte-order mark, which a strict JSON parser
    // would not accept as the start of a list.
    const EpisodeRead bom = Read("\xEF\xBB\xBF[{\"INDEX\": 5}]");
    ASSERT_EQ(bom.records->size(), 1u) << "a byte-order mark is skipped";
    EXPECT_EQ(bom.records->front().INDEX, 5);
}

// ---- the fast reader and the nlohmann reader agree

TEST(EpisodeReader, FastAndNlohmannReadersAgree) {
    // The second sample is kept second on purpose, since the check after the loop refers to it by
    // position. Its largest VIB, 18446744073709551615, still fits an unsigned 64-bit integer, so
    // it tests the range of the field and not that of the number parser.
    const char* samples[] = {
        // a realistic stretch of an episode
        R"([{"INDEX": 1, "SOUND": {"BGM": "bgm_rain", "SFX": ""},
             "BG": {"IMAGE_NAME": "bg_street", "EFFECT": 2, "DURATION": 1.5, "VALUE": 0},
             "SCRIPT": {"KOREAN": "비가 온다.", "ENGLISH": "It is raining.", "SPANISH": "Está lloviendo.",
                        "RUSSIAN": "Идёт дождь.", "TYPE": 2, "SPEED": 0.8}},
            {"INDEX": 2, "CHARACTER": {"CODE": 101, "BODY": 2, "FACE": 5, "MOUTH": true, "EMOTION": 1,
                                       "EFFECT": 2, "POSITION": 1, "DURATION": 0.3},
             "SCRIPT": {"NAME_CODE": 5001, "FACE_CHIP": 3, "KOREAN": "누구야?", "ENGLISH": "Who's there?",
                        "SPANISH": "¿Quién anda ahí?", "RUSSIAN": "Кто там?", "TYPE": 1},
             "SELECT": {"GROUP_CODE": 12, "TIME_LIMIT": 10}, "VIB": 1},
            {"INDEX": 3, "ILLUST": {"TYPE": 1, "IMAGE_NAME": "cut_01", "EFFECT": 13, "DURATION": -1,
                                    "POS_X": 10, "POS_Y": -20, "VALUE": 1.25},
             "SCREEN_EFFECT": {"EFFECT": 21, "DURATION": 0.5, "VALUE": 3},
             "INFERENCE": {"GROUP_CODE": 3, "IMAGE_NAME": "room", "TIME_LIMIT": 30},
             "REWARD": {"TYPE": 1, "ITEM_CODE": 9001, "QTY": 2}, "ESCAPE": 1}])",
        // wrong types, repeated keys, nulls, unknown keys, skipped elements
        R"([{"INDEX": "1", "BG": 5,
             "SCRIPT": {"KOREAN": 7, "ENGLISH": null, "AUTO": 2, "TYPE": "BottomTalkBox"}},
            "text",
            {"INDEX": 2, "INDEX": 3, "CHARACTER": [{"CODE": 1}, {"CODE": "2"}, 3], "UNKNOWN": {"a": [1, 2]}},
            {"CHARACTER": {"FACE": 1e10}, "ILLUST": [], "REWARD": {"QTY": -1.5}, "ESCAPE": "Never"},
            null,
            {"SOUND": {"BGM": 1.5}, "SELECT": {"TIME_LIMIT": "soon"}, "VIB": 18446744073709551615}])",
        // a number beyond 64 bits sends the text to the nlohmann reader: same result by construction,
        // but the fall-back itself must keep the episode rules
        R"([{"INDEX": 1, "CHARACTER": {"CODE": 2}, "SCRIPT": {"ENGLISH": 99999999999999999999999}}])",
        // odd but valid shapes
        R"([])",
        R"([{}, {"CHARACTER": {}}, {"ILLUST": null, "CHARACTER": null}])",
    };
    for (const char* text : samples) {
        SCOPED_TRACE(text);
        const EpisodeRead fast = Read(text);
        const EpisodeRead slow = ReadWithNlohmann(text);
        ASSERT_TRUE(fast.records && slow.records);
        ASSERT_EQ(fast.records->size(), slow.records->size());
        for (size_t i = 0; i < fast.records->size(); ++i) {
            // Comparing the dumped text covers the fields that WriteRecord writes, and a failure
            // prints both versions in full.
            EXPECT_EQ(WriteRecord((*fast.records)[i]).dump(), WriteRecord((*slow.records)[i]).dump())
                << "record " << i;
        }
        // The warnings must match in wording, number and order, so a change to a message or to the
        // order of checks in one reader has to be made in the other as well.
        EXPECT_EQ(fast.warnings, slow.warnings);
    }
    // Two readers that both reported nothing would agree too. This makes sure the sample really
    // produces problems to compare.
    EXPECT_GT(Read(samples[1]).warnings.size(), 8u) << "the second sample exercises the problem paths";
}

// ---- the tables

TEST(StoryTables, ChoiceAndGuessingTablesReadTheirRows) {
    LogCapture log;
    const auto choices =
        ReadSelectTable(R"([{"GROUP_CODE": 12, "SELECT_INDEX": 1201, "BUTTON_INDEX": 40, "AD": true,
        "IF": [{"NEED_TYPE": 1, "NEED_INDEX": 5, "NEED_QTY": 1}], "PAY": {"NEED_INDEX": 9001, "NEED_QTY": 30},
        "REWARD": [{"TYPE": 1, "ITEM_CODE": 7, "QTY": 2}, {"TYPE": 2, "ITEM_CODE": 8, "QTY": 1}]},
        {"GROUP_CODE": 12, "SELECT_INDEX": 1202, "BUTTON_INDEX": 41}])",
                        "Table/Select");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_TRUE(choices[0].AD);
    ASSERT_EQ(choices[0].IF.size(), 1u);
    EXPECT_EQ(choices[0].IF[0].NEED_INDEX, 5);
    EXPECT_EQ(choices[0].PAY.NEED_QTY, 30);
    ASSERT_EQ(choices[0].REWARD.size(), 2u);
    EXPECT_EQ(choices[0].REWARD[1].ITEM_CODE, 8);
    // The second row leaves out REWARD and PAY: the list is empty and the PAY object holds its
    // defaults, with NEED_INDEX 0.
    EXPECT_TRUE(choices[1].REWARD.empty());
    EXPECT_EQ(choices[1].PAY.NEED_INDEX, 0);
    // Must come before the faulty tables below, because the same capture also receives their
    // warnings.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    const auto spots = ReadInferenceTable(R"([{"GROUP_CODE": 3, "INDEX": 1, "X": -100, "Y": 50, "WIDTH": 80,
        "HEIGHT": 60}])",
                                          "Table/Inference");
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0].X, -100);
    EXPECT_EQ(spots[0].HEIGHT, 60);

    // A single reward object is not a list here: only episodes read single objects as lists.
    const auto odd = ReadSelectTable(R"([{"GROUP_CODE": 1, "REWARD": {"ITEM_CODE": 7}}])", "Table/Select");
    ASSERT_EQ(odd.size(), 1u);
    // The same shape would give one entry for CHARACTER in an episode. Here the list stays empty
    // and the warning names the type found, while the row itself is kept.
    EXPECT_TRUE(odd[0].REWARD.empty());
    EXPECT_TRUE(log.Contains("Table/Select: VNSelectData [0].REWARD is an object, expected a list"));
    // Text that is not JSON gives an empty table, so callers of the table readers have no missing
    // value to handle and learn of the failure from the log.
    EXPECT_TRUE(ReadInferenceTable("nope", "Table/Inference").empty());
    EXPECT_TRUE(log.Contains("Table/Inference: the guessing table is not JSON"));
}

// ---- where scripts come from

class VNToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running at the same time out of each
        // other's folders.
        m_Folder = std::filesystem::temp_directory_path() / ("qm-vntools-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder / "Story");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the engine starts.
        std::ofstream(m_Folder / "Story" / "EP_1.json") << R"([{"INDEX": 1}])";
        AssetBundleSetting::Reset();
        EngineConfig c;
        c.resourceFolder = m_Folder.string();
        m_Engine = std::make_unique<HeadlessEngine>(c);
    }
    void TearDown() override {
        // The engine goes first because it was set up to use the folder that is removed below.
        m_Engine.reset();
        AssetBundleSetting::Reset();
        std::filesystem::remove_all(m_Folder);
    }
    std::filesystem::path m_Folder;            // this test's resources
    std::unique_ptr<HeadlessEngine> m_Engine;  // the engine the resource manager lives in
};

TEST_F(VNToolsTest, ScriptsComeFromTheBundleOrTheResourcesFolder) {
    using kRESOURCE_PATH = VNTools::kRESOURCE_PATH;
    EXPECT_EQ(StoryManager::Instance()->GetResourcePath(), kRESOURCE_PATH::AseetBundle)
        << "a new story manager reads from the bundles";
    {
        // The inner block ends this capture before the next load, so its warnings stay apart from
        // those of the later capture.
        LogCapture log;
        EXPECT_FALSE(VNTools::LoadScriptText("Story/EP_1", kRESOURCE_PATH::AseetBundle))
            << "no bundle is open in this build";
        EXPECT_TRUE(log.Contains("Story/EP_1"));
    }
    // The name has no extension, yet the file written in SetUp is EP_1.json. The same name failed
    // with the bundle path above, so only the path argument makes the difference.
    const auto text = VNTools::LoadScriptText("Story/EP_1", kRESOURCE_PATH::ResourcesFolder);
    ASSERT_TRUE(text);
    EXPECT_EQ(ReadEpisode(*text, "Story/EP_1")->front().INDEX, 1);
    LogCapture log;
    // A missing file gives no value and a log line with its name, the same outcome as a bundle
    // that is not open.
    EXPECT_FALSE(VNTools::LoadScriptText("Story/EP_404", kRESOURCE_PATH::ResourcesFolder));
    EXPECT_TRUE(log.Contains("Story/EP_404"));
}

}  // namespace
