// PreviewSession.h: one episode file played in the game's own story scene, for writers.
//
// The session sets up what the game sets up before an episode, reading everything from the
// built-in resources (VNTools::ResourcesFolder): the UI root with the story camera "MainCamera",
// the screen manager, the texts, the settings and the sound manager; then the story manager with
// LoadDefaultResources (the choice table, the story layers) and the option bar, and finally the
// episode file, read with the game's episode reader and played with Play(Script).
//
// What a writer's file may be: a path on disk, or a name under the resources' "Scripts/Story/"
// ("EP_1" for Scripts/Story/EP_1.json). A "SELECT.json" beside the file replaces the choice table
// of the resources, so a writer can preview new choices without touching the game's table.
//
// While it runs the session watches the player after every frame: which records were shown (one
// count per change of the current record), how many taps a record has taken, and whether the
// episode has ended (the player went back to None after it had started: the story manager
// finished the episode). Reload re-reads the file and rebuilds the screen of the record the player
// was on, with the options taken so far, so an edit shows at once.
//
// The session leaves the engine's frame loop to its caller: the headless run (PreviewRun.h) steps
// frames and taps; the window lets the writer play.
// Thread rule: main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/ContentFinding.h"
#include "data/VNStoryData.h"
#include "platform/engine.h"

namespace Quillmoth {

class StoryManager;

// The command line of quillmoth-preview.
struct PreviewOptions {
    bool headless = false;            // run without a window
    double dt = 1.0 / 60.0;           // seconds per frame, headless
    int tapEvery = 30;                // frames between taps, headless (at least 2: a tap takes two frames)
    long maxFrames = 20000;           // headless frame limit
    int stuckTaps = 50;               // taps in a row that change nothing before the run gives up
    std::string shotsDir;             // where PNG frames go; "" for none
    bool shotEveryRecord = false;     // one frame per record instead of one per tap
    std::string resources;            // a writer's resource folder searched before the built-in one
    std::string language;             // language to read the lines in ("English"); "" for the device's
    std::string playerName = "Alex";  // the name lines call the player by ("{0}")
    int from = 1;                     // INDEX of the record the episode starts at
    std::string episode;              // the episode: a file path, or a name under Scripts/Story/
    bool help = false;                // --help was asked: print the usage and leave
};

// Reads the command line; false with `error` set when it does not make a run (false with no error
// and `help` set for --help).
bool ParsePreviewArguments(int argc, const char* const* argv, PreviewOptions& options, std::string& error);
extern const char* const kPreviewUsage;

// An episode file read and checked for the preview.
struct EpisodeText {
    std::vector<VNStoryData> records;      // in file order
    std::string error;                     // why the file cannot be previewed; "" when it can
    std::vector<ContentFinding> findings;  // the reader's field problems, in the tools' shared format
};
// Reads an episode file from disk with the game's reader. A file that is missing, empty, not JSON
// (the message names the line and column), not a list, without records, without a record 1, or
// with a record that cannot be read (an element that is not an object, an INDEX that is not a
// whole number above 0: the message names its place) is refused with a message a writer can act
// on, bytes that are not UTF-8 escaped. Wrong-typed fields of readable records are findings.
EpisodeText ReadEpisodeFile(const std::filesystem::path& file);

class PreviewSession {
public:
    explicit PreviewSession(PreviewOptions options);
    ~PreviewSession();
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // Builds the story scene in the current engine and starts the episode. False (and Error()
    // says why) when the episode cannot be found or read; the scene is built either way.
    bool Start();
    // After every frame: counts shown records and notices the end of the episode.
    void Observe();
    // Reads the episode file again and rebuilds the screen of the current record (the nearest
    // earlier record when it is gone, record 1 when the episode had ended). A file that no longer
    // reads keeps the episode as it was; false and Error() says why.
    bool Reload();
    // Reloads when the episode file (or the SELECT.json beside it) changed since it was read;
    // true when it reloaded.
    bool ReloadIfChanged();
    // Plays the episode again from the record it started at (--from, else 1), after its end or at
    // the writer's wish; false while the fade that closes an episode runs.
    bool Restart();

    // ---- taps
    // Where the next tap goes, in design units: the first option's button while a choice shows
    // (none when no button can be found), else the screen centre.
    std::optional<Vec2> TapPoint() const;
    // A tap went out now: counts it for the record on screen, unless the record is still directing
    // (a line marked AUTO types on whatever the taps).
    void NoteTap();
    // The same record took more than the allowed taps without any change of the player.
    bool IsStuck() const { return m_TapsWithoutChange >= m_Options.stuckTaps; }

    // ---- what happened
    const std::string& Error() const { return m_Error; }
    // The story scene is built and the episode file found: a file that did not read can be fixed
    // and reloaded.
    bool CanReload() const { return m_SceneReady && !m_EpisodePath.empty(); }
    const std::filesystem::path& EpisodePath() const { return m_EpisodePath; }
    bool HasEnded() const { return m_Ended; }
    int RecordsShown() const { return m_RecordsShown; }
    int LastShownIndex() const { return m_LastShown; }
    int ReloadCount() const { return m_Reloads; }
    // "playing record 3 (Talk)", "ended after record 5", ...
    std::string StateText() const;
    StoryManager* Story() const;

    // Disposes the managers the session made and resets the class-wide story settings, so the
    // next session (or test) starts from nothing. Also done by the destructor.
    void Shutdown();

private:
    bool ResolveEpisode();
    bool LoadSelectTable();
    void UseEpisode(std::vector<VNStoryData> records);
    // The episode's row of the direction sequence becomes the current direction.
    void ChooseDirection();
    void PushOptionBar();
    void Play();
    std::filesystem::file_time_type StampOf(const std::filesystem::path& p) const;

    PreviewOptions m_Options;                        // as given
    std::filesystem::path m_EpisodePath;             // the episode file on disk
    std::filesystem::path m_SelectPath;              // SELECT.json beside it ("" when there is none)
    std::filesystem::file_time_type m_EpisodeStamp;  // modification time when last read
    std::filesystem::file_time_type m_SelectStamp;   // the same for SELECT.json
    double m_NextPoll = 0.0;                         // real time of the next modification check, seconds
    std::string m_Error;                             // the last problem, for the writer
    bool m_SceneReady = false;                       // the story scene and the option bar are built
    bool m_Started = false;                          // the episode was handed to the player
    bool m_Ended = false;                            // the player finished the episode
    int m_RecordsShown = 0;                          // changes of the current record seen
    int m_LastSeen = 0;                              // current record at the last observation
    int m_LastShown = 0;                             // last record index that was on screen
    int m_TapsWithoutChange = 0;                     // taps since the player last changed
    int m_Reloads = 0;                               // successful reloads
    int m_StateSeen = 0;                             // player state at the last observation
    bool m_ShutDown = false;                         // Shutdown has run
};

}  // namespace Quillmoth
