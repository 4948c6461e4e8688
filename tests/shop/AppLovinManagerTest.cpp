// The advertisement manager over the desktop stand-in: the outcome of every scripted SDK behaviour
// reaches the requester exactly once and releases the busy flag; one requester at a time; answers
// from SDK threads wait for the frame loop; the banner during an episode; the interstitial on leaving.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/GameSeams.h"
#include "platform/Seam.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/local/LocalAds.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/touch.h"
#include "shop/AdAnalytics.h"
#include "shop/AppLovinManager.h"
#include "shop/AppLovinSetting.h"
#include "shop/AppLovinStoryAds.h"
#include "shop/RecordingAdAnalytics.h"

using namespace Quillmoth;
using kSTATE = AppLovinManager::kSTATE;

namespace {

// Drives AppLovinManager frame by frame over a scripted LocalAds and checks which state each
// requester receives. The fixture puts that SDK and a recording analytics behind their seams and
// follows the busy flag through OnConnect. A request goes from the manager to the SDK, whose
// events are handed to the requester by a later frame. Waiting is simulated, since Run advances
// the engine in steps of this length, and requests need Initialise before them. One test puts
// ThreadedAds in place of LocalAds to post events from another thread, and the last one reads the
// settings file without the fixture.
constexpr double kFRAME = 0.1;

AppLovinSetting TestSetting() {
    AppLovinSetting s;
    // The manager checks the form of the key: this one of 86 characters is accepted, while the
    // word short in a later test leaves the SDK off.
    s.m_SdkKey = std::string(86, 'k');
    s.m_AOSBannerPlacement = "banner";
    s.m_AOSInterstitialPlacement = "interstitial";
    s.m_AOSRewardedVideoPlacement = "rewarded";
    return s;
}

class AppLovinManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessEngine> m_Headless;
    LocalAds* m_Sdk = nullptr;  // installed in Seam<Ads>
    RecordingAdAnalytics* m_Analytics = nullptr;
    int m_ConnectListener = 0;
    bool m_Busy = false;  // the busy flag of the advertisements, as the indicator keeps it
    // Counted apart from the flag, because a flag raised twice and released twice would look the
    // same at the end as one raised once.
    int m_BusyRaises = 0;

    void SetUp() override {
        m_Headless = std::make_unique<HeadlessEngine>();
        const AppLovinSetting s = TestSetting();
        AppLovinSetting::Set(&s);
        // The waits in the tests rest on these times: a load takes 0.5 s, a video 3 s, and its
        // close button appears after 1 s. With AUTO_CLOSE the simulated player closes the ad at
        // its end.
        LocalAdsSetting local;
        local.LOAD_SECONDS = 0.5;
        local.VIDEO_SECONDS = 3.0;
        local.SKIP_SECONDS = 1.0;
        local.AUTO_CLOSE = true;
        auto sdk = std::make_unique<LocalAds>(local);
        // The plain pointer is taken before the move, which leaves the unique_ptr empty. From then
        // on the seam owns the object and the fixture only looks at it.
        m_Sdk = sdk.get();
        Seam<Ads>::Install(std::move(sdk));
        auto analytics = std::make_unique<RecordingAdAnalytics>();
        m_Analytics = analytics.get();
        Seam<AdAnalytics>::Install(std::move(analytics));
        m_ConnectListener = AppLovinManager::OnConnect.Add([this](bool busy) {
            m_Busy = busy;
            if (busy) ++m_BusyRaises;
        });
    }
    void TearDown() override {
        // The manager goes first, while the seams and the engine it works with still exist; the
        // engine is released last.
        AppLovinManager::DisposeInstance();
        // The listener holds a pointer to this fixture, and OnConnect outlives it, so it must not
        // stay registered for the next test.
        AppLovinManager::OnConnect.Clear();
        GameSeams::Reinstall();  // the game's own again, for the next test
        AppLovinSetting::Set(nullptr);
        m_Headless.reset();
    }
    AppLovinManager* Manager() { return AppLovinManager::Instance(); }
    void Run(double seconds) { m_Headless->RunFor(seconds, kFRAME); }
    void Initialise() {
        // The two values are the user's consent and the wish that data is not sold. The frames run
        // afterwards let the manager pick up the SDK's event, without which IsInitialized stays
        // false.
        Manager()->Initialization({true, false});
        Run(0.3);
        ASSERT_TRUE(Manager()->IsInitialized());
    }
};

