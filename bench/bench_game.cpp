// The game as a player starts it, in a process of its own (headless, drawing on the software
// renderer):
//   BM_StartToFirstStoryFrame: from process start to the first drawn frame of the local prologue
//     (the title touched as soon as it shows, the name given). Target: at most 0.5 s.
//   BM_StartToFirstTitleFrame: from process start to the first presented frame of the title in a
//     window (run it under a display or a virtual one: xvfb-run bench/bench_game; the video and
//     audio drivers are left to SDL). Target: at most 0.2 s.
//   BM_PlayPrologueMemory: the peak resident memory of a run that plays the whole sample prologue
//     with taps (pictures, characters, music). Target: under 150 MB.
//   BM_PlayEpisodeMemory/N: the same for each sample episode, played by the writers' preview with a
//     frame saved per record (the second episode holds the video). Target: under 150 MB.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct RunResult {
    int status = -1;
    long maxRssKiB = 0;
    std::string output;
};

// Runs the game with these arguments, its standard output captured. Headless runs get SDL's dummy
// drivers unless the environment names others; a window run keeps the environment as it is.
RunResult RunProgram(std::string binary, const std::vector<std::string>& args, bool window = false) {
    RunResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    std::vector<char*> argv;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    if (!window) {
        if (!std::getenv("SDL_VIDEODRIVER")) env.emplace_back("SDL_VIDEODRIVER=dummy");
        if (!std::getenv("SDL_AUDIODRIVER")) env.emplace_back("SDL_AUDIODRIVER=dummy");
    }
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.maxRssKiB = usage.ru_maxrss;
    return result;
}

RunResult RunGame(const std::vector<std::string>& args) {
    return RunProgram(QM_GAME_BINARY, args);
}

void BM_StartToFirstStoryFrame(benchmark::State& state) {
    double total = 0.0;
    for (auto _ : state) {
        RunResult r = RunGame({"--headless", "--start", "--name", "Amy", "--exit-at-story"});
        double seconds = 0.0;
        if (r.status != 0 || std::sscanf(r.output.c_str(), "first story frame after %lf s", &seconds) != 1) {
            state.SkipWithError("the game did not reach the story");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["seconds"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartToFirstStoryFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartToFirstTitleFrame(benchmark::State& state) {
    double best = 0.0, total = 0.0;
    for (auto _ : state) {
        RunResult r = RunProgram(QM_GAME_BINARY, {"--exit-at-title"}, true);
        double seconds = 0.0;
        if (r.status != 0 || std::sscanf(r.output.c_str(), "first title frame after %lf s", &seconds) != 1) {
            state.SkipWithError("the game showed no title in a window (run under a display or xvfb-run)");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        best = best == 0.0 ? seconds : std::min(best, seconds);
    }
    state.counters["seconds"] = total / static_cast<double>(state.iterations());
    state.counters["best_seconds"] = best;
}
BENCHMARK(BM_StartToFirstTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlayPrologueMemory(benchmark::State& state) {
    long peak = 0;
    for (auto _ : state) {
        RunResult r = RunGame({"--headless", "--start", "--name", "Amy", "--tap-every", "15", "--frames",
                               "9000", "--draw", "--report"});
        if (r.status != 0) {
            state.SkipWithError("the game run failed");
            return;
        }
        peak = std::max(peak, r.maxRssKiB);
        state.counters["records"] = std::atof(r.output.c_str() + r.output.find("records shown ") + 14);
    }
    state.counters["peakRSS_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_PlayPrologueMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlayEpisodeMemory(benchmark::State& state) {
    const char* episodes[] = {"PROLOGUE", "EPISODE_01", "EPISODE_02"};
    const std::string episode = episodes[state.range(0)];
    char folder[] = "/tmp/qm-bench-shots-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no folder for the frames");
        return;
    }
    long peak = 0;
    for (auto _ : state) {
        RunResult r = RunProgram(QM_PREVIEW_BINARY, {"--headless", "--tap-every", "15", "--shots", folder,
                                                     "--shot-every-record", episode});
        if (r.status != 0) {
            state.SkipWithError(("the preview of " + episode + " did not end").c_str());
            break;
        }
        peak = std::max(peak, r.maxRssKiB);
    }
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    state.SetLabel(episode);
    state.counters["peakRSS_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_PlayEpisodeMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
