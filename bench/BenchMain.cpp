// The main of every benchmark program: the platform implementations are installed behind the core's
// seams first, as a program's start-up installs them, then every benchmark runs.
#include <benchmark/benchmark.h>

#include "platform/ffmpeg/FfmpegVideo.h"
#include "platform/sdl/SdlBackends.h"

int main(int argc, char** argv) {
    Quillmoth::InstallSdlBackends();
    Quillmoth::InstallFfmpegVideo();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
