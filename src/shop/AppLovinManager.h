// AppLovinManager.h: the advertisements: the mediation SDK (Seam<Ads>, platform/ads.h) with one ad
// of each kind kept loaded, the rewarded videos and interstitials shown on request, the banner while
// an episode is read, and ad removal.
//
// Rewarded (ShowRewardedVideo): ads removed → FreeRewarded at once; no SDK, not initialised or no
// unit → NotInit at once; a request while another waits → Failed at once (the first keeps waiting);
// otherwise OnConnect(true), the ad is shown (loaded first when none is ready) and exactly one
// outcome reaches the requester: Failed (load failed, or no answer within kREQUEST_TIMEOUT seconds of
// real frame time before the ad is displayed), FailedToDisplay, Rewarded (the reward, even when the
// hidden answer follows) or Cancel (hidden without a reward). Every outcome raises OnConnect(false)
// and reloads after kRELOAD_SECONDS.
// Interstitial (ShowInterstitial): ads removed, not initialised or no unit → the close callback at
// once; otherwise shown (loaded first, with OnConnect(true), when none is ready) and the close
// callback runs once on hiding, on a failure or after the same time-out.
// Ad removal: follows the player's advertisement-free flag (item 202, AppDataObserver::OnAdRemove);
// SetAdsIgnore sets it too.
// Banner: LoadBanner on initialisation; ShowBanner / HideBanner mark it wanted or not; a banner that
// loads while not wanted is hidden at once.
//
// Answers: the SDK's answers are taken from it once per frame (Update) and acted on there; nothing
// runs from an SDK's own thread. Impressions go to Seam<AdAnalytics> (AdAnalytics.h).
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>

#include "app/ClassEvent.h"
#include "data/SettingData.h"
#include "data/UserData.h"
#include "platform/SingletonGameObject.h"
#include "platform/ads.h"

namespace Quillmoth {

class AppLovinManager : public SingletonGameObject<AppLovinManager> {
public:
    QM_NESTED_ENUM(kSTATE, None = 0, NotInit = 1, Failed = 2, FailedToDisplay = 3, Rewarded = 4,
                   FreeRewarded = 5, Cancel = 6)
    static inline const std::string kIS_EVENT_NAME = "IS_Impression";
    static inline const std::string kRV_EVENT_NAME = "RV_Impression";
    static constexpr double kRELOAD_SECONDS = 1.0;    // from an outcome to the next load
    static constexpr double kREQUEST_TIMEOUT = 15.0;  // real seconds a request waits for its ad to show
    // Raised with true when a request must wait for the SDK, false when an outcome arrives.
    static inline ClassEvent<bool> OnConnect;

    const char* ClassName() const override { return "AppLovinManager"; }

    // Sets up the SDK with the settings' key and the player's privacy choices (after sign-in).
    void Initialization();
    void Initialization(const AdConsent& consent);
    // The privacy choices the SDK receives: the server's do-not-sell flag forbids everything;
    // otherwise consent = IS_PERSONAL_AD and do-not-sell = age-restricted or IS_DO_NOT_SELL.
    static AdConsent ConsentOf(const SettingData& settings, const UserData* user);
    void SetConsent(const AdConsent& consent);
    bool IsInitialized() const;

    void ShowRewardedVideo(std::function<void(kSTATE)> rewardCallback);
    static bool IsNotRewardState(kSTATE state) {
        return state != kSTATE::Rewarded && state != kSTATE::FreeRewarded;
    }
    void ShowInterstitial(std::function<void()> closeCallback);
    bool IsReadyInterstitialAd() const;

    void LoadBanner();
    void ShowBanner();
    void HideBanner();
    bool IsShowBanner() const { return m_IsShowBanner; }

    void SetAdsIgnore(bool ignore) { m_IsAdsIgnore = ignore; }
    bool AdsIgnore() const { return m_IsAdsIgnore; }

    void ShowDebugger();
    // Request a load when none is ready or loading.
    void LoadInterstitial();
    void LoadRewardedAd();
    // Whether a rewarded requester waits.
    bool IsRewardedWaiting() const { return static_cast<bool>(m_RewardedVideoCallback); }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void DisposeObject() override;

private:
    void OnSdkEvent(const AdEvent& e);
    void OnInitialized();
    void RewardedOutcome(kSTATE state);
    void InterstitialOutcome();
    double Now() const;

    std::function<void(kSTATE)> m_RewardedVideoCallback;  // the waiting rewarded requester
    std::function<void()> m_InterstitialCloseCallback;    // the waiting interstitial requester
    bool m_IsAdsIgnore = false;                           // ads removed
    bool m_IsShowBanner = false;                          // the banner is wanted on screen
    bool m_Initialized = false;                           // the SDK reported its initialisation
    bool m_RewardedLoading = false;                       // a rewarded load waits for its answer
    bool m_InterstitialLoading = false;
    bool m_RewardedShown = false;  // the rewarded ad on screen was displayed
    bool m_InterstitialShown = false;
    double m_RewardedWait = 0;  // real seconds the rewarded requester has waited for display
    double m_InterstitialWait = 0;
    double m_RewardedReloadAt = -1;  // real time of the next rewarded load (< 0: none)
    double m_InterstitialReloadAt = -1;
    int m_AdRemoveListener = -1;  // subscription to the player's advertisement-free flag
};

}  // namespace Quillmoth
