/*
 * Reads the settings record over the member defaults, so a missing engine or resource returns
 * those defaults without a warning.
 */
#include "game/BackendSetting.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace Quillmoth {

BackendSetting BackendSetting::Load() {
    BackendSetting s;
    Engine* engine = Engine::Current();
    if (!engine) return s;
    auto text = engine->GetResources().LoadText("Settings/BackendSetting");
    if (!text) return s;
    RecordIssues issues;
    const Json j = ParseJson(*text);
    // Text that did not parse never reaches ReadRecord.
    if (j.is_discarded() || !ReadRecord(s, j, issues))
        Log::Warning("Settings/BackendSetting is not a JSON object");
    LogRecordIssues("Settings/BackendSetting", "BackendSetting", issues);
    return s;
}

}  // namespace Quillmoth
