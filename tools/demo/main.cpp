// quillmoth-demo: the engine's demo scene, in a window or headless.
//
//   quillmoth-demo                       window until closed (Escape quits)
//   quillmoth-demo --headless [--frames N] [--shot FILE.png]
#include <cstdio>
#include <string>

#include "demo/DemoScene.h"
#include "platform/args.h"
#include "platform/ffmpeg/FfmpegVideo.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlBackends.h"

using namespace Quillmoth;

// Both modes build the same scene and differ in who drives the frames. The exit code is 1 when
// drawing cannot be enabled, the window does not open or the picture cannot be saved.
int main(int argc, char** argv) {
    InstallSdlBackends();
    InstallFfmpegVideo();
    bool headless = false;
    long frames = 0;
    std::string shot;
    ArgParser args("quillmoth-demo", "usage: quillmoth-demo [--headless] [--frames N] [--shot FILE.png]\n");
    args.Flag("--headless", headless);
    // The lower bound of 1 leaves 0 to mean that no count was given, and the upper bound fits the
    // cast to int below.
    args.Whole("--frames", frames, 1, 100000000);
    args.Text("--shot", shot);
    if (const ArgParser::Outcome outcome = args.Parse(argc, argv); outcome != ArgParser::Outcome::Run) {
        return args.FinishWithUsage(outcome);
    }
    if (!headless && !shot.empty()) return args.Refuse("--shot needs --headless");
    if (headless) {
        HeadlessEngine h;
        // Drawing has to be enabled before the canvas is fetched, because BuildDemoScene installs
        // its draw handler only when it gets one.
        if (!shot.empty() && !h.EnableDrawing()) return 1;
        BuildDemoScene(h.GetEngine(), h.GetCanvas());
        // Taps the centre of the design screen, so the run also covers the controller's path that
        // adds a box.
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
