// FirebaseManager against the real backend over loopback: readiness, guest and provider sign-in
// through the desktop stand-in, reuse of the saved account, cancel and time-out paths with the busy
// signal, linking, sign-out, the ID token's refresh, the saved account file, push topics and the
// analytics value parse.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "data/client/CloudConnection.h"
#include "data/client/SavedAccount.h"
#include "data_client/SignInFixture.h"
#include "platform/local/LocalAnalytics.h"
#include "platform/local/LocalMessaging.h"
#include "platform/local/LocalSignInDialog.h"

namespace Quillmoth {
namespace {

using Testing::SignInFixture;
using kSCRIPT = kLOCAL_SIGN_IN_SCRIPT;

class FirebaseManagerTest : public SignInFixture {
protected:
    // The permission bits of a file, or -1 when it cannot be examined, so a missing file never
    // equals an expected mode such as 0600.
    int FileMode(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
};

TEST_F(FirebaseManagerTest, ReadinessArrivesOnTheNextFrameAndAtOnceWhenComplete) {
    FirebaseManager* f = FirebaseManager::Instance();
    // The frame has to come before the request, or the single step below would not be enough to
    // bring the answer.
    m_Headless->Step(kDT);  // the manager takes frame steps from here on
    int answers = 0;
    bool value = false;
    f->CheckAndFixDependenciesAsync([&](bool ok) {
        ++answers;
        value = ok;
    });
    EXPECT_EQ(answers, 0) << "never inside the call";
    EXPECT_EQ(f->GetInitState(), FirebaseManager::kINIT_STATE::Ing);
    m_Headless->Step(kDT);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(value);
    EXPECT_EQ(f->GetInitState(), FirebaseManager::kINIT_STATE::Complete);
    // The sum tells what happened: 1 + 10 = 11 means one more answer, with true. A false answer
    // would give 101, no answer would leave 1.
    f->CheckAndFixDependenciesAsync([&](bool ok) { answers += ok ? 10 : 100; });
    EXPECT_EQ(answers, 11) << "once ready, at once";

    // Without the connection to the backend the check fails (on the next frame), and sign-in fails.
    FirebaseManager::DisposeInstance();
    // The first manager is gone before the connection is taken away, so the failure is seen by a
    // new manager that starts without one.
    Seam<CloudConnection>::Reset();
    FirebaseManager* g = FirebaseManager::Instance();
    m_Headless->Step(kDT);
    bool failed = false;
    g->CheckAndFixDependenciesAsync([&](bool ok) { failed = !ok; });
    m_Headless->Step(kDT);
    EXPECT_TRUE(failed);
    EXPECT_EQ(g->GetUUID(), "");
}

TEST_F(FirebaseManagerTest, GuestSignInMakesAnAccountTheServerKnowsAndSavesItOwnerOnly) {
    FirebaseManager* f = Ready();
    EXPECT_EQ(f->GetUUID(), "") << "nobody before sign-in";
    EXPECT_EQ(SignIn(&FirebaseManager::SignInGuest), kAUTH_STATE::Success);
    const std::string uuid = f->GetUUID();
    EXPECT_FALSE(uuid.empty());
    EXPECT_TRUE(f->GetProviderIds().empty()) << "a guest has no provider";
    EXPECT_EQ(m_Connect, (std::vector<bool>{true, false})) << "the busy signal went on and off once";
    EXPECT_EQ(m_Providers->DialogsShown(), 0);
    // The server made the player of that account.
    const Json state = UserSignIn("Mira");
    EXPECT_TRUE(state.contains("DT")) << state.dump();

    // The saved account: only its owner can read it, and the refresh token never reached the log.
    const std::string file = m_Backend->AccountFile();
    EXPECT_EQ(FileMode(file), 0600);
    const auto saved = SavedAccount::Load(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->localId, uuid);
    // Searched as the literal token text, so a log line that merely mentions a refresh does not
    // fail the test.
    EXPECT_FALSE(m_Log->Contains(saved->refreshToken));
    EXPECT_FALSE(m_Log->Contains(m_Backend->Session()->IdToken()));

    // The next run signs the same guest in again from the saved account, without a new sign-up.
    RestartRun();
    // Forgets the busy signals of the first run, so an empty list below speaks for the second run
    // alone.
    m_Connect.clear();
    EXPECT_EQ(SignIn(&FirebaseManager::SignInGuest), kAUTH_STATE::Success);
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uuid);
    EXPECT_TRUE(m_Connect.empty()) << "the saved account is reused without a provider step";
}

TEST_F(FirebaseManagerTest, GoogleAfterFacebookReusesTheSavedFacebookAccountWithoutADialog) {
    // The first script answers the Google step, the second the Facebook and Apple steps. Both
    // would pick an account here, so a missing Google dialog is not the script's doing.
    SetScripts(Scripted(kSCRIPT::Pick, kSCRIPT::Pick, 1));
    Ready();
    EXPECT_EQ(SignIn(&FirebaseManager::SignInWithFacebook), kAUTH_STATE::Success);
    const std::string uuid = FirebaseManager::Instance()->GetUUID();
    EXPECT_EQ(FirebaseManager::Instance()->GetProviderIds(), std::vector<std::string>{"facebook.com"});
    EXPECT_EQ(m_Providers->DialogsShown(), 1);

    RestartRun();  // the player comes back another day and taps Google
    m_Connect.clear();
    EXPECT_EQ(SignIn(&FirebaseManager::SignInWithGoogle), kAUTH_STATE::Success);
    // The saved account wins over the button tapped: the Facebook player returns, the provider
    // list still names Facebook, and the manager does not count as signed in to Google.
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uuid);
    EXPECT_EQ(FirebaseManager::Instance()->GetProviderIds(), std::vector<std::string>{"facebook.com"});
    // The count runs on across the restart, so 1 is still the Facebook dialog of the first run.
    EXPECT_EQ(m_Providers->DialogsShown(), 1) << "no Google dialog";
    EXPECT_TRUE(m_Connect.empty());
    EXPECT_FALSE(FirebaseManager::Instance()->IsGoogleSignedIn());
}

TEST_F(FirebaseManagerTest, RefusedProviderStepsReportCancelAndEndTheBusySignal) {
    struct Case {
        const char* name;
        LocalSignInSetting setting;
        SignInCall call;
    };
    // In the second case Google's own step succeeds, but the last argument, false, leaves out the
    // game-services player. That too must be reported as Cancel and not as Failure.
    const Case cases[] = {
        {"cancelled Facebook login", Scripted(kSCRIPT::Pick, kSCRIPT::Cancel),
         &FirebaseManager::SignInWithFacebook},
        {"no game-services player", Scripted(kSCRIPT::Pick, kSCRIPT::Pick, 0, false),
         &FirebaseManager::SignInWithGoogle},
        {"cancelled Apple sign-in", Scripted(kSCRIPT::Pick, kSCRIPT::Cancel),
         &FirebaseManager::SignInWithApple},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetScripts(c.setting);
        Ready();
        // Clears what earlier cases recorded, so the pair checked below belongs to this case.
        m_Connect.clear();
        EXPECT_EQ(SignIn(c.call), kAUTH_STATE::Cancel);
        EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), "");
        EXPECT_EQ(m_Connect, (std::vector<bool>{true, false}));
        EXPECT_FALSE(m_Providers->OpenDialog());
        // A refused step must leave no account behind. Otherwise the next case would reuse it and
        // never reach its own provider step.
        EXPECT_FALSE(std::filesystem::exists(m_Backend->AccountFile()));
    }
}