struct OutcomeCase {
    const char* name;
    kLOCAL_AD_SCRIPT script;
    bool adsRemoved;
    kSTATE expected;
    bool busyExpected;  // the request had to wait for the SDK
};

class OutcomeTable : public AppLovinManagerTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTable, EachScriptedBehaviourGivesOneStateAndReleasesTheBusyFlag) {
    const OutcomeCase& c = GetParam();
    // Set before Initialise, because loading starts with the initialisation and would otherwise
    // follow the default script.
    m_Sdk->SetScript(kAD_FORMAT::Rewarded, c.script);
    Initialise();
    Manager()->SetAdsIgnore(c.adsRemoved);
    std::vector<kSTATE> received;
    // Only 0.3 s have passed and a load takes 0.5 s, so no ad is ready yet and the request has to
    // wait. That wait is what raises the busy flag in all cases but the one with ads removed.
    Manager()->ShowRewardedVideo([&](kSTATE s) { received.push_back(s); });
    // Long enough for the load, the whole video, the closing, the time-out and a reload after it.
    Run(AppLovinManager::kREQUEST_TIMEOUT + 5);
    // An assertion that ends the test, since the next line reads the first element.
    ASSERT_EQ(received.size(), 1u) << c.name;
    EXPECT_EQ(received[0], c.expected) << c.name;
    EXPECT_FALSE(m_Busy) << c.name;
    EXPECT_EQ(m_BusyRaises, c.busyExpected ? 1 : 0) << c.name;
    EXPECT_FALSE(Manager()->IsRewardedWaiting());
    EXPECT_FALSE(m_Sdk->Showing().has_value()) << c.name;
}

