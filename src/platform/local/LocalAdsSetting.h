// LocalAdsSetting.h: how the desktop advertisement stand-in (LocalAds.h) behaves, from the resource
// "Settings/LocalAdsSetting" (absent: every unit fills, the player closes the ads).
//
// Each unit kind has a script, by name in the file ("Fill", "NoFill", ...):
//   - Fill: loads after LOAD_SECONDS; a video plays VIDEO_SECONDS, then earns its reward.
//   - NoFill: the load fails after LOAD_SECONDS.
//   - FailToDisplay: loads, but showing fails.
//   - CloseEarly: loads; the simulated player closes the ad as soon as it may (SKIP_SECONDS), before
//     the reward.
//   - NeverAnswers: neither a load nor a show is ever answered.
// AUTO_CLOSE: the simulated player closes an ad as soon as it is over (else the close button waits
// for a tap).
// Thread rule: main thread only.
#pragma once

#include "platform/ads.h"
#include "platform/enum.h"
#include "platform/record.h"

namespace Quillmoth {

QM_ENUM(kLOCAL_AD_SCRIPT, Fill = 0, NoFill = 1, FailToDisplay = 2, CloseEarly = 3, NeverAnswers = 4)

struct LocalAdsSetting {
    kLOCAL_AD_SCRIPT BANNER = kLOCAL_AD_SCRIPT::Fill;
    kLOCAL_AD_SCRIPT INTERSTITIAL = kLOCAL_AD_SCRIPT::Fill;
    kLOCAL_AD_SCRIPT REWARDED = kLOCAL_AD_SCRIPT::Fill;
    double LOAD_SECONDS = 0.5;   // from a load request to its answer
    double VIDEO_SECONDS = 5.0;  // length of an interstitial or a rewarded video
    double SKIP_SECONDS = 2.0;   // the close button appears after this long
    bool AUTO_CLOSE = false;     // the simulated player closes an ad once it is over
    QM_RECORD(LocalAdsSetting, BANNER, INTERSTITIAL, REWARDED, LOAD_SECONDS, VIDEO_SECONDS, SKIP_SECONDS,
              AUTO_CLOSE)

    kLOCAL_AD_SCRIPT& ScriptOf(kAD_FORMAT format);
    // The settings of the resource; the defaults, with a warning, when it is unreadable.
    static LocalAdsSetting Load();
};

}  // namespace Quillmoth
