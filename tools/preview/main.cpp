// quillmoth-preview: plays one episode file in the game's own story scene, for writers.
//
//   quillmoth-preview EPISODE_FILE                 a window: click or space for the next line, A for
//                                                  automatic play, S to skip, L for the log, R to
//                                                  start again, Escape to leave; saving the file
//                                                  reloads it at the record on screen
//   quillmoth-preview --headless [--dt S] [--tap-every FRAMES] [--max-frames N] [--stuck-taps N]
//                     [--shots DIR] [--shot-every-record] [--from INDEX] EPISODE_FILE
//                                                  plays to the end with a tap every few frames
// Both take --resources DIR (searched before the built-in resources) and --lang LANGUAGE.
// EPISODE_FILE is a path, or a name under the resources' Scripts/Story/. Exit codes: PreviewRun.h.
// Thread rule: main thread only (a single-threaded tool).
#include <cstdio>
#include <iostream>
#include <string>

#include "game/PlatformSetup.h"
#include "preview/PreviewRun.h"

using namespace Quillmoth;

int main(int argc, char** argv) {
    InstallPlatformImplementations();
    PreviewOptions options;
    std::string error;
    if (!ParsePreviewArguments(argc, argv, options, error)) {
        if (options.help) {
            std::fputs(kPreviewUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "quillmoth-preview: %s\n%s", error.c_str(), kPreviewUsage);
        return 2;
    }
    const PreviewOutcome outcome =
        options.headless ? RunHeadlessPreview(options, std::cout) : RunWindowPreview(options, std::cout);
    return outcome.exitCode;
}
