// The merge rules of server answers, as (state before, answer, state after).
#include <gtest/gtest.h>

#include "DataTestSupport.h"

namespace Quillmoth {
namespace {

using DataTest::J;

// The state every case starts from (a sign-in answer).
constexpr const char* kBefore = R"({
  "DT": 1000, "NAME": "Ada",
  "ITEM": {"200": {"ITEM_CODE": 200, "QTY": 100, "DT": 0}, "201": {"ITEM_CODE": 201, "QTY": 3, "DT": 0}},
  "USED_ITEM": {"200": {"ITEM_CODE": 200, "QTY": 40, "DT": 0}},
  "STORY": {"SCENE_NUMBER": 2, "REWARD_SCENE_NUMBER": 0, "ROUND": 0,
            "CLEAR": {"101": {"INDEX": 101, "ROUND": 0, "DT": 5, "SELECT": {"1011": 5}}},
            "CRITICAL": {"102": true},
            "FAVOR": {"2": {"INDEX": 2, "QTY": 10}},
            "GIFT": {"2": {"501": 0}},
            "PURCHASE_SELECT": {"2011": {"INDEX": 2011, "DT": 0}},
            "PURCHASE_STORY": {}},
  "SHARE": {"CLOTHES": {"401": {"TYPE": 0, "INDEX": 401, "INSTAGRAM_DT": 9, "TWITTER_DT": 0}}, "ILLUST": {}},
  "MAIL": {"123": {"MAIL_ID": 123}, "124": {"MAIL_ID": 124}}
})";

// The members point to string literals, so the copies that gtest makes of a case stay valid. Both
// JSON texts are parsed inside the test, where a malformed one fails with its text shown.
struct MergeCase {
    const char* name;
    const char* answer;    // a later answer
    const char* expected;  // the parts of the sign-in form after it (each named collection whole)
};

