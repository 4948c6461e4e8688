/*
 * Reads one script's text from the scripts bundle or the built-in resources, as the caller
 * chooses, and reports a failure as a logged warning and an empty optional.
 */
#include "story/VNTools.h"

#include "app/ResourceManager.h"
#include "content/BundleManager.h"
#include "platform/log.h"

namespace Quillmoth {

std::optional<std::string> VNTools::LoadScriptText(const std::string& path, kRESOURCE_PATH from) {
    ResourceManager* resources = ResourceManager::Instance();
    if (!resources) {
        Log::Warning("VNTools: no engine to read the script \"" + path + "\" with");
        return std::nullopt;
    }
    // Only AseetBundle selects the bundle; any other value reads the built-in resources.
    const bool fromBundle = from == kRESOURCE_PATH::AseetBundle;
    std::optional<std::string> text =
        fromBundle ? resources->LoadBundleJson(kBUNDLE::Scripts, path) : resources->LoadResourceJson(path);
    if (!text) {
        Log::Warning("VNTools: the script \"" + path + "\" was not found in " +
                     (fromBundle ? "the scripts bundle" : "the resources"));
    }
    return text;
}

}  // namespace Quillmoth