// No fill and no answer both end as Failed, the first by the SDK's event and the second by the
// time-out. The last case uses a script that never answers, so its FreeRewarded can only come from
// the manager.
INSTANTIATE_TEST_SUITE_P(
    Rewarded, OutcomeTable,
    ::testing::Values(
        OutcomeCase{"watched to the end", kLOCAL_AD_SCRIPT::Fill, false, kSTATE::Rewarded, true},
        OutcomeCase{"closed early", kLOCAL_AD_SCRIPT::CloseEarly, false, kSTATE::Cancel, true},
        OutcomeCase{"no fill", kLOCAL_AD_SCRIPT::NoFill, false, kSTATE::Failed, true},
        OutcomeCase{"failure to display", kLOCAL_AD_SCRIPT::FailToDisplay, false, kSTATE::FailedToDisplay,
                    true},
        OutcomeCase{"never answers", kLOCAL_AD_SCRIPT::NeverAnswers, false, kSTATE::Failed, true},
        OutcomeCase{"ads removed", kLOCAL_AD_SCRIPT::NeverAnswers, true, kSTATE::FreeRewarded, false}),
    [](const auto& info) {
        // GoogleTest allows no spaces in test names, so "no fill" becomes no_fill.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(AppLovinManagerTest, WithoutInitialisationTheAnswerIsNotInitAtOnce) {
    std::vector<kSTATE> received;
    // No frame runs between the request and the check, so the answer must be given inside the
    // call.
    Manager()->ShowRewardedVideo([&](kSTATE s) { received.push_back(s); });
    EXPECT_EQ(received, std::vector<kSTATE>{kSTATE::NotInit});
    // A key not of the SDK's form leaves the SDK off.
    AppLovinSetting bad = TestSetting();
    bad.m_SdkKey = "short";
    AppLovinSetting::Set(&bad);
    Manager()->Initialization();
    Run(1);
    EXPECT_FALSE(Manager()->IsInitialized());
    EXPECT_EQ(m_BusyRaises, 0);
}

TEST(AppLovinConsent, TheServerFlagForbidsEverythingElseTheSettingsDecide) {
    SettingData s;
    s.IS_PERSONAL_AD = true;
    s.AGE = 30;
    UserData u;
    AdConsent c = AppLovinManager::ConsentOf(s, &u);
    EXPECT_TRUE(c.hasUserConsent);
    EXPECT_FALSE(c.doNotSell);
    // Age alone is enough to set doNotSell, although personal ads are still allowed in the
    // settings.
    s.AGE = 12;  // age-restricted
    EXPECT_TRUE(AppLovinManager::ConsentOf(s, &u).doNotSell);
    s.AGE = 30;
    // Age and settings allow everything again, so both changed values come from the server's flag.
    u.IS_DO_NOT_SELL = true;
    c = AppLovinManager::ConsentOf(s, &u);
    EXPECT_FALSE(c.hasUserConsent);
    EXPECT_TRUE(c.doNotSell);
}

TEST_F(AppLovinManagerTest, TheTimeOutCountsFrameTimeAndAnswersOnce) {
    m_Sdk->SetScript(kAD_FORMAT::Rewarded, kLOCAL_AD_SCRIPT::NeverAnswers);
    Initialise();
    int calls = 0;
    Manager()->ShowRewardedVideo([&](kSTATE s) {
        ++calls;
        EXPECT_EQ(s, kSTATE::Failed);
    });
    // The time counts from the request. One second before the limit there is no answer and the
    // flag is still up; the next two seconds cross the limit.
    Run(AppLovinManager::kREQUEST_TIMEOUT - 1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(m_Busy);
    Run(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(m_Busy);
    // Two more periods without a second call show that neither the timer nor a reload answers the
    // finished request again.
    Run(AppLovinManager::kREQUEST_TIMEOUT * 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(AppLovinManagerTest, ASecondRequestWhileOneShowsIsRefusedAndTheFirstKeepsItsAnswer) {
    Initialise();
    Run(1);  // the rewarded ad is loaded
    std::vector<kSTATE> first, second;
    Manager()->ShowRewardedVideo([&](kSTATE s) { first.push_back(s); });
    Run(0.5);
    ASSERT_EQ(m_Sdk->Showing(), kAD_FORMAT::Rewarded);
    Manager()->ShowRewardedVideo([&](kSTATE s) { second.push_back(s); });
    // The refusal comes within the call, before any frame. The busy flag stays up because it
    // belongs to the first request.
    EXPECT_EQ(second, std::vector<kSTATE>{kSTATE::Failed});
    EXPECT_TRUE(m_Busy);
    Run(5);
    EXPECT_EQ(first, std::vector<kSTATE>{kSTATE::Rewarded});
    EXPECT_EQ(second.size(), 1u);
    EXPECT_FALSE(m_Busy);
}

TEST_F(AppLovinManagerTest, EveryOutcomeReloadsSoTheNextRequestShowsAtOnce) {
    Initialise();
    int rewarded = 0;
    for (int i = 0; i < 2; ++i) {
        Manager()->ShowRewardedVideo([&](kSTATE s) { rewarded += s == kSTATE::Rewarded; });
        // Six seconds cover the first load, the 3 s video and the reload, so the second round
        // finds an ad waiting.
        Run(6);
    }
    EXPECT_EQ(rewarded, 2);
    // Impressions were reported with the rewarded event name and the impression's revenue.
    int impressions = 0;
    for (const auto& e : m_Analytics->Entries()) {
        if (e.kind == "Impression" && e.name == AppLovinManager::kRV_EVENT_NAME && e.revenue > 0)
            ++impressions;
    }
    EXPECT_EQ(impressions, 2);
    EXPECT_TRUE(m_Sdk->IsReady(kAD_FORMAT::Rewarded, "rewarded"));
}

// An SDK whose answers come from its own thread.
class ThreadedAds : public Ads {
public:
    static AdEvent Event(kAD_EVENT kind, kAD_FORMAT format, const std::string& id) {
        AdEvent e;
        e.kind = kind;
        e.format = format;
        e.unitId = id;
        return e;
    }
    AdEventQueue queue;
    bool initialized = false;
    bool ready = true;
    void Initialize(const std::string&, const AdConsent&) override {
        // Joining at once means the event is in the queue before Initialize returns. It still
        // comes from another thread, but the test does not depend on timing.
        std::thread([this] { queue.Post(Event(kAD_EVENT::Initialized, kAD_FORMAT::Banner, {})); }).join();
    }
    bool IsInitialized() const override { return initialized; }
    void SetConsent(const AdConsent&) override {}
    void Load(kAD_FORMAT, const std::string&) override {}
    // The rewarded ad is ready from the start, which is why Load can do nothing and no Loaded
    // event is needed.
    bool IsReady(kAD_FORMAT f, const std::string&) const override {
        return ready && f == kAD_FORMAT::Rewarded;
    }
    // All three events are queued before Show returns, in the order of a real showing: the reward
    // must come before Hidden, or closing would look like a cancel.
    void Show(kAD_FORMAT f, const std::string& id) override {
        std::thread([this, f, id] {
            queue.Post(Event(kAD_EVENT::Displayed, f, id));
            queue.Post(Event(kAD_EVENT::RewardEarned, f, id));
            queue.Post(Event(kAD_EVENT::Hidden, f, id));
        }).join();
    }
    void HideBanner(const std::string&) override {}
    void ShowDebugger() override {}
    std::vector<AdEvent> TakeEvents() override {
        auto events = queue.Drain();
        // The SDK counts as initialised only once its event is taken out of the queue, so the
        // state changes on the thread that calls TakeEvents and not on the posting one.
        for (const auto& e : events)
            if (e.kind == kAD_EVENT::Initialized) initialized = true;
        return events;
    }
};

TEST_F(AppLovinManagerTest, AnswersFromAnSdkThreadReachTheRequesterOnTheNextFrameOnce) {
    auto sdk = std::make_unique<ThreadedAds>();
    // Replaces the LocalAds that SetUp installed, so m_Sdk must not be used in this test.
    Seam<Ads>::Install(std::move(sdk));
    Manager()->Initialization();
    m_Headless->Step(kFRAME);
    ASSERT_TRUE(Manager()->IsInitialized());
    std::vector<kSTATE> received;
    Manager()->ShowRewardedVideo([&](kSTATE s) { received.push_back(s); });
    // The SDK's thread has recorded displayed, reward and hidden: nothing reached the requester yet.
    EXPECT_TRUE(received.empty());
    m_Headless->Step(kFRAME);
    EXPECT_EQ(received, std::vector<kSTATE>{kSTATE::Rewarded});
    // Further frames must not deliver the drained events a second time.
    m_Headless->StepFrames(5, kFRAME);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_FALSE(m_Busy);
}

TEST_F(AppLovinManagerTest, TheBannerShowsWhileAnEpisodeIsReadAndHidesOnLeaving) {
    Initialise();
    Run(1);
    AppLovinStoryAds story;
    EXPECT_FALSE(m_Sdk->IsBannerShown());
    story.OnEnterEpisode();
    Run(0.2);
    EXPECT_TRUE(m_Sdk->IsBannerShown());
    int onward = 0;
    // Hiding is checked without a frame in between, whereas showing the banner was given two.
    story.OnLeaveEpisode({}, [&] { ++onward; });
    EXPECT_FALSE(m_Sdk->IsBannerShown());
    EXPECT_EQ(onward, 1);  // no interstitial before the start episode is cleared
    // Ads removed: no banner.
    Manager()->SetAdsIgnore(true);
    story.OnEnterEpisode();
    Run(0.2);
    EXPECT_FALSE(m_Sdk->IsBannerShown());
}

TEST(AppLovinStoryAdsRule, TheInterstitialIsDueOnlyUnderItsConditions) {
    using T = DirectionData::kTYPE;
    // An ad is due after a Main or Critical episode that is no replay, once the start episode is
    // cleared. Giving up makes no difference, as the second row shows.
    struct Case {
        T type;
        bool replay, giveUp, cleared, due;
    } cases[] = {
        {T::Main, false, false, true, true},     {T::Main, false, true, true, true},
        {T::Critical, false, false, true, true}, {T::Main, true, false, true, false},
        {T::Ending, false, false, true, false},  {T::Hidden, false, false, true, false},
        {T::Main, false, false, false, false},
    };
    for (const Case& c : cases) {
        StoryAds::Leave leave{c.type, c.replay, c.giveUp};
        EXPECT_EQ(AppLovinStoryAds::IsInterstitialDue(leave, c.cleared), c.due)
            << static_cast<int>(c.type) << c.replay << c.giveUp << c.cleared;
    }
}

TEST_F(AppLovinManagerTest, LeavingAnEpisodeShowsTheInterstitialThenGoesOnAndNeverWithAdsRemoved) {
    Initialise();
    Run(1);
    AppLovinStoryAds story;
    story.SetHasClearedStartEpisode([] { return true; });
    int onward = 0;
    story.OnLeaveEpisode({}, [&] { ++onward; });
    // The way onward is held back until the ad has closed, so nothing may be called yet.
    EXPECT_EQ(onward, 0);
    Run(0.3);
    EXPECT_EQ(m_Sdk->Showing(), kAD_FORMAT::Interstitial);
    Run(4);  // the simulated player closes it once it is over
    EXPECT_EQ(onward, 1);
    EXPECT_FALSE(m_Busy);
    // A replay goes on at once.
    story.OnLeaveEpisode({DirectionData::kTYPE::Main, true, false}, [&] { ++onward; });
    EXPECT_EQ(onward, 2);
    // Ads removed: on at once, nothing shown, although an interstitial is loaded again.
    Run(2);
    // The wait covers the reload after the first ad. This check makes sure that an ad could be
    // shown, so that its absence below is due to the removed ads.
    ASSERT_TRUE(Manager()->IsReadyInterstitialAd());
    Manager()->SetAdsIgnore(true);
    story.OnLeaveEpisode({}, [&] { ++onward; });
    EXPECT_EQ(onward, 3);
    Run(0.5);
    EXPECT_FALSE(m_Sdk->Showing().has_value());
}

TEST_F(AppLovinManagerTest, TheSimulatedAdIsDrawnOverTheGameWithItsCloseButton) {
    // Pure green makes the background easy to tell from the ad in the pixel check below.
    ASSERT_TRUE(m_Headless->EnableDrawing({0, 1, 0, 1}));
    // The ad must stay open for the tap; otherwise the simulated player would close it by itself.
    m_Sdk->MutableSetting().AUTO_CLOSE = false;
    Initialise();
    Run(1);
    std::vector<kSTATE> received;
    Manager()->ShowRewardedVideo([&](kSTATE s) { received.push_back(s); });
    // Half a second is before the skip time of 1 s, so the close button is still hidden.
    Run(0.5);
    ASSERT_NE(m_Sdk->Screen(), nullptr);
    EXPECT_FALSE(m_Sdk->Screen()->IsCloseShown());
    Run(1.5);  // past the skip time, before the video's end
    EXPECT_TRUE(m_Sdk->Screen()->IsCloseShown());
    // With the variable set the picture is kept in that folder; without it the temporary one is
    // removed at the end.
    const char* folder = std::getenv("QM_ADS_FRAME_DIR");
    const std::filesystem::path png =
        std::filesystem::path(folder ? folder : ::testing::TempDir()) / "local-rewarded-ad.png";
    ASSERT_TRUE(m_Headless->SaveFrame(png.string()));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    // The layer covers the game: the green background shows nowhere at the corner.
    uint8_t p[4] = {};
    m_Headless->GetCanvas()->ReadPixel(5, 5, p);
    // The second byte is green, which would be at its full value if the background showed through.
    EXPECT_LT(p[1], 100);
    // Tapping the close button before the end closes the video without its reward.
    const TouchArea* hit =
        UIEventSystem::Ensure(m_Headless->GetScene())->Raycast(LocalAdScreen::ClosePosition());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetNode()->Name(), "Close");
    m_Headless->Tap(m_Headless->DesignToScreen(LocalAdScreen::ClosePosition()));
    Run(0.6);  // down, up and click, the answer, its delivery
    EXPECT_EQ(received, std::vector<kSTATE>{kSTATE::Cancel});
    EXPECT_EQ(m_Sdk->Screen(), nullptr);
    if (!folder) std::filesystem::remove(png);
}

}  // namespace

namespace {

TEST(LocalAdsSettingFile, TheScriptsComeFromTheSettingsFileWhenTheSdkStarts) {
    // The process id keeps test programs that run side by side out of each other's folder.
    const auto folder =
        std::filesystem::path(::testing::TempDir()) / ("qm-localads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Settings");
    {
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the engine below can read it.
        std::ofstream(folder / "Settings/LocalAdsSetting.json")
            << R"({"REWARDED": "NoFill", "INTERSTITIAL": "NeverAnswers", "LOAD_SECONDS": 2, "AUTO_CLOSE": "yes"})";
    }
    EngineConfig config;
    config.resourceFolder = folder.string();
    HeadlessEngine engine(config);
    LocalAds ads;
    ads.Initialize(std::string(86, 'k'), AdConsent{true, false});
    EXPECT_EQ(ads.Setting().REWARDED, kLOCAL_AD_SCRIPT::NoFill);
    EXPECT_EQ(ads.Setting().INTERSTITIAL, kLOCAL_AD_SCRIPT::NeverAnswers);
    // The file has no entry for the banner, so its default stays.
    EXPECT_EQ(ads.Setting().BANNER, kLOCAL_AD_SCRIPT::Fill);
    EXPECT_EQ(ads.Setting().LOAD_SECONDS, 2.0);
    EXPECT_FALSE(ads.Setting().AUTO_CLOSE);  // a wrong-typed value keeps its default
    EXPECT_TRUE(ads.Consent().hasUserConsent);
    std::filesystem::remove_all(folder);
}

}  // namespace