TEST_F(FirebaseManagerTest, CancelOnTheDialogAnswersCancelAndAnAccountButtonSignsIn) {
    Ready();  // the stand-in waits for the player
    bool answered = false;
    // Starts as Failure, a value neither step expects, so the check cannot pass on the starting
    // value.
    kAUTH_STATE state = kAUTH_STATE::Failure;
    FirebaseManager::Instance()->SignInWithFacebook([&](kAUTH_STATE s) {
        state = s;
        answered = true;
    });
    // The dialog opens some frames after the request, so frames run until it is there; the
    // optional below is read, and the tap sent, after that.
    ASSERT_TRUE(RunUntil([&] { return m_Providers->OpenDialog().has_value(); }));
    EXPECT_EQ(*m_Providers->OpenDialog(), kLOCAL_PROVIDER::Facebook);
    // The player taps Cancel on the dialog.
    m_Headless->Tap(m_Headless->DesignToScreen(LocalSignInDialog::CancelPosition()));
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    EXPECT_EQ(state, kAUTH_STATE::Cancel);

    // Must be reset, or the wait below would end at once on the first sign-in's answer and leave
    // state at Cancel.
    answered = false;
    FirebaseManager::Instance()->SignInWithFacebook([&](kAUTH_STATE s) {
        state = s;
        answered = true;
    });
    ASSERT_TRUE(RunUntil([&] { return m_Providers->OpenDialog().has_value(); }));
    // The position is in design coordinates and has to be converted, because Tap takes screen
    // coordinates. That the dialog opens again at all shows that a cancel does not block the next
    // attempt.
    m_Headless->Tap(m_Headless->DesignToScreen(LocalSignInDialog::AccountPosition(2)));
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    EXPECT_EQ(state, kAUTH_STATE::Success);
    EXPECT_FALSE(FirebaseManager::Instance()->GetUUID().empty());
}

