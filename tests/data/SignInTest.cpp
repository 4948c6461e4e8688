// A whole sign-in answer through the data library alone (this program links nothing else).
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/DataConstants.h"

namespace Quillmoth {
namespace {

using DataTest::J;

// Reads the stored answer anew for each caller, so a test may change its copy. EXPECT is used
// because ASSERT cannot return from a function with a result; a file that cannot be read is
// reported, and an empty text is parsed instead of reading through the empty value.
Json SignInAnswer() {
    auto text = DataTest::ReadText(std::string(QM_SOURCE_DIR) + "/tests/data/answers/SignIn.json");
    EXPECT_TRUE(text);
    return ParseJson(text ? *text : "");
}

// Gives each test a fresh PlayerState wired to the sample tables, a clock and a recording
// observer, all passed by address. No user data is set here, so a test that needs a signed-in
// player calls SetUserData first.
class SignIn : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.SetServerDT(1767571234567);  // 2026-01-05 00:00:34.567 UTC
        // Sets the zone on the clock itself, so the day tests do not depend on the TZ of the
        // machine.
        m_Clock.SetFixedUtcOffset(9 * 3600 * 1000);
        m_State.SetTables(&DataTest::SampleTables());
        m_State.SetClock(&m_Clock);
        m_State.SetObserver(&m_Observer);
    }
    ServerClock m_Clock;
    PlayerState m_State;
    DataTest::RecordingObserver m_Observer;
};

TEST_F(SignIn, TheSampleTablesReadWithoutProblems) {
    // Adds one failure for each issue, so a single run lists every problem in the tables.
    for (const TableIssue& issue : DataTest::SampleTables().Issues())
        ADD_FAILURE() << issue.Text();
    for (const TableSet::kSHEET sheet : TableSet::AllSheets())
        EXPECT_TRUE(DataTest::SampleTables().IsLoaded(sheet));
}

TEST_F(SignIn, AWholeAnswerBecomesThePlayersState) {
    DataTest::LogCapture log;
    ASSERT_TRUE(m_State.SetUserData(SignInAnswer()));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
    const UserData& u = *m_State.GetUserData();
    EXPECT_EQ(u.NAME, "Ada");
    EXPECT_EQ(u.DT, 1767571234567);
    EXPECT_EQ(u.AD.SHOP_AD_COUNT, 2);
    EXPECT_EQ(u.CLOTHES_INDEX, 401);
    ASSERT_EQ(u.SELECT.size(), 2u);
    EXPECT_EQ(u.SELECT[1].INDEX, 2012);

    EXPECT_EQ(m_State.GetItemQty(200), 345);
    EXPECT_EQ(m_State.GetUsedItemQty(200), 120);
    EXPECT_TRUE(m_State.HasItemQty(201, 4));
    // Exactly 4 are held: the line above meets the limit and this one is one short.
    EXPECT_FALSE(m_State.HasItemQty(201, 5));
    EXPECT_EQ(m_State.GetUserItems(ItemData::kTYPE::Puzzle).size(), 3u);  // 604 is held with 0
    // Each held piece counts its quantity less one: 0 + 2 + 1 = 3. The piece held with 0 adds
    // nothing, not -1.
    EXPECT_EQ(m_State.GetDuplicatePuzzlePieceQty(), 3);                   // 1, 3, 2 held
    EXPECT_EQ(m_State.GetFavor(2), 35);
    EXPECT_TRUE(m_State.IsClearStory(102));
    EXPECT_FALSE(m_State.IsClearStory(101));  // cleared in round 0; the story is in round 1
    EXPECT_TRUE(m_State.IsClearStoryAll(101));
    EXPECT_TRUE(m_State.IsSelectedIndex(102, 2021));
    EXPECT_TRUE(m_State.IsSelectedIndex(101, 1011));
    EXPECT_FALSE(m_State.IsSelectedIndex(101, 1012));
    EXPECT_TRUE(m_State.IsEarnEpisodeReward());
    EXPECT_TRUE(m_State.IsPurchaseStoryAll(102));
    EXPECT_TRUE(m_State.HasSelect(1011));
    EXPECT_TRUE(m_State.HasInstagramShare(UserShareData::kTYPE::Clothes, 401));
    EXPECT_FALSE(m_State.HasTwitterShare(UserShareData::kTYPE::Clothes, 401));
    EXPECT_EQ(m_State.IsUsableGiftItem(501, 2), PlayerState::kGIFT_STATE::Duplicate);
    EXPECT_TRUE(m_State.IsNewMail());
    ASSERT_EQ(m_State.GetValidMailList().size(), 1u);
    EXPECT_EQ(m_State.GetLastMailData()->MAIL_ID, 9002);
    const MailData& welcome = m_State.GetUserData()->MAIL[0];
    EXPECT_EQ(welcome.GetCurrentLocalizationData("Korean")->TITLE, "환영해요");
    // Mail text falls back to another language when the wanted one has none, unlike the notices of
    // the server record.
    EXPECT_EQ(welcome.GetCurrentLocalizationData("Spanish")->TITLE, "Welcome");
    EXPECT_EQ(m_State.GetPurchaseHistory().Count(302), 1);
    EXPECT_EQ(m_State.GetRemainMissionSeconds(), 3600);
    // The attendance was taken on 2026-01-04 at 09:00 in the player's zone; now is 09:00 the next day.
    EXPECT_TRUE(m_State.IsValidAttendance());
    // Only a lower bound: the number of purchase notices during a sign-in is left open, while the
    // mail check must come exactly once.
    EXPECT_GE(m_Observer.purchases, 1);
    EXPECT_EQ(m_Observer.mailChecks, 1);
}

