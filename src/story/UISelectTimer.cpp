/*
 * Counts down a choice's time limit and drives its bar. Update collects frame time and spends it
 * through FixedStep, which lowers the remaining time unless IsHeld and, at the end, notifies
 * UISelect and pops the timer. Nothing runs until UpdateUI starts it, and DisposeObject stops it
 * for good.
 */
#include "story/UISelectTimer.h"

#include "app/GameManager.h"
#include "app/UINetworkProgress.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/sprite.h"
#include "story/SelectSupport.h"
#include "story/UISelect.h"

namespace Quillmoth {

void UISelectTimer::BindFields(FieldBinder& b) {
    b.Field("spriteOfSlider", m_SpriteOfSlider);
}

void UISelectTimer::Initialization() {
    SLayer::Initialization();
    IsEscapeEvent = false;
    IsTopCheckable = false;
}

void UISelectTimer::Notify(Enum value) {
    const auto message = ParseMessage<kNOTIFY>(value, "UISelectTimer");
    if (!message) return;
    m_IsPause = *message == kNOTIFY::Pause;
}

void UISelectTimer::UpdateUI(float time) {
    m_Duration = time;
    m_RemainTime = time;
    m_IsPause = false;
    // Drops the unspent frame time of an earlier countdown, which would otherwise shorten this
    // one.
    m_StepTime = 0.0f;
    m_IsRunning = !m_IsPopped;
    UpdateSlider();
}

void UISelectTimer::DisposeObject() {
    m_IsPopped = true;
    m_IsRunning = false;
    SLayer::DisposeObject();
}

bool UISelectTimer::IsHeld() const {
    if (m_IsPause) return true;
    GameManager* gm = GameManager::Instance();
    return gm->IsActive<UINetworkProgress>() || SelectSupport::IsCharacterPopupActive();
}

void UISelectTimer::Update() {
    if (!m_IsRunning) return;
    if (Scene* scene = GetScene()) scene->KeepAwake();
    m_StepTime += Engine::Current()->Time().deltaTime;
    // A frame of 0.05 s gives two steps and leaves about 0.01 s for the next frame. When FixedStep
    // returns false the timer may be gone, so Update leaves without touching a member.
    while (m_StepTime >= kFIXED_STEP) {
        m_StepTime -= kFIXED_STEP;
        if (!FixedStep(kFIXED_STEP)) return;
    }
}

bool UISelectTimer::FixedStep(float step) {
    // A held step is still used up, so time spent on hold is not caught up afterwards.
    if (!IsHeld()) m_RemainTime -= step;
    if (m_RemainTime > kEND_TOLERANCE) {
        UpdateSlider();
        return true;
    }
    m_RemainTime = 0.0f;
    // Cleared before the notification, so the time-out is sent once per countdown.
    m_IsRunning = false;
    UpdateSlider();
    // The time-out may take an option whose branch hides the choice, which pops this timer: pop only
    // when this very timer is still registered.
    Ref<UISelectTimer> self(this);
    GameManager::Instance()->Notify<UISelect>(UISelect::kNOTIFY::TimeOut);
    if (self && !m_IsPopped) GameManager::Instance()->Pop(this);
    return false;
}

void UISelectTimer::UpdateSlider() {
    Sprite* slider = m_SpriteOfSlider.Get();
    if (!slider) return;
    // A limit of 0 shows an empty bar instead of dividing by zero.
    slider->SetFillAmount(m_Duration > 0.0f ? m_RemainTime / m_Duration : 0.0f);
}

}  // namespace Quillmoth
