// The cost of a story line that waits for a tap, in a real window (run it under a display, or a
// virtual one: xvfb-run bench/bench_idle; SDL_RENDER_DRIVER=software for SDL's software target).
//   BM_StillLine: the prologue's first line in the harbour rain, fully typed, the rain particles
//     switched off: 20 s of it. Figures: frames presented per second and the process's CPU time
//     (every thread: the game's and the renderer's) as a share of one core. Target: at most a few
//     frames a second and at most 2 % of a core.
//   BM_RainLine: the same line with the rain falling, for comparison (every frame changes).
// Both print the frames run (most of them unseen and cheap) beside the frames presented.
//   BM_PrologueMemory: the whole sample prologue played in the window with a tap every quarter of a
//     second; memory sampled every frame (app/MemoryReport.h, the heap counted by this program's
//     operator new): the resident set and the game's own share apart from the GL driver's and the
//     libraries'. Target: the game's own share under 80 MB. Run it with a sound driver that opens
//     (SDL_AUDIODRIVER=dummy on a machine without sound) to count decoded sound too.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/GameManager.h"
#include "app/MemoryReport.h"
#include "data/DataManager.h"
#include "game/Initialization.h"
#include "meta/UITitle.h"
#include "platform/particles.h"
#include "platform/sdl/SdlApp.h"
#include "story/StoryManager.h"
#include "story/UIBaseScript.h"

using namespace Quillmoth;

