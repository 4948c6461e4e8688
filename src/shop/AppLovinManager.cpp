/*
 * Serves banner, interstitial and rewarded advertisements through the SDK behind the Ads seam. The
 * show methods store a requester's callback, and a non-empty callback is what marks a request as
 * waiting. Update drains the SDK's events into OnSdkEvent, then ages waiting requests and starts
 * reloads that are due. The outcome methods end a request, empty its callback and plan the next
 * load. Loads and shows are held back until the Initialized event has been handled.
 */
#include "shop/AppLovinManager.h"

#include "app/AppDataObserver.h"
#include "data/DataManager.h"
#include "platform/Seam.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "shop/AdAnalytics.h"
#include "shop/AppLovinSetting.h"

namespace Quillmoth {

namespace {

Ads* Sdk() {
    return Seam<Ads>::Get();
}

// The load and show methods treat an empty id as a format that is not in use and leave the SDK
// alone.
const std::string& Unit(kAD_FORMAT format) {
    return AppLovinSetting::Get().UnitId(format);
}

}  // namespace

// Reload deadlines are set and compared on this clock, which reads 0 without an engine.
double AppLovinManager::Now() const {
    Engine* engine = Engine::Current();
    return engine ? engine->Time().realTime : 0.0;
}

void AppLovinManager::Awake() {
    // The listener below hears only later changes, so the current state is read here first.
    if (DataManager::HasInstance()) m_IsAdsIgnore = DataManager::Instance()->GetState().IsAdFree();
    Ref<AppLovinManager> self(this);
    m_AdRemoveListener = AppDataObserver::OnAdRemove.Add([self](bool adFree) {
        // The weak reference is tested on every call, because the event may outlive this manager.
        if (AppLovinManager* m = self.Get()) m->SetAdsIgnore(adFree);
    });
}

void AppLovinManager::OnDestroy() {
    // A negative id means no listener is registered.
    if (m_AdRemoveListener >= 0) AppDataObserver::OnAdRemove.Remove(m_AdRemoveListener);
    m_AdRemoveListener = -1;
}

// The user's own do-not-sell flag overrides the settings: even with IS_PERSONAL_AD on, the result
// is no consent. Otherwise consent follows IS_PERSONAL_AD alone and either restriction sets
// doNotSell, so both fields can be true together. A null user leaves the settings to decide.
AdConsent AppLovinManager::ConsentOf(const SettingData& settings, const UserData* user) {
    AdConsent c;
    if (user && user->IS_DO_NOT_SELL) {
        c.hasUserConsent = false;
        c.doNotSell = true;
        return c;
    }
    c.hasUserConsent = settings.IS_PERSONAL_AD;
    c.doNotSell = settings.IS_AGE_RESTRICTED_USER() || settings.IS_DO_NOT_SELL;
    return c;
}

void AppLovinManager::Initialization() {
    DataManager* data = DataManager::Instance();
    Initialization(data ? ConsentOf(data->GetSettingData(), data->GetUserData()) : AdConsent{});
}

void AppLovinManager::Initialization(const AdConsent& consent) {
    Ads* sdk = Sdk();
    if (!sdk) {
        Log::Warning("AppLovinManager: this build has no advertisement SDK");
        return;
    }
    // This only starts the SDK. m_Initialized stays false until Update takes the Initialized
    // event; until then a rewarded request is answered with NotInit and an interstitial request
    // closes at once, unless advertisements are ignored.
    sdk->Initialize(AppLovinSetting::Get().m_SdkKey, consent);
}

void AppLovinManager::SetConsent(const AdConsent& consent) {
    if (Ads* sdk = Sdk()) sdk->SetConsent(consent);
}

// Needs the handled event, an installed SDK and the SDK's own agreement. Methods that have passed
// this test use Sdk() without a null check, so keep it ahead of them.
bool AppLovinManager::IsInitialized() const {
    Ads* sdk = Sdk();
    return m_Initialized && sdk && sdk->IsInitialized();
}

void AppLovinManager::OnInitialized() {
    // Must come before the loads, which return early while IsInitialized is false.
    m_Initialized = true;
    LoadBanner();
    LoadInterstitial();
    LoadRewardedAd();
}

void AppLovinManager::ShowRewardedVideo(std::function<void(kSTATE)> rewardCallback) {
    // Tested before the SDK state, so an ad-free player gets the reward even in a build without an
    // SDK.
    if (m_IsAdsIgnore) {
        if (rewardCallback) rewardCallback(kSTATE::FreeRewarded);
        return;
    }
    const std::string& unit = Unit(kAD_FORMAT::Rewarded);
    if (!IsInitialized() || unit.empty()) {
        if (rewardCallback) rewardCallback(kSTATE::NotInit);
        return;
    }
    // One requester at a time: the one already waiting keeps its answer.
    if (m_RewardedVideoCallback) {
        Log::Warning("AppLovinManager: a rewarded video is already requested; the second request is refused");
        if (rewardCallback) rewardCallback(kSTATE::Failed);
        return;
    }
    OnConnect.Raise(true);
    // A missing callback becomes an empty function, not null: null would read as no request, so
    // Loaded would not show the video and the timeout would not run.
    m_RewardedVideoCallback = rewardCallback ? std::move(rewardCallback) : [](kSTATE) {};
    m_RewardedWait = 0;
    m_RewardedShown = false;
    if (Sdk()->IsReady(kAD_FORMAT::Rewarded, unit)) {
        Sdk()->Show(kAD_FORMAT::Rewarded, unit);
    } else {
        // If a load is already running this adds none; the Loaded event shows the video because
        // the callback is waiting.
        LoadRewardedAd();
    }
}

// A refused request still runs closeCallback at once, so a screen that waits for the close can go
// on.
void AppLovinManager::ShowInterstitial(std::function<void()> closeCallback) {
    const std::string& unit = Unit(kAD_FORMAT::Interstitial);
    if (m_IsAdsIgnore || !IsInitialized() || unit.empty()) {
        if (closeCallback) closeCallback();
        return;
    }
    if (m_InterstitialCloseCallback) {
        // The screen waiting already gets its close; the second goes on at once.
        if (closeCallback) closeCallback();
        return;
    }
    m_InterstitialCloseCallback = closeCallback ? std::move(closeCallback) : [] {};
    m_InterstitialWait = 0;
    m_InterstitialShown = false;
    if (Sdk()->IsReady(kAD_FORMAT::Interstitial, unit)) {
        Sdk()->Show(kAD_FORMAT::Interstitial, unit);
    } else {
        // Raised only when the ad has to be loaded first; a ready one is shown directly.
        OnConnect.Raise(true);
        LoadInterstitial();
    }
}

bool AppLovinManager::IsReadyInterstitialAd() const {
    return IsInitialized() && Sdk()->IsReady(kAD_FORMAT::Interstitial, Unit(kAD_FORMAT::Interstitial));
}

void AppLovinManager::LoadBanner() {
    const std::string& unit = Unit(kAD_FORMAT::Banner);
    if (!IsInitialized() || unit.empty()) return;
    Sdk()->Load(kAD_FORMAT::Banner, unit);
}

void AppLovinManager::ShowBanner() {
    const std::string& unit = Unit(kAD_FORMAT::Banner);
    if (m_IsAdsIgnore || !IsInitialized() || unit.empty()) return;
    // Records that the banner is wanted, which the Loaded event checks before hiding it.
    m_IsShowBanner = true;
    Sdk()->Show(kAD_FORMAT::Banner, unit);
}

void AppLovinManager::HideBanner() {
    const std::string& unit = Unit(kAD_FORMAT::Banner);
    if (!IsInitialized() || unit.empty()) return;
    m_IsShowBanner = false;
    Sdk()->HideBanner(unit);
}

void AppLovinManager::ShowDebugger() {
    if (IsInitialized()) Sdk()->ShowDebugger();
}

void AppLovinManager::LoadInterstitial() {
    const std::string& unit = Unit(kAD_FORMAT::Interstitial);
    // The loading flag keeps a second load from starting. Loaded, LoadFailed or the request
    // timeout clears it.
    if (!IsInitialized() || unit.empty() || m_InterstitialLoading) return;
    if (Sdk()->IsReady(kAD_FORMAT::Interstitial, unit)) return;
    m_InterstitialLoading = true;
    Sdk()->Load(kAD_FORMAT::Interstitial, unit);
}

void AppLovinManager::LoadRewardedAd() {
    const std::string& unit = Unit(kAD_FORMAT::Rewarded);
    if (!IsInitialized() || unit.empty() || m_RewardedLoading) return;
    if (Sdk()->IsReady(kAD_FORMAT::Rewarded, unit)) return;
    m_RewardedLoading = true;
    Sdk()->Load(kAD_FORMAT::Rewarded, unit);
}

// Ends the rewarded request. The callback is moved out and the member cleared before the call, so
// a requester that asks for another video from inside its callback is not refused as a second one.
// The reload is planned even when nobody was waiting, which is how a failed background load gets
// retried.
void AppLovinManager::RewardedOutcome(kSTATE state) {
    OnConnect.Raise(false);
    // The first outcome is the requester's; a later one (the hidden after the reward) reaches nobody.
    auto callback = std::move(m_RewardedVideoCallback);
    m_RewardedVideoCallback = nullptr;
    m_RewardedReloadAt = Now() + kRELOAD_SECONDS;
    if (callback) callback(state);
}

// Follows the same order as RewardedOutcome, but passes no state: the requester learns only that
// it may go on.
void AppLovinManager::InterstitialOutcome() {
    OnConnect.Raise(false);
    auto callback = std::move(m_InterstitialCloseCallback);
    m_InterstitialCloseCallback = nullptr;
    m_InterstitialReloadAt = Now() + kRELOAD_SECONDS;
    if (callback) callback();
}

void AppLovinManager::OnSdkEvent(const AdEvent& e) {
    // Handled before the format switch, since it starts the loads of all three formats.
    if (e.kind == kAD_EVENT::Initialized) {
        OnInitialized();
        return;
    }
    if (!m_Initialized) return;
    switch (e.format) {
        case kAD_FORMAT::Banner:
            // A banner that finishes loading before ShowBanner was called, or after HideBanner, is
            // kept off the screen.
            if (e.kind == kAD_EVENT::Loaded && !m_IsShowBanner) Sdk()->HideBanner(e.unitId);
            return;
        case kAD_FORMAT::Interstitial:
            switch (e.kind) {
                case kAD_EVENT::Loaded:
                    m_InterstitialLoading = false;
                    // Without a waiting request the loaded ad is kept for the next one, for
                    // example when the load finishes after the timeout.
                    if (m_InterstitialCloseCallback && !m_InterstitialShown &&
                        Sdk()->IsReady(kAD_FORMAT::Interstitial, e.unitId))
                        Sdk()->Show(kAD_FORMAT::Interstitial, e.unitId);
                    return;
                case kAD_EVENT::LoadFailed:
                    m_InterstitialLoading = false;
                    InterstitialOutcome();
                    return;
                case kAD_EVENT::Displayed:
                    // Stops the timeout in Update, so time spent watching does not count.
                    m_InterstitialShown = true;
                    return;
                case kAD_EVENT::DisplayFailed:
                case kAD_EVENT::Hidden:
                    m_InterstitialShown = false;
                    InterstitialOutcome();
                    return;
                case kAD_EVENT::RevenuePaid:
                    if (auto* a = Seam<AdAnalytics>::Get()) a->Impression(kIS_EVENT_NAME, e.revenue);
                    return;
                default:
                    return;
            }
        case kAD_FORMAT::Rewarded:
            switch (e.kind) {
                case kAD_EVENT::Loaded:
                    m_RewardedLoading = false;
                    if (m_RewardedVideoCallback && !m_RewardedShown &&
                        Sdk()->IsReady(kAD_FORMAT::Rewarded, e.unitId))
                        Sdk()->Show(kAD_FORMAT::Rewarded, e.unitId);
                    return;
                case kAD_EVENT::LoadFailed:
                    m_RewardedLoading = false;
                    RewardedOutcome(kSTATE::Failed);
                    return;
                case kAD_EVENT::Displayed:
                    m_RewardedShown = true;
                    return;
                case kAD_EVENT::DisplayFailed:
                    m_RewardedShown = false;
                    RewardedOutcome(kSTATE::FailedToDisplay);
                    return;
                case kAD_EVENT::RewardEarned:
                    // m_RewardedShown stays true here, because the video is still open until
                    // Hidden arrives.
                    RewardedOutcome(kSTATE::Rewarded);
                    return;
                case kAD_EVENT::Hidden:
                    m_RewardedShown = false;
                    // Reaches a requester only if one is still waiting, so closing the video
                    // before the reward reports Cancel.
                    RewardedOutcome(kSTATE::Cancel);
                    return;
                case kAD_EVENT::RevenuePaid:
                    if (auto* a = Seam<AdAnalytics>::Get()) a->Impression(kRV_EVENT_NAME, e.revenue);
                    return;
                default:
                    return;
            }
    }
}

void AppLovinManager::Update() {
    Ads* sdk = Sdk();
    if (!sdk) return;
    // Events come before the timeouts, so an ad displayed or failed in this batch is settled
    // before its wait is tested.
    for (const AdEvent& e : sdk->TakeEvents())
        OnSdkEvent(e);
    Engine* engine = Engine::Current();
    // Unscaled time keeps the timeouts running when the game's time scale is 0.
    const double dt = engine ? engine->Time().unscaledDeltaTime : 0.0;
    const double now = Now();
    // A request whose ad never shows gives up: the SDK may never answer.
    if (m_RewardedVideoCallback && !m_RewardedShown) {
        m_RewardedWait += dt;
        if (m_RewardedWait >= kREQUEST_TIMEOUT) {
            Log::Warning("AppLovinManager: the rewarded video did not show in time");
            // No load event came to clear the flag; left set, it would make the planned reload
            // return without loading.
            m_RewardedLoading = false;
            RewardedOutcome(kSTATE::Failed);
        }
    }
    if (m_InterstitialCloseCallback && !m_InterstitialShown) {
        m_InterstitialWait += dt;
        if (m_InterstitialWait >= kREQUEST_TIMEOUT) {
            Log::Warning("AppLovinManager: the interstitial did not show in time");
            m_InterstitialLoading = false;
            InterstitialOutcome();
        }
    }
    // A negative time means no reload is planned. It is reset before the load so that one deadline
    // starts one attempt; the attempt does nothing if an ad is ready or loading.
    if (m_RewardedReloadAt >= 0 && now >= m_RewardedReloadAt) {
        m_RewardedReloadAt = -1;
        LoadRewardedAd();
    }
    if (m_InterstitialReloadAt >= 0 && now >= m_InterstitialReloadAt) {
        m_InterstitialReloadAt = -1;
        LoadInterstitial();
    }
}

void AppLovinManager::DisposeObject() {
    OnConnect.Clear();
    HideBanner();
    m_IsAdsIgnore = false;
    // Waiting requesters are dropped without an answer; their callbacks are not run.
    m_RewardedVideoCallback = nullptr;
    m_InterstitialCloseCallback = nullptr;
    SingletonGameObject<AppLovinManager>::DisposeObject();
}

}  // namespace Quillmoth