// Each case starts from a fresh state, so their order does not matter. Null has no single meaning:
// for CLEAR, CRITICAL and FAVOR it empties the collection, while for one item it is ignored.
// Entries may be partial: share 401 sent with only TWITTER_DT 11 keeps its INSTAGRAM_DT 9, and
// used item 211 sent with only QTY 1 takes its ITEM_CODE from the key. GIFT keeps just the gift
// keys, so a 1 in the answer is read back as 0.
const MergeCase kCases[] = {
    {"an item is overwritten by its code", R"({"ITEM": {"200": {"ITEM_CODE": 200, "QTY": 150, "DT": 7}}})",
     R"({"ITEM": {"200": {"ITEM_CODE": 200, "QTY": 150, "DT": 7}, "201": {"ITEM_CODE": 201, "QTY": 3, "DT": 0}}})"},
    {"a new code is appended", R"({"ITEM": {"211": {"ITEM_CODE": 211, "QTY": 5, "DT": 0}}})",
     R"({"ITEM": {"200": {"ITEM_CODE": 200, "QTY": 100, "DT": 0}, "201": {"ITEM_CODE": 201, "QTY": 3, "DT": 0},
                  "211": {"ITEM_CODE": 211, "QTY": 5, "DT": 0}}})"},
    {"a code that is not a number is skipped",
     R"({"ITEM": {"gems": {"ITEM_CODE": 200, "QTY": 999, "DT": 0}}})",
     R"({"ITEM": {"200": {"ITEM_CODE": 200, "QTY": 100, "DT": 0}, "201": {"ITEM_CODE": 201, "QTY": 3, "DT": 0}}})"},
    {"a null item is malformed: the held entry stays", R"({"ITEM": {"200": null, "201": [1]}})",
     R"({"ITEM": {"200": {"ITEM_CODE": 200, "QTY": 100, "DT": 0}, "201": {"ITEM_CODE": 201, "QTY": 3, "DT": 0}}})"},
    {"a quantity of 0 stays listed", R"({"ITEM": {"201": {"ITEM_CODE": 201, "QTY": 0, "DT": 3}}})",
     R"({"ITEM": {"200": {"ITEM_CODE": 200, "QTY": 100, "DT": 0}, "201": {"ITEM_CODE": 201, "QTY": 0, "DT": 3}}})"},
    {"used items merge the same way", R"({"USED_ITEM": {"200": {"QTY": 70}, "211": {"QTY": 1}}})",
     R"({"USED_ITEM": {"200": {"ITEM_CODE": 200, "QTY": 70, "DT": 0}, "211": {"ITEM_CODE": 211, "QTY": 1, "DT": 0}}})"},
    {"CLEAR entries merge by direction",
     R"({"STORY": {"CLEAR": {"102": {"INDEX": 102, "ROUND": 0, "DT": 8, "SELECT": {"2011": 8, "2021": 8}}}}})",
     R"({"STORY": {"CLEAR": {"101": {"INDEX": 101, "ROUND": 0, "DT": 5, "SELECT": {"1011": 5}},
                             "102": {"INDEX": 102, "ROUND": 0, "DT": 8, "SELECT": {"2011": 8, "2021": 8}}}}})"},
    {"a cleared direction cleared again takes the new choices",
     R"({"STORY": {"CLEAR": {"101": {"INDEX": 101, "ROUND": 1, "DT": 9, "SELECT": {"1012": 9}}}}})",
     R"({"STORY": {"CLEAR": {"101": {"INDEX": 101, "ROUND": 1, "DT": 9, "SELECT": {"1012": 9}}}}})"},
    {"CLEAR null empties the clears", R"({"STORY": {"CLEAR": null}})", R"({"STORY": {"CLEAR": {}}})"},
    {"CLEAR absent keeps the clears; the scalars change", R"({"STORY": {"SCENE_NUMBER": 3, "ROUND": 1}})",
     R"({"STORY": {"SCENE_NUMBER": 3, "ROUND": 1,
                   "CLEAR": {"101": {"INDEX": 101, "ROUND": 0, "DT": 5, "SELECT": {"1011": 5}}}}})"},
    {"a CRITICAL result once known never changes", R"({"STORY": {"CRITICAL": {"102": false, "103": false}}})",
     R"({"STORY": {"CRITICAL": {"102": true, "103": false}}})"},
    {"CRITICAL null empties the results", R"({"STORY": {"CRITICAL": null}})",
     R"({"STORY": {"CRITICAL": {}}})"},
    {"TEMP_FAVOR and TEMP_REWARD are discarded",
     R"({"STORY": {"TEMP_FAVOR": {"2": {"QTY": 99}}, "TEMP_REWARD": {"200": {"QTY": 9}}}})",
     R"({"STORY": {"FAVOR": {"2": {"INDEX": 2, "QTY": 10}}, "SCENE_NUMBER": 2}, "ITEM": {
        "200": {"ITEM_CODE": 200, "QTY": 100, "DT": 0}, "201": {"ITEM_CODE": 201, "QTY": 3, "DT": 0}}})"},
    {"FAVOR is overwritten per character, GIFT adds the new gifts",
     R"({"STORY": {"FAVOR": {"2": {"QTY": 25}, "3": {"QTY": 5}}, "GIFT": {"2": {"501": 1, "510": 1}, "3": {"502": 1}}}})",
     R"({"STORY": {"FAVOR": {"2": {"INDEX": 2, "QTY": 25}, "3": {"INDEX": 3, "QTY": 5}},
                   "GIFT": {"2": {"501": 0, "510": 0}, "3": {"502": 0}}}})"},
    {"FAVOR null empties it, GIFT absent keeps it", R"({"STORY": {"FAVOR": null}})",
     R"({"STORY": {"FAVOR": {}, "GIFT": {"2": {"501": 0}}}})"},
    {"bought options and stories are added once",
     R"({"STORY": {"PURCHASE_SELECT": {"2011": {}, "3012": {}}, "PURCHASE_STORY": {"102": {}}}})",
     R"({"STORY": {"PURCHASE_SELECT": {"2011": {"INDEX": 2011, "DT": 0}, "3012": {"INDEX": 3012, "DT": 0}},
                   "PURCHASE_STORY": {"102": {"INDEX": 102, "DT": 0}}}})"},
    {"shares merge by kind and index",
     R"({"SHARE": {"CLOTHES": {"401": {"TWITTER_DT": 11}}, "ILLUST": {"102": {"INDEX": 102, "INSTAGRAM_DT": 12}}}})",
     R"({"SHARE": {"CLOTHES": {"401": {"TYPE": 0, "INDEX": 401, "INSTAGRAM_DT": 9, "TWITTER_DT": 11}},
                   "ILLUST": {"102": {"TYPE": 1, "INDEX": 102, "INSTAGRAM_DT": 12, "TWITTER_DT": 0}}}})"},
    {"scalars and records outside the collections are overwritten",
     R"({"NAME": "", "PREV_NAME": "Ada", "MISSION": {"INDEX": 2, "EDDT": 50}, "DT": 2000})",
     R"({"NAME": "", "PREV_NAME": "Ada", "MISSION": {"INDEX": 2, "EDDT": 50, "AD_EDDT": 0}, "DT": 2000})"},
};

class MergeRules : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeRules, StateAfterTheAnswer) {
    const MergeCase& c = GetParam();
    // Takes over the log sink for the length of the test, so the warnings that malformed entries
    // cause are collected instead of going to the previous sink. They are not checked here.
    DataTest::LogCapture log;
    PlayerState state;
    // ASSERT stops the case if the starting state is refused, since a merge result would then say
    // nothing.
    ASSERT_TRUE(state.SetUserData(J(kBefore)));
    ASSERT_TRUE(state.ApplyAnswer(J(c.answer)));
    // The state is written back in the form of a sign-in answer, so it can be compared with JSON
    // shaped like kBefore. Parts that a case does not name are not compared.
    DataTest::ExpectParts(state.ToSignInAnswer(), J(c.expected));
}

