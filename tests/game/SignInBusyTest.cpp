// The busy indicator over a provider sign-in in the started game: on while the Google step waits,
// hidden when the step gives up after its limit.
#include <gtest/gtest.h>

#include "app/GameManager.h"
#include "app/UINetworkProgress.h"
#include "data_client/SignInFixture.h"
#include "game/Initialization.h"

namespace Quillmoth {
namespace {

class SignInBusyTest : public Testing::SignInFixture {};

TEST_F(SignInBusyTest, GoogleNeverAnsweringHidesTheBusyIndicatorAfterTheLimit) {
    BuildGameScene(m_Headless->GetScene());
    Initialization* init =
        m_Headless->GetScene().FindWithTag("Initialization")->GetComponent<Initialization>();
    ASSERT_TRUE(RunUntil([&] { return init->State() == Initialization::kSTATE::Started; }));
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(gm->HasKey<UINetworkProgress>());
    ASSERT_TRUE(RunUntil([&] { return !gm->IsActive<UINetworkProgress>(); })) << "start-up's own waits end";
    SetScripts(Scripted(kLOCAL_SIGN_IN_SCRIPT::NoAnswer, kLOCAL_SIGN_IN_SCRIPT::Pick));
    bool answered = false;
    kAUTH_STATE state = kAUTH_STATE::Success;
    FirebaseManager::Instance()->SignInWithGoogle([&](kAUTH_STATE s) {
        state = s;
        answered = true;
    });
    ASSERT_TRUE(RunUntil([&] { return m_Providers->OpenDialog().has_value(); }));
    EXPECT_TRUE(gm->IsActive<UINetworkProgress>()) << "the player waits for Google";
    for (int f = 0; f < 95; ++f)
        m_Headless->Step(0.1);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(gm->IsActive<UINetworkProgress>());
    ASSERT_TRUE(RunUntil([&] { return answered; }, 10, 0.1));
    EXPECT_EQ(state, kAUTH_STATE::Failure);
    m_Headless->Step(0.1);
    EXPECT_FALSE(gm->IsActive<UINetworkProgress>()) << "the busy indicator is hidden";
}

}  // namespace
}  // namespace Quillmoth
