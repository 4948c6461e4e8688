/*
 * Reads the bundle settings on first use and keeps them in one file-wide optional until Reset.
 */
#include "app/AssetBundleSetting.h"

#include <optional>

#include "platform/engine.h"
#include "platform/log.h"

namespace Quillmoth {

namespace {
std::optional<AssetBundleSetting> g_Current;
}

const AssetBundleSetting& AssetBundleSetting::Current() {
    if (g_Current) return *g_Current;
    // Filled with defaults before reading, so each early return below leaves them cached: a first
    // call without an engine keeps the defaults until Reset.
    g_Current.emplace();
    Engine* e = Engine::Current();
    if (!e) return *g_Current;
    auto text = e->GetResources().LoadText("Settings/AssetBundleSetting");
    if (!text) return *g_Current;
    const Json j = ParseJson(*text);
    RecordIssues issues;
    if (j.is_discarded() || !ReadRecord(*g_Current, j, issues)) {
        Log::Warning("Settings/AssetBundleSetting is not a JSON object; the defaults are used");
    }
    LogRecordIssues("Settings/AssetBundleSetting", "AssetBundleSetting", issues);
    return *g_Current;
}

// References obtained from Current() dangle after this call.
void AssetBundleSetting::Reset() {
    g_Current.reset();
}

}  // namespace Quillmoth
