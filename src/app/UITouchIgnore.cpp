#include "app/UITouchIgnore.h"

#include "app/GameManager.h"

namespace Quillmoth {

void UITouchIgnore::UpdateUI(float duration) {
    m_Duration = duration;
    m_Time = 0.0f;
}

void UITouchIgnore::Update() {
    if (m_IsPopped) return;
    m_Time += Engine::Current()->Time().deltaTime;
    if (m_Time < m_Duration) {
        if (Scene* scene = GetScene()) scene->WakeAfter(m_Duration - m_Time);  // touches come back then
        return;
    }
    m_IsPopped = true;
    // Only a registered blocker pops; one built outside the registry (a preview) just stays.
    GameManager::Instance()->Pop(this);
}

}  // namespace Quillmoth
