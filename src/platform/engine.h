// engine.h: the engine: one scene, its frame loop, time, input and the device services.
//
// The whole frame is Engine::Frame, in this fixed order (read it top to bottom in engine.cpp):
//   1. time step        frame count, game time (scaled), real time, frame deltas
//   2. read input       queued touches, keys and text become this frame's input
//   3. frame step       Update of every live component, in the order they became live
//   4. tasks            resume every task whose wait is over, in start order
//   5. late frame step  LateUpdate of every live component
//   6. destruction      nodes and components destroyed during the frame go now
//   7. draw             the draw handler (the UI toolkit's renderer), when one is set: on every
//                       frame, or with DrawPolicy::WhenChanged only when the picture may differ
//                       from the last one drawn (scene.h, "Idle frames")
// Focus changes are not part of a frame: SetFocus delivers them at once, with the real time of the
// moment (no frames run in the background on a phone).
//
// Two front ends drive an Engine: the desktop window (sdl/SdlApp.h), which measures frame times on
// a monotonic clock, paces to the target frame rate while something moves and rests until the next
// input or SecondsToNextFrame when nothing does, and the headless engine
// (headless/HeadlessEngine.h), whose caller chooses every frame time. Game code reaches the running
// engine through Engine::Current().
// Thread rule: main thread only. Worker threads never call into the engine.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/device.h"
#include "platform/frametime.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace Quillmoth {

// When the draw phase runs.
enum class DrawPolicy {
    EveryFrame,   // every frame (the headless engine: a test reads any frame it likes)
    WhenChanged,  // after a change of the scene or of a texture's pixels, or a RequestRedraw
};

struct EngineConfig {
    std::string resourceFolder;   // first resource search folder ("" : the built-in resources/)
    std::string preferencesFile;  // store file ("" : "prefs.json" in the device data folder)
    uint64_t randomSeed = 5489u;  // seed of the engine's random source
    int targetFrameRate = 60;     // frames per second the front end paces to
};

class Engine {
public:
    Engine(std::unique_ptr<Device> device, EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine being run: the most recently created engine that still exists; none outside one.
    static Engine* Current();

    Scene& GetScene() { return *m_Scene; }
    Input& GetInput() { return m_Input; }
    Resources& GetResources() { return m_Resources; }
    PreferenceStore& GetPreferences() { return *m_Preferences; }
    Device& GetDevice() { return *m_Device; }
    Random& GetRandom() { return m_Random; }
    TextureCache& GetTextures() { return m_Textures; }
    AtlasCache& GetAtlases() { return m_Atlases; }
    const FrameTime& Time() const { return m_Scene->Clock(); }

    // Runs one frame that lasted `unscaledDeltaSeconds` of real time (see the order above).
    void Frame(double unscaledDeltaSeconds);
    // Real time that passes without frames (the application in the background).
    void AdvanceRealTime(double seconds);
    // Delivers a focus change now: the focus listeners, then every live component.
    void SetFocus(bool hasFocus);
    bool HasFocus() const { return m_HasFocus; }
    // Listeners called on every focus change, before the components. Returns an id for removal.
    int AddFocusListener(std::function<void(bool)> listener);
    void RemoveFocusListener(int id);

    void SetTimeScale(float scale) { m_TimeScale = scale < 0.0f ? 0.0f : scale; }
    float TimeScale() const { return m_TimeScale; }
    int TargetFrameRate() const { return m_TargetFrameRate; }
    void SetTargetFrameRate(int fps) { m_TargetFrameRate = fps; }
    void SetKeepScreenAwake(bool keepAwake) { m_Device->SetKeepScreenAwake(keepAwake); }

    // Asks the front end to stop after the current frame.
    void Quit() { m_QuitRequested = true; }
    bool IsQuitRequested() const { return m_QuitRequested; }

    // The draw phase; the UI toolkit installs its renderer here.
    void SetDrawHandler(std::function<void()> handler) { m_DrawHandler = std::move(handler); }
    void SetDrawPolicy(DrawPolicy policy) { m_DrawPolicy = policy; }
    // The next frame draws even when nothing changed (the window was resized or exposed).
    void RequestRedraw() { m_RedrawRequested = true; }
    // Whether the last frame ran its draw handler (a front end presents only then).
    bool DrewLastFrame() const { return m_Drew; }
    // Real seconds the front end may rest before the next frame (0: go on at the frame rate;
    // infinity: until input comes). Nothing rests right after a frame that changed the picture,
    // nor while input waits; otherwise the scene's requests and its tasks' waits decide.
    double SecondsToNextFrame() const;
    // Asks for resources nothing uses any more (cached bytes, textures) to be released at the end of
    // the frame, after the destruction phase.
    void RequestUnloadUnused() { m_UnloadRequested = true; }

private:
    std::unique_ptr<Device> m_Device;                  // device facts and services
    EngineConfig m_Config;                             // as given at construction
    Resources m_Resources;                             // built-in resources
    std::unique_ptr<PreferenceStore> m_Preferences;    // the preference store
    Random m_Random;                                   // seedable random source
    TextureCache m_Textures{m_Resources};              // pictures by resource path, under a memory budget
    AtlasCache m_Atlases{m_Resources, m_Textures};     // sprite atlases by resource path
    Input m_Input;                                     // this frame's input
    std::unique_ptr<Scene> m_Scene;                    // the one scene; destroyed before the services
    float m_TimeScale = 1.0f;                          // game time per real time
    int m_TargetFrameRate = 60;                        // frames per second
    bool m_HasFocus = true;                            // the application has focus
    bool m_QuitRequested = false;                      // stop after this frame
    bool m_UnloadRequested = false;                    // unload unused resources at the end of the frame
    std::function<void()> m_DrawHandler;               // draw phase
    DrawPolicy m_DrawPolicy = DrawPolicy::EveryFrame;  // when the draw phase runs
    bool m_RedrawRequested = true;                     // draw the next frame whatever changed
    bool m_Drew = false;                               // the last frame ran the draw handler
    bool m_ChangedInFrame = true;                      // the last frame changed the picture
    uint64_t m_SeenChanges = 0;                        // scene change count after the last frame
    uint64_t m_SeenTextureChanges = 0;                 // Texture::ContentChanges after the last frame
    std::vector<std::pair<int, std::function<void(bool)>>> m_FocusListeners;  // id, listener
    int m_NextListenerId = 1;                                                 // id of the next focus listener
    Engine* m_PreviousCurrent = nullptr;  // the engine that was current before this one
};

}  // namespace Quillmoth
