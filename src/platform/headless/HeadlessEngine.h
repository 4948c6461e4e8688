// HeadlessEngine.h: the deterministic engine for tests, tools and batch runs.
//
// A full engine, not a mock: the same scene, tasks, input handling and drawing code as the window.
// What differs, and why each value was chosen:
//  - time: the caller gives every frame's duration (Step), so a test decides exactly how long each
//    frame lasts; real time advances by the same amount, and by AdvanceRealTime for time spent in
//    the background
//  - input: scripted touches, keys, text and focus changes, queued for the next frame like real ones
//  - screen: a virtual screen size in pixels (720 by 1280 by default: the design screen, one pixel per
//    unit), chosen by the caller; drawing goes to an off-screen image of that size, which can be read
//    back pixel by pixel or saved as a PNG
//  - device: HeadlessDevice (fixed facts, a fresh temporary data folder, links recorded)
//  - random: seeded with a fixed value (EngineConfig::randomSeed), the same sequence on every run
// Drawing is off until EnableDrawing(), so pure logic tests pay nothing for it.
// Thread rule: main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/uirenderer.h"

namespace Quillmoth {

class SdlCanvas;

class HeadlessEngine {
public:
    explicit HeadlessEngine(EngineConfig config = {}, Vec2 screenPixels = {720.0f, 1280.0f});
    ~HeadlessEngine();
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    Engine& GetEngine() { return *m_Engine; }
    Scene& GetScene() { return m_Engine->GetScene(); }
    HeadlessDevice& GetDevice() { return *m_Device; }

    // One frame of `seconds` (default: one frame at 60 frames per second).
    void Step(double seconds = 1.0 / 60.0);
    // `count` frames of `seconds` each.
    void StepFrames(int count, double seconds = 1.0 / 60.0);
    // Frames of `frameSeconds` until `totalSeconds` have passed (rounded to whole frames).
    void RunFor(double totalSeconds, double frameSeconds = 1.0 / 60.0);

    // ---- scripted input, in pixels with the lower-left origin (input.h)
    void TouchDown(int fingerId, Vec2 pixels) { m_Engine->GetInput().QueueTouchDown(fingerId, pixels); }
    void TouchMove(int fingerId, Vec2 pixels) { m_Engine->GetInput().QueueTouchMove(fingerId, pixels); }
    void TouchUp(int fingerId, Vec2 pixels) { m_Engine->GetInput().QueueTouchUp(fingerId, pixels); }
    // A tap of the primary pointer: down in the next frame, up in the one after.
    void Tap(Vec2 pixels);
    // The pixel of a design-space point on this virtual screen (lower-left origin).
    Vec2 DesignToScreen(Vec2 design) const;
    void PressKey(Key key) { m_Engine->GetInput().QueueKey(key, true); }
    void ReleaseKey(Key key) { m_Engine->GetInput().QueueKey(key, false); }
    void TypeText(std::string utf8) { m_Engine->GetInput().QueueText(std::move(utf8)); }
    void SetFocus(bool hasFocus) { m_Engine->SetFocus(hasFocus); }
    // Time in the background: focus lost, `seconds` of real time without frames, focus regained.
    void SpendInBackground(double seconds);

    // ---- screen and drawing
    Vec2 ScreenPixels() const { return m_ScreenPixels; }
    // Creates the off-screen canvas and draws every frame from the next Step on: cleared to
    // `background`, then the scene's widgets through the UI renderer. False when it fails.
    bool EnableDrawing(Color background = {0, 0, 0, 1});
    UIRenderer& GetRenderer() { return m_Renderer; }
    SdlCanvas* GetCanvas() { return m_Canvas.get(); }
    bool SaveFrame(const std::string& pngPath);

private:
    std::unique_ptr<Engine> m_Engine;     // the engine driven here
    HeadlessDevice* m_Device = nullptr;   // the engine's device
    std::unique_ptr<SdlCanvas> m_Canvas;  // off-screen canvas, once drawing is enabled
    UIRenderer m_Renderer;                // draws the scene's widgets
    Vec2 m_ScreenPixels;                  // virtual screen size
    bool m_TapUpPending = false;          // a Tap's release goes out after the next frame
    Vec2 m_TapPosition;                   // where that release happens
};

}  // namespace Quillmoth
