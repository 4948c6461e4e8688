// The server record: this build's version entry and the notices of the current language.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/DataConstants.h"
#include "data/ServerData.h"

namespace Quillmoth {
namespace {

using DataTest::J;

// One row of the version test. The BUNDLE_VERSION differs between the entries of a row, so the
// value read back tells which entry was picked.
struct VersionCase {
    const char* name;
    const char* versions;  // the platform's "VERSION" collection
    int expectedBundle;    // BUNDLE_VERSION of this build's entry; -1 for none
};

// These rows hold for a kVERSION of 71. In the first, the codes 70, 71, 71 carry the bundles 3, 4,
// 5: a result of 3 would mean the code was not compared, and 5 that a later match replaced the
// earlier one. In an object the entries are matched by VERSION_CODE, not by key.
const VersionCase kVersionCases[] = {
    {"array",
     R"([{"VERSION_CODE": 70, "BUNDLE_VERSION": 3}, {"VERSION_CODE": 71, "BUNDLE_VERSION": 4, "SERVER_VERSION": 2},
                  {"VERSION_CODE": 71, "BUNDLE_VERSION": 5}])",
     4},
    {"object",
     R"({"a": {"VERSION_CODE": 71, "BUNDLE_VERSION": 6}, "b": {"VERSION_CODE": 72, "BUNDLE_VERSION": 7}})",
     6},
    {"no entry for this build", R"([{"VERSION_CODE": 70, "BUNDLE_VERSION": 3}])", -1},
    {"not a collection", R"(17)", -1},
};

class ServerVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ServerVersions, TheFirstEntryOfThisBuildWins) {
    DataTest::LogCapture log;
    Json answer =
        J(R"({"DT": 1700000000000, "PLATFORM": {"AOS": {"ESSENTIAL_VERSION": 60, "REVIEW_VERSION": 70,
                       "URL": "https://store.example/quillmoth"}}, "NOTICE": {}})");
    // Set after parsing, so that a row can supply an array, an object or a bare number while the
    // rest of the answer stays the same.
    answer["PLATFORM"]["AOS"]["VERSION"] = J(GetParam().versions);
    const ServerData data = ServerData::FromAnswer(answer, "English", DataConstants::kVERSION);
    EXPECT_EQ(data.DT, 1700000000000);
    EXPECT_EQ(data.ESSENTIAL_VERSION, 60);
    EXPECT_EQ(data.URL, "https://store.example/quillmoth");
    EXPECT_FALSE(data.IsReviewMode(DataConstants::kVERSION));
    if (GetParam().expectedBundle < 0) {
        EXPECT_FALSE(data.VERSION);
    } else {
        // Stops the test when no entry was found, before the next line reads through VERSION.
        ASSERT_TRUE(data.VERSION);
        EXPECT_EQ(data.VERSION->BUNDLE_VERSION, GetParam().expectedBundle);
    }
}

INSTANTIATE_TEST_SUITE_P(Collections, ServerVersions, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "no entry for this build" becomes no_entry_for_this_build. Names
                             // must stay distinct after the replacement. The cast keeps a negative
                             // char away from isalnum, where it is undefined.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(ServerNotices, OnlyTheCurrentLanguagesNoticesAreKept) {
    const Json answer = J(R"({"DT": 1, "PLATFORM": {"AOS": {"REVIEW_VERSION": 71, "VERSION": []}},
        "NOTICE": {"English": [{"IMAGE_PATH": "en_1.png", "ORDER_BY_ASC": 2}, {"IMAGE_PATH": "en_2.png", "ORDER_BY_ASC": 1}],
                   "Korean": [{"IMAGE_PATH": "ko_1.png"}]}})");
    const ServerData korean = ServerData::FromAnswer(answer, "Korean", DataConstants::kVERSION);
    ASSERT_EQ(korean.NOTICE.size(), 1u);
    EXPECT_EQ(korean.NOTICE[0].IMAGE_PATH, "ko_1.png");
    const ServerData english = ServerData::FromAnswer(answer, "English", DataConstants::kVERSION);
    ASSERT_EQ(english.NOTICE.size(), 2u);
    // The order of the answer is kept: en_2.png stays second although its ORDER_BY_ASC is the
    // lower one.
    EXPECT_EQ(english.NOTICE[1].IMAGE_PATH, "en_2.png");
    // A language without notices gives an empty list, with no fallback to English.
    EXPECT_TRUE(ServerData::FromAnswer(answer, "Spanish", DataConstants::kVERSION).NOTICE.empty());
    // REVIEW_VERSION equals this build's code, which is enough even though the VERSION list is
    // empty.
    EXPECT_TRUE(english.IsReviewMode(DataConstants::kVERSION));
}

TEST(ServerNotices, AnAnswerWithoutPlatformOrNoticeStillGivesTheTime) {
    const ServerData data = ServerData::FromAnswer(J(R"({"DT": 42})"), "English", DataConstants::kVERSION);
    EXPECT_EQ(data.DT, 42);
    EXPECT_FALSE(data.VERSION);
    EXPECT_TRUE(data.NOTICE.empty());
}

}  // namespace
}  // namespace Quillmoth
