// The shop's and lobby's rewarded-ad button at fixed frame times: count and cooldown from the
// player's advertisement record, the locked states, the countdown and the button coming back, and a
// reward sent to the server that refreshes the lobby's button.
#include <gtest/gtest.h>

#include <memory>

#include "game/GameSeams.h"
#include "platform/Seam.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/local/LocalAds.h"
#include "shop/AppLovinManager.h"
#include "shop/AppLovinSetting.h"
#include "shop/RecordingAdAnalytics.h"
#include "shop/UIRewardedAd.h"

using namespace Quillmoth;

namespace {

// A quarter second has an exact binary value, so repeated steps add up without rounding drift and
// the times below stay exact.
constexpr double kFRAME = 0.25;
constexpr int64_t kBASE_MS = 1'800'000'000'000;

class UIRewardedAdTest : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessEngine> m_Headless;
    AdData m_Ad;         // the player's record, as the server last wrote it
    int m_Requests = 0;  // reward requests sent
    // Not owned here: the seam holds the recorder from SetUp until TearDown reinstalls the game's
    // own.
    RecordingAdAnalytics* m_Analytics = nullptr;

    void SetUp() override {
        m_Headless = std::make_unique<HeadlessEngine>();
        UIRewardedAd::Source s;
        // The record is read through this on every call, so a test can change m_Ad after SetUp and
        // the button sees it at its next read.
        s.Ad = [this] { return m_Ad; };
        s.DailyMax = [] { return 3; };
        s.RewardAmount = [] { return 10; };
        s.NowMs = [this] { return NowMs(); };
        s.BundleText = [](int code) {
            return code == UIRewardedAd::kREWARD_TEXT ? std::string("Free {0}") : std::string();
        };
        // The server's rule: one more ad today, a minute of cooldown.
        s.RequestReward = [this](std::function<void()> then) {
            ++m_Requests;
            ++m_Ad.SHOP_AD_COUNT;
            m_Ad.SHOP_AD_EDDT = NowMs() + 60'000;
            // Called last and at once, so whatever the continuation refreshes already reads the
            // raised count and the new end time.
            then();
        };
        UIRewardedAd::SetSource(std::move(s));
        auto analytics = std::make_unique<RecordingAdAnalytics>();
        // Taken before the move below, which leaves the unique_ptr empty.
        m_Analytics = analytics.get();
        Seam<AdAnalytics>::Install(std::move(analytics));
    }
    void TearDown() override {
        // The manager, the events and the source are static and outlive the fixture. The source's
        // functions capture this, so they have to go before the fixture does.
        AppLovinManager::DisposeInstance();
        AppLovinManager::OnConnect.Clear();
        UIRewardedAd::ResetSource();
        UIRewardedAd::OnUpdateLobbyAd.Clear();
        GameSeams::Reinstall();  // the game's own again, for the next test
        AppLovinSetting::Set(nullptr);
        m_Headless.reset();
    }
    int64_t NowMs() const {
        return kBASE_MS + static_cast<int64_t>(m_Headless->GetEngine().Time().time * 1000.0);
    }
    // The widgets and the lobby flag are set before the step because Start runs inside it. The
    // step also moves the clock by 250 ms, which is why the tests add kFRAME * 1000 to a
    // cooldown's end.
    UIRewardedAd* MakeButton(const char* name, bool lobby = false) {
        Scene& scene = m_Headless->GetScene();
        Node* n = scene.CreateNode(name);
        Label* label = scene.CreateNode("Label", n)->AddComponent<Label>();
        Node* alarm = scene.CreateNode("Alarm", n);
        auto* b = n->AddComponent<UIRewardedAd>();
        b->SetWidgets(label, alarm);
        b->SetLobbyAd(lobby);
        m_Headless->Step(kFRAME);  // Start: UpdateRewardedAd
        return b;
    }
    void Run(double seconds) { m_Headless->RunFor(seconds, kFRAME); }
    // Counts the touches that got past the lock, as a locked touch records no such entry.
    int Buttons() const {
        int n = 0;
        for (const auto& e : m_Analytics->Entries())
            n += e.kind == "Button" && e.name == "Ad_Shop";
        return n;
    }
};