TEST_F(FirebaseManagerTest, GoogleNeverAnsweringFailsAfterTenSecondsOfFrameTime) {
    SetScripts(Scripted(kSCRIPT::NoAnswer, kSCRIPT::Pick));
    Ready();
    m_Connect.clear();
    bool answered = false;
    // Starts as Success, so the Failure below must come from the callback.
    kAUTH_STATE state = kAUTH_STATE::Success;
    FirebaseManager::Instance()->SignInWithGoogle([&](kAUTH_STATE s) {
        state = s;
        answered = true;
    });
    ASSERT_TRUE(RunUntil([&] { return m_Providers->OpenDialog().has_value(); }));
    // Frames of 0.1 s: nothing before the limit has passed.
    for (int f = 0; f < 95; ++f)
        m_Headless->Step(0.1);
    // 95 frames of 0.1 s make 9.5 s. The half second that remains allows for the frames spent
    // waiting for the dialog, which may already count towards the limit.
    EXPECT_FALSE(answered) << "gave up before 10 seconds";
    EXPECT_EQ(m_Connect, std::vector<bool>{true}) << "still busy while Google may answer";
    // Frames stay 0.1 s long, so few of them are needed to cross the limit. The answer has to come
    // from the manager itself, since the scripted dialog gives none.
    ASSERT_TRUE(RunUntil([&] { return answered; }, 10, 0.1));
    EXPECT_EQ(state, kAUTH_STATE::Failure);
    EXPECT_EQ(m_Connect, (std::vector<bool>{true, false})) << "the busy indicator is hidden";
    EXPECT_FALSE(m_Providers->OpenDialog()) << "the dialog was closed";
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), "");
}

TEST_F(FirebaseManagerTest, LinkingAGuestToGoogleKeepsTheAccountAndItsPlayerState) {
    SetScripts(Scripted(kSCRIPT::Pick, kSCRIPT::Pick, 2));
    FirebaseManager* f = Ready();
    ASSERT_EQ(SignIn(&FirebaseManager::SignInGuest), kAUTH_STATE::Success);
    const std::string uuid = f->GetUUID();
    const Json before = UserSignIn("Juno");
    // The name must be there now: below, a missing name reads as an empty text, and two missing
    // names would compare as equal.
    ASSERT_TRUE(before.contains("NAME")) << before.dump();

    m_Connect.clear();
    EXPECT_TRUE(Link(&FirebaseManager::LinkWithGoogle));
    EXPECT_EQ(f->GetUUID(), uuid);
    EXPECT_EQ(f->GetProviderIds(), std::vector<std::string>{"google.com"});
    EXPECT_EQ(f->LastLinkError(), "");
    EXPECT_EQ(m_Connect, (std::vector<bool>{true, false}));
    EXPECT_TRUE(f->IsGoogleSignedIn());

    // Signing out and in with that Google account finds the same player.
    f->SignOut();
    EXPECT_EQ(f->GetUUID(), "");
    // The sign-out just before removed the saved account, so this sign-in really goes through
    // Google and finds the player by the link made above.
    EXPECT_EQ(SignIn(&FirebaseManager::SignInWithGoogle), kAUTH_STATE::Success);
    EXPECT_EQ(f->GetUUID(), uuid);
    const Json after = UserSignIn();
    EXPECT_EQ(after.value("NAME", ""), before.value("NAME", "")) << after.dump();
    // Items and story are compared with the guest's state from before the link, so a new player
    // under the same account would be noticed.
    EXPECT_EQ(after["ITEM"], before["ITEM"]);
    EXPECT_EQ(after["STORY"], before["STORY"]);
}

