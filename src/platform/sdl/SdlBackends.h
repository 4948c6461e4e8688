// SdlBackends.h: installs the SDL family behind the platform core's seams: the picture decoder
// (SDL2_image), the glyph rasterizer of the shared font library (SDL2_ttf) and the audio backend
// (SDL2_mixer). A program calls it once at start-up, before its engine is made; calling it again
// changes nothing.
// Thread rule: main thread only.
#pragma once

namespace Quillmoth {

void InstallSdlBackends();

}  // namespace Quillmoth
