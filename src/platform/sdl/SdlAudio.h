// SdlAudio.h: the audio backend on SDL2_mixer (platform/audio.h).
// Thread rule: main thread only.
#pragma once

#include <memory>

#include "platform/audio.h"

namespace Quillmoth {

// The SDL mixer: the audio device of SDL (SDL_AUDIODRIVER chooses the driver; tests run with
// "dummy"); the silent fallback, with one warning per process, when it cannot open.
std::unique_ptr<AudioDevice> OpenSdlAudioDevice();

}  // namespace Quillmoth