// Compares two written forms, not the sample file, so the writer may choose its own layout as long
// as reading it back loses nothing. The second PlayerState gets no tables, clock or observer, so
// reading and writing the user data must work without them.
TEST_F(SignIn, TheSignInFormReadsBackToTheSameState) {
    ASSERT_TRUE(m_State.SetUserData(SignInAnswer()));
    const Json first = m_State.ToSignInAnswer();
    PlayerState again;
    ASSERT_TRUE(again.SetUserData(first));
    EXPECT_EQ(again.ToSignInAnswer(), first);
}

TEST_F(SignIn, AnAnswerWithoutTheKeysEveryStateHasIsRefused) {
    ASSERT_TRUE(m_State.SetUserData(SignInAnswer()));
    const Json before = m_State.ToSignInAnswer();
    // The second answer holds all the needed keys, so only its ERROR can refuse it. The next three
    // each lack one of ITEM, STORY and DT; the last two have the wrong JSON type, for ITEM and for
    // the whole answer.
    const char* refused[] = {
        R"({"ERROR": {"CODE": 1001}})",
        R"({"ERROR": {"CODE": 9000}, "DT": 5, "ITEM": {}, "STORY": {}})",
        R"({"DT": 5, "STORY": {}})",
        R"({"DT": 5, "ITEM": {}})",
        R"({"ITEM": {}, "STORY": {}})",
        R"({"DT": 5, "ITEM": [], "STORY": {}})",
        R"([1, 2])",
    };
    for (const char* answer : refused) {
        // A new capture for each answer, so a warning from an earlier one cannot satisfy the check
        // below.
        DataTest::LogCapture log;
        EXPECT_FALSE(m_State.SetUserData(J(answer))) << answer;
        EXPECT_FALSE(log.warnings.empty()) << answer;
        // A refused answer must leave the earlier state whole, with no part of it already
        // replaced.
        EXPECT_EQ(m_State.ToSignInAnswer(), before) << answer;
    }
    // The smallest answer that holds them is a state.
    EXPECT_TRUE(m_State.SetUserData(J(R"({"DT": 5, "ITEM": {}, "STORY": {}})")));
    // A sign-in replaces the state instead of merging into it: the 345 held before are gone.
    EXPECT_EQ(m_State.GetItemQty(200), 0);
}

TEST_F(SignIn, LaterAnswersWithAnErrorOrBeforeASignInAreNotApplied) {
    DataTest::LogCapture log;
    // There is no state to change before the first sign-in, so even a well-formed answer returns
    // false.
    EXPECT_FALSE(m_State.ApplyAnswer(J(R"({"ITEM": {"200": {"QTY": 5}}})")));
    ASSERT_TRUE(m_State.SetUserData(SignInAnswer()));
    // An ERROR refuses the whole answer, so the quantity of 5 beside it is not taken.
    EXPECT_FALSE(m_State.ApplyAnswer(J(R"({"ERROR": {"CODE": 9000}, "ITEM": {"200": {"QTY": 5}}})")));
    EXPECT_EQ(m_State.GetItemQty(200), 345);
}

// Index 0 means that no mission is stored. The pick made for display is kept apart from the stored
// index, so that neither the user data nor the written form reports a mission the server did not
// give.
TEST_F(SignIn, AStoredMissionOfZeroIsPickedForDisplayOnly) {
    Json answer = SignInAnswer();
    answer["MISSION"] = J(R"({"INDEX": 0, "EDDT": 0, "AD_EDDT": 0})");
    ASSERT_TRUE(m_State.SetUserData(answer));
    Random random(7);
    const int shown = m_State.GetDisplayMissionIndex(random);
    EXPECT_NE(shown, 0);
    ASSERT_NE(m_State.GetCurrentMissionData(random), nullptr);
    // The generator is passed again, but the first pick must be reused; a new draw could change
    // the mission on screen between two calls.
    EXPECT_EQ(m_State.GetDisplayMissionIndex(random), shown);  // kept until the server answers
    EXPECT_EQ(m_State.GetUserData()->MISSION.INDEX, 0);        // what a request sends
    EXPECT_EQ(m_State.ToSignInAnswer()["MISSION"]["INDEX"], 0);
    // The stored index is now 3, not 0, so it takes the place of the pick.
    ASSERT_TRUE(m_State.ApplyAnswer(J(R"({"MISSION": {"INDEX": 3}})")));
    EXPECT_EQ(m_State.GetDisplayMissionIndex(random), 3);
}

}  // namespace
}  // namespace Quillmoth
