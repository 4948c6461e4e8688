// VNTools.h: where the story reads its script texts from.
//
// Episode scripts come from the content bundle "scripts" (AseetBundle, the shipped setting) or from
// the built-in resources (ResourcesFolder, for tools and local testing). The member name
// "AseetBundle" is the established spelling of the setting and is kept.
// Thread rule: main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/enum.h"

namespace Quillmoth {

class VNTools {
public:
    QM_NESTED_ENUM(kRESOURCE_PATH, AseetBundle = 0, ResourcesFolder = 1)

    // Where LoadScriptText reads from; class-wide.
    static inline kRESOURCE_PATH ResourcePath = kRESOURCE_PATH::AseetBundle;

    // Resets the class-wide settings (scripts from the bundle).
    static void Initialization();
    // The text of the script at `path` ("Story/EP_1"), from the bundle or the built-in resources by
    // ResourcePath; none (with a warning) when it cannot be read.
    static std::optional<std::string> LoadScriptText(const std::string& path);
};

}  // namespace Quillmoth
