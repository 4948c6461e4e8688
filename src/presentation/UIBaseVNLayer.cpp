/*
 * Carries a layer's effect from its start to the end callback: RunEffectDirection wraps the task
 * in EffectRoutine, which awaits it and then completes the direction.
 */
#include "presentation/UIBaseVNLayer.h"

namespace Quillmoth {

void UIBaseVNLayer::Initialization() {
    SLayer::Initialization();
    IsEscapeEvent = false;
    IsTopCheckable = false;
}

bool UIBaseVNLayer::IsEnableDirection() const {
    return m_IsEnableDirection && GetNode() && GetNode()->ActiveInHierarchy();
}

void UIBaseVNLayer::StopVNCoroutine() {
    if (m_Coroutine) m_Coroutine.Stop();
    m_Coroutine.Reset();
}

void UIBaseVNLayer::ExecuteEndCallback() {
    if (!m_EndCallback) return;
    auto callback = std::move(m_EndCallback);
    // A moved-from std::function has no specified content, so it is emptied explicitly before the
    // call.
    m_EndCallback = nullptr;
    callback();
}

void UIBaseVNLayer::EndDirection() {
    m_IsEnableDirection = false;
    m_Coroutine.Reset();
    ExecuteEndCallback();
}

void UIBaseVNLayer::RunEffectDirection(Task effect) {
    StartTask(m_Coroutine, EffectRoutine(std::move(effect)));
}

Task UIBaseVNLayer::EffectRoutine(Task effect) {
    co_await std::move(effect);
    CompleteEffectDirection();
}

void UIBaseVNLayer::CompleteEffectDirection() {
    // Forgotten before EndDirection, whose callback may already store the next step's record.
    ForgetRecord();
    EndDirection();
}

}  // namespace Quillmoth
