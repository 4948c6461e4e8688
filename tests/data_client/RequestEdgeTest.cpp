// The request layer's edge cases: requests before sign-in and before the server record, the forms
// of "SELECT" and "MAIL_ID", refusals (9000's blocking popup, other codes), two quick taps, a late
// answer for a closed screen, sign-in outcomes, account deletion, transport faults and token expiry.
#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "NetworkFixture.h"
#include "app/UIPopUp.h"
#include "data/client/FirebaseManager.h"
#include "platform/label.h"

namespace Quillmoth {
namespace {

using Testing::LoopbackServer;
using Testing::NetworkFixture;
using Testing::ServerReply;
using Testing::ServerRequest;
using kLOGIN_TYPE = SettingData::kLOGIN_TYPE;
using kAUTH_STATE = NetworkAccount::kAUTH_STATE;

// A minimal signed-in state without the backend.
constexpr const char* kSIGNED_IN =
    R"({"DT":1767225600000,"ITEM":{"200":{"ITEM_CODE":200,"QTY":100,"DT":0},)"
    R"("201":{"ITEM_CODE":201,"QTY":3,"DT":0}},"USED_ITEM":{},"STORY":{},)"
    R"("MAIL":{"40":{"MAIL_ID":40,"OPEN_DT":0},"41":{"MAIL_ID":41,"OPEN_DT":1}}})";

// Table-driven cases here end a row with TearDown and SetUp, so the next row starts from a new
// engine and new managers, and gtest's own TearDown after the last row still finds a fixture that
// is set up.
class RequestEdgeTest : public NetworkFixture {
public:
    // The recorded transport only, a server record without this build's entry, and (optionally) a
    // signed-in player.
    void StartRecorded(bool signedIn) {
        // With no server the URL is built from m_DeadPort. The whole chain is still wired, and the
        // lines below swap out the recorder.
        StartNetwork(false);
        // The manager holds a raw pointer to the recorder, and the next assignment destroys that
        // recorder, so it is detached first.
        net->SetFunctionsClient(nullptr);
        // Without an inner client, a call that has no recorded answer fails as Unavailable on the
        // recorder's next Pump instead of going out through curl.
        m_Recorder = std::make_unique<Testing::RecordingFunctions>(nullptr);
        net->SetFunctionsClient(m_Recorder.get());
        if (signedIn) {
            // The record has a DT but no PLATFORM entry, which is why requests made in this state
            // carry "SERVER_VERSION":null.
            data()->SetServerData(ParseJson(R"({"DT":1767225600000})"));
            // A failing ASSERT in a helper returns from the helper alone; the calling test would
            // go on without a signed-in player.
            ASSERT_TRUE(data()->SetUserData(ParseJson(kSIGNED_IN), kLOGIN_TYPE::Guest));
        }
    }
};

TEST_F(RequestEdgeTest, BeforeSignInAndBeforeTheServerRecordTheNodeHasNoDTAndANullServerVersion) {
    StartRecorded(false);
    m_Recorder->Answer("user", "{}");
    // Read right before the request, with no frame in between, because the sent text must hold
    // exactly this value as LOCAL_DT.
    const std::string local = std::to_string(data()->GetLocalCurrentTime());
    net->ReqTutorialClear({});
    ASSERT_TRUE(Settle());
    ASSERT_EQ(m_Recorder->Calls().size(), 1u);
    // The whole text is compared, so key order and value types count too: LOCAL_DT is quoted,
    // API_TYPE is a number, the missing account gives an empty UUID, and there is no DT key at
    // all.
    EXPECT_EQ(LastCall().data,
              R"({"UUID":"","LOCAL_DT":")" + local + R"(","API_TYPE":8,"SERVER_VERSION":null})");
}

TEST_F(RequestEdgeTest, SelectIsEmptyTextAfterAnEpisodeWithoutChoicesAndMailIdsAreLeftOutWhenNone) {
    StartRecorded(true);
    DirectionData direction;
    direction.INDEX = 104;
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* tail;  // the request text after "DT"
    };
    // A null mail or a MAIL_ID of 0 asks for every mail. The tail "}" then means that the object
    // ends right after DT, with no MAIL_ID key. An episode without choices still sends SELECT, as
    // empty text.
    const std::vector<Case> cases = {
        {"clear without choices", [&] { net->ReqClearStory(direction, {}, {}); },
         R"(,"INDEX":104,"SELECT":""})"},
        {"open every mail", [&] { net->ReqOpenMail(nullptr, {}); }, "}"},
        {"obtain every mail", [&] { net->ReqObtainMail(0, {}, {}); }, "}"},
        {"delete every mail", [&] { net->ReqDeleteMail(0, {}); }, "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Recorder->ClearCalls();
        c.call();
        // No frame has run yet: the request reaches the functions client inside the Req call
        // itself.
        ASSERT_EQ(m_Recorder->Calls().size(), 1u);
        const std::string& sent = LastCall().data;
        const std::string dtKey = R"("DT":"1767225600000")";
        // This must stop the test when the key is missing, because npos plus the key's length
        // would wrap round to a small offset and the next line would compare the wrong part.
        ASSERT_NE(sent.find(dtKey), std::string::npos) << sent;
        EXPECT_EQ(sent.substr(sent.find(dtKey) + dtKey.size()), c.tail);
        EXPECT_EQ(sent.find("MAIL_ID"), std::string::npos);
    }
    // No answers were recorded, so the four calls fail as Unavailable; these frames deliver the
    // failures before the fixture is torn down.
    Settle();
}

TEST_F(RequestEdgeTest, AMailAlreadyReadOrNothingExpiredSendsNothingAndCompletesAtOnce) {
    StartRecorded(true);
    const MailData* read = nullptr;
    for (const MailData& m : data()->GetUserData()->MAIL) {
        // Mail 41 has OPEN_DT 1 and so counts as read, while mail 40 has 0. The pointer refers
        // into the user data and is used before any answer could change it.
        if (m.MAIL_ID == 41) read = &m;
    }
    ASSERT_NE(read, nullptr);
    int done = 0;
    net->ReqOpenMail(read, [&done] { ++done; });
    // The count has risen with no frame run, so the completion ran inside the call.
    EXPECT_EQ(done, 1);
    net->ReqClearInvalidMail([&done] { ++done; });  // both mails are always valid
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(m_Recorder->Calls().empty());
    EXPECT_EQ(busy()->RequestCount(), 0);
}

TEST_F(RequestEdgeTest, RefusalsApplyNothingAndOnly9000ShowsTheBlockingPopupThatQuits) {
    struct Case {
        const char* answer;
        bool popup;
    };
    // The first refusal also carries item 201 with QTY 0. The quantity staying at the 3 of
    // kSIGNED_IN shows that an answer with ERROR is not merged, even where it holds usable data.
    for (const Case& c :
         {Case{R"({"ERROR":{"CODE":1},"ITEM":{"201":{"ITEM_CODE":201,"QTY":0,"DT":0}}})", false},
          Case{R"({"ERROR":{"CODE":9000}})", true}}) {
        SCOPED_TRACE(c.answer);
        StartRecorded(true);
        m_Recorder->Answer("story", c.answer);
        int done = 0;
        net->ReqUseHint([&done] { ++done; });
        ASSERT_TRUE(Settle());
        EXPECT_EQ(done, 0);  // the caller keeps waiting
        EXPECT_EQ(data()->GetItemQty(201), 3);
        UIPopUp* popup = OpenPopup();
        EXPECT_EQ(popup != nullptr, c.popup);
        if (popup) {
            // The text is the kTEXT_DUPLICATE_ACCESS entry that StartNetwork loaded.
            EXPECT_EQ(popup->MessageLabel()->Text(), "Signed in on another device");
            BackKey();  // cannot be closed with the back key
            ASSERT_EQ(OpenPopup(), popup);
            EXPECT_FALSE(m_Headless->GetEngine().IsQuitRequested());
            TapOn(popup->Buttons().at(0)->GetNode());
            EXPECT_TRUE(m_Headless->GetEngine().IsQuitRequested());
        }
        TearDown();
        SetUp();
    }
}

TEST_F(RequestEdgeTest, TwoQuickTapsMakeTwoBusyCyclesAndTwoMergesInArrivalOrder) {
    StartRecorded(true);
    // Answers recorded for one function are handed out in order: the first tap gets QTY 2, the
    // second QTY 1.
    m_Recorder->Answer("story", R"({"ITEM":{"201":{"ITEM_CODE":201,"QTY":2,"DT":0}}})");
    m_Recorder->Answer("story", R"({"ITEM":{"201":{"ITEM_CODE":201,"QTY":1,"DT":0}}})");
    std::vector<int> seen;
    net->ReqUseHint([&] { seen.push_back(data()->GetItemQty(201)); });
    net->ReqUseHint([&] { seen.push_back(data()->GetItemQty(201)); });
    EXPECT_EQ(busy()->RequestCount(), 2);
    EXPECT_TRUE(gm()->IsActive<UINetworkProgress>());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(m_Recorder->Calls().size(), 2u);
    // Nothing is delivered between the taps, so both requests are built from the same state.
    EXPECT_EQ(m_Recorder->Calls()[0].data, m_Recorder->Calls()[1].data);
    // A completion runs after its own merge and before the next answer's merge: the first reads 2,
    // the second 1. Merging both answers before running the completions would give 1 and 1.
    EXPECT_EQ(seen, (std::vector<int>{2, 1}));
    EXPECT_EQ(busy()->RequestCount(), 0);
    EXPECT_FALSE(gm()->IsActive<UINetworkProgress>());
}

// A screen whose completion writes into itself.
class TestMailScreen : public SObject {
public:
    const char* ClassName() const override { return "TestMailScreen"; }
    int shown = 0;
};

TEST_F(RequestEdgeTest, AnAnswerForAClosedScreenIsMergedAndItsCompletionDoesNotRun) {
    StartRecorded(true);
    m_Recorder->Answer("story", R"({"ITEM":{"201":{"ITEM_CODE":201,"QTY":2,"DT":0}}})");
    m_Recorder->Answer("story", R"({"ITEM":{"201":{"ITEM_CODE":201,"QTY":1,"DT":0}}})");
    Node* node = m_Headless->GetScene().CreateNode("Screen");
    TestMailScreen* screen = node->AddComponent<TestMailScreen>();
    int unowned = 0;
    // The braces pair the callback with its owner. The lambda holds a raw pointer to the screen,
    // so the request layer has to check the owner before it runs the callback.
    net->ReqUseHint({screen, [screen] { ++screen->shown; }});
    // No owner is given here, so this completion runs whatever happens to the screen.
    net->ReqUseHint([&unowned] { ++unowned; });
    m_Headless->GetScene().DestroyImmediate(node);  // the screen closes before the answers
    ASSERT_TRUE(Settle());
    EXPECT_EQ(data()->GetItemQty(201), 1);  // both merged
    EXPECT_EQ(unowned, 1);

    // Still open: its completion runs.
    m_Recorder->Answer("story", R"({"ITEM":{"201":{"ITEM_CODE":201,"QTY":0,"DT":0}}})");
    Node* open = m_Headless->GetScene().CreateNode("Screen2");
    TestMailScreen* alive = open->AddComponent<TestMailScreen>();
    net->ReqUseHint({alive, [alive] { ++alive->shown; }});
    ASSERT_TRUE(Settle());
    EXPECT_EQ(alive->shown, 1);
}

TEST_F(RequestEdgeTest, ASignInAnswerWithErrorOrAFailedSignInInstallsNothingAndReportsFailure) {
    struct Case {
        const char* name;
        std::optional<kAUTH_STATE> signIn;  // scripted outcome of the provider step
        std::function<void(Testing::RecordingFunctions&)> answer;
        size_t requests;  // "user"/1 sent
    };
    // The first answer has the parts of a player state and is still refused because of ERROR; the
    // second has no ERROR but lacks ITEM and STORY. The last two rows stop at the provider step,
    // so no "user" request follows.
    const std::vector<Case> cases = {
        {"answer holds ERROR", std::nullopt,
         [](auto& r) { r.Answer("user", R"({"ERROR":{"CODE":1001},"DT":5,"ITEM":{},"STORY":{}})"); }, 1},
        {"answer is no state", std::nullopt, [](auto& r) { r.Answer("user", R"({"DT":5})"); }, 1},
        {"transport error", std::nullopt, [](auto& r) { r.Fail("user"); }, 1},
        {"provider cancelled", kAUTH_STATE::Cancel, [](auto&) {}, 0},
        {"provider failed", kAUTH_STATE::Failure, [](auto&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartNetwork();  // the guest sign-up is real, the "user" answer recorded
        // Set directly instead of through ReqGetServerData, so that the recorder's call count
        // below covers the sign-in alone.
        data()->SetServerData(ParseJson(R"({"DT":1767225600000})"));
        data()->PrologueName = "Mira";
        m_Account->nextState = c.signIn;
        c.answer(*m_Recorder);
        // In the rows without a scripted outcome, TestAccount signs in with a provider token from
        // the test server. That step succeeds, which leaves the "user" answer as the cause of the
        // failure.
        net->ReqSignIn(kLOGIN_TYPE::Facebook);
        ASSERT_TRUE(FramesUntil([this] { return !titleNotes.empty(); }));
        Settle();
        EXPECT_EQ(titleNotes, std::vector<std::string>{"SignInFailure"});
        EXPECT_EQ(m_Recorder->Calls().size(), c.requests);
        EXPECT_EQ(data()->GetUserData(), nullptr);
        EXPECT_EQ(data()->PrologueName, "Mira");
        // Stays None even in the rows where the account itself did sign in: the login type is not
        // stored until the player state is accepted.
        EXPECT_EQ(data()->GetSettingData().LOGIN_TYPE, kLOGIN_TYPE::None);
        EXPECT_EQ(busy()->RequestCount(), 0);
        TearDown();
        SetUp();
    }
}

TEST_F(RequestEdgeTest, SignInWithAProviderSetsTheLoginTypeFromTheAccount) {
    StartNetwork();
    bool error = true;
    // The server record comes first, as in SignInGuest; it holds the entry that names this build's
    // table set.
    net->ReqGetServerData([&error](bool e) { error = e; });
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(error);
    net->ReqSignIn(kLOGIN_TYPE::Google);
    ASSERT_TRUE(FramesUntil([this] { return !titleNotes.empty(); }));
    EXPECT_EQ(titleNotes.back(), "SignInSuccess");
    // TestAccount reports "google.com" as its provider after this sign-in, and the login type
    // follows from that id.
    EXPECT_EQ(net->GetLoginType(), kLOGIN_TYPE::Google);
    EXPECT_EQ(data()->GetSettingData().LOGIN_TYPE, kLOGIN_TYPE::Google);
    ASSERT_NE(data()->GetUserData(), nullptr);
}

// An account whose id and providers the test sets.
class FixedAccount final : public NetworkAccount {
public:
    std::string uuid;
    bool anonymous = false;
    std::vector<std::string> providers;
    std::string GetUUID() const override { return uuid; }
    bool IsAnonymous() const override { return anonymous; }
    std::vector<std::string> GetProviderIds() const override { return providers; }
    // Answers inside the call, unlike TestAccount's scripted outcomes; the login type test below
    // does not sign in.
    void SignIn(SettingData::kLOGIN_TYPE, SignInDone done) override { done(kAUTH_STATE::Failure); }
};

TEST_F(RequestEdgeTest, TheLoginTypeIsTheFirstKnownProviderOfTheAccount) {
    StartRecorded(false);
    struct Case {
        std::string uuid;
        bool anonymous;
        std::vector<std::string> providers;
        kLOGIN_TYPE expected;
    };
    // An empty UUID outweighs any provider. Otherwise the list is read in order and unknown ids
    // are skipped: "password", "facebook.com", "google.com" gives Facebook. Ids are matched whole,
    // so "gc.apple.com" is GameCenter and not Apple.
    const std::vector<Case> cases = {
        {"", false, {"google.com"}, kLOGIN_TYPE::None},  // nobody signed in
        {"u1", true, {}, kLOGIN_TYPE::Guest},
        {"u1", false, {"password", "facebook.com", "google.com"}, kLOGIN_TYPE::Facebook},
        {"u1", false, {"twitter.com"}, kLOGIN_TYPE::Twitter},
        {"u1", false, {"apple.com"}, kLOGIN_TYPE::Apple},
        {"u1", false, {"gc.apple.com", "google.com"}, kLOGIN_TYPE::GameCenter},
        {"u1", false, {"password", "phone"}, kLOGIN_TYPE::None},
    };
    FixedAccount account;
    net->SetAccount(&account);
    for (const Case& c : cases) {
        account.uuid = c.uuid;
        account.anonymous = c.anonymous;
        account.providers = c.providers;
        net->UpdateLoginType();
        EXPECT_EQ(net->GetLoginType(), c.expected) << c.uuid << " " << c.providers.size();
    }
    // The local account is destroyed when the test returns, before TearDown disposes the manager,
    // so the fixture's account is put back.
    net->SetAccount(m_Account.get());
}

TEST_F(RequestEdgeTest, AccountDeletionCompletesWithTrueOnlyWhenTheServerConfirmedIt) {
    struct Case {
        const char* name;
        std::function<void(Testing::RecordingFunctions&)> answer;
        // An empty value means that the completion must not run at all, which differs from running
        // with false.
        std::optional<bool> completion;
    };
    const std::vector<Case> cases = {
        {"confirmed", [](auto& r) { r.Answer("user", "{}"); }, true},
        {"refused", [](auto& r) { r.Answer("user", R"({"ERROR":{"CODE":1007}})"); }, false},
        {"not JSON", [](auto& r) { r.Answer("user", "deleted"); }, false},
        {"transport error", [](auto& r) { r.Fail("user"); }, false},
        {"another device", [](auto& r) { r.Answer("user", R"({"ERROR":{"CODE":9000}})"); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRecorded(true);
        c.answer(*m_Recorder);
        std::optional<bool> got;
        int calls = 0;
        net->ReqAccountDrop([&](bool ok) { ++calls, got = ok; });
        ASSERT_TRUE(Settle());
        // `got` stays empty unless the completion ran, so this one comparison checks both whether
        // it was called and with what.
        EXPECT_EQ(got, c.completion);
        EXPECT_LE(calls, 1);
        EXPECT_EQ(OpenPopup() != nullptr, !c.completion.has_value());
        EXPECT_NE(data()->GetUserData(), nullptr);  // the state is not touched here
        // Compared from API_TYPE on, which leaves out the UUID and LOCAL_DT in front of it.
        EXPECT_EQ(LastCall().data.substr(LastCall().data.find("\"API_TYPE\"")),
                  R"("API_TYPE":13,"SERVER_VERSION":null,"DT":"1767225600000"})");
        TearDown();
        SetUp();
    }
}

// Transport faults of a backend that is down, resets the connection, answers with a text that is
// not JSON, or fails with 500: the busy indicator hides, nothing is merged, no completion runs, and
// the frames go on (the next request succeeds).
TEST_F(RequestEdgeTest, TransportFaultsHideTheBusyIndicatorMergeNothingAndTheGameGoesOn) {
    using Mode = ServerReply::Mode;
    struct Case {
        const char* name;
        std::optional<ServerReply> reply;  // none: nobody listens
    };
    // The rows fail at different depths: no connection, a body cut off, a well-formed HTTP answer
    // whose inner result text stops after "ITEM":, and an HTTP error status.
    const std::vector<Case> cases = {
        {"server down", std::nullopt},
        {"reset mid-answer", ServerReply::WithMode(Mode::ResetMidBody, R"({"result":"{\"ITEM\":{}}"})")},
        {"answer not JSON", ServerReply::Json(200, R"({"result":"{\"ITEM\":"})")},
        {"500", ServerReply::Json(500, R"({"error":{"status":"INTERNAL","message":"boom"}})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LoopbackServer> server;
        if (c.reply) {
            const ServerReply reply = *c.reply;
            server = std::make_unique<LoopbackServer>([reply](const ServerRequest&) { return reply; });
        }
        // Must be set before StartNetwork(false), which builds the URL from it.
        m_DeadPort = server ? server->Port() : Testing::UnusedLoopbackPort();
        StartNetwork(false);
        data()->SetServerData(ParseJson(R"({"DT":1767225600000})"));
        ASSERT_TRUE(data()->SetUserData(ParseJson(kSIGNED_IN), kLOGIN_TYPE::Guest));
        int done = 0;
        // No answer is recorded yet, so the recorder forwards this call to the real client and it
        // meets the fault over the loopback connection.
        net->ReqUseHint([&done] { ++done; });
        EXPECT_TRUE(gm()->IsActive<UINetworkProgress>());
        ASSERT_TRUE(Settle());
        EXPECT_EQ(done, 0);
        EXPECT_EQ(data()->GetItemQty(201), 3);
        EXPECT_EQ(busy()->RequestCount(), 0);
        EXPECT_FALSE(gm()->IsActive<UINetworkProgress>());
        EXPECT_EQ(OpenPopup(), nullptr);
        // The recorder answers this one itself, so the request can succeed while the backend is
        // still faulty.
        m_Recorder->Answer("story", R"({"ITEM":{"201":{"ITEM_CODE":201,"QTY":2,"DT":0}}})");
        net->ReqUseHint([&done] { ++done; });
        ASSERT_TRUE(Settle());
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(m_Headless->GetEngine().IsQuitRequested());
        TearDown();
        // The fixture's HTTP client is gone by now; the server it was connected to goes after it.
        server.reset();
        SetUp();
    }
}

TEST_F(RequestEdgeTest, WithoutAFunctionsClientARequestFailsInALaterFrame) {
    StartRecorded(true);
    net->SetFunctionsClient(nullptr);
    bool error = false;
    int calls = 0;
    net->ReqGetServerData([&](bool e) { ++calls, error = e; });
    EXPECT_EQ(calls, 0);  // never inside the call
    // The request counts as busy although no client took it, so the deferred failure also has to
    // release the count.
    EXPECT_EQ(busy()->RequestCount(), 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(error);
    EXPECT_EQ(busy()->RequestCount(), 0);
}

TEST_F(RequestEdgeTest, WithoutASignInInstalledTheSignInFailsInALaterFrame) {
    StartRecorded(false);
    net->SetAccount(nullptr);
    // With no account set, the manager falls back on FirebaseManager's sign-in, as GameWiringTest
    // relies on; this case needs that to be absent as well.
    ASSERT_FALSE(FirebaseManager::HasInstance()) << "the fixture runs without the game's sign-in";
    net->ReqSignIn(kLOGIN_TYPE::Guest);
    EXPECT_TRUE(titleNotes.empty());  // never inside the call
    ASSERT_TRUE(FramesUntil([this] { return !titleNotes.empty(); }));
    EXPECT_EQ(titleNotes, std::vector<std::string>{"SignInFailure"});
    EXPECT_TRUE(m_Recorder->Calls().empty());
}

// A completion that restarts the game (as account deletion does) destroys the manager while other
// answers wait in the same frame: nothing freed is touched, the busy cycles end, and a new manager
// starts clean.
TEST_F(RequestEdgeTest, ACompletionThatDisposesTheManagerStopsTheOtherAnswersSafely) {
    StartRecorded(true);
    m_Recorder->Answer("user", "{}");
    m_Recorder->Answer("story", R"({"ITEM":{"201":{"ITEM_CODE":201,"QTY":2,"DT":0}}})");
    int later = 0;
    // Runs in the middle of the recorder's Pump. The hint's answer is already in the batch being
    // delivered, so its completion is still called after the manager is gone. From then on `net`
    // dangles.
    net->ReqAccountDrop([](bool) { NetworkManager::DisposeInstance(); });
    net->ReqUseHint([&later] { ++later; });
    EXPECT_EQ(busy()->RequestCount(), 2);
    // Plain frames instead of Settle, because Settle reads net->InFlight() and `net` no longer
    // points to a manager.
    Frame();
    Frame();
    EXPECT_FALSE(NetworkManager::HasInstance());
    EXPECT_EQ(later, 0);
    EXPECT_EQ(busy()->RequestCount(), 0);
    // Instance() creates a new manager, which has to be given the recorder again. The DataManager
    // was not disposed, so the player state is still there for the next merge.
    net = NetworkManager::Instance();
    net->SetFunctionsClient(m_Recorder.get());
    m_Recorder->Answer("story", R"({"ITEM":{"201":{"ITEM_CODE":201,"QTY":1,"DT":0}}})");
    net->ReqUseHint([&later] { ++later; });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(later, 1);
    EXPECT_EQ(data()->GetItemQty(201), 1);
}

// The backend's clock moves two hours on: the ID token the device still finds fresh has expired for
// the server, the request is refused once, the session refreshes and the request succeeds.
TEST_F(RequestEdgeTest, ARequestAfterTheTokenExpiredRefreshesOnceAndSucceeds) {
    StartNetwork();
    // The ASSERTs inside SignInGuest return from that helper alone; this wrapper ends the test
    // when one of them fails.
    ASSERT_NO_FATAL_FAILURE(SignInGuest());
    const int64_t firstStamp = data()->GetUserData()->DT;
    const int changes = m_SessionChanges;
    const std::string token = m_Session->IdToken();
    // 7,200,000 ms, added to the backend's clock alone; the device's time does not move.
    m_ClockOffsetMs = 2 * 3600 * 1000;
    // An old note would make the wait below end at once.
    titleNotes.clear();
    // Enters at the step after the provider sign-in. A full ReqSignIn would obtain new tokens from
    // the identity service, and the refresh would not be tested.
    net->ResSignIn(kAUTH_STATE::Success);
    ASSERT_TRUE(FramesUntil([this] { return !titleNotes.empty(); }));
    EXPECT_EQ(titleNotes, std::vector<std::string>{"SignInSuccess"});
    EXPECT_EQ(m_SessionChanges, changes + 1);  // one refresh
    EXPECT_NE(m_Session->IdToken(), token);
    // The stamp comes from the backend's shifted clock, so a larger DT shows that a new state was
    // installed.
    EXPECT_GT(data()->GetUserData()->DT, firstStamp);
    EXPECT_EQ(busy()->RequestCount(), 0);
}

}  // namespace
}  // namespace Quillmoth
