// PreviewRun.cpp: the headless run and the window of quillmoth-preview.
#include "preview/PreviewRun.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>

#include "app/Constants.h"
#include "app/GameManager.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "platform/sdl/SdlApp.h"
#include "platform/video.h"
#include "story/StoryManager.h"
#include "story/UILog.h"
#include "story/UIStoryOption.h"

namespace Quillmoth {

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "quillmoth-preview";

// The writer's folder first, then the built-in resources behind it.
EngineConfig ConfigFor(const PreviewOptions& o) {
    EngineConfig config;
    config.resourceFolder = o.resources;
    return config;
}

// Must run after the engine exists and before the session starts, as both runs do. Without a
// folder of the writer's own there is nothing to put the built-in one behind, so it is not added.
void AddBuiltInFolder(Engine& engine, const PreviewOptions& o) {
    if (!o.resources.empty()) engine.GetResources().AddSearchFolder(Resources::DefaultResourceFolder());
}

}  // namespace

std::string RecordShotName(int index) {
    char name[32];
    // Pads to four digits but does not cut: 7 gives "record-0007.png" and 12345 gives
    // "record-12345.png". Names therefore sort by index only up to 9999.
    std::snprintf(name, sizeof name, "record-%04d.png", index);
    return name;
}

std::string FrameShotName(long frame) {
    char name[32];
    // The buffer just suffices for the longest long: 6 characters, 20 for the number, 4 for the
    // ending and the terminator make 31 of 32.
    std::snprintf(name, sizeof name, "frame-%06ld.png", frame);
    return name;
}

// ==== headless =====================================================================================

PreviewOutcome RunHeadlessPreview(const PreviewOptions& o, std::ostream& out) {
    PreviewOutcome result;
    // Each return goes through here, so the summary line is printed whatever the outcome. The
    // codes are 3 when the run could not be set up, 1 when it stopped before the end and 0 when
    // the episode ended.
    auto finish = [&](int code, std::string line) {
        result.exitCode = code;
        result.summary = std::move(line);
        out << kName << ": " << result.summary << "\n";
        return result;
    };
    const bool shots = !o.shotsDir.empty();
    if (shots) {
        std::error_code ec;
        fs::create_directories(o.shotsDir, ec);
        // Asks for the folder itself instead of trusting create_directories, which returns false
        // for a folder that exists already.
        if (!fs::is_directory(o.shotsDir, ec))
            return finish(3, "cannot make the shots folder \"" + o.shotsDir + "\"");
    }

    HeadlessEngine h(ConfigFor(o));
    AddBuiltInFolder(h.GetEngine(), o);
    if (shots && !h.EnableDrawing(Color::FromBytes(0x10, 0x10, 0x14))) {
        return finish(3, "the off-screen canvas for the shots could not be made");
    }
    PreviewSession session(o);
    if (!session.Start()) return finish(3, session.Error());
    out << kName << ": playing " << session.EpisodePath().string() << " headless\n";

    auto saveShot = [&](const std::string& file) {
        if (h.SaveFrame((fs::path(o.shotsDir) / file).string()))
            ++result.shots;
        else
            out << kName << ": could not save " << file << "\n";
    };
    int lastShotRecord = 0;  // INDEX of the record shot last (its file is rewritten until it is left)
    bool noButton = false;   // the last tap found a choice without an option button
    long frame = 0;
    for (; frame < o.maxFrames; ++frame) {
        // Frame 0 is left out, so with tapEvery 30 the taps fall on frames 30, 60 and so on, and
        // the episode has run 30 steps before the first. tapEvery must not be 0.
        if (frame > 0 && frame % o.tapEvery == 0) {
            StoryManager* sm = session.Story();
            const int index = sm ? sm->GetCurrentIndex() : 0;
            if (shots && o.shotEveryRecord) {
                // The frame just before each tap on a record, under the record's name: the last one
                // written is the frame before the tap that left it.
                if (sm && sm->IsPlay() && sm->TryGetStoryData(index)) {
                    if (index != lastShotRecord) ++result.shots;  // counted once per record
                    lastShotRecord = index;
                    if (!h.SaveFrame((fs::path(o.shotsDir) / RecordShotName(index)).string())) {
                        out << kName << ": could not save " << RecordShotName(index) << "\n";
                    }
                }
            } else if (shots) {
                saveShot(FrameShotName(frame));
            }
            // While a choice waits for its line to finish there is no button yet: nothing to tap.
            const std::optional<Vec2> point = session.TapPoint();
            if (point) h.Tap(h.DesignToScreen(*point));
            noButton = !point;
            // Called even when there was nothing to tap, so a choice that never offers a button is
            // noted as well and the run can stop as stuck instead of using up the frame limit.
            session.NoteTap();
            if (session.IsStuck()) break;
        }
        // Headless frames run far faster than real time: a playing clip is given the decoded
        // frames of the coming step first, so it plays in frame time as it would on screen.
        if (Node* root = h.GetScene().FindWithTag("UIRoot")) {
            std::vector<VideoPlayer*> players;
            root->GetComponentsInChildren(players);
            for (VideoPlayer* v : players) {
                if (v->IsPlaying()) v->WaitForDecoder(o.dt, 2.0);
            }
        }
        h.Step(o.dt);
        // Comes after the step so that it sees what this frame changed, and the end test below
        // relies on it.
        session.Observe();
        if (session.HasEnded()) {
            // The break skips the loop's own increment, so it is made up here: an end seen in
            // frame 99 gives 100 steps. The stuck break happens before the step and needs none,
            // and at the limit `frame` equals maxFrames, so the count is the number of steps run
            // in all three cases.
            ++frame;
            break;
        }
    }
    result.frames = frame;
    result.recordsShown = session.RecordsShown();
    result.ended = session.HasEnded();
    const std::string counts = std::to_string(result.recordsShown) + " record" +
                               (result.recordsShown == 1 ? "" : "s") + " shown in " + std::to_string(frame) +
                               " frames";
    if (result.ended) return finish(0, counts + "; " + session.StateText());
    if (session.IsStuck()) {
        // `noButton` holds the result of the last tap, which is the one that made the session
        // stuck, so it tells a choice without buttons from taps that had no effect.
        const std::string why =
            noButton ? ": the choice shows no option button (is its GROUP_CODE in the choice table?)"
                     : ": " + std::to_string(o.stuckTaps) + " taps changed nothing";
        return finish(1, counts + "; stopped " + session.StateText() + why);
    }
    return finish(1, counts + "; the frame limit was reached " + session.StateText());
}

