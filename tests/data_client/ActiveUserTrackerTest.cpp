// ActiveUserTracker: the once-a-minute activity stamp: its threshold, one stamp in flight at a time,
// the retry after a failure, the request's form, and a stamp the real backend accepts.
#include <gtest/gtest.h>

#include <map>

#include "app/GameTickSource.h"
#include "data/DataManager.h"
#include "data/client/ActiveUserTracker.h"
#include "data/client/NetworkManager.h"
#include "data_client/SignInFixture.h"

namespace Quillmoth {
namespace {

constexpr int64_t kSERVER_DT = 1767225600000;

// A tick the test sets.
class FixedTick : public TickSource {
public:
    // Time stands still until a test changes m_Seconds, so a stamp's age is exact to the
    // millisecond.
    double TickSeconds() const override { return m_Seconds; }
    double m_Seconds = 0;
};

// Calls recorded and answered by the test.
class RecordingFunctions : public FunctionsClient {
public:
    struct Made {
        std::string function;
        CallableData data;
        Completion completion;
    };
    // Answers nothing by itself: the call stays in m_Calls until Answer or Cancel takes it out, so
    // the test decides when a request ends. Ids start at 1. m_Order keeps an id after its call has
    // ended, which lets Total count the calls made while InFlight counts those still open.
    CallableCallId Call(const std::string& function, CallableData data, Completion completion) override {
        const CallableCallId id = ++m_Next;
        m_Calls[id] = {function, std::move(data), std::move(completion)};
        m_Order.push_back(id);
        return id;
    }
    // Drops the completion without running it. An id that is no longer open is ignored.
    void Cancel(CallableCallId id) override { m_Calls.erase(id); }
    size_t InFlight() const override { return m_Calls.size(); }
    // Answers the oldest call still open.
    void Answer(CallableCode code, const std::string& result) {
        for (CallableCallId id : m_Order) {
            auto it = m_Calls.find(id);
            if (it == m_Calls.end()) continue;
            // The completion is moved out and its entry erased before it runs, because it may make
            // a new call and so change both containers. For the same reason the loop returns right
            // after it. With no open call, Answer does nothing.
            Completion done = std::move(it->second.completion);
            m_Calls.erase(it);
            CallableOutcome o;
            o.code = code;
            o.result = result;
            if (done) done(o);
            return;
        }
    }
    // Copies of the open calls in the order of their ids, so the first is the one Answer would
    // take next.
    std::vector<Made> Sent() const {
        std::vector<Made> out;
        for (const auto& [id, m] : m_Calls)
            out.push_back(m);
        return out;
    }
    int Total() const { return static_cast<int>(m_Order.size()); }

private:
    std::map<CallableCallId, Made> m_Calls;
    std::vector<CallableCallId> m_Order;
    CallableCallId m_Next = 0;
};

class ActiveUserTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfig c;
        c.resourceFolder = Resources::DefaultResourceFolder();
        m_Headless = std::make_unique<HeadlessEngine>(c, Vec2{720, 1280});
        NetworkManager::Instance()->SetFunctionsClient(&m_Functions);
        DataManager* data = DataManager::Instance();
        data->SetTickSource(&m_Tick);
        data->SetServerData(ParseJson(R"({"DT": )" + std::to_string(kSERVER_DT) + "}"));
    }
    // The tracker goes before the two managers it works with, and the engine goes last.
    void TearDown() override {
        ActiveUserTracker::DisposeInstance();
        DataManager::DisposeInstance();
        NetworkManager::DisposeInstance();
        m_Headless.reset();
    }
    // Signs a player in whose last stamp is `agoMs` before the server time now.
    void PlayerStampedAgo(int64_t agoMs) {
        // With the tick at 0 the server time is kSERVER_DT, so an age of 60000 gives an ACTIVE_DT
        // of 1767225540000.
        const int64_t active = kSERVER_DT - agoMs;
        ASSERT_TRUE(DataManager::Instance()->SetUserData(
            ParseJson(R"({"DT": 1, "ITEM": {}, "STORY": {}, "ACTIVE_DT": )" + std::to_string(active) + "}"),
            SettingData::kLOGIN_TYPE::Guest));
    }
    int64_t ActiveDT() const { return DataManager::Instance()->GetUserData()->ACTIVE_DT; }

    std::unique_ptr<HeadlessEngine> m_Headless;
    RecordingFunctions m_Functions;
    FixedTick m_Tick;
};

TEST_F(ActiveUserTrackerTest, AStampGoesOutOnceAMinuteHasPassed) {
    struct Case {
        int64_t agoMs;
        bool sends;
    };
    // The limit is inclusive: 59999 ms is too early, 60000 ms sends.
    for (const Case c : {Case{59999, false}, Case{60000, true}, Case{0, false}, Case{3600000, true}}) {
        SCOPED_TRACE(c.agoMs);
        // A new tracker for each case, so that neither a call in flight nor the second count
        // carries over from the case before.
        ActiveUserTracker::DisposeInstance();
        PlayerStampedAgo(c.agoMs);
        const int before = m_Functions.Total();
        ActiveUserTracker::Instance()->CheckActiveTime();
        // Total keeps growing over the cases, so the difference is compared.
        EXPECT_EQ(m_Functions.Total() - before, c.sends ? 1 : 0);
        m_Functions.Answer(CallableCode::Ok, "{}");
    }
}

