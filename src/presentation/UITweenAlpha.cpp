/*
 * Fades a widget by stepping a play time each frame and turning it into an alpha through Apply.
 * The same counter times the start delay and then the run, so ResetToPlay must zero it; it does
 * not enable the component again after Once has switched it off.
 */
#include "presentation/UITweenAlpha.h"

#include "platform/engine.h"
#include "platform/layout.h"

namespace Quillmoth {

void UITweenAlpha::BindFields(FieldBinder& b) {
    b.Field("to", m_To);
    b.Field("from", m_From);
    b.Field("tweenType", m_Type);
    b.Field("during", m_During);
    b.Field("startDelay", m_StartDelay);
    b.Field("widget", m_Widget);
}

void UITweenAlpha::Awake() {
    if (!m_Widget && GetNode()) m_Widget = GetNode()->GetComponent<Widget>();
}

void UITweenAlpha::ResetToPlay() {
    m_PlayTime = 0.0f;
    m_IsReverse = false;
    m_IsEndStartDelay = true;
}

void UITweenAlpha::DisposeObject() {
    m_Widget.Reset();
}

void UITweenAlpha::Apply(float p, bool backwards) {
    Widget* w = m_Widget.Get();
    if (!w) return;
    // With From 0.2, To 1 and p 0.25 this gives 0.4 forwards and 0.8 backwards.
    const float a = backwards ? m_To + p * (m_From - m_To) : m_From + p * (m_To - m_From);
    w->SetAlpha(a);
}

void UITweenAlpha::Update() {
    m_PlayTime += Engine::Current()->Time().deltaTime;
    if (Scene* scene = GetScene()) scene->KeepAwake();  // the start delay changes nothing yet
    if (m_IsEndStartDelay) {
        if (m_PlayTime <= m_StartDelay) return;
        m_IsEndStartDelay = false;
        // Time beyond the delay is dropped, so with a positive duration this frame draws p = 0.
        m_PlayTime = 0.0f;
    }
    const float ratio = m_During > 0.0f ? m_PlayTime / m_During : 1.0f;
    const float p = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
    switch (m_Type) {
        case kTYPE::Once:
            Apply(p, false);
            if (m_PlayTime >= m_During) SetEnabled(false);
            break;
        case kTYPE::Loop:
            Apply(p, false);
            if (ratio >= 1.0f) m_PlayTime = 0.0f;
            break;
        case kTYPE::PingPong:
            Apply(p, m_IsReverse);
            if (ratio >= 1.0f) {
                // The end value is already drawn; the overshoot is discarded.
                m_PlayTime = 0.0f;
                m_IsReverse = !m_IsReverse;
            }
            break;
    }
}

}  // namespace Quillmoth