TEST_F(FirebaseManagerTest, AProviderAccountLinkedElsewhereIsRefused) {
    SetScripts(Scripted(kSCRIPT::Pick, kSCRIPT::Pick, 0));
    FirebaseManager* f = Ready();
    ASSERT_EQ(SignIn(&FirebaseManager::SignInWithFacebook), kAUTH_STATE::Success);
    const std::string facebookOwner = f->GetUUID();
    // Without this the guest sign-in would reuse the saved Facebook account, and there would be no
    // second account to link.
    f->SignOut();
    ASSERT_EQ(SignIn(&FirebaseManager::SignInGuest), kAUTH_STATE::Success);
    const std::string guest = f->GetUUID();
    // Stops here if both sign-ins gave the same account, since the refusal below would then prove
    // nothing.
    ASSERT_NE(guest, facebookOwner);

    m_Connect.clear();
    EXPECT_FALSE(Link(&FirebaseManager::LinkWithFacebook));
    // LastLinkError keeps the reason for a refused link; after a successful link it is empty, as
    // the test above checks.
    EXPECT_EQ(f->LastLinkError(), "FEDERATED_USER_ID_ALREADY_LINKED");
    EXPECT_EQ(f->GetUUID(), guest) << "the guest stays signed in, unlinked";
    EXPECT_TRUE(f->GetProviderIds().empty());
    EXPECT_EQ(m_Connect, (std::vector<bool>{true, false}));
    // A cancelled provider step links nothing either.
    SetScripts(Scripted(kSCRIPT::Cancel, kSCRIPT::Cancel));
    // These two end in the provider step, before an account is offered for linking, and the guest
    // must be unchanged after both.
    EXPECT_FALSE(Link(&FirebaseManager::LinkWithFacebook));
    EXPECT_FALSE(Link(&FirebaseManager::LinkWithGoogle));
    EXPECT_EQ(f->GetUUID(), guest);
}

TEST_F(FirebaseManagerTest, SignOutForgetsTheAccountAndTheNextSignInIsANewOne) {
    SetScripts(Scripted(kSCRIPT::Pick, kSCRIPT::Pick));
    FirebaseManager* f = Ready();
    ASSERT_EQ(SignIn(&FirebaseManager::SignInWithGoogle), kAUTH_STATE::Success);
    const std::string google = f->GetUUID();
    EXPECT_TRUE(f->IsGoogleSignedIn());
    EXPECT_TRUE(m_Providers->IsGoogleSignedIn());
    f->SignOut();
    EXPECT_EQ(f->GetUUID(), "");
    EXPECT_FALSE(f->IsGoogleSignedIn());
    EXPECT_FALSE(m_Providers->IsGoogleSignedIn()) << "signed out of Google too";
    // The file and the session must both be emptied: a file left behind would bring the account
    // back in the next run.
    EXPECT_FALSE(std::filesystem::exists(m_Backend->AccountFile()));
    EXPECT_FALSE(m_Backend->Session()->IsSignedIn());

    // Nothing is reused: a guest sign-in makes a new account, and a new run has nothing saved.
    ASSERT_EQ(SignIn(&FirebaseManager::SignInGuest), kAUTH_STATE::Success);
    EXPECT_NE(f->GetUUID(), google);
    f->SignOut();
    RestartRun();
    // Starts as true, so false can come from the callback alone. No frame is stepped in between,
    // so with nothing saved the answer arrives inside the call.
    bool reloaded = true;
    FirebaseManager::Instance()->ReloadUser([&](bool ok) { reloaded = ok; });
    EXPECT_FALSE(reloaded);
}

