/*
 * Runs one spark from Show, which restarts its clock and effects, through the per-frame check in
 * Update to DisposeObject.
 */
#include "app/UITouchEffect.h"

#include "app/PoolManager.h"
#include "platform/animation.h"
#include "platform/layout.h"
#include "platform/particles.h"

namespace Quillmoth {

void UITouchEffect::BindFields(FieldBinder& b) {
    b.Field("particle", m_Particle);
    b.Field("animation", m_Animation);
}

void UITouchEffect::Show() {
    SObject::Show();
    m_Time = 0.0f;
    m_Playing = true;
    if (ParticleEmitter* p = m_Particle.Get()) {
        p->Stop(true);  // a fresh burst, whatever the previous use left
        p->Play();
    }
    if (Animation* a = m_Animation.Get()) a->Play();
}

void UITouchEffect::Update() {
    if (!m_Playing) return;  // built but never shown (a preview of the template)
    m_Time += Engine::Current()->Time().deltaTime;
    if (Scene* scene = GetScene()) scene->KeepAwake();
    const ParticleEmitter* p = m_Particle.Get();
    // The clock decides only without an emitter; with one, the spark stays out as long as
    // particles live, even past kDuration.
    const bool done = p ? !p->IsAlive() : m_Time >= kDuration;
    if (done) DisposeObject();
}

void UITouchEffect::DisposeObject() {
    // Cleared first so that Update does nothing while the spark waits in the pool.
    m_Playing = false;
    Hide();
    PoolManager::Instance()->Push<UITouchEffect>(this);
}

}  // namespace Quillmoth