namespace {

constexpr int kLINE_INDEX = 3;             // the first prologue line in the rain that waits for a tap
constexpr double kMEASURE_SECONDS = 20.0;  // seconds of the still line measured

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The prologue's current line when it shows every letter and waits for a tap; 0 otherwise.
int StillLine(Scene& scene) {
    if (!StoryManager::HasInstance() || !StoryManager::Instance()->IsPlay()) return 0;
    std::vector<UIBaseScript*> scripts;
    for (size_t i = 0; i < scene.TopCount(); ++i)
        scene.Top(i)->GetComponentsInChildren(scripts);
    if (scripts.empty()) return 0;
    for (const UIBaseScript* s : scripts) {
        if (s->GetIsScriptDirection()) return 0;
    }
    return StoryManager::Instance()->GetCurrentIndex();
}

void RunLine(benchmark::State& state, bool rain) {
    for (auto _ : state) {
        SdlApp app("Quillmoth idle benchmark");
        if (!app.IsOpen()) {
            state.SkipWithError("no window (run under a display or xvfb-run)");
            return;
        }
        Scene& scene = app.GetEngine().GetScene();
        BuildGameScene(scene);
        bool started = false, measuring = false, tapUp = false;
        long framesAtStart = 0, presentedAtStart = 0, frames = 0;
        double cpuAtStart = 0.0;
        auto wallStart = std::chrono::steady_clock::now();
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        app.SetAfterFrame([&] {
            ++frames;
            const auto now = std::chrono::steady_clock::now();
            if (now > give_up) app.GetEngine().Quit();
            if (!started && GameManager::HasInstance()) {
                UITitle* title = GameManager::Instance()->GetObject<UITitle>();
                if (title && title->GetNode()->ActiveInHierarchy()) {
                    DataManager::Instance()->PrologueName = "Amy";
                    title->OnTouchStart();
                    started = true;
                }
            }
            Input& input = app.GetEngine().GetInput();
            const Vec2 middle = app.GetEngine().GetDevice().ScreenSizePixels() * 0.5f;
            if (tapUp) {
                input.QueueTouchUp(0, middle);
                tapUp = false;
                return;
            }
            const int line = started ? StillLine(scene) : 0;
            if (!measuring && line > 0 && line < kLINE_INDEX) {
                input.QueueTouchDown(0, middle);  // on to the next line
                tapUp = true;
                return;
            }
            if (!measuring && line == kLINE_INDEX) {
                if (!rain) {
                    std::vector<ParticleEmitter*> emitters;
                    for (size_t i = 0; i < scene.TopCount(); ++i)
                        scene.Top(i)->GetComponentsInChildren(emitters);
                    for (ParticleEmitter* e : emitters)
                        e->GetNode()->SetActive(false);
                }
                measuring = true;
                framesAtStart = frames;
                presentedAtStart = app.PresentedFrames();
                cpuAtStart = CpuSeconds();
                wallStart = now;
                return;
            }
            if (measuring && std::chrono::duration<double>(now - wallStart).count() >= kMEASURE_SECONDS) {
                app.GetEngine().Quit();
            }
        });
        app.Run();
        if (!measuring) {
            state.SkipWithError("the prologue did not reach its first still line");
            return;
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double cpu = CpuSeconds() - cpuAtStart;
        state.SetIterationTime(wall);
        state.counters["presented_per_s"] =
            static_cast<double>(app.PresentedFrames() - presentedAtStart) / wall;
        state.counters["frames_run_per_s"] = static_cast<double>(frames - framesAtStart) / wall;
        state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    }
}

void BM_PrologueMemory(benchmark::State& state) {
    for (auto _ : state) {
        MemoryReport report;
        bool started = false, played = false, tapUp = false;
        long records = 0;
        int lastIndex = 0;
        {
            SdlApp app("Quillmoth memory benchmark");
            if (!app.IsOpen()) {
                state.SkipWithError("no window (run under a display or xvfb-run)");
                return;
            }
            Scene& scene = app.GetEngine().GetScene();
            BuildGameScene(scene);
            auto lastTap = std::chrono::steady_clock::now();
            const auto give_up = lastTap + std::chrono::seconds(400);
            app.SetAfterFrame([&] {
                report.Add(MemoryReport::Take());
                const auto now = std::chrono::steady_clock::now();
                if (now > give_up) app.GetEngine().Quit();
                if (!started && GameManager::HasInstance()) {
                    UITitle* title = GameManager::Instance()->GetObject<UITitle>();
                    if (title && title->GetNode()->ActiveInHierarchy()) {
                        DataManager::Instance()->PrologueName = "Amy";
                        title->OnTouchStart();
                        started = true;
                        lastTap = now;
                    }
                }
                if (StoryManager::HasInstance()) {
                    StoryManager* sm = StoryManager::Instance();
                    played = played || sm->IsPlay();
                    if (sm->IsPlay() && sm->GetCurrentIndex() != lastIndex) {
                        lastIndex = sm->GetCurrentIndex();
                        ++records;
                    }
                    if (played && !sm->IsPlay()) app.GetEngine().Quit();  // the prologue was left
                }
                Input& input = app.GetEngine().GetInput();
                const Vec2 middle = app.GetEngine().GetDevice().ScreenSizePixels() * 0.5f;
                if (tapUp) {
                    input.QueueTouchUp(0, middle);
                    tapUp = false;
                } else if (started && std::chrono::duration<double>(now - lastTap).count() >= 0.25) {
                    input.QueueTouchDown(0, middle);
                    tapUp = true;
                    lastTap = now;
                }
            });
            app.Run();
        }
        if (!played) {
            state.SkipWithError("the prologue did not start");
            return;
        }
        const MemoryReport::Sample& peak = report.Peak();
        const MemoryReport::Sample& atPeak = report.AtResidentPeak();
        constexpr double kMB = 1024.0 * 1024.0;
        state.counters["records"] = static_cast<double>(records);
        state.counters["resident_peak_MB"] =
            static_cast<double>(std::max(peak.residentBytes, peak.peakResidentBytes)) / kMB;
        state.counters["game_share_peak_MB"] = static_cast<double>(report.PeakGameBytes()) / kMB;
        state.counters["game_heap_peak_MB"] = static_cast<double>(peak.heapBytes) / kMB;
        state.counters["pictures_cpu_peak_MB"] = static_cast<double>(peak.pictureBytes) / kMB;
        state.counters["font_atlas_MB"] = static_cast<double>(peak.fontAtlasBytes) / kMB;
        state.counters["sound_peak_MB"] = static_cast<double>(peak.soundBytes) / kMB;
        state.counters["driver_libs_at_peak_MB"] = static_cast<double>(atPeak.OtherBytes()) / kMB;
        std::printf("memory over the prologue (%ld records, %zu samples): %s\n", records, report.Samples(),
                    report.Text().c_str());
    }
}

void BM_StillLine(benchmark::State& state) {
    RunLine(state, false);
}
void BM_RainLine(benchmark::State& state) {
    RunLine(state, true);
}

}  // namespace

BENCHMARK(BM_StillLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RainLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PrologueMemory)->Iterations(1)->Unit(benchmark::kSecond);