TEST_F(FirebaseManagerTest, AnExpiredTokenIsRefreshedOnceAndTheCallSucceeds) {
    FirebaseManager* f = Ready();
    ASSERT_EQ(SignIn(&FirebaseManager::SignInGuest), kAUTH_STATE::Success);
    UserSignIn();
    const std::string firstToken = m_Backend->Session()->IdToken();
    int changes = 0;
    // (the manager's watch saves the account; count the session's changes beside it)
    const std::string file = m_Backend->AccountFile();
    // A session has one changed handler, so this one takes the place of the manager's. It
    // therefore saves the account itself, or the file would keep the refresh token from before the
    // change.
    m_Backend->Session()->SetChangedHandler([&] {
        ++changes;
        SavedAccount::Save(file, {m_Backend->Session()->LocalId(), m_Backend->Session()->RefreshToken()});
    });
    // Two hours later on the server's clock the token held is expired; the device does not know.
    m_ServerClockShift->store(2 * 3600 * 1000);
    // The same request is used for both calls, so the token is the one thing that differs between
    // them.
    Json node = {{"UUID", f->GetUUID()}, {"LOCAL_DT", "0"}, {"API_TYPE", 1}, {"SERVER_VERSION", 1}};
    const CallableOutcome o = Call("user", node);
    EXPECT_TRUE(o.Ok()) << o.message;
    // Shows the path taken: the server refused the old token, the session fetched a new one, and
    // the call was sent a second time without the caller noticing.
    EXPECT_TRUE(o.retriedWithFreshToken);
    EXPECT_EQ(changes, 1) << "one refresh";
    EXPECT_NE(m_Backend->Session()->IdToken(), firstToken);
    // The fresh token serves the next call without another refresh.
    const CallableOutcome again = Call("user", node);
    EXPECT_TRUE(again.Ok()) << again.message;
    EXPECT_FALSE(again.retriedWithFreshToken);
    EXPECT_EQ(changes, 1);
}

TEST_F(FirebaseManagerTest, TheTokenIsRenewedBeforeItExpiresOnTheDevice) {
    // The session's clock: the test's.
    m_Backend.reset();
    // Shared with the clock function below, which holds its own reference, so the value lives as
    // long as the backend reads it. It is atomic because the reader may be on another thread.
    auto clock = std::make_shared<std::atomic<int64_t>>(1000);
    GameBackend::Options options;
    options.dataFolder = m_Headless->GetDevice().DataFolder();
    options.tableDirs = {std::string(QM_SOURCE_DIR) + "/tests/server/data/tables"};
    options.adjustServer = [](ServerConfig& config) { config.durable = false; };
    options.sessionClock = [clock] { return clock->load(); };
    m_Backend = std::make_unique<GameBackend>(std::move(options));
    std::string error;
    ASSERT_TRUE(m_Backend->Start(error)) << error;
    // Installed again once the new backend has started, so that the manager made by Ready works
    // with this backend and its clock.
    GameSeams::Install();
    SetScripts({});
    FirebaseManager* f = Ready();
    ASSERT_EQ(SignIn(&FirebaseManager::SignInGuest), kAUTH_STATE::Success);
    int refreshes = 0;
    // Set after the sign-in, so the change made by the sign-in itself is not counted.
    m_Backend->Session()->SetChangedHandler([&] { ++refreshes; });
    Json node = {{"UUID", f->GetUUID()}, {"LOCAL_DT", "0"}, {"API_TYPE", 1}, {"SERVER_VERSION", 1}};
    // The token was issued at 1000 and ends at 3601000. At 3001000 ten minutes are left, which is
    // more than the margin.
    clock->store(1000 + 50 * 60 * 1000);  // 50 minutes of an hour's token: still handed out
    EXPECT_TRUE(Call("user", node).Ok());
    EXPECT_EQ(refreshes, 0);
    // At 3361000 four minutes are left.
    clock->store(1000 + 56 * 60 * 1000);  // within the last five minutes: renewed first
    const CallableOutcome o = Call("user", node);
    EXPECT_TRUE(o.Ok()) << o.message;
    EXPECT_FALSE(o.retriedWithFreshToken) << "renewed before sending, not after a refusal";
    EXPECT_EQ(refreshes, 1);
    // The new hour counts from the moment of renewal: 3361000 + 3600000 = 6961000.
    EXPECT_EQ(m_Backend->Session()->IdTokenExpiresAtMs(), 1000 + 56 * 60 * 1000 + 3600 * 1000);
}

