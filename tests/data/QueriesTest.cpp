// The queries that decide gameplay, on the sample tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "DataTestSupport.h"
#include "data/DataConstants.h"

namespace Quillmoth {
namespace {

using DataTest::J;

class Queries : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "KST-9", 1);  // a fixed zone: local midnight is 15:00 UTC
        tzset();
        m_Clock.SetServerDT(kNow);
        m_Clock.SetTickSource(&m_Tick);
        m_State.SetTables(&DataTest::SampleTables());
        m_State.SetClock(&m_Clock);
        m_State.SetObserver(&m_Observer);
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
    void SignIn(const char* extra = "{}") {
        Json answer = J(R"({"DT": 1, "ITEM": {}, "STORY": {"ROUND": 1, "CLEAR": {
            "101": {"INDEX": 101, "ROUND": 0, "DT": 1767000000000},
            "102": {"INDEX": 102, "ROUND": 1, "DT": 1767220000000}}}})");
        answer.update(J(extra), true);
        ASSERT_TRUE(m_State.SetUserData(answer));
    }

    static constexpr int64_t kNow = 1767225600000;  // 2026-01-01 00:00 UTC = 09:00 in Seoul
    ManualTick m_Tick;
    ServerClock m_Clock;
    PlayerState m_State;
    DataTest::RecordingObserver m_Observer;
};

TEST_F(Queries, ClearedInThisRoundAgainstClearedInAnyRound) {
    SignIn();
    EXPECT_FALSE(m_State.IsClearStory(101));
    EXPECT_TRUE(m_State.IsClearStoryAll(101));
    EXPECT_TRUE(m_State.IsClearStory(102));
    EXPECT_FALSE(m_State.IsClearStoryAll(103));
    // A new round: nothing is cleared in it, everything stays cleared in some round.
    ASSERT_TRUE(m_State.ApplyAnswer(J(R"({"STORY": {"ROUND": 2, "SCENE_NUMBER": 0}})")));
    EXPECT_FALSE(m_State.IsClearStory(102));
    EXPECT_TRUE(m_State.IsClearStoryAll(102));
    ASSERT_TRUE(
        m_State.ApplyAnswer(J(R"({"STORY": {"CLEAR": {"101": {"INDEX": 101, "ROUND": 2, "DT": 5}}}})")));
    EXPECT_TRUE(m_State.IsClearStory(101));
}

TEST_F(Queries, EndingConditions) {
    SignIn(
        R"({"ITEM": {"402": {"ITEM_CODE": 402, "QTY": 1}}, "STORY": {"ROUND": 1, "FAVOR": {"2": {"QTY": 60}},
               "CLEAR": {"101": {"INDEX": 101, "ROUND": 0}}}})");
    auto row = [](int type, const char* conditions) {
        DirectionData d;
        d.TYPE = static_cast<DirectionData::kTYPE>(type);
        RecordIssues issues;
        ReadRecord(d, J((std::string(R"({"IF": )") + conditions + "}").c_str()), issues);
        return d;
    };
    struct Case {
        int type;
        const char* conditions;
        bool holds;
    } cases[] = {
        {4, "[]", true},                                                       // an ending without conditions
        {7, "[]", true},                                                       // the hidden ending
        {1, "[]", false},                                                      // a main episode is no ending
        {4, R"([{"NEED_TYPE": 1, "NEED_INDEX": 2, "NEED_QTY": 60}])", true},   // favor reached
        {4, R"([{"NEED_TYPE": 1, "NEED_INDEX": 2, "NEED_QTY": 61}])", false},  // favor short
        {4, R"([{"NEED_TYPE": 2, "NEED_INDEX": 402, "NEED_QTY": 1}])", true},  // the costume is owned
        {4, R"([{"NEED_TYPE": 2, "NEED_INDEX": 403, "NEED_QTY": 1}])", false},  // not owned
        {7, R"([{"NEED_TYPE": 3, "NEED_INDEX": 101, "NEED_QTY": 0}])", true},   // cleared in an earlier round
        {7, R"([{"NEED_TYPE": 3, "NEED_INDEX": 103, "NEED_QTY": 0}])", false},
        {4, R"([{"NEED_TYPE": 4, "NEED_INDEX": 2, "NEED_QTY": 0}])", false},  // any other kind fails
        {4, R"([{"NEED_TYPE": 1, "NEED_INDEX": 2, "NEED_QTY": 10}, {"NEED_TYPE": 3, "NEED_INDEX": 103}])",
         false},
    };
    for (const Case& c : cases) {
        const DirectionData d = row(c.type, c.conditions);
        EXPECT_EQ(m_State.IsEndingCondition(&d), c.holds) << c.type << " " << c.conditions;
    }
    EXPECT_FALSE(m_State.IsEndingCondition(nullptr));
    EXPECT_TRUE(m_Observer.shopPrompts.empty());  // the costume test never opens the shop
}

