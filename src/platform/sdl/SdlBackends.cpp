/*
 * Hands the platform core one shared picture decoder object, and function pointers for glyph
 * rasterizers and audio.
 */
#include "platform/sdl/SdlBackends.h"

#include <memory>

#include "platform/audio.h"
#include "platform/font.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlFontRasterizer.h"
#include "platform/sdl/SdlPictureDecoder.h"
#include "platform/texture.h"

namespace Quillmoth {

void InstallSdlBackends() {
    // A decoder installed earlier stays; the two setters below run on every call.
    if (!GetPictureDecoder()) SetPictureDecoder(std::make_shared<SdlPictureDecoder>());
    SetGlyphRasterizerFactory(&CreateTtfRasterizer);
    SetAudioBackend(&OpenSdlAudioDevice);
}

}  // namespace Quillmoth