TEST_F(FirebaseManagerTest, AsTheRequestLayersAccountEveryOutcomeComesOnALaterFrameOnce) {
    using kLOGIN_TYPE = SettingData::kLOGIN_TYPE;
    struct Case {
        kLOGIN_TYPE type;
        kAUTH_STATE expected;
        bool anonymous;
    };
    const Case cases[] = {
        {kLOGIN_TYPE::Guest, kAUTH_STATE::Success, true},
        {kLOGIN_TYPE::Twitter, kAUTH_STATE::Success, true},  // signs in as a guest
        {kLOGIN_TYPE::Google, kAUTH_STATE::Success, false},
        {kLOGIN_TYPE::GameCenter, kAUTH_STATE::Failure, false},  // not offered
    };
    SetScripts(Scripted(kSCRIPT::Pick, kSCRIPT::Pick));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.type)));
        // Ready returns the FirebaseManager, used here through the interface that the request
        // layer sees.
        NetworkAccount* account = Ready();
        int answers = 0;
        // A state that none of the cases expects, so the result must come from the answer.
        kAUTH_STATE state = kAUTH_STATE::CallGameCenter;
        account->SignIn(c.type, [&](kAUTH_STATE s) {
            ++answers;
            state = s;
        });
        EXPECT_EQ(answers, 0) << "never inside the call";
        ASSERT_TRUE(RunUntil([&] { return answers > 0; }));
        // A second answer would arrive on a later frame, so a few more are run before counting.
        for (int i = 0; i < 5; ++i)
            m_Headless->Step(kDT);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(state, c.expected);
        // For GameCenter nobody is signed in, and that does not count as anonymous either.
        EXPECT_EQ(account->IsAnonymous(), c.anonymous);
        // Needed between the cases: with the guest still saved, the Google case would get that
        // guest back and be anonymous.
        FirebaseManager::Instance()->SignOut();
    }
}

