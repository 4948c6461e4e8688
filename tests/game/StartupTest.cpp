/*
 * Boots the whole game scene on a headless engine and steps it frame by frame, checking what
 * start-up and restart leave behind. The start-up state machine moves on one stage per step in
 * these tests, so the number of steps decides which managers, layers and pools exist at each
 * check. The restart tests first dirty shared global state (singletons, installed seams, static
 * event hooks, saved settings) and then require one restart to bring the game's own set-up back.
 * The last two tests cover a scene without a UI root and the table of prefab paths.
 */
#include <gtest/gtest.h>

#include <set>

#include "../platform/TestSupport.h"
#include "app/AppFixture.h"
#include "app/BundleAssets.h"
#include "app/NetworkProgressSources.h"
#include "app/OverlayServices.h"
#include "app/OverlaySupport.h"
#include "app/PopupManager.h"
#include "app/UIPopUp.h"
#include "data/DataManager.h"
#include "data/client/FirebaseManager.h"
#include "game/GameOverlayServices.h"
#include "game/GameSelectServices.h"
#include "meta/AdjustManager.h"
#include "meta/FacebookManager.h"
#include "meta/PrivacyManager.h"
#include "meta/SdkSetting.h"
#include "meta/UITitle.h"
#include "platform/PreferenceManager.h"
#include "platform/Seam.h"
#include "presentation/SoundManager.h"
#include "presentation/StoryHost.h"
#include "story/SelectServices.h"
#include "story/SelectSupport.h"
#include "story/StoryManager.h"
#include "story/StoryManagerHost.h"
#include "story/UIScript.h"
#include "story/UserNameSource.h"
#include "story/VNTools.h"

using namespace Quillmoth;
using Testing::AppFixture;

