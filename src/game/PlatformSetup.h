// PlatformSetup.h: installs the platform implementations behind the core's seams, as every program
// of the game does first (before its engine is made): the SDL family (pictures, fonts, audio) and
// the FFmpeg video decoder.
// Thread rule: main thread only.
#pragma once

namespace Quillmoth {

void InstallPlatformImplementations();

}  // namespace Quillmoth
