// quillmoth: the game.
//
//   quillmoth                                          plays in a window
//   quillmoth --headless [--frames N] [--dt S] [--shot FILE.png]
//                                                      runs without a window (default 120 frames
//                                                      of 1/60 s) and saves the last frame
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Initialization.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/sdl/SdlApp.h"

using namespace Quillmoth;

int main(int argc, char** argv) {
    bool headless = false;
    long frames = 0;
    double dt = 1.0 / 60.0;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--headless")) headless = true;
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--dt") && i + 1 < argc) dt = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc) shot = argv[++i];
        else {
            std::fprintf(stderr, "usage: quillmoth [--headless] [--frames N] [--dt SECONDS] [--shot FILE.png]\n");
            return 2;
        }
    }
    if (headless) {
        HeadlessEngine h;
        if (!shot.empty() && !h.EnableDrawing()) return 1;
        BuildGameScene(h.GetScene());
        h.StepFrames(frames > 0 ? static_cast<int>(frames) : 120, dt > 0 ? dt : 1.0 / 60.0);
        if (!shot.empty() && !h.SaveFrame(shot)) return 1;
        return 0;
    }
    SdlApp app("Quillmoth");
    if (!app.IsOpen()) return 1;
    BuildGameScene(app.GetEngine().GetScene());
    app.Run(frames);
    return 0;
}
