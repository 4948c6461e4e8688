// quillmoth-demo: the engine's demo scene, in a window or headless.
//
//   quillmoth-demo                       window until closed (Escape quits)
//   quillmoth-demo --headless [--frames N] [--shot FILE.png]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo/DemoScene.h"
#include "platform/ffmpeg/FfmpegVideo.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlBackends.h"

using namespace Quillmoth;

int main(int argc, char** argv) {
    InstallSdlBackends();
    InstallFfmpegVideo();
    bool headless = false;
    long frames = 0;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--headless")) headless = true;
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc) shot = argv[++i];
        else {
            std::fprintf(stderr, "usage: quillmoth-demo [--headless] [--frames N] [--shot FILE.png]\n");
            return 2;
        }
    }
    if (headless) {
        HeadlessEngine h;
        if (!shot.empty() && !h.EnableDrawing()) return 1;
        BuildDemoScene(h.GetEngine(), h.GetCanvas());
        h.Tap(h.DesignToScreen({0, 0}));
        h.StepFrames(frames > 0 ? static_cast<int>(frames) : 120);
        if (!shot.empty() && !h.SaveFrame(shot)) return 1;
        std::printf("ran %lld frames headless, %zu components live\n",
                    static_cast<long long>(h.GetEngine().Time().frameCount), h.GetScene().StepListSize());
        return 0;
    }
    SdlApp app("Quillmoth demo");
    if (!app.IsOpen()) return 1;
    BuildDemoScene(app.GetEngine(), &app.GetCanvas());
    app.Run(frames);
    return 0;
}