TEST_F(UIRewardedAdTest, ACooldownCountsDownOnceASecondAndTheButtonComesBack) {
    m_Headless->Step(kFRAME);
    m_Ad.SHOP_AD_EDDT = NowMs() + kFRAME * 1000 + 65'500;  // 65.5 s after the button starts
    UIRewardedAd* b = MakeButton("Shop");
    // 65.5 s remain at Start and the half second is dropped, giving 65 s, or 01:05.
    EXPECT_EQ(b->LabelText(), "01:05");
    EXPECT_FALSE(b->IsAlarmShown());
    EXPECT_TRUE(b->IsCheckAdDT());
    Run(1.0);
    EXPECT_EQ(b->LabelText(), "01:04");
    // 65 s have now passed and 0.5 s remain: the label reads zero while the lock still holds.
    Run(64.0);
    EXPECT_EQ(b->LabelText(), "00:00");
    b->OnTouch();  // still cooling down: locked
    EXPECT_EQ(Buttons(), 0);
    // The end is now half a second in the past.
    Run(1.0);
    EXPECT_EQ(b->LabelText(), "Free 10");
    EXPECT_TRUE(b->IsAlarmShown());
    EXPECT_FALSE(b->IsCheckAdDT());
}

TEST_F(UIRewardedAdTest, LessThanASecondOfCooldownLeavesTheButtonAvailable) {
    m_Headless->Step(kFRAME);
    // 800 ms is zero whole seconds, so no countdown starts. In the test above, a countdown already
    // running keeps its lock through the last half second.
    m_Ad.SHOP_AD_EDDT = NowMs() + kFRAME * 1000 + 800;
    UIRewardedAd* b = MakeButton("Shop");
    EXPECT_FALSE(b->IsCheckAdDT());
    EXPECT_EQ(b->LabelText(), "Free 10");
    EXPECT_TRUE(b->IsAlarmShown());
}

TEST_F(UIRewardedAdTest, AtTheDailyLimitTheRewardTextShowsButTouchesAreLocked) {
    // Equal to the source's DailyMax of 3, so no ad is left today.
    m_Ad.SHOP_AD_COUNT = 3;
    UIRewardedAd* b = MakeButton("Shop");
    EXPECT_EQ(b->LabelText(), "Free 10");
    EXPECT_FALSE(b->IsAlarmShown());
    b->OnTouch();
    EXPECT_EQ(Buttons(), 0);
    // The touch stopped at the button and never reached the ad manager.
    EXPECT_FALSE(AppLovinManager::Instance()->IsRewardedWaiting());
}

TEST_F(UIRewardedAdTest, AWatchedVideoIsSentToTheServerAndRefreshesTheLobbyButton) {
    AppLovinSetting setting;
    setting.m_SdkKey = std::string(86, 'k');
    setting.m_AOSRewardedVideoPlacement = "rewarded";
    // Registered by address and local to this test, so TearDown clears the pointer.
    AppLovinSetting::Set(&setting);
    LocalAdsSetting local;
    local.VIDEO_SECONDS = 2;
    local.SKIP_SECONDS = 1;
    local.AUTO_CLOSE = true;
    Seam<Ads>::Install(std::make_unique<LocalAds>(local));
    AppLovinManager::Instance()->Initialization(AdConsent{});
    Run(2);
    UIRewardedAd* shop = MakeButton("Shop");
    UIRewardedAd* lobby = MakeButton("Lobby", true);
    EXPECT_EQ(lobby->LabelText(), "Free 10");
    shop->OnTouch();
    EXPECT_EQ(Buttons(), 1);
    // Long enough for the 2 s video to play and close itself.
    Run(4);
    EXPECT_EQ(m_Requests, 1);
    EXPECT_EQ(m_Ad.SHOP_AD_COUNT, 1);
    // The new minute of cooldown, on the shop's button and, refreshed with it, on the lobby's.
    for (UIRewardedAd* b : {shop, lobby}) {
        EXPECT_TRUE(b->IsCheckAdDT()) << b->IsLobbyAd();
        // The request came at most 4 s ago, so at least 56 of the 60 seconds remain.
        EXPECT_GT(b->RemainAdDT(), 55) << b->IsLobbyAd();
        EXPECT_FALSE(b->IsAlarmShown()) << b->IsLobbyAd();
    }
    int rewarded = 0;
    for (const auto& e : m_Analytics->Entries())
        rewarded += e.kind == "AdsClick" && e.name == "Rewarded";
    EXPECT_EQ(rewarded, 1);
    // A closed video sends nothing.
    Run(61);
    // The cooldown has run out and the count is 1 of 3, so this touch is not locked and the early
    // close alone decides the outcome. The cast holds because this test installed LocalAds itself.
    static_cast<LocalAds*>(Seam<Ads>::Get())->SetScript(kAD_FORMAT::Rewarded, kLOCAL_AD_SCRIPT::CloseEarly);
    shop->OnTouch();
    Run(4);
    EXPECT_EQ(m_Requests, 1);
}

}  // namespace
