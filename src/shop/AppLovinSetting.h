// AppLovinSetting.h: the advertisement settings of the build (SDK key, ad unit identifiers, the
// mediated network's application ids, nominal revenues), read once from the resource
// "Settings/AppLovinSetting" and kept. The key and identifiers are deployment settings: the
// repository's resource holds placeholders that only the desktop stand-in accepts.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/ads.h"
#include "platform/record.h"

namespace Quillmoth {

struct AppLovinSetting {
    std::string m_SdkKey;  // the mediation SDK key (secret of the build: never logged)
    std::string m_AOSBannerPlacement;
    std::string m_AOSInterstitialPlacement;
    std::string m_AOSRewardedVideoPlacement;
    std::string m_IOSBannerPlacement;
    std::string m_IOSInterstitialPlacement;
    std::string m_IOSRewardedVideoPlacement;
    std::string m_AdmobAOSAppID;
    std::string m_AdmobIOSAppID;
    float m_RewardedVideoRevenue = 0.0f;  // nominal revenue of one rewarded impression
    float m_InterstitialRevenue = 0.0f;   // nominal revenue of one interstitial impression
    QM_RECORD(AppLovinSetting, m_SdkKey, m_AOSBannerPlacement, m_AOSInterstitialPlacement,
              m_AOSRewardedVideoPlacement, m_IOSBannerPlacement, m_IOSInterstitialPlacement,
              m_IOSRewardedVideoPlacement, m_AdmobAOSAppID, m_AdmobIOSAppID, m_RewardedVideoRevenue,
              m_InterstitialRevenue)

    // The unit identifier of a kind, as this build uses it (the Android ones).
    const std::string& UnitId(kAD_FORMAT format) const;

    // The cached settings (read on first use; the defaults, with a warning, when unreadable).
    static const AppLovinSetting& Get();
    // Replaces the cached settings (tests), or with none forgets them so they are read again.
    static void Set(const AppLovinSetting* setting);
};

}  // namespace Quillmoth
