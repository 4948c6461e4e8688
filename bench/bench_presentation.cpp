// bench_presentation: the cost of the story's presentation layers as a player feels it.
//
// BM_VideoDecode: a 720 by 1280 H.264 clip of 3 seconds at 30 frames per second (made with the
// ffmpeg program when the benchmark starts; noise on a test pattern, so every frame carries real
// detail), decoded by one VideoStream, that is, one worker thread.
//   paced:0  throughput: the frame loop takes every frame as soon as the worker has it; the time
//            per iteration is the whole clip, decode_fps the frames decoded and converted to RGBA
//            per second, realtime_x how many times faster than the clip plays (must be above 1).
//   paced:1  real time: the game's VideoPlayer in an engine stepped at 60 frames per second of
//            wall-clock time shows the frame due at the clip time. first_frame_ms is the wall time
//            from SetClip to the loop frame that shows the first frame (the clip clock waits for it).
//            late_frames counts loop frames that showed an older frame than the one due (the decoder fell
//            behind); take_us_mean and take_us_max are the cost of a whole engine frame that takes a new
//            frame (the player's lock, the buffer swap, Apply and waking the worker; it never waits for the
//            decoder), idle_us_mean that of a frame with no new frame due.
// vs_ffmpeg_x compares the throughput with the ffmpeg program decoding the same clip to RGBA on
// one thread (above 1: faster); clip_mbit_s is the clip's bit rate.
// worker_threads is the number of threads the process gained while the clip decoded (must be 1).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/headless/HeadlessEngine.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "platform/texture.h"
#include "platform/video.h"

using namespace Quillmoth;

namespace {

constexpr double kClipSeconds = 3.0;  // length of the benchmark clip
constexpr double kFps = 30.0;         // its frame rate
constexpr double kLoopHz = 60.0;      // the paced frame loop's rate

// The clip, made once per run; "" when the ffmpeg program is missing.
const std::string& ClipPath() {
    static const std::string path = [] {
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) return std::string();
        const auto dir =
            std::filesystem::temp_directory_path() / ("qm-bench-video-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string out = (dir / "clip720x1280.mp4").string();
        const bool x264 = std::system("ffmpeg -hide_banner -encoders 2>/dev/null | grep -q ' libx264 '") == 0;
        // 4 Mbit/s: what a shipped 720p cut-scene for phones is encoded at.
        const std::string codec =
            x264 ? "-c:v libx264 -b:v 4M -maxrate 4M -bufsize 8M -pix_fmt yuv420p" : "-c:v mpeg4 -b:v 4M";
        const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=720x1280:rate=30 -t " +
                                std::to_string(kClipSeconds) + " -vf noise=alls=8:allf=t " + codec + " '" +
                                out + "' </dev/null";
        if (std::system(cmd.c_str()) != 0) return std::string();
        return out;
    }();
    return path;
}

// Seconds the ffmpeg program takes to decode the clip to RGBA on one thread (the reference; it
// includes starting the program, some 30 ms).
double FfmpegSeconds(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    const std::string cmd = "ffmpeg -v error -threads 1 -i '" + path + "' -pix_fmt rgba -f null - </dev/null";
    if (std::system(cmd.c_str()) != 0) return 0.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Threads of this process now (Linux).
int ThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Threads:") {
            int n = 0;
            status >> n;
            return n;
        }
    }
    return 0;
}

