// VNTools.h: reading the story's script texts from where the story reads.
//
// Episode scripts come from the content bundle "scripts" (AseetBundle, the shipped setting) or from
// the built-in resources (ResourcesFolder: the local prologue, the writers' preview). Which one is
// the story manager's resource mode (StoryManager::GetResourcePath). The member name "AseetBundle"
// is the established spelling of the setting and is kept.
// Thread rule: main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/enum.h"

namespace Quillmoth {

class VNTools {
public:
    QM_NESTED_ENUM(kRESOURCE_PATH, AseetBundle = 0, ResourcesFolder = 1)

    // The text of the script at `path` ("Story/EP_1"), from the bundle or the built-in resources;
    // none (with a warning) when it cannot be read.
    static std::optional<std::string> LoadScriptText(const std::string& path, kRESOURCE_PATH from);
};

}  // namespace Quillmoth
