#include "platform/local/LocalSignInSetting.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace Quillmoth {

// Returns a reference, so a caller can also change the provider's script through it.
kLOCAL_SIGN_IN_SCRIPT& LocalSignInSetting::ScriptOf(kLOCAL_PROVIDER provider) {
    switch (provider) {
        case kLOCAL_PROVIDER::Google:
            return GOOGLE;
        case kLOCAL_PROVIDER::Facebook:
            return FACEBOOK;
        case kLOCAL_PROVIDER::Apple:
            break;
    }
    return APPLE;
}

LocalSignInSetting LocalSignInSetting::Load() {
    LocalSignInSetting s;
    Engine* engine = Engine::Current();
    if (!engine) return s;
    auto text = engine->GetResources().LoadText("Settings/LocalSignInSetting");
    if (!text) return s;
    RecordIssues issues;
    const Json j = ParseJson(*text);
    // A failed parse is tested first, so ReadRecord is never given a discarded value.
    if (j.is_discarded() || !ReadRecord(s, j, issues))
        Log::Warning("Settings/LocalSignInSetting is not a JSON object");
    LogRecordIssues("Settings/LocalSignInSetting", "LocalSignInSetting", issues);
    return s;
}

}  // namespace Quillmoth
