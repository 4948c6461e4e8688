// The busy indicator over a provider sign-in in the started game: on while the Google step waits,
// hidden when the step gives up after its limit.
#include <gtest/gtest.h>

#include "app/GameManager.h"
#include "app/UINetworkProgress.h"
#include "data/DataManager.h"
#include "data/client/NetworkManager.h"
#include "data_client/SignInFixture.h"
#include "game/Initialization.h"
#include "shop/AppLovinManager.h"

namespace Quillmoth {
namespace {

// Builds the whole game scene on the sign-in fixture, steps it until start-up reports Started,
// then watches what a sign-in changes elsewhere in the game. One test leaves the Google step
// unanswered and follows the busy indicator past the time limit; the other signs in as a guest and
// waits for the advertisement SDK. Time is game time, advanced by the step passed to each frame.
class SignInBusyTest : public Testing::SignInFixture {};

TEST_F(SignInBusyTest, GoogleNeverAnsweringHidesTheBusyIndicatorAfterTheLimit) {
    BuildGameScene(m_Headless->GetScene());
    Initialization* init =
        m_Headless->GetScene().FindWithTag("Initialization")->GetComponent<Initialization>();
    ASSERT_TRUE(RunUntil([&] { return init->State() == Initialization::kSTATE::Started; }));
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(gm->HasKey<UINetworkProgress>());
    ASSERT_TRUE(RunUntil([&] { return !gm->IsActive<UINetworkProgress>(); })) << "start-up's own waits end";
    // Replaces the provider and repoints m_Providers, so it has to come before the sign-in starts.
    SetScripts(Scripted(kLOCAL_SIGN_IN_SCRIPT::NoAnswer, kLOCAL_SIGN_IN_SCRIPT::Pick));
    bool answered = false;
    // Starts as Success so that the Failure expected below can only come from the callback.
    kAUTH_STATE state = kAUTH_STATE::Success;
    FirebaseManager::Instance()->SignInWithGoogle([&](kAUTH_STATE s) {
        state = s;
        answered = true;
    });
    ASSERT_TRUE(RunUntil([&] { return m_Providers->OpenDialog().has_value(); }));
    EXPECT_TRUE(gm->IsActive<UINetworkProgress>()) << "the player waits for Google";
    // 95 steps of 0.1 make 9.5 s with no answer; the wait below adds at most 10 counted steps, so
    // the limit must fall between about 9.5 and 10.5 s.
    for (int f = 0; f < 95; ++f)
        m_Headless->Step(0.1);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(gm->IsActive<UINetworkProgress>());
    ASSERT_TRUE(RunUntil([&] { return answered; }, 10, 0.1));
    EXPECT_EQ(state, kAUTH_STATE::Failure);
    m_Headless->Step(0.1);
    EXPECT_FALSE(gm->IsActive<UINetworkProgress>()) << "the busy indicator is hidden";
}

TEST_F(SignInBusyTest, TheAdvertisementSdkStartsAfterASuccessfulSignIn) {
    BuildGameScene(m_Headless->GetScene());
    Initialization* init =
        m_Headless->GetScene().FindWithTag("Initialization")->GetComponent<Initialization>();
    ASSERT_TRUE(RunUntil([&] { return init->State() == Initialization::kSTATE::Started; }));
    AppLovinManager* ads = AppLovinManager::Instance();
    for (int f = 0; f < 30; ++f)
        m_Headless->Step(0.1);
    EXPECT_FALSE(ads->IsInitialized()) << "not before sign-in";
    // This build's entry names the backend's table set 1 (the fixture's backend has no platform record).
    DataManager::Instance()->SetServerData(ParseJson(
        R"({"DT":1767225600000,"PLATFORM":{"AOS":{"VERSION":[{"VERSION_CODE":71,"SERVER_VERSION":1}]}}})"));
    bool signedIn = false;
    const int listener = NetworkManager::OnNotifyTitle.Add([&](Enum e) {
        signedIn = EnumCast<NetworkManager::kTITLE_NOTIFY>(e) == NetworkManager::kTITLE_NOTIFY::SignInSuccess;
    });
    NetworkManager::Instance()->ReqSignIn(SettingData::kLOGIN_TYPE::Guest);
    // Kept in a variable so that the listener, which refers to a local, is removed before a failed
    // assertion can leave the test.
    const bool done = RunUntil([&] { return signedIn; });
    NetworkManager::OnNotifyTitle.Remove(listener);
    ASSERT_TRUE(done);
    EXPECT_TRUE(RunUntil([&] { return ads->IsInitialized(); }, 100, 0.1));
}

}  // namespace
}  // namespace Quillmoth