namespace {

class StartupTest : public AppFixture {
protected:
    // Start has to run first, because it makes the headless engine whose scene is filled next. The
    // scene must hold an object tagged "Initialization", as the lookup result is used at once. No
    // frame has run on return, so a caller steps the engine itself to move the state on. The
    // returned pointer is only borrowed from the scene.
    Initialization* Boot() {
        Start({1080, 2340}, Resources::DefaultResourceFolder());
        BuildGameScene(m_Headless->GetScene());
        return m_Headless->GetScene().FindWithTag("Initialization")->GetComponent<Initialization>();
    }
};

TEST_F(StartupTest, RunsToThePushedAndNotifiedTitle) {
    // Capturing starts before Boot, so a warning logged while the scene is being built also breaks
    // the zero count at the end.
    Testing::LogCapture log;
    Initialization* init = Boot();
    ASSERT_NE(init, nullptr);
    m_Headless->Step();  // Start: managers configured, waiting for consent
    EXPECT_EQ(init->State(), Initialization::kSTATE::WaitingForConsent);
    GameManager* gm = GameManager::Instance();
    // The expected value hangs on the screen size given in Boot: 2340 / 1920 = 1.21875. Changing
    // that size changes this number too.
    EXPECT_NEAR(gm->Ratio.y, 1.21875f, 1e-5) << "the screen-size rule ran on the device's size";
    EXPECT_TRUE(m_Headless->GetDevice().KeepScreenAwake());
    EXPECT_EQ(m_Headless->GetEngine().TargetFrameRate(), 60);
    EXPECT_FALSE(gm->HasKey<UITitle>()) << "nothing before consent";
    m_Headless->Step();  // consent answered: the cloud check starts
    EXPECT_EQ(init->State(), Initialization::kSTATE::WaitingForCloud);
    m_Headless->Step();  // cloud answered: the game starts
    EXPECT_EQ(init->State(), Initialization::kSTATE::Started);
    EXPECT_TRUE(FirebaseManager::Instance()->IsInitialized());
    EXPECT_TRUE(FacebookManager::Instance()->IsInitialized());
    EXPECT_EQ(FacebookManager::Instance()->AppId().size(), 16u);
    EXPECT_TRUE(AdjustManager::Instance()->IsInitialized());
    EXPECT_TRUE(SoundManager::Instance()->IsInitialized());
    EXPECT_TRUE(gm->HasKey<UINetworkProgress>());
    // The busy indicator is registered ahead of need but stays hidden; an active one here would
    // mean that start-up left a request showing.
    EXPECT_FALSE(gm->IsActive<UINetworkProgress>());
    // Fatal on purpose: the lines below dereference the title without another check.
    ASSERT_TRUE(gm->HasKey<UITitle>());
    EXPECT_TRUE(gm->IsTop<UITitle>());
    EXPECT_EQ(gm->GetObject<UITitle>()->ValidationRequests(), 1);
    EXPECT_TRUE(PoolManager::Instance()->HasKey<UIToast>());
    EXPECT_TRUE(PoolManager::Instance()->HasKey<UIPopUp>());
    EXPECT_TRUE(PoolManager::Instance()->HasKey<UITouchEffect>());
    EXPECT_TRUE(PoolManager::Instance()->HasKey<UIAssetDirection>());
    EXPECT_EQ(gm->GetObject<UITitle>()->GetNode()->Parent(), gm->GetUIRoot());
    // The first captured line is shown on failure, and the empty test keeps index 0 from being
    // read when nothing was logged.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.m_Lines.empty() ? "" : log.m_Lines[0].second);
}

TEST_F(StartupTest, RestartClearsLayersAndPoolsRereadsSettingsAndPushesTheTitleAgain) {
    Initialization* init = Boot();
    // Three frames cover the three stages: managers configured, consent answered, cloud answered.
    m_Headless->StepFrames(3);
    ASSERT_EQ(init->State(), Initialization::kSTATE::Started);
    // A Ref turns false once its object is destroyed, which is what the checks after the restart
    // read. A raw pointer could not tell a dead title from a new one at the same address.
    Ref<UITitle> oldTitle(GameManager::Instance()->GetObject<UITitle>());
    Ref<SoundManager> oldSound(SoundManager::Instance());
    // A setting changed on disk since start-up.
    SettingData s;
    s.BGM_VOLUMN = 0.3f;
    // Saved straight to the preferences and not through DataManager, so 0.3 can reach the running
    // game only if the restart reads the settings again.
    PreferenceManager::Instance()->Save(s, PreferenceManager::kTYPE::None);
    // Taken out and never given back, so the idle count of 1 at the end can't come from the old
    // pool being left as it was.
    PoolManager::Instance()->Pop<UIToast>();  // one toast in use
    // An open popup, whose buttons must not be run by the restart.
    int popupCallbacks = 0;
    // Both buttons raise the same counter, so running either answer while the popup is torn down
    // makes it non-zero.
    PopupManager::Instance()->ShowYesNo(
        "Leave?", [&] { ++popupCallbacks; }, [&] { ++popupCallbacks; });
    ASSERT_TRUE(GameManager::Instance()->IsActivePopup());
    Ref<UIPopUp> openPopup;
    std::vector<UIPopUp*> popups;
    GameManager::Instance()->GetUIRoot()->GetComponentsInChildren(popups);
    // The tree can also hold pooled popups that are idle, so the one on screen is picked out by
    // its in-use mark.
    for (UIPopUp* p : popups) {
        if (p->IsInUse()) openPopup = Ref<UIPopUp>(p);
    }
    ASSERT_TRUE(openPopup);
    // Unlike the first boot, a single frame after ReStart is enough for the title to be registered
    // again.
    init->ReStart();
    m_Headless->Step();
    EXPECT_FALSE(openPopup) << "the open popup is gone with the screens";
    EXPECT_FALSE(GameManager::Instance()->IsActivePopup());
    EXPECT_EQ(popupCallbacks, 0);
    EXPECT_FALSE(oldTitle) << "every earlier layer is gone";
    EXPECT_FALSE(oldSound) << "the sound manager was disposed and made anew";
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(gm->HasKey<UITitle>());
    EXPECT_EQ(gm->GetObject<UITitle>()->ValidationRequests(), 1);
    EXPECT_TRUE(gm->HasKey<UINetworkProgress>());
    // The two are the title and the busy indicator checked just above; a third would be a layer
    // that outlived the restart.
    EXPECT_EQ(gm->RegisteredCount(), 2u);
    EXPECT_FLOAT_EQ(DataManager::Instance()->GetSettingData().BGM_VOLUMN, 0.3f);
    // Shows the saved value travelling the whole way: from the preferences into DataManager and on
    // into the rebuilt sound manager.
    EXPECT_FLOAT_EQ(SoundManager::Instance()->BGMVolume(), 0.3f);
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UIToast>(), 1u) << "the pool was built again from nothing";
}