// ==== the window's keys ============================================================================

PreviewWindowKeys::PreviewWindowKeys(PreviewSession* session, std::ostream* out)
    : m_Session(session), m_Out(out), m_SaidError(session->Error()) {}

void PreviewWindowKeys::Update() {
    Engine* engine = Engine::Current();
    Input& in = engine->GetInput();
    if (in.GetKeyDown(Key::Back) || in.GetKeyDown(Key::Backspace)) {
        engine->Quit();
        return;
    }
    StoryManager* sm = m_Session->Story();
    UIStoryOption* bar = GameManager::Instance()->GetObject<UIStoryOption>();
    if (sm && in.GetKeyDown(Key::A)) {
        // Through the option bar when it is there, so its automatic mark follows.
        if (bar)
            bar->OnTouchAuto();
        else
            sm->SetAuto(sm->Auto() == kAUTO::None ? kAUTO::Fast : kAUTO::None);
        // Reads the mode back from the story after the change, so the message is right whether the
        // bar or the story made the switch.
        Say(std::string("automatic play ") + (sm->Auto() == kAUTO::None ? "off" : "on"));
    }
    if (sm && in.GetKeyDown(Key::S)) sm->Skip();
    if (in.GetKeyDown(Key::L)) ToggleLog();
    if (in.GetKeyDown(Key::R)) {
        Say(m_Session->Restart() ? "from the start" : "the episode is closing; press R again");
    }
    // Polled once per frame. An error is printed only when it differs from the one seen in the
    // previous frame. m_SaidError starts with the session's error at construction, which
    // RunWindowPreview has printed already, so a failed start is not reported twice.
    if (m_Session->ReloadIfChanged()) {
        Say("reloaded, " + m_Session->StateText());
    } else if (!m_Session->Error().empty() && m_Session->Error() != m_SaidError) {
        Say(m_Session->Error());
    }
    m_SaidError = m_Session->Error();
}

