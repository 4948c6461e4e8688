/*
 * Runs a real engine frame by frame on request, with no window loop. StepFrames and RunFor go
 * through Step, which runs the engine's frame, presents the canvas if there is one, and only then
 * queues the release left by a Tap. Scripted input waits in the engine's queue, so it shows in a
 * later Step.
 */
#include "platform/headless/HeadlessEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/sdl/SdlCanvas.h"

namespace Quillmoth {

HeadlessEngine::HeadlessEngine(EngineConfig config, Vec2 screenPixels) : m_ScreenPixels(screenPixels) {
    auto device = std::make_unique<HeadlessDevice>();
    device->SetScreenSizePixels(screenPixels);
    // The raw pointer is taken before the move; the engine owns the device, so it is valid only
    // while m_Engine lives.
    m_Device = device.get();
    m_Engine = std::make_unique<Engine>(std::move(device), std::move(config));
}

HeadlessEngine::~HeadlessEngine() {
    // The engine (and its scene) may draw or hold textures of the canvas: it goes first.
    m_Engine.reset();
    m_Canvas.reset();
}

void HeadlessEngine::Step(double seconds) {
    m_Engine->Frame(seconds);
    if (m_Canvas) m_Canvas->Present();
    // Queued after the frame, so the frame just run saw the press alone.
    if (m_TapUpPending) {
        m_TapUpPending = false;
        TouchUp(0, m_TapPosition);
    }
}

void HeadlessEngine::StepFrames(int count, double seconds) {
    for (int i = 0; i < count; ++i)
        Step(seconds);
}

void HeadlessEngine::RunFor(double totalSeconds, double frameSeconds) {
    if (frameSeconds <= 0.0) return;
    // Rounding keeps a quotient just under a whole number from losing a frame; 0.02 s at 1/60
    // gives 1.2, so one frame.
    const long frames = std::lround(totalSeconds / frameSeconds);
    for (long i = 0; i < frames; ++i)
        Step(frameSeconds);
}

void HeadlessEngine::Tap(Vec2 pixels) {
    TouchDown(0, pixels);
    m_TapUpPending = true;
    m_TapPosition = pixels;
}

Vec2 HeadlessEngine::DesignToScreen(Vec2 d) const {
    // The smaller ratio fits the whole design area. On 1080 by 1280, k = min(1.5, 1) = 1, and
    // design (100, 0) lands on pixel (640, 640).
    const float k = std::min(m_ScreenPixels.x / 720.0f, m_ScreenPixels.y / 1280.0f);
    return {m_ScreenPixels.x * 0.5f + d.x * k, m_ScreenPixels.y * 0.5f + d.y * k};
}

void HeadlessEngine::SpendInBackground(double seconds) {
    m_Engine->SetFocus(false);
    m_Engine->AdvanceRealTime(seconds);
    m_Engine->SetFocus(true);
}

bool HeadlessEngine::EnableDrawing(Color background) {
    // A repeated call keeps the first canvas and background.
    if (m_Canvas) return true;
    m_Canvas = SdlCanvas::OffScreen(static_cast<int>(m_ScreenPixels.x), static_cast<int>(m_ScreenPixels.y));
    if (!m_Canvas) return false;
    m_Engine->SetDrawHandler([this, background] {
        m_Canvas->Clear(background);
        m_Renderer.Render(m_Engine->GetScene(), *m_Canvas);
    });
    return true;
}

bool HeadlessEngine::SaveFrame(const std::string& pngPath) {
    if (!m_Canvas) {
        Log::Warning("SaveFrame: drawing is not enabled on this headless engine");
        return false;
    }
    return m_Canvas->SavePNG(pngPath);
}

}  // namespace Quillmoth
