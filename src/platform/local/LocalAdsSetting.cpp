/*
 * Reads how the simulated ads behave from a JSON resource, and finds the script for a format.
 * Without an engine or the resource, Load returns the defaults silently; other problems are logged
 * and the settings are still returned.
 */
#include "platform/local/LocalAdsSetting.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace Quillmoth {

// Returns a reference, so a caller can also set the script through it.
kLOCAL_AD_SCRIPT& LocalAdsSetting::ScriptOf(kAD_FORMAT format) {
    switch (format) {
        case kAD_FORMAT::Banner:
            return BANNER;
        case kAD_FORMAT::Interstitial:
            return INTERSTITIAL;
        case kAD_FORMAT::Rewarded:
            break;
    }
    return REWARDED;
}

LocalAdsSetting LocalAdsSetting::Load() {
    LocalAdsSetting s;
    Engine* engine = Engine::Current();
    if (!engine) return s;
    auto text = engine->GetResources().LoadText("Settings/LocalAdsSetting");
    if (!text) return s;
    RecordIssues issues;
    const Json j = ParseJson(*text);
    if (j.is_discarded() || !ReadRecord(s, j, issues))
        Log::Warning("Settings/LocalAdsSetting is not a JSON object");
    LogRecordIssues("Settings/LocalAdsSetting", "LocalAdsSetting", issues);
    return s;
}

}  // namespace Quillmoth
