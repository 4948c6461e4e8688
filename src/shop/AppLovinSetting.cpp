/*
 * Loads the advertisement settings from a resource and picks the ad unit for a kind of ad. Get
 * fills a shared cache through Read on first use; Set overwrites or empties that cache, and only
 * an emptied one is read again.
 */
#include "shop/AppLovinSetting.h"

#include <optional>

#include "platform/engine.h"
#include "platform/log.h"

namespace Quillmoth {

namespace {

// Empty means not read yet. A failed read still stores the defaults, so it is not retried, nor its
// warning repeated, until Set(nullptr).
std::optional<AppLovinSetting>& Cache() {
    static std::optional<AppLovinSetting> cache;
    return cache;
}

AppLovinSetting Read() {
    AppLovinSetting s;
    Engine* engine = Engine::Current();
    if (!engine) return s;
    auto text = engine->GetResources().LoadText("Settings/AppLovinSetting");
    if (!text) {
        Log::Warning("Settings/AppLovinSetting is missing: the advertisements stay off");
        return s;
    }
    RecordIssues issues;
    const Json j = ParseJson(*text);
    if (j.is_discarded() || !ReadRecord(s, j, issues))
        Log::Warning("Settings/AppLovinSetting is not a JSON object");
    LogRecordIssues("Settings/AppLovinSetting", "AppLovinSetting", issues);
    return s;
}

}  // namespace

const std::string& AppLovinSetting::UnitId(kAD_FORMAT format) const {
    switch (format) {
        case kAD_FORMAT::Banner:
            return m_AOSBannerPlacement;
        case kAD_FORMAT::Interstitial:
            return m_AOSInterstitialPlacement;
        case kAD_FORMAT::Rewarded:
            break;
    }
    return m_AOSRewardedVideoPlacement;
}

const AppLovinSetting& AppLovinSetting::Get() {
    if (!Cache()) Cache() = Read();
    return *Cache();
}

// References from Get point into the cache, so none may be kept across a Set with null.
void AppLovinSetting::Set(const AppLovinSetting* setting) {
    if (setting) {
        Cache() = *setting;
    } else {
        Cache().reset();
    }
}

}  // namespace Quillmoth
