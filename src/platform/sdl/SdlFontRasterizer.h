// SdlFontRasterizer.h: the SDL2_ttf glyph backend of the font library (font.h).
//
// Faces come from Debian's font packages: "Default" is Noto Sans CJK (its Korean face, regular and
// bold files), with DejaVu Sans as the face for code points Noto lacks (U+FFFD among them) and as the
// whole "Default" when Noto is not installed. A font name that is a path to a .ttf, .otf or .ttc file
// opens that file (face 0), with "Default" behind it for missing code points. Bold uses the bold file
// where there is one, otherwise SDL2_ttf's synthetic bold. Glyphs are rendered white with the
// coverage as alpha, trimmed to their ink.
// FontLibrary::Shared() makes one of these.
// Thread rule: main thread only.
#pragma once

#include <memory>

#include "platform/font.h"

namespace Quillmoth {

// A new SDL2_ttf backend (it initialises SDL2_ttf while it exists).
std::unique_ptr<GlyphRasterizer> CreateTtfRasterizer();

}  // namespace Quillmoth