// The window's counterpart of the Observe after each headless step.
void PreviewWindowKeys::LateUpdate() {
    m_Session->Observe();
    if (m_Session->HasEnded() && !m_SaidEnd) {
        Say("the episode " + m_Session->StateText() + "; save the file or press R to play it again");
    }
    // Follows the session's state instead of staying set: after a restart or reload HasEnded turns
    // false again, and the next end is announced once more.
    m_SaidEnd = m_Session->HasEnded();
}

void PreviewWindowKeys::ToggleLog() {
    GameManager* gm = GameManager::Instance();
    // An open log is closed first, so the same key opens and closes it and the checks below
    // concern opening only.
    if (gm->HasKey<UILog>()) {
        gm->Pop<UILog>();
        return;
    }
    if (!Engine::Current()->GetResources().Exists(Constants::kPREFAB_UI_STORY_LOG, {".json"})) {
        Say("there is no log screen");
        return;
    }
    if (UIStoryOption* bar = gm->GetObject<UIStoryOption>())
        bar->OnTouchLog();  // as its log button does
    else
        gm->Push<UILog>(Constants::kPREFAB_UI_STORY_LOG);
}

void PreviewWindowKeys::Say(const std::string& text) {
    *m_Out << kName << ": " << text << std::endl;
}

// ==== window =======================================================================================

PreviewOutcome RunWindowPreview(const PreviewOptions& o, std::ostream& out) {
    PreviewOutcome result;
    // The preview keeps its settings apart from the game's own (a --lang choice is saved there).
    EngineConfig config = ConfigFor(o);
    // The process id gives each running preview its own file, so two at once do not overwrite each
    // other's settings.
    const fs::path prefs =
        fs::temp_directory_path() / ("quillmoth-preview-" + std::to_string(::getpid()) + ".json");
    config.preferencesFile = prefs.string();
    {
        // The inner block ends the session and then the app before the settings file is removed
        // below, so anything the engine might still write while closing does not outlive the run.
        SdlApp app("Quillmoth preview: " + fs::path(o.episode).filename().string(), config);
        if (!app.IsOpen()) {
            result.summary = "no window could be opened (try --headless)";
            out << kName << ": " << result.summary << "\n";
            return result;
        }
        AddBuiltInFolder(app.GetEngine(), o);
        PreviewSession session(o);
        if (!session.Start()) {
            out << kName << ": " << session.Error() << "\n";
            // A failed start ends the run only if the session cannot reload. Otherwise the window
            // stays open, and PreviewWindowKeys checks for a changed file in each frame.
            if (!session.CanReload()) {
                result.summary = session.Error();
                return result;
            }
            out << kName << ": fix the file and save it; the preview plays it then\n";
        }
        out << kName << ": " << session.EpisodePath().string() << "\n"
            << "  click or space: next   A: automatic play   S: skip   L: log   R: from the start   "
               "Escape: leave\n";
        // The component keeps plain pointers to `session` and `out`. The session is destroyed
        // before the app that owns the scene, so the component must not use that pointer while it
        // is being torn down.
        app.GetEngine()
            .GetScene()
            .CreateNode("PreviewWindowKeys")
            ->AddComponent<PreviewWindowKeys>(&session, &out);
        result.frames = app.Run();
        // The results are read before Shutdown, and Shutdown runs while the app and its engine
        // still exist.
        result.recordsShown = session.RecordsShown();
        result.ended = session.HasEnded();
        result.summary = std::to_string(result.recordsShown) +
                         (result.recordsShown == 1 ? " record" : " records") + " shown";
        out << kName << ": " << result.summary << "\n";
        session.Shutdown();
    }
    std::error_code ec;
    fs::remove(prefs, ec);
    // Set only after the window has run; the early returns above leave the exit code as
    // PreviewOutcome initialises it.
    result.exitCode = 0;
    return result;
}

}  // namespace Quillmoth