// Stand-ins a test or a screen might install; each counts its own destruction.
struct FakeOverlays final : OverlayServices {
    // Points at a counter in the test body and is not owned, so the counter must outlive the
    // installed object.
    int* destroyed;
    explicit FakeOverlays(int* d) : destroyed(d) {}
    ~FakeOverlays() override { ++*destroyed; }
    void PlaySound(std::string_view, bool, float) override {}
    std::string LocalText(int) override { return "fake"; }
    std::string BundleText(int) override { return "fake"; }
    bool UpdateItemIcon(Sprite*, int, bool) override { return false; }
    int64_t GetItemQty(int) override { return 99; }
    void OpenShop(Enum) override {}
    void OpenSetting() override {}
    void NotifyLobby(Enum) override {}
};

// Says yes to every question. That makes the BuySelect route a marker, since the game's own
// services refuse it.
struct FakeSelect final : SelectServices {
    int* destroyed;
    explicit FakeSelect(int* d) : destroyed(d) {}
    ~FakeSelect() override { ++*destroyed; }
    bool HasPurchaseSelect(int) override { return true; }
    bool IsObjectItem(int) override { return true; }
    int64_t GetItemQty(int) override { return 99; }
    bool IsSelectedIndex(int) override { return true; }
    bool IsCharacterPopupActive() override { return true; }
    bool HasRoute(kSELECT_ROUTE) override { return true; }
    void Send(kSELECT_ROUTE, const VNSelectData&, std::function<void()>) override {}
};

struct FakeStoryHost final : StoryHost {
    bool IsBuiltInResources() const override { return true; }
    bool IsTyping() const override { return true; }
    void OnChar6Shown() override {}
    void OnIllustTouched() override {}
};