// gtest accepts only letters, digits and underscores in these names, so "a quantity of 0 stays
// listed" becomes a_quantity_of_0_stays_listed. The results must also be unique: two names that
// differ only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Answers, MergeRules, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // The cast below matters because isalnum is undefined for negative values, which a plain char
    // can hold.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(MergeRulesItems, ANullItemIsWarnedAboutAndNeverDeletes) {
    DataTest::LogCapture log;
    PlayerState state;
    ASSERT_TRUE(state.SetUserData(J(kBefore)));
    // ParseToItem takes the content of "ITEM", not the whole answer, so the codes are the top
    // level here.
    state.ParseToItem(J(R"({"200": null})"), true);
    EXPECT_EQ(state.GetItemQty(200), 100);
    // The warning is matched by its text, including the path to the entry, so rewording it in the
    // parser means changing this line too.
    EXPECT_TRUE(log.Has("ITEM.200: is null, a malformed entry; the held entry is kept"));
}

TEST(MergeRulesMail, NullDeletesOneMailAndTheLobbyRechecksEvenForAnEmptyObject) {
    DataTest::RecordingObserver observer;
    PlayerState state;
    state.SetObserver(&observer);
    ASSERT_TRUE(state.SetUserData(J(kBefore)));
    // The sign-in may already have asked for mail checks, so the later counts are measured from
    // this value.
    const int checks = observer.mailChecks;

    // Mail 123 is removed, and 124 moves up to index 0.
    state.ParseToMail(J(R"({"123": null})"));
    ASSERT_EQ(state.GetUserData()->MAIL.size(), 1u);
    EXPECT_EQ(state.GetUserData()->MAIL[0].MAIL_ID, 124);
    EXPECT_EQ(observer.mailChecks, checks + 1);

    // Nothing in the list changes, yet the observer is called again.
    state.ParseToMail(J("{}"));
    EXPECT_EQ(observer.mailChecks, checks + 2);

    // An update overwrites its mail in place; a new mail goes last.
    state.ParseToMail(
        J(R"({"125": {"MAIL_ID": 125, "TYPE": 11, "SHOP_INDEX": "302"}, "124": {"OPEN_DT": 77}})"));
    // The answer names 125 before 124, but 124 was already held and keeps its place at the front,
    // while 125 is appended. Position therefore depends on what was held, not on the order of the
    // answer.
    ASSERT_EQ(state.GetUserData()->MAIL.size(), 2u);
    EXPECT_EQ(state.GetUserData()->MAIL[0].OPEN_DT, 77);
    EXPECT_EQ(state.GetLastMailData()->MAIL_ID, 125);
    EXPECT_EQ(state.GetLastMailData()->TYPE, MailData::kTYPE::InApp);
    EXPECT_TRUE(state.IsNewMail());  // 125 is unread
    // Only OPEN_DT is sent. With 124 opened at 77 and 125 now at 5, no unread mail is left.
    state.ParseToMail(J(R"({"125": {"OPEN_DT": 5}})"));
    EXPECT_FALSE(state.IsNewMail());
}

TEST(MergeRulesObtain, ReceivedIsTheNewTotalMinusWhatWasHeld) {
    PlayerState state;
    ASSERT_TRUE(state.SetUserData(J(kBefore)));
    const Json answer = J(R"({"OBTAIN_ITEM": {"211": {"ITEM_CODE": 211, "QTY": 4, "DT": 0},
                                             "200": {"ITEM_CODE": 200, "QTY": 150, "DT": 0}},
                             "ITEM": {"200": {"ITEM_CODE": 200, "QTY": 150, "DT": 0},
                                      "211": {"ITEM_CODE": 211, "QTY": 4, "DT": 0}}})");
    // This has to run before ApplyAnswer, because gains are measured against the amounts still
    // held. Item 200 goes from 100 to 150, a gain of 50, and item 211 was not held, so its whole 4
    // counts. Once the answer was applied, the same subtraction would give 0 for both.
    const auto queue = state.ParseToObtainItem(answer["OBTAIN_ITEM"]);
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->size(), 2u);
    // Answer order, each gain = total - held before.
    EXPECT_EQ((*queue)[0].ITEM_CODE, 211);
    EXPECT_EQ((*queue)[0].QTY, 4);
    EXPECT_EQ((*queue)[1].ITEM_CODE, 200);
    EXPECT_EQ((*queue)[1].QTY, 50);
    ASSERT_TRUE(state.ApplyAnswer(answer));
    // The amount is 150 and not 250: the answer carries totals that replace the held ones, and its
    // OBTAIN_ITEM part is not added on top.
    EXPECT_EQ(state.GetItemQty(200), 150);
    EXPECT_FALSE(state.ParseToObtainItem(Json()));  // no "OBTAIN_ITEM": no queue
}