TEST_F(Queries, AttendanceOpensAgainAtLocalMidnight) {
    const int64_t localMidnight = kNow + 15 * 3600 * 1000;  // 2026-01-02 00:00 in Seoul
    SignIn(R"({"ATTENDANCE": {"INDEX": 3, "COUNT": 3, "DT": 0}})");
    EXPECT_TRUE(m_State.IsValidAttendance());  // never taken
    struct Case {
        int64_t last;  // the last attendance
        int64_t now;
        bool valid;
    } cases[] = {
        {localMidnight - 60'000, localMidnight + 60'000, true},      // 23:59 yesterday, 00:01 today
        {localMidnight + 60'000, localMidnight + 3'600'000, false},  // earlier today
        {localMidnight - 86'400'000, localMidnight - 1, false},      // 00:00 and 23:59:59.999 of one day
        {kNow, kNow + 14 * 3600 * 1000, false},                      // same UTC and local day
        {kNow, kNow + 16 * 3600 * 1000, true},                       // same UTC day, next local day
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_State.ApplyAnswer(Json{{"ATTENDANCE", {{"INDEX", 3}, {"COUNT", 3}, {"DT", c.last}}}}));
        m_Tick.Set(static_cast<double>(c.now - kNow) / 1000.0);
        EXPECT_EQ(m_State.IsValidAttendance(), c.valid) << c.last << " -> " << c.now;
    }
}

TEST_F(Queries, DuplicatePuzzlePieces) {
    struct Case {
        const char* items;
        int duplicates;
    } cases[] = {
        {R"({"601": {"QTY": 1}, "602": {"QTY": 3}, "603": {"QTY": 2}})", 3},
        {R"({"601": {"QTY": 1}, "602": {"QTY": 0}})", 0},
        {R"({"200": {"QTY": 50}, "604": {"QTY": 5}})", 4},  // gems are no pieces
    };
    for (const Case& c : cases) {
        Json answer = J(R"({"DT": 1, "STORY": {}})");
        answer["ITEM"] = J(c.items);
        ASSERT_TRUE(m_State.SetUserData(answer));
        EXPECT_EQ(m_State.GetDuplicatePuzzlePieceQty(), c.duplicates) << c.items;
    }
}

TEST_F(Queries, GiftStates) {
    SignIn(R"({"STORY": {"GIFT": {"2": {"501": 1}}}})");
    using S = PlayerState::kGIFT_STATE;
    EXPECT_EQ(m_State.IsUsableGiftItem(999, 2), S::InvalidItem);
    EXPECT_EQ(m_State.IsUsableGiftItem(501, 2), S::Duplicate);
    EXPECT_EQ(m_State.IsUsableGiftItem(502, 3), S::Usable);         // Dorian's gift to Dorian
    EXPECT_EQ(m_State.IsUsableGiftItem(502, 2), S::InvalidTarget);  // Dorian's gift to Ren
    EXPECT_EQ(m_State.IsUsableGiftItem(510, 5), S::Usable);         // a gift for anyone
}

TEST_F(Queries, TimedPackageWindows) {
    // Package 322 opens with the clear of direction 102 (VALUE 30022) for 172800 s (30023).
    const int64_t clearDT = kNow - 3600 * 1000;
    SignIn((R"({"STORY": {"CLEAR": {"102": {"INDEX": 102, "ROUND": 1, "DT": )" + std::to_string(clearDT) +
            "}}}}")
               .c_str());
    EXPECT_EQ(m_State.GetStoryPackagePurchasableDT(322), 172800 - 3600);
    EXPECT_EQ(m_State.GetStoryPackagePurchasableDT(323), -1);  // direction 103 not cleared
    EXPECT_EQ(m_State.GetStoryPackagePurchasableDT(301), -1);  // not a timed package
    m_Tick.Set(172800.0 - 3600.0 + 10.5);
    EXPECT_EQ(m_State.GetStoryPackagePurchasableDT(322), -10);  // expired: negative, truncated
    m_Tick.Set(0.0);
    m_State.ParseToPurchase(J(R"({"322": {"1767225000000": "tx"}})"));  // bought once: the limit is reached
    EXPECT_EQ(m_State.GetStoryPackagePurchasableDT(322), -1);
    m_State.SetReviewMode(true);
    for (int index : {301, 322, 323})
        EXPECT_EQ(m_State.GetStoryPackagePurchasableDT(index), 86400);
}

TEST_F(Queries, MissionTimeAndReward) {
    SignIn((R"({"MISSION": {"INDEX": 1, "EDDT": )" + std::to_string(kNow - 400) + "}}").c_str());
    EXPECT_EQ(m_State.GetRemainMissionSeconds(), 0);  // 400 ms past: truncated toward zero
    m_Tick.Set(1.5);
    EXPECT_EQ(m_State.GetRemainMissionSeconds(), -1);
    // Mission 1 rewards gems (60), a hint (30) and a piece (10): every draw is one of them, by weight.
    Random random(3);
    std::map<int, int> drawn;
    for (int i = 0; i < 2000; ++i) {
        auto reward = m_State.GetCurrentMissionReward(random);
        ASSERT_TRUE(reward);
        ++drawn[reward->ITEM_CODE];
    }
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_GT(drawn[200], drawn[201]);
    EXPECT_GT(drawn[201], drawn[601]);
}

TEST_F(Queries, AShortPaymentWithThePromptAsksTheShop) {
    SignIn(R"({"ITEM": {"200": {"QTY": 10}}})");
    EXPECT_TRUE(m_State.HasItemQty(200, 10, true));
    EXPECT_FALSE(m_State.HasItemQty(200, 11, false));
    EXPECT_TRUE(m_Observer.shopPrompts.empty());
    EXPECT_FALSE(m_State.HasItemQty(200, 11, true));
    EXPECT_FALSE(m_State.HasItemQty(PayData{211, 1}, true));  // not held at all
    EXPECT_EQ(m_Observer.shopPrompts, (std::vector<int>{200, 211}));
}

}  // namespace
}  // namespace Quillmoth
