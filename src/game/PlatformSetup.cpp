/*
 * Installs the SDL backends, then FFmpeg video; main calls it before making either engine.
 */
#include "game/PlatformSetup.h"

#include "platform/ffmpeg/FfmpegVideo.h"
#include "platform/sdl/SdlBackends.h"

namespace Quillmoth {

void InstallPlatformImplementations() {
    InstallSdlBackends();
    InstallFfmpegVideo();
}

}  // namespace Quillmoth