void BM_VideoDecode(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    const bool paced = state.range(0) != 0;
    const std::string& path = ClipPath();
    if (path.empty()) {
        state.SkipWithError("the ffmpeg program is not installed; it makes the benchmark clip");
        return;
    }
    using Clock = std::chrono::steady_clock;
    int64_t frames = 0, late = 0, idleTicks = 0;
    double takeSum = 0.0, takeMax = 0.0, idleSum = 0.0, decodeSeconds = 0.0, firstFrameSum = 0.0;
    int extraThreads = 0;
    for (auto _ : state) {
        if (!paced) {
            // Every frame, as soon as the worker has it.
            std::string error;
            std::unique_ptr<VideoStream> stream = VideoStream::Open(VideoClip::FromFile(path), error);
            if (!stream) {
                state.SkipWithError(("the clip cannot be opened: " + error).c_str());
                return;
            }
            Texture texture(stream->Info().width, stream->Info().height, "bench");
            const int before = ThreadCount();
            const auto start = Clock::now();
            stream->Start();
            for (int k = 0;; ++k) {
                const double t = k / kFps;
                stream->Queue().WaitUntilReady(t, 10.0);
                extraThreads = std::max(extraThreads, ThreadCount() - before);
                if (stream->TakeFrame(t, texture)) ++frames;
                if (stream->IsFinished(t)) break;
            }
            decodeSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            stream->Stop();
            continue;
        }
        // The game's player in an engine whose frames follow the wall clock at 60 Hz.
        HeadlessEngine h;
        Node* node = h.GetScene().CreateNode("Video");
        node->AddComponent<TexturedWidget>();
        VideoPlayer* player = node->AddComponent<VideoPlayer>();
        h.Step(1.0 / kLoopHz);
        const int before = ThreadCount();
        if (!player->SetClip(VideoClip::FromFile(path))) {
            state.SkipWithError("the player cannot open the clip");
            return;
        }
        const auto begin = Clock::now();
        auto last = begin;
        double firstFrameMs = -1.0;  // wall time from SetClip to the first frame shown
        for (int tick = 1; tick < 100000 && !player->IsEnded(); ++tick) {
            std::this_thread::sleep_until(begin + std::chrono::duration<double>(tick / kLoopHz));
            const auto now = Clock::now();
            const int64_t takenBefore = player->Stream()->Queue().TakenCount();
            h.Step(std::chrono::duration<double>(now - last).count());
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - now).count();
            last = now;
            extraThreads = std::max(extraThreads, ThreadCount() - before);
            const VideoFrameQueue& q = player->Stream()->Queue();
            if (q.TakenCount() > takenBefore) {
                ++frames;
                takeSum += us;
                takeMax = std::max(takeMax, us);
            } else {
                ++idleTicks;
                idleSum += us;
            }
            const double t = player->ClipTime();
            const double due = std::floor(t * kFps + 1e-6) / kFps;  // time of the frame due now
            if (q.TakenTime() < 0.0) continue;                      // the clock waits for the first frame
            if (firstFrameMs < 0.0)
                firstFrameMs = std::chrono::duration<double, std::milli>(now - begin).count();
            if (player->IsPlaying() && q.TakenTime() < due - 1e-6) ++late;
        }
        firstFrameSum += firstFrameMs;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / iterations;
    state.counters["worker_threads"] = extraThreads;
    if (!paced) {
        const double fps = static_cast<double>(frames) / decodeSeconds;
        state.counters["decode_fps"] = fps;
        state.counters["realtime_x"] = fps / kFps;
        const double reference = FfmpegSeconds(path);
        if (reference > 0.0) state.counters["vs_ffmpeg_x"] = reference / (decodeSeconds / iterations);
        state.counters["clip_mbit_s"] =
            static_cast<double>(std::filesystem::file_size(path)) * 8.0 / 1e6 / kClipSeconds;
    } else {
        state.counters["late_frames"] = static_cast<double>(late) / iterations;
        state.counters["first_frame_ms"] = firstFrameSum / iterations;
        state.counters["take_us_mean"] = frames ? takeSum / static_cast<double>(frames) : 0.0;
        state.counters["take_us_max"] = takeMax;
        state.counters["idle_us_mean"] = idleTicks ? idleSum / static_cast<double>(idleTicks) : 0.0;
    }
}
BENCHMARK(BM_VideoDecode)
    ->ArgName("paced")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
