// PreviewRun.h: the two ways quillmoth-preview plays an episode.
//
// Headless: fixed frame times, a tap on the screen centre every few frames (on the first option's
// button while a choice shows), PNG frames on request, until the episode ends, the frame limit is
// reached or one record takes too many taps. Window: the writer plays with the mouse and keys
// while the preview reloads the file whenever it is saved.
//
// Exit codes (also returned by the functions): 0 the episode reached its end (headless) or the
// window was closed; 1 the headless run stopped before the end (frame limit, stuck); 3 the episode
// or the story scene could not be set up (file missing or broken, no option bar, no window, shots
// folder not writable). 2 is left to the command line for bad arguments.
// Thread rule: main thread only.
#pragma once

#include <ostream>
#include <string>

#include "platform/scene.h"
#include "preview/PreviewSession.h"

namespace Quillmoth {

struct PreviewOutcome {
    int exitCode = 3;      // see above
    bool ended = false;    // the episode reached its end
    int recordsShown = 0;  // records the player showed
    long frames = 0;       // frames run
    int shots = 0;         // PNG files written
    std::string summary;   // the last line printed
};

// Plays the episode headless; progress and the summary go to `out`.
PreviewOutcome RunHeadlessPreview(const PreviewOptions& options, std::ostream& out);
// Plays the episode in a window until it is closed; messages go to `out`.
PreviewOutcome RunWindowPreview(const PreviewOptions& options, std::ostream& out);

// The window's keys, read once per frame on a node of the scene: click or space for the next line
// (the story reads space and return as a tap), A automatic play (through the option bar, so its mark
// follows), S skip, L the story log (opens and closes it), R from the start, Escape or Backspace leaves (the
// engine is asked to quit). It also reloads the file when it was saved and announces the end of
// the episode and every new problem on `out`.
class PreviewWindowKeys : public Component {
public:
    PreviewWindowKeys(PreviewSession* session, std::ostream* out);
    const char* ClassName() const override { return "PreviewWindowKeys"; }

protected:
    void Update() override;
    void LateUpdate() override;

private:
    void ToggleLog();
    void Say(const std::string& text);

    PreviewSession* m_Session;  // the session of this window; outlives the scene's frames
    std::ostream* m_Out;        // where messages go
    bool m_SaidEnd = false;     // the end of the episode was announced
    std::string m_SaidError;    // the last problem announced
};

// The file name of a shot: "record-0007.png" for a record, "frame-000120.png" for a frame.
std::string RecordShotName(int index);
std::string FrameShotName(long frame);

}  // namespace Quillmoth
