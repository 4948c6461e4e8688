// quillmoth: the game.
//
//   quillmoth [--frames N] [--exit-at-title]           plays in a window
//   quillmoth --headless [--frames N] [--dt S] [--shot FILE.png]
//             [--start] [--name NAME] [--tap-every FRAMES] [--exit-at-story] [--draw] [--report]
//                                                      runs without a window (default 120 frames
//                                                      of 1/60 s) and saves the last frame
//
//   quillmoth [--server URL] ...                      plays against a running quillmoth-server
//                                                      (default: a backend inside the process)
//   quillmoth --headless --sign-in guest|google|facebook [--frames N]
//                                                      signs in through the desktop stand-ins and
//                                                      prints the account id and the login type
//
// Headless play: --start touches the title as soon as it shows (the local prologue begins; with
// --name the name popup is answered by that name), --tap-every taps the middle of the screen every
// FRAMES frames, and --exit-at-story ends the run at the first drawn frame of the story and prints
// the seconds since the process started; --draw draws every frame without saving one, and --report
// prints how many records were shown and whether the episode was left.
//
// In a window, --exit-at-title ends the run at the first presented frame that shows the title and
// prints the seconds since the process started.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/GameManager.h"
#include "data/DataManager.h"
#include "data/client/FirebaseManager.h"
#include "data/client/NetworkManager.h"
#include "game/BackendSetting.h"
#include "game/GameBackend.h"
#include "game/Initialization.h"
#include "game/PlatformSetup.h"
#include "meta/UITitle.h"
#include "platform/Seam.h"
#include "platform/args.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/local/LocalProviderSignIn.h"
#include "platform/sdl/SdlApp.h"
#include "story/StoryManager.h"

using namespace Quillmoth;