// The observer is attached before the sign-in, so the zero sum below shows that SetUserData itself
// raised none of the three counter calls.
TEST(MergeRulesItems, EffectsNotifyTheCounterBarOncePerCurrency) {
    DataTest::RecordingObserver observer;
    PlayerState state;
    state.SetObserver(&observer);
    ASSERT_TRUE(state.SetUserData(J(kBefore)));
    EXPECT_EQ(observer.cash + observer.hint + observer.ticket, 0);  // the sign-in applies items quietly
    // Four items change but each of the three counters is called once, so item 401 adds no call to
    // any of them.
    state.ParseToItem(J(R"({"200": {"QTY": 1}, "201": {"QTY": 1}, "211": {"QTY": 1}, "401": {"QTY": 1}})"),
                      true);
    EXPECT_EQ(observer.cash, 1);
    EXPECT_EQ(observer.hint, 1);
    EXPECT_EQ(observer.ticket, 1);
    // With false as the second argument the item is applied without the counter call, and cash
    // stays at 1.
    state.ParseToItem(J(R"({"200": {"QTY": 2}})"), false);
    EXPECT_EQ(observer.cash, 1);
}

TEST(MergeRulesItems, AdRemoveSetsTheFlagRecordsOnePurchaseAndANewSignInClearsIt) {
    DataTest::RecordingObserver observer;
    ServerClock clock;
    clock.SetServerDT(1'700'000'000'000);
    PlayerState state;
    state.SetObserver(&observer);
    // The tables and the clock are attached before the item arrives, since the purchase limit of
    // entry 202 comes from the tables and a purchase record carries a time.
    state.SetTables(&DataTest::SampleTables());
    state.SetClock(&clock);
    ASSERT_TRUE(state.SetUserData(J(kBefore)));
    EXPECT_FALSE(state.IsAdFree());

    state.ParseToItem(J(R"({"202": {"ITEM_CODE": 202, "QTY": 1, "DT": 0}})"), true);
    EXPECT_TRUE(state.IsAdFree());
    // No purchase was sent to the state: the record comes from receiving the item alone.
    EXPECT_EQ(state.GetPurchaseHistory().Count(202), 1);
    // Entry 202 may be bought once: owning the item again adds no second record.
    state.ParseToItem(J(R"({"202": {"ITEM_CODE": 202, "QTY": 1, "DT": 0}})"), true);
    EXPECT_EQ(state.GetPurchaseHistory().Count(202), 1);

    // kBefore holds no item 202, so the repeated sign-in must clear both the flag and the history,
    // and the observer's last report has to be false.
    ASSERT_TRUE(state.SetUserData(J(kBefore)));
    EXPECT_FALSE(state.IsAdFree());
    EXPECT_EQ(state.GetPurchaseHistory().Count(202), 0);
    EXPECT_EQ(observer.adFree.back(), false);

    // In review mode the item still removes advertisements but records no purchase.
    state.SetReviewMode(true);
    state.ParseToItem(J(R"({"202": {"ITEM_CODE": 202, "QTY": 1, "DT": 0}})"), true);
    // The sign-in above left the flag false, so true can only come from the item received in
    // review mode.
    EXPECT_TRUE(state.IsAdFree());
    EXPECT_EQ(state.GetPurchaseHistory().Count(202), 0);
}

TEST(MergeRulesPurchase, RecordsAreAddedPerTimeAndDeduplicatedByTransaction) {
    PlayerState state;
    ASSERT_TRUE(state.SetUserData(J(kBefore)));
    // The outer key is the one later passed to Find, the inner key is the time and the value is
    // the transaction. The key "x" is not a number; it sits beside valid records and must not stop
    // them from being read.
    state.ParseToPurchase(J(R"({"341": {"1000": "t1", "2000": "t2"}, "x": {"1": "t"}})"));
    state.ParseToPurchase(J(R"({"341": {"3000": "t1", "4000": ""}})"));  // t1 again: not added
    const auto* list = state.GetPurchaseHistory().Find(341);
    // ASSERT guards the dereferences below, as Find can return null.
    ASSERT_NE(list, nullptr);
    // Four records were sent for 341 and three remain: 1000, 2000 and 4000. The one at 3000 is
    // dropped because t1 is already known, although its time is new. The one at 4000 has an empty
    // transaction and is still added, so index 2 holds 4000.
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[2].DT, 4000);
}

}  // namespace
}  // namespace Quillmoth
