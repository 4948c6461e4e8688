// SdlApp.h: the desktop front end: a resizable portrait window that drives an Engine.
//
// Checklist of what this backend implements:
//  - no display: when SDL finds only a driver that shows nothing (no X11 or Wayland display), no
//    window opens and an error names --headless and a virtual display (unless SDL_VIDEODRIVER asked
//    for that driver)
//  - window: resizable, portrait (9:16), sized to fit the display; the engine's device reports its
//    size in pixels every frame (a resize keeps the design-space mapping of canvas.h)
//  - input: the left mouse button is the primary pointer and touch 0; real touch fingers are touches
//    1 and up (SDL's mouse emulation of touches is switched off); Escape is the back key; text
//    events feed the input method; key repeats of held keys are passed on (they repeat Backspace in
//    a text field); the mouse wheel scrolls what is under the pointer
//  - focus: window focus lost or gained, and minimising, go to Engine::SetFocus; without focus no
//    frames run (the game is in the background, as on a phone) while real time goes on
//  - time: frame times from SDL's monotonic performance counter, at most 1/3 s per frame (a stall
//    does not jump effects to their end), paced to the engine's target frame rate
//  - idle: a frame is drawn and presented only when the picture may have changed (DrawPolicy::
//    WhenChanged, exposure and resizes included); while nothing moves the loop waits for an event
//    or the engine's SecondsToNextFrame (at most kMaxRestSeconds) instead of running frames
//  - keep-screen-awake: the screen saver is disabled while the engine asks for it
//  - quit: closing the window or Engine::Quit
//  - drawing: each drawn frame the window is cleared and the scene's widgets drawn by the UI renderer
//    (a caller may replace the engine's draw handler)
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/uirenderer.h"

struct SDL_Window;

namespace Quillmoth {

class SdlApp {
public:
    // Initialises SDL's video and events and opens the window. Check IsOpen() afterwards.
    explicit SdlApp(std::string title, EngineConfig config = {});
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    bool IsOpen() const { return m_Window != nullptr && m_Engine != nullptr; }
    Engine& GetEngine() { return *m_Engine; }
    SdlCanvas& GetCanvas() { return *m_Canvas; }

    // Runs frames until the window closes or the engine asks to quit; `maxFrames` > 0 stops after
    // that many frames. Returns the number of frames run.
    long Run(long maxFrames = 0);
    // Called after every frame (a benchmark or a tool that scripts the window).
    void SetAfterFrame(std::function<void()> callback) { m_AfterFrame = std::move(callback); }
    // Frames presented so far (a frame that changed nothing is not drawn nor presented).
    long PresentedFrames() const { return m_Presented; }

private:
    void PumpEvents();

    SDL_Window* m_Window = nullptr;       // the window, owned
    std::unique_ptr<Engine> m_Engine;     // the engine it drives
    std::unique_ptr<SdlCanvas> m_Canvas;  // the window's renderer
    UIRenderer m_Renderer;                // draws the scene's widgets
    bool m_SdlStarted = false;            // SDL_Init succeeded
    bool m_Minimised = false;             // the window is minimised (counts as no focus)
    long m_Presented = 0;                 // frames presented
    std::function<void()> m_AfterFrame;   // called after every frame

    static constexpr double kMaxFrameSeconds = 1.0 / 3.0;  // longest frame time given to the engine
    // Longest rest while nothing moves: a countdown kept in a component's Update without asking for
    // a frame still advances (unseen frames, not presented unless something changed).
    static constexpr double kMaxRestSeconds = 0.25;
};

}  // namespace Quillmoth