TEST_F(StartupTest, RestartResetsEveryInstalledSeamAndHookAndInstallsTheGamesAgain) {
    Initialization* init = Boot();
    m_Headless->StepFrames(3);
    ASSERT_EQ(init->State(), Initialization::kSTATE::Started);
    // The cast gives null both for an empty seam and for a different implementation, so one check
    // covers the two cases.
    ASSERT_NE(dynamic_cast<GameOverlayServices*>(Seam<OverlayServices>::Get()), nullptr)
        << "start-up installs them";
    ASSERT_NE(dynamic_cast<StoryManagerHost*>(Seam<StoryHost>::Get()), nullptr);
    ASSERT_NE(Seam<BundleAssets>::Get(), nullptr);

    int destroyed = 0;
    Seam<OverlayServices>::Install(std::make_unique<FakeOverlays>(&destroyed));
    Seam<SelectServices>::Install(std::make_unique<FakeSelect>(&destroyed));
    Seam<StoryHost>::Install(std::make_unique<FakeStoryHost>());
    // Emptied on purpose, so that finding assets after the restart proves they were installed
    // again and not merely left alone.
    Seam<BundleAssets>::Install(nullptr);
    // The sources keep this event's address, so it stays in the test's scope until the last check
    // has asked it for listeners.
    ClassEvent<bool> signIn;
    auto sources = std::make_unique<NetworkProgressSources>();
    sources->Set(kNETWORK_SOURCE::SignIn, &signIn);
    Seam<NetworkProgressSources>::Install(std::move(sources));
    UIScript::SetUserNameProvider([] { return UIScript::UserNames{"Fake", ""}; });
    OverlaySupport::OnPlaySound.Add([](std::string_view, bool) {});
    SelectSupport::OnRefused.Add([](SelectSupport::kROUTE, int) {});
    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
    ASSERT_EQ(OverlaySupport::GetItemQty(200), 99);
    ASSERT_TRUE(SelectSupport::HasRoute(SelectSupport::kROUTE::BuySelect));
    ASSERT_EQ(UIScript::UserName(), "Fake");

    init->ReStart();
    m_Headless->Step();
    EXPECT_EQ(destroyed, 2) << "the installed stand-ins are gone";
    EXPECT_NE(dynamic_cast<GameOverlayServices*>(Seam<OverlayServices>::Get()), nullptr);
    EXPECT_EQ(OverlaySupport::GetItemQty(200), 0);
    EXPECT_NE(dynamic_cast<GameSelectServices*>(Seam<SelectServices>::Get()), nullptr)
        << "the game's own choice services are back";
    EXPECT_FALSE(SelectSupport::HasRoute(SelectSupport::kROUTE::BuySelect))
        << "buying an option needs the server, which this build's choice services do not reach";
    EXPECT_TRUE(SelectSupport::HasRoute(SelectSupport::kROUTE::RewardedAd));
    EXPECT_NE(dynamic_cast<StoryManagerHost*>(Seam<StoryHost>::Get()), nullptr);
    EXPECT_NE(Seam<BundleAssets>::Get(), nullptr);
    ASSERT_NE(Seam<NetworkProgressSources>::Get(), nullptr);
    // Compares addresses, not contents: the source must be the static FirebaseManager event itself
    // and no longer the local one.
    EXPECT_EQ(Seam<NetworkProgressSources>::Get()->Event(kNETWORK_SOURCE::SignIn),
              &FirebaseManager::OnConnect)
        << "the game's own sign-in source is back";
    // Looked up after the restart, because the indicator of the first run went away with the other
    // layers.
    UINetworkProgress* busy = GameManager::Instance()->GetObject<UINetworkProgress>();
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->IsSubscribed(kNETWORK_SOURCE::SignIn));
    EXPECT_TRUE(FirebaseManager::OnConnect.HasListeners())
        << "the new indicator listens to the game's source";
    EXPECT_FALSE(signIn.HasListeners()) << "and to no stale one";
    // The name provider set through UIScript must be gone as well, or the next run would still
    // show "Fake".
    EXPECT_FALSE(Seam<UserNameSource>::IsInstalled());
    EXPECT_FALSE(OverlaySupport::OnPlaySound.HasListeners());
    EXPECT_FALSE(SelectSupport::OnRefused.HasListeners());
    EXPECT_EQ(StoryManager::Instance()->GetResourcePath(), VNTools::kRESOURCE_PATH::AseetBundle)
        << "a restart reads from the bundles again";
}

TEST_F(StartupTest, AMissingUIRootLeavesLayersWithoutAParent) {
    // Only the engine is started and no game scene is built, so nothing carries the UIRoot tag
    // when it is looked up.
    Start({720, 1280}, Resources::DefaultResourceFolder());
    Testing::LogCapture log;
    GameManager::Instance()->InitUIRootTag(kTAG::UIRoot);
    EXPECT_EQ(GameManager::Instance()->GetUIRoot(), nullptr);
    // Pushing still registers the layer; the missing root costs it a parent, not its place in the
    // manager.
    GameManager::Instance()->Push<UITitle>(Constants::kPREFAB_UI_TITLE);
    ASSERT_TRUE(GameManager::Instance()->HasKey<UITitle>());
    EXPECT_EQ(GameManager::Instance()->GetObject<UITitle>()->GetNode()->Parent(), nullptr);
}

TEST(Constants, TemplatePathsFollowFolderAndClass) {
    EXPECT_STREQ(Constants::kPREFAB_UI_COMMON_TOAST, "Prefabs/UI/Common/UIToast");
    EXPECT_STREQ(Constants::kPREFAB_UI_STORY_SCRIPT, "Prefabs/UI/Story/UIScript");
    EXPECT_STREQ(Constants::kPREFAB_UI_COMMON_TOP_BAR, "Prefabs/UI/Common/UITopbar");
    // Holds strings and not the char pointers, so two constants with the same text count as one.
    std::set<std::string> unique;
    for (const char* p : Constants::kALL_PREFAB_PATHS) {
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(std::string(p).rfind("Prefabs/UI/", 0), 0u) << p;
        unique.insert(p);
    }
    // The set drops duplicates, so a repeated path lowers the count just as a removed one does.
    // Adding a prefab path means raising this number.
    EXPECT_EQ(unique.size(), 79u);
}

}  // namespace
