// The main of every test program: the platform implementations are installed behind the core's
// seams first, as a program's start-up installs them, then every test runs.
#include <gtest/gtest.h>

#include "platform/ffmpeg/FfmpegVideo.h"
#include "platform/sdl/SdlBackends.h"

int main(int argc, char** argv) {
    Quillmoth::InstallSdlBackends();
    Quillmoth::InstallFfmpegVideo();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
