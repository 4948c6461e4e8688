/*
 * Reads the settings from a JSON resource, laid over the defaults that a new SdkSetting starts
 * with.
 */
#include "meta/SdkSetting.h"

#include "platform/SDebug.h"
#include "platform/engine.h"

namespace Quillmoth {

SdkSetting SdkSetting::Load() {
    SdkSetting s;
    auto text = Engine::Current()->GetResources().LoadText("Settings/SdkSetting");
    // Without the resource the defaults are returned and nothing is logged here.
    if (!text) return s;
    RecordIssues issues;
    const Json j = ParseJson(*text);
    if (j.is_discarded() || !ReadRecord(s, j, issues))
        SDebug::LogWarning("Settings/SdkSetting is not a JSON object");
    LogRecordIssues("Settings/SdkSetting", "SdkSetting", issues);
    return s;
}

}  // namespace Quillmoth
