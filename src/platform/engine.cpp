#include "platform/engine.h"

#include <algorithm>

#include "platform/log.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Quillmoth {

namespace {
Engine* g_Current = nullptr;
}

Engine* Engine::Current() {
    return g_Current;
}

namespace {

// Pictures, decoded frames and sound clips are large blocks that come and go as the story moves.
// With glibc's adaptive threshold, freeing one such block moves later ones into the heap, where
// their holes keep the process large; a fixed threshold keeps every large block mapped on its own,
// so freeing it gives the memory back.
void TuneAllocatorOnce() {
#if defined(__GLIBC__)
    static const bool done = [] { return mallopt(M_MMAP_THRESHOLD, 512 * 1024) == 1; }();
    (void)done;
#endif
}

}  // namespace

Engine::Engine(std::unique_ptr<Device> device, EngineConfig config)
    : m_Device(std::move(device)),
      m_Config(std::move(config)),
      m_Resources(m_Config.resourceFolder),
      m_Random(m_Config.randomSeed),
      m_TargetFrameRate(m_Config.targetFrameRate) {
    TuneAllocatorOnce();
    if (!m_Device) m_Device = std::make_unique<HeadlessDevice>();
    std::string prefs = m_Config.preferencesFile;
    if (prefs.empty()) prefs = m_Device->DataFolder() + "/prefs.json";
    m_Preferences = std::make_unique<PreferenceStore>(prefs);
    m_PreviousCurrent = g_Current;
    g_Current = this;
    m_Scene = std::make_unique<Scene>();
}

Engine::~Engine() {
    // The scene goes first: its components may still use the services while they are destroyed.
    m_Scene.reset();
    m_Atlases.Clear();
    m_Textures.Clear();
    if (g_Current == this) g_Current = m_PreviousCurrent;
}

void Engine::Frame(double dt) {
    if (dt < 0.0) dt = 0.0;
    g_Current = this;  // the engine being run is the current one
    FrameTime& t = m_Scene->Clock();

    // 1. time step
    t.frameCount += 1;
    t.timeScale = m_TimeScale;
    t.unscaledDeltaTime = static_cast<float>(dt);
    t.deltaTime = static_cast<float>(dt * m_TimeScale);
    t.time += dt * m_TimeScale;
    t.realTime += dt;
    // 2. read input
    m_Input.BeginFrame();
    // 3. frame step
    m_Scene->StepComponents();
    // 4. tasks
    m_Scene->ResumeTasks();
    // 5. late frame step
    m_Scene->LateStepComponents();
    // 6. destruction
    m_Scene->FlushDestroyed();
    if (m_UnloadRequested) {
        m_UnloadRequested = false;
        m_Resources.UnloadUnused();
        m_Textures.ReleaseUnused();
    }
    // 7. draw
    m_ChangedInFrame = m_RedrawRequested || m_Scene->ChangeCount() != m_SeenChanges ||
                       Texture::ContentChanges() != m_SeenTextureChanges;
    m_Drew = m_DrawHandler && (m_DrawPolicy == DrawPolicy::EveryFrame || m_ChangedInFrame);
    m_RedrawRequested = false;
    if (m_Drew) m_DrawHandler();
    // What drawing itself changed (glyphs added to a font atlas) is on screen already.
    m_SeenChanges = m_Scene->ChangeCount();
    m_SeenTextureChanges = Texture::ContentChanges();
}

double Engine::SecondsToNextFrame() const {
    if (m_ChangedInFrame || m_RedrawRequested || m_Input.HasQueued()) return 0.0;
    // Changes made between frames (a focus listener, a scene built before the first frame).
    if (m_Scene->ChangeCount() != m_SeenChanges) return 0.0;
    return m_Scene->SecondsToNextFrame();
}

void Engine::AdvanceRealTime(double seconds) {
    if (seconds > 0.0) m_Scene->Clock().realTime += seconds;
}

void Engine::SetFocus(bool hasFocus) {
    if (m_HasFocus == hasFocus) return;
    m_HasFocus = hasFocus;
    // Listeners may remove themselves: call a copy.
    auto listeners = m_FocusListeners;
    for (auto& [id, fn] : listeners) {
        if (fn) fn(hasFocus);
    }
    m_Scene->SendFocus(hasFocus);
}

int Engine::AddFocusListener(std::function<void(bool)> listener) {
    const int id = m_NextListenerId++;
    m_FocusListeners.emplace_back(id, std::move(listener));
    return id;
}

void Engine::RemoveFocusListener(int id) {
    std::erase_if(m_FocusListeners, [id](const auto& p) { return p.first == id; });
}

}  // namespace Quillmoth