TEST_F(FirebaseManagerTest, TheSavedAccountFileIsOwnerOnly) {
    const std::string dir = m_Headless->GetDevice().DataFolder() + "/saved";
    const std::string path = dir + "/account";
    std::filesystem::create_directories(dir);
    // An older file that others could read is not trusted, and saving again closes it.
    std::ofstream(path) << R"({"LOCAL_ID": "a", "REFRESH_TOKEN": "r"})";
    ::chmod(path.c_str(), 0644);
    // The content is a valid record; the mode 0644 alone makes Load refuse it.
    EXPECT_FALSE(SavedAccount::Load(path));
    ASSERT_TRUE(SavedAccount::Save(path, {"uid-1", "refresh-1"}));
    EXPECT_EQ(FileMode(path), 0600);
    const auto loaded = SavedAccount::Load(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->localId, "uid-1");
    EXPECT_EQ(loaded->refreshToken, "refresh-1");
    // No ".new" file may stay beside the account, as it could hold the same tokens.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    // Not an account record: nothing.
    for (const char* text : {"", "[]", R"({"LOCAL_ID": 5, "REFRESH_TOKEN": "r"})", R"({"LOCAL_ID": "a"})"}) {
        // The mode is set to 0600 again for each text, so a refusal is due to the content. The
        // texts cover an empty file, a list, an id of the wrong type and a missing token.
        std::ofstream(path, std::ios::trunc) << text;
        ::chmod(path.c_str(), 0600);
        EXPECT_FALSE(SavedAccount::Load(path)) << text;
    }
    SavedAccount::Remove(path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FirebaseManagerTest, PushTopicsFollowTheSwitchAndTheLanguage) {
    auto messaging = std::make_unique<LocalMessaging>();
    // Taken before the move, because the unique_ptr is empty afterwards. The pointer is good as
    // long as the seam holds the object.
    LocalMessaging* m = messaging.get();
    Seam<Messaging>::Install(std::move(messaging));
    FirebaseManager* f = Ready();
    std::string language = "English";
    // The first function lists the languages that have a topic, the second gives the current one.
    // The second reads the local variable by reference, so the assignment further down changes its
    // answer.
    f->SetLanguageSource(
        [] {
            return std::vector<std::string>{"English", "Korean", "Spanish"};
        },
        [&] { return language; });
    f->SetPushable(true);
    f->SetPushable(true);
    EXPECT_EQ(m->Topics(), std::set<std::string>{"English"});
    // The second SetPushable(true) must not subscribe again; the recorded calls show this, while
    // the set of topics would hide it.
    EXPECT_EQ(std::count(m->Calls().begin(), m->Calls().end(), "+English"), 1) << "subscribed once";
    EXPECT_TRUE(m->HandlersInstalled());
    language = "Korean";
    f->SetPushable(false);
    // The language is Korean by now but the subscribed topic is English, so switching off has to
    // remove the topic actually held and not the one for the current language.
    EXPECT_TRUE(m->Topics().empty());
    EXPECT_FALSE(m->HandlersInstalled());
    f->SetPushable(true);
    EXPECT_EQ(m->Topics(), std::set<std::string>{"Korean"});
}

TEST_F(FirebaseManagerTest, AnalyticsValuesAreTypedByTheirTextAndNeverThrow) {
    struct Case {
        std::string text;
        AnalyticsValue expected;
    };
    // The whole text must be a number to be typed as one: first as a 64-bit integer, then as a
    // finite decimal number, otherwise it stays text. Leading spaces, trailing letters,
    // hexadecimal, "nan" and "inf" stay text, although the C library's number parsers accept
    // several of them.
    const Case cases[] = {
        {"12", int64_t{12}},
        {"-7", int64_t{-7}},
        {"9223372036854775807", int64_t{9223372036854775807}},
        {"1.5", 1.5},
        {"99999999999999999999", 1e20},  // beyond 64 bits: a floating-point number
        {"abc", std::string("abc")},
        {"", std::string("")},
        {"12abc", std::string("12abc")},
        {" 12", std::string(" 12")},
        {"1e999", std::string("1e999")},  // out of range
        {"nan", std::string("nan")},
        {"inf", std::string("inf")},
        {"1.2.3", std::string("1.2.3")},
        {"0x1A", std::string("0x1A")},
    };
    for (const Case& c : cases) {
        // The quotes in the message make an empty text or a leading space visible.
        EXPECT_EQ(FirebaseManager::ParseAnalyticsValue(c.text), c.expected) << "'" << c.text << "'";
    }
    auto analytics = std::make_unique<LocalAnalytics>();
    LocalAnalytics* a = analytics.get();
    // Installed before Ready, so the events of the manager reach this recorder.
    Seam<Analytics>::Install(std::move(analytics));
    FirebaseManager* f = Ready();
    f->Event("story_clear", {{"episode", "12"}, {"ratio", "0.25"}, {"name", "Mira"}});
    ASSERT_EQ(a->Events().size(), 1u);
    const auto& params = a->Events()[0].params;
    ASSERT_EQ(params.size(), 3u);
    // The parameters keep the order in which they were passed, so they can be checked by position.
    EXPECT_EQ(params[0].name, "episode");
    EXPECT_EQ(params[0].value, AnalyticsValue(int64_t{12}));
    EXPECT_EQ(params[1].value, AnalyticsValue(0.25));
    EXPECT_EQ(params[2].value, AnalyticsValue(std::string("Mira")));
    f->SetAnalyticsConsent(true);
    // Consent sets both kinds of storage together. This check needs both to be on, and the one at
    // the end fails if either is still on.
    EXPECT_TRUE(a->AnalyticsStorage() && a->AdStorage());
    f->SetAnalyticsConsent(false);
    EXPECT_FALSE(a->AnalyticsStorage() || a->AdStorage());
}

}  // namespace
}  // namespace Quillmoth