TEST_F(ActiveUserTrackerTest, TheStampIsAnObjectWithTheAccountAndTheServerTime) {
    PlayerStampedAgo(60000);
    m_Tick.m_Seconds = 2.5;  // the server time runs on from the record's DT
    ActiveUserTracker::Instance()->CheckActiveTime();
    const auto sent = m_Functions.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].function, "onUpdateActiveDT");
    EXPECT_EQ(sent[0].data.kind, CallableData::Kind::Object);
    // Compared as parsed JSON, so the order of the keys does not matter. PACKET is text holding a
    // number: kSERVER_DT plus 2.5 s, 1767225602500.
    const Json data = ParseJson(sent[0].data.text);
    EXPECT_EQ(data, ParseJson(R"({"UUID": "", "PACKET": ")" + std::to_string(kSERVER_DT + 2500) + R"("})"));
}

TEST_F(ActiveUserTrackerTest, NothingBeforeTheServerRecordOrTheSignIn) {
    ActiveUserTracker* tracker = ActiveUserTracker::Instance();
    tracker->CheckActiveTime();  // no player yet
    EXPECT_EQ(m_Functions.Total(), 0);
    // The tracker stays while the DataManager is replaced, so it must ask for the instance at each
    // check and not keep a pointer. Now there is a player but no server time, the reverse of the
    // first check.
    DataManager::DisposeInstance();  // and no server record either
    DataManager::Instance()->SetTickSource(&m_Tick);
    ASSERT_TRUE(DataManager::Instance()->SetUserData(ParseJson(R"({"DT": 1, "ITEM": {}, "STORY": {}})"),
                                                     SettingData::kLOGIN_TYPE::Guest));
    tracker->CheckActiveTime();
    EXPECT_EQ(m_Functions.Total(), 0);
}

TEST_F(ActiveUserTrackerTest, OneStampInFlightAndAFailureIsRetriedOnTheNextSecond) {
    PlayerStampedAgo(120000);
    const int64_t before = ActiveDT();
    // Creates the tracker, which is then driven by the engine's frames and no longer called
    // directly.
    ActiveUserTracker::Instance();
    // Frames of half a second: a check every second frame.
    auto seconds = [&](int n) {
        for (int i = 0; i < 2 * n; ++i)
            m_Headless->Step(0.5);
    };
    seconds(2);
    EXPECT_EQ(m_Functions.Total(), 1);
    seconds(3);
    EXPECT_EQ(m_Functions.Total(), 1) << "no second stamp while one is in flight";
    EXPECT_TRUE(ActiveUserTracker::Instance()->IsNetworkConnect());

    m_Functions.Answer(CallableCode::Unavailable, "");  // the network failed
    // A single half second brings the failure through without reaching the next check, so the
    // state between failure and retry can be seen.
    m_Headless->Step(0.5);
    EXPECT_EQ(ActiveDT(), before) << "a failed stamp changes nothing";
    EXPECT_FALSE(ActiveUserTracker::Instance()->IsNetworkConnect());
    seconds(1);
    EXPECT_EQ(m_Functions.Total(), 2) << "sent again a second later";

    m_Functions.Answer(CallableCode::Ok, "");  // an empty answer is an error too
    seconds(1);
    EXPECT_EQ(ActiveDT(), before);
    EXPECT_EQ(m_Functions.Total(), 3);

    ASSERT_EQ(m_Functions.Sent().size(), 1u);
    // Read before answering, because Answer takes the call out of the open ones.
    const int64_t stamp = std::stoll(ParseJson(m_Functions.Sent()[0].data.text)["PACKET"].get<std::string>());
    // The answer's ACTIVE_DT of 1 differs from the stamp, so the check below can tell which of the
    // two was kept.
    m_Functions.Answer(CallableCode::Ok, R"({"ACTIVE_DT": 1})");
    m_Headless->Step(0.5);
    EXPECT_EQ(ActiveDT(), stamp) << "the stamp sent, not the answer's content";
    // The tick has not moved, so the new stamp's age stays 0 however many frames run.
    seconds(3);
    EXPECT_EQ(m_Functions.Total(), 3) << "stamped: quiet for a minute";
}

class ActiveUserTrackerServerTest : public Testing::SignInFixture {};

TEST_F(ActiveUserTrackerServerTest, TheBackendAcceptsTheStamp) {
    Ready();
    ASSERT_EQ(SignIn(&FirebaseManager::SignInGuest), kAUTH_STATE::Success);
    const Json state = UserSignIn();
    DataManager* data = DataManager::Instance();
    GameTickSource tick;
    data->SetTickSource(&tick);
    // The DT comes from the backend's own sign-in answer, so the stamp is made in the backend's
    // time.
    data->SetServerData(ParseJson(R"({"DT": )" + std::to_string(state["DT"].get<int64_t>()) + "}"));
    Json answer = state;
    // A last stamp at 0 is far more than a minute old, so the first check sends at once.
    answer["ACTIVE_DT"] = 0;
    ASSERT_TRUE(data->SetUserData(answer, SettingData::kLOGIN_TYPE::Guest));
    ActiveUserTracker* tracker = ActiveUserTracker::Instance();
    tracker->CheckActiveTime();
    EXPECT_EQ(tracker->StampsSent(), 1);
    ASSERT_TRUE(RunUntil([&] { return !tracker->IsNetworkConnect(); }));
    // A refused stamp would have left the 0 set above.
    EXPECT_GT(data->GetUserData()->ACTIVE_DT, 0) << "accepted: the stamp was kept";
    // Disposed here because the DataManager points at the local tick, which ends with the test.
    ActiveUserTracker::DisposeInstance();
    NetworkManager::DisposeInstance();
    DataManager::DisposeInstance();
}

}  // namespace
}  // namespace Quillmoth