namespace {

// Seconds since the process started, from the kernel's record of its start (Linux), or since main
// began when that is not available.
double SecondsSinceProcessStart(std::chrono::steady_clock::time_point mainStart) {
    std::ifstream stat("/proc/self/stat");
    std::ifstream uptime("/proc/uptime");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    double up = 0.0;
    const size_t close = text.rfind(')');
    if (close != std::string::npos && (uptime >> up)) {
        // Fields after the command name: the 20th of them (22nd overall) is the start time in ticks.
        const char* p = text.c_str() + close + 2;
        for (int field = 3; field < 22 && *p; ++field) {
            p = std::strchr(p, ' ');
            if (!p) break;
            ++p;
        }
        const long ticks = sysconf(_SC_CLK_TCK);
        if (p && ticks > 0) return up - std::strtod(p, nullptr) / static_cast<double>(ticks);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mainStart).count();
}

// Starts the backend the game talks to: `serverUrl`, or the setting's, or one inside the process.
std::unique_ptr<GameBackend> StartBackend(const std::string& serverUrl, const std::string& dataFolder) {
    GameBackend::Options options;
    options.setting = BackendSetting::Load();
    if (!serverUrl.empty()) options.setting.SERVER_URL = serverUrl;
    options.dataFolder = dataFolder;
    auto backend = std::make_unique<GameBackend>(std::move(options));
    std::string error;
    if (!backend->Start(error)) {
        std::fprintf(stderr, "quillmoth: %s\n", error.c_str());
        return nullptr;
    }
    return backend;
}

// Headless: once start-up is done, fetches the server record and signs in with `provider` through
// the request layer (the sign-in, then "user"/1), the stand-in's simulated player picking the first
// test account; prints the outcome. 0 on success.
int RunHeadlessSignIn(HeadlessEngine& h, const std::string& provider, long maxFrames, double dt) {
    enum class Step { Starting, ServerData, SigningIn, Done };
    Step step = Step::Starting;
    bool ok = false;
    const int listener = NetworkManager::OnNotifyTitle.Add([&](Enum e) {
        ok = e.Name() == "SignInSuccess";
        step = Step::Done;
    });
    // Frames spent waiting for the backend's answers do not count (a headless frame takes no time).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (long f = 0; f < maxFrames && step != Step::Done && std::chrono::steady_clock::now() < giveUp; ++f) {
        h.Step(dt);
        if (GameBackend* backend = GameBackend::Current(); backend && backend->Http()->InFlight() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --f;
        }
        FirebaseManager* firebase = FirebaseManager::Instance();
        if (step != Step::Starting || !firebase ||
            firebase->GetInitState() != FirebaseManager::kINIT_STATE::Complete)
            continue;
        step = Step::ServerData;
        // (start-up installed the stand-in; its simulated player answers the dialogs)
        if (auto* local = dynamic_cast<LocalProviderSignIn*>(Seam<ProviderSignIn>::Get())) {
            local->MutableSetting().GOOGLE = kLOCAL_SIGN_IN_SCRIPT::Pick;
            local->MutableSetting().FACEBOOK = kLOCAL_SIGN_IN_SCRIPT::Pick;
        }
        NetworkManager::Instance()->ReqGetServerData(NetworkCallback<bool>([&, provider](bool isError) {
            if (isError) {
                std::fprintf(stderr, "quillmoth: the server record could not be fetched\n");
                step = Step::Done;
                return;
            }
            step = Step::SigningIn;
            using kLOGIN_TYPE = SettingData::kLOGIN_TYPE;
            NetworkManager::Instance()->ReqSignIn(provider == "google"     ? kLOGIN_TYPE::Google
                                                  : provider == "facebook" ? kLOGIN_TYPE::Facebook
                                                                           : kLOGIN_TYPE::Guest);
        }));
    }
    NetworkManager::OnNotifyTitle.Remove(listener);
    if (step != Step::Done) {
        std::fprintf(stderr, "quillmoth: the sign-in did not finish within %ld frames\n", maxFrames);
        return 1;
    }
    if (!ok) {
        std::printf("sign-in failed\n");
        return 1;
    }
    FirebaseManager* firebase = FirebaseManager::Instance();
    std::printf("account %s\nlogin type %s\n", firebase->GetUUID().c_str(),
                std::string(EnumName(NetworkManager::Instance()->GetLoginType())).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto mainStart = std::chrono::steady_clock::now();
    InstallPlatformImplementations();
    bool headless = false, start = false, exitAtStory = false, draw = false, report = false;
    bool exitAtTitle = false;
    long frames = 0, tapEvery = 0;
    double dt = 1.0 / 60.0;
    std::string shot, name, serverUrl, signIn;
    ArgParser args("quillmoth",
                   "usage: quillmoth [--headless] [--frames N] [--dt SECONDS] [--shot FILE.png]\n"
                   "                 [--start] [--name NAME] [--tap-every FRAMES] [--exit-at-story]\n"
                   "                 [--draw] [--report] [--server URL]\n"
                   "                 [--sign-in guest|google|facebook] [--exit-at-title]\n");
    args.Flag("--headless", headless);
    args.Whole("--frames", frames, 1, 100000000);
    args.Number("--dt", dt, 0.0, 1.0, true);
    args.Text("--shot", shot);
    args.Flag("--start", start);
    args.Text("--name", name);
    args.Whole("--tap-every", tapEvery, 2, 1000000);
    args.Flag("--exit-at-story", exitAtStory);
    args.Flag("--draw", draw);
    args.Flag("--report", report);
    args.Text("--server", serverUrl);
    args.Text("--sign-in", signIn);
    args.Flag("--exit-at-title", exitAtTitle);
    if (const ArgParser::Outcome outcome = args.Parse(argc, argv); outcome != ArgParser::Outcome::Run) {
        return args.FinishWithUsage(outcome);
    }
    if (headless && exitAtTitle) return args.Refuse("--exit-at-title is for the window (without --headless)");
    if (!headless &&
        (!shot.empty() || start || !name.empty() || tapEvery > 0 || exitAtStory || draw || report)) {
        return args.Refuse(
            "--shot, --start, --name, --tap-every, --exit-at-story, --draw and --report need --headless");
    }
    if (!signIn.empty() && signIn != "guest" && signIn != "google" && signIn != "facebook")
        return args.Refuse("--sign-in takes guest, google or facebook");
    if (!headless && !signIn.empty()) return args.Refuse("--sign-in needs --headless");
    if (!serverUrl.empty() && serverUrl.rfind("http://", 0) != 0 && serverUrl.rfind("https://", 0) != 0)
        return args.Refuse("--server wants an http:// or https:// address");
    if (headless) {
        HeadlessEngine h;
        if ((!shot.empty() || exitAtStory || draw) && !h.EnableDrawing()) return 1;
        auto backend = StartBackend(serverUrl, h.GetDevice().DataFolder());
        if (!backend) return 1;
        BuildGameScene(h.GetScene());
        if (!signIn.empty()) return RunHeadlessSignIn(h, signIn, frames > 0 ? frames : 1200, dt);
        const long total = frames > 0 ? frames : (exitAtStory ? 600 : 120);
        const double step = dt;
        bool started = false, played = false;
        long records = 0;
        int lastIndex = 0;
        std::vector<double> frameMs;  // wall time of each frame (update and, with --draw, drawing)
        if (report) frameMs.reserve(static_cast<size_t>(std::min<long>(total, 1 << 20)));
        for (long f = 0; f < total; ++f) {
            const auto before = std::chrono::steady_clock::now();
            h.Step(step);
            if (report && frameMs.size() < frameMs.capacity()) {
                frameMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
                        .count());
            }
            if (StoryManager::HasInstance()) {
                StoryManager* sm = StoryManager::Instance();
                played = played || sm->IsPlay();
                if (sm->IsPlay() && sm->GetCurrentIndex() != lastIndex &&
                    sm->TryGetStoryData(sm->GetCurrentIndex())) {
                    lastIndex = sm->GetCurrentIndex();
                    ++records;
                }
                // A played episode that was left ends a scripted run (the next tap would start it again).
                if (start && played && !sm->IsPlay()) break;
            }
            if (start && !started && GameManager::HasInstance()) {
                if (UITitle* title = GameManager::Instance()->GetObject<UITitle>();
                    title && title->GetNode()->ActiveInHierarchy()) {
                    if (!name.empty()) DataManager::Instance()->PrologueName = name;
                    title->OnTouchStart();
                    started = true;
                }
            }
            if (exitAtStory && StoryManager::HasInstance() && StoryManager::Instance()->IsPlay()) {
                h.Step(step);  // the frame that shows the first record
                std::printf("first story frame after %.3f s\n", SecondsSinceProcessStart(mainStart));
                return 0;
            }
            if (tapEvery > 0 && started && f % tapEvery == 0) h.Tap(h.DesignToScreen({0, 200}));
        }
        if (exitAtStory) {
            std::fprintf(stderr, "the story did not start within %ld frames\n", total);
            return 1;
        }
        if (report) {
            const bool ended = played && StoryManager::HasInstance() && !StoryManager::Instance()->IsPlay();
            std::printf("records shown %ld, episode %s\n", records,
                        ended    ? "left"
                        : played ? "still playing"
                                 : "not started");
            std::printf("pictures cached %zu, %zu MB\n", h.GetEngine().GetTextures().Count(),
                        h.GetEngine().GetTextures().UsedBytes() >> 20);
            if (!frameMs.empty()) {
                std::vector<double> sorted = frameMs;
                std::sort(sorted.begin(), sorted.end());
                auto at = [&](double q) {
                    return sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))];
                };
                std::printf(
                    "frame time over %zu frames: median %.2f ms, 95th percentile %.2f ms, 99th %.2f ms, "
                    "slowest %.2f ms\n",
                    sorted.size(), at(0.5), at(0.95), at(0.99), sorted.back());
            }
        }
        if (!shot.empty() && !h.SaveFrame(shot)) return 1;
        return 0;
    }
    SdlApp app("Quillmoth");
    if (!app.IsOpen()) return 1;
    auto backend = StartBackend(serverUrl, app.GetEngine().GetDevice().DataFolder());
    if (!backend) return 1;
    BuildGameScene(app.GetEngine().GetScene());
    bool titleShown = false;
    if (exitAtTitle) {
        app.SetAfterFrame([&] {
            if (!app.GetEngine().DrewLastFrame() || !GameManager::HasInstance()) return;
            UITitle* title = GameManager::Instance()->GetObject<UITitle>();
            if (!title || !title->GetNode()->ActiveInHierarchy()) return;
            std::printf("first title frame after %.3f s\n", SecondsSinceProcessStart(mainStart));
            titleShown = true;
            app.GetEngine().Quit();
        });
    }
    app.Run(frames);
    if (exitAtTitle && !titleShown) {
        std::fprintf(stderr, "the title was not shown\n");
        return 1;
    }
    return 0;
}
