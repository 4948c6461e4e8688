/*
 * Opens an SDL window, builds the engine that plays in it, and drives that engine from SDL's
 * events and clock. The constructor creates the window, the canvas and then the engine, and
 * returns early when a step fails, so Run checks IsOpen before it touches them. Each pass of Run
 * first drains the events into the engine's input, then runs a frame if the engine has focus.
 * Drawing happens through the draw handler set in the constructor, and Run presents the canvas
 * afterwards if something was drawn. The loop then waits for input or for the next frame's time.
 */
#include "platform/sdl/SdlApp.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/log.h"

namespace Quillmoth {

namespace {

// Keys without a counterpart give nullopt, and PumpEvents drops their events.
std::optional<Key> KeyFromSdl(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            break;
    }
    // The three range mappings need Key to list A to Z, Num0 to Num9 and F1 to F12 without gaps
    // and in SDL's order: SDLK_c lands on Key::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    return std::nullopt;
}

}  // namespace

namespace {
// Starts with the bracket that closes the one opened in both messages that append this text.
const char* const kNoDisplay =
    "): run with --headless to play without a window, or start the game under a virtual display (for "
    "example: xvfb-run ./run)";

// A variable that is set but empty counts as not set.
bool Set(const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
}
}  // namespace

SdlApp::SdlApp(std::string title, EngineConfig config) {
    // With neither an X11 nor a Wayland display to reach (and no driver asked for), starting SDL's
    // video would only find the driver that shows nothing, after the Wayland library has printed an
    // error line of its own.
    if (!Set("SDL_VIDEODRIVER") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("XDG_RUNTIME_DIR")) {
        // XDG_RUNTIME_DIR is tested too because a Wayland client can find a default socket in that
        // directory even when WAYLAND_DISPLAY is unset.
        Log::Error(
            std::string("there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set") +
            kNoDisplay);
        return;
    }
    // Both hints stop SDL from making mouse events out of touches and the reverse. Otherwise one
    // press could arrive twice, as pointer 0 and as a finger with its own id.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("cannot start SDL video: ") + SDL_GetError());
        return;
    }
    // Recorded right after SDL starts, so the destructor shuts SDL down even if a later step here
    // returns early.
    m_SdlStarted = true;
    // Without a display SDL falls back to a driver that draws nowhere: a window nobody sees, and a
    // core busy for ever. Refuse, unless that driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool nowhere = driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
    if (nowhere && !(asked && *asked)) {
        Log::Error(std::string("there is no display to open a window on (SDL found only its \"") + driver +
                   "\" driver" + kNoDisplay);
        return;
    }
    // A 9:16 window that fits the display with a margin.
    int w = 540, h = 960;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) {
        // A usable height of 760 gives a window 680 high and 382 wide; from 1040 upwards the
        // height stays at 960. The check above keeps a very small or failed reading from shrinking
        // the default size.
        h = std::min(960, usable.h - 80);
        w = h * 9 / 16;
    }
    m_Window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_Window) {
        Log::Error(std::string("cannot open the window: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowMinimumSize(m_Window, 180, 320);
    m_Canvas = SdlCanvas::ForWindow(m_Window);
    if (!m_Canvas) {
        SDL_DestroyWindow(m_Window);
        // Cleared so that the destructor does not destroy the window a second time.
        m_Window = nullptr;
        return;
    }
    // A seed equal to the config's default counts as not chosen and is replaced by a clock
    // reading, so that runs differ. Any other seed is kept, which makes a run repeatable.
    if (config.randomSeed == EngineConfig{}.randomSeed) {
        config.randomSeed =
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    auto device = std::make_unique<DesktopDevice>();
    // The size is set before the device is moved into the engine, so the engine has it from its
    // construction on.
    device->SetScreenSizePixels(m_Canvas->SizePixels());
    m_Engine = std::make_unique<Engine>(std::move(device), std::move(config));
    m_Engine->SetDrawPolicy(DrawPolicy::WhenChanged);
    // The handler captures this and uses the canvas and the renderer, so the engine must not draw
    // once the canvas is gone.
    m_Engine->SetDrawHandler([this] {
        m_Canvas->Clear({0, 0, 0, 1});
        m_Renderer.Render(m_Engine->GetScene(), *m_Canvas);
    });
    // Turns on the SDL_TEXTINPUT events that PumpEvents passes on as text.
    SDL_StartTextInput();
}

// Teardown runs against the order of creation: the engine's draw handler uses the canvas, the
// canvas was made for the window, and the window has to go before SDL shuts down.
SdlApp::~SdlApp() {
    m_Engine.reset();
    m_Canvas.reset();
    if (m_Window) SDL_DestroyWindow(m_Window);
    if (m_SdlStarted) SDL_Quit();
}

void SdlApp::PumpEvents() {
    Input& in = m_Engine->GetInput();
    // Read once per call, so every event drained in this pass is scaled with the same canvas size.
    const Vec2 size = m_Canvas->SizePixels();
    int winW = 1, winH = 1;
    SDL_GetWindowSize(m_Window, &winW, &winH);
    // Mouse coordinates are in window points; the canvas may have more pixels (high DPI).
    const float sx = size.x / static_cast<float>(std::max(1, winW));
    const float sy = size.y / static_cast<float>(std::max(1, winH));
    // SDL counts y down from the top, the engine's input counts it up from the bottom. In a 540 by
    // 960 window with a 1080 by 1920 canvas, the point (100, 0) becomes (200, 1920).
    auto toPixels = [&](float x, float y) { return Vec2{x * sx, size.y - y * sy}; };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                m_Engine->Quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    in.QueueTouchDown(0, toPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.state & SDL_BUTTON_LMASK) in.QueueTouchMove(0, toPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) in.QueueTouchUp(0, toPixels(e.button.x, e.button.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Fingers start at 1 because the mouse uses pointer 0. The mask keeps the id
                // between 1 and 65536 however large SDL's finger id is.
                const int id = 1 + static_cast<int>(e.tfinger.fingerId & 0xffff);
                // Finger positions come as fractions of the window, so they are scaled by the
                // canvas size directly, without the point-to-pixel factors.
                const Vec2 p{e.tfinger.x * size.x, size.y - e.tfinger.y * size.y};
                if (e.type == SDL_FINGERDOWN)
                    in.QueueTouchDown(id, p);
                else if (e.type == SDL_FINGERMOTION)
                    in.QueueTouchMove(id, p);
                else
                    in.QueueTouchUp(id, p);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (auto k = KeyFromSdl(e.key.keysym.sym)) {
                    // SDL repeats key-down events while a key is held; they go in as repeats so
                    // that they do not look like new presses.
                    if (e.key.repeat) {
                        if (e.type == SDL_KEYDOWN) in.QueueKeyRepeat(*k);
                    } else {
                        in.QueueKey(*k, e.type == SDL_KEYDOWN);
                    }
                }
                break;
            case SDL_MOUSEWHEEL: {
                float notches = static_cast<float>(e.wheel.y);
                // SDL reports reversed values for a flipped wheel, and negating them restores the
                // usual sign.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                if (notches != 0.0f)
                    in.QueueWheel(toPixels(static_cast<float>(mx), static_cast<float>(my)), notches);
                break;
            }
            case SDL_TEXTINPUT:
                in.QueueText(e.text.text);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The engine draws when the scene changes, but here the window needs a new
                        // picture although the scene may be the same.
                        m_Engine->RequestRedraw();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        m_Engine->SetFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        m_Engine->SetFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        m_Minimised = true;
                        m_Engine->SetFocus(false);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        m_Minimised = false;
                        m_Engine->SetFocus(true);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
}

// Returns the number of frames run. A maxFrames of zero or less sets no limit, and passes without
// focus are not counted.
long SdlApp::Run(long maxFrames) {
    if (!IsOpen()) return 0;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto secondsSince = [frequency](Uint64 since) {
        return static_cast<double>(SDL_GetPerformanceCounter() - since) / frequency;
    };
    Uint64 last = SDL_GetPerformanceCounter();
    long frames = 0;
    // Raises the cap on dt by the rest that was planned, so a chosen wait reaches the game as
    // elapsed time while an unplanned stall is cut to kMaxFrameSeconds.
    double rested = 0.0;  // seconds the loop chose to wait before this frame
    bool screenSaverOff = false;
    while (!m_Engine->IsQuitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(frameStart - last) / frequency;
        last = frameStart;
        const bool wasFocused = m_Engine->HasFocus();
        PumpEvents();
        if (!m_Engine->HasFocus()) {
            // Without focus the game is in the background, as on a phone: no frames run, real time
            // goes on (the game adds it to its clocks when focus returns).
            SDL_WaitEventTimeout(nullptr, 250);
            m_Engine->AdvanceRealTime(secondsSince(frameStart));
            // The wait has just been handed over as real time; restarting the measurement here
            // keeps it out of the next dt.
            last = SDL_GetPerformanceCounter();
            continue;
        }
        if (!wasFocused && m_Engine->HasFocus()) dt = 0.0;  // time away was counted as real time
        // A stall does not jump effects to their end; a rest the loop chose is real time that passed.
        dt = std::min(dt, std::max(kMaxFrameSeconds, rested + kMaxFrameSeconds));
        if (m_Engine->GetDevice().KeepScreenAwake() != screenSaverOff) {
            screenSaverOff = m_Engine->GetDevice().KeepScreenAwake();
            if (screenSaverOff)
                SDL_DisableScreenSaver();
            else
                SDL_EnableScreenSaver();
        }
        // Passed on before each frame, so a resized window is laid out and drawn at its new size.
        m_Engine->GetDevice().SetScreenSizePixels(m_Canvas->SizePixels());
        // The first frame gets zero because there is no earlier frame to measure from.
        m_Engine->Frame(frames == 0 ? 0.0 : dt);
        if (m_Engine->DrewLastFrame()) {
            m_Canvas->Present();
            ++m_Presented;
        }
        ++frames;
        if (m_AfterFrame) m_AfterFrame();
        const double spent = secondsSince(frameStart);
        const double rest = std::min(m_Engine->SecondsToNextFrame(), kMaxRestSeconds);
        if (rest > 0.0) {
            // Nothing moves: wait for input, or until the scene next needs a frame.
            rested = rest;
            // The rest counts from the start of the frame, so a rest of 0.5 s after 0.02 s of work
            // waits 480 ms. Rounding up keeps a remainder below one millisecond from becoming a
            // zero wait. The null argument leaves the event that ends the wait in the queue for
            // PumpEvents.
            if (rest > spent)
                SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil((rest - spent) * 1000.0)));
            continue;
        }
        rested = 0.0;
        // Pace to the target frame rate (vsync may already have waited).
        const int fps = std::max(1, m_Engine->TargetFrameRate());
        const double budget = 1.0 / fps;
        // At 60 frames per second the budget is about 16.7 ms, so 5 ms of work leaves a delay of
        // 11 ms; the fraction is dropped so the request does not exceed the budget.
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
    return frames;
}

}  // namespace Quillmoth
