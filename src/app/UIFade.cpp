#include "app/UIFade.h"

#include <algorithm>

#include "app/GameManager.h"
#include "platform/layout.h"
#include "platform/sprite.h"

namespace Quillmoth {

void UIFade::BindFields(FieldBinder& b) {
    b.Field("spriteBG", m_SpriteBG);
}

void UIFade::Initialization() {
    SLayer::Initialization();
    if (Sprite* s = m_SpriteBG.Get()) s->SetAlpha(0.0f);
    m_Time = 0.0f;
    m_Running = true;
}

void UIFade::Update() {
    if (!m_Running) return;  // built but not pushed (a preview of the template)
    m_Time += Engine::Current()->Time().deltaTime;
    if (Scene* scene = GetScene()) scene->KeepAwake();
    // Frame times summed in floats fall a hair short of the duration: the last step counts as the end.
    const bool done = m_Time >= kDURING - kEND_TOLERANCE;
    const float alpha = done ? 1.0f : std::min(1.0f, m_Time / kDURING);
    if (Sprite* s = m_SpriteBG.Get()) s->SetAlpha(alpha);
    if (done) {
        m_Running = false;
        GameManager::Instance()->Pop(this);
    }
}

}  // namespace Quillmoth
