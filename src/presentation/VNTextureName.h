// VNTextureName.h: the name a story layer compares a shown picture with a record's IMAGE_NAME by.
//
// A loaded texture is named after its resource path ("Textures/BG/bg_street" or, from a bundle,
// the same path with its extension); the layers compare only the file name without folders and
// extension ("bg_street"), so a picture is loaded again only when that name changes.
// Thread rule: pure function; main thread in practice (textures belong to it).
#pragma once

#include <string_view>

#include "platform/texture.h"

namespace Quillmoth {

// The file name of a texture without folders and extension; "" for none.
inline std::string_view VNTextureName(const Texture* texture) {
    if (!texture) return {};
    std::string_view name = texture->Name();
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return name;
}

}  // namespace Quillmoth
