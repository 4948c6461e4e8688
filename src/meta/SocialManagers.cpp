/*
 * Reads the SDK settings from a built-in resource and records that each SDK was started.
 */
#include "meta/SocialManagers.h"

#include "app/SDebug.h"
#include "platform/engine.h"

namespace Quillmoth {

SdkSetting SdkSetting::Load() {
    SdkSetting s;
    auto text = Engine::Current()->GetResources().LoadText("Settings/SdkSetting");
    if (!text) return s;
    RecordIssues issues;
    const Json j = ParseJson(*text);
    // A discarded parse stops before ReadRecord, so the settings keep their defaults; the caller
    // gets a record either way.
    if (j.is_discarded() || !ReadRecord(s, j, issues)) SDebug::LogWarning("Settings/SdkSetting is not a JSON object");
    LogRecordIssues("Settings/SdkSetting", "SdkSetting", issues);
    return s;
}

void FacebookManager::Initialization(const std::string& appId) {
    m_Initialized = true;
    m_AppId = appId;
}

void AdjustManager::Initialization() { m_Initialized = true; }

}  // namespace Quillmoth
