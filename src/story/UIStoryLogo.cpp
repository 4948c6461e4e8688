/*
 * Shows the logo of an episode's kind, then runs the caller's callback and removes itself.
 * Initialization hides the logos, UpdateUI fills in the name and starts the matching one, and the
 * animation's end event leads to Finish. Finish is also called directly when there is nothing to
 * play, so the caller gets its callback either way.
 */
#include "story/UIStoryLogo.h"

#include <algorithm>

#include "app/GameManager.h"
#include "content/BundleManager.h"
#include "content/TextManager.h"
#include "platform/layout.h"
#include "presentation/SoundManager.h"
#include "presentation/SpriteManager.h"

namespace Quillmoth {

void UIStoryLogo::EpisodeLogo::Bind(FieldBinder& b, EpisodeLogo& e) {
    b.Field("EPISODE_TYPE", e.EPISODE_TYPE);
    b.Field("LOGO", e.LOGO);
    b.Field("LOGO_ANIMATION", e.LOGO_ANIMATION);
}

void UIStoryLogo::BindFields(FieldBinder& b) {
    b.Records("listEpisodeLogo", m_ListEpisodeLogo);
    b.Field("arraySpriteFont", m_ArraySpriteFont);
    b.Field("labelEpisodeName", m_LabelEpisodeName);
    b.Field("spriteOfNameBG", m_SpriteOfNameBG);
}

void UIStoryLogo::Awake() {
    Ref<UIStoryLogo> self(this);
    std::vector<const Animation*> wired;  // one animation may serve several kinds: one listener each
    for (const EpisodeLogo& logo : m_ListEpisodeLogo) {
        Animation* animation = logo.LOGO_ANIMATION.Get();
        // With two listeners on a shared animation, one ending would report twice.
        if (!animation || std::find(wired.begin(), wired.end(), animation) != wired.end()) continue;
        wired.push_back(animation);
        animation->AddEventListener(kEND_EVENT, [self] {
            if (UIStoryLogo* l = self.Get()) l->EndAnimationEvent();
        });
    }
}

void UIStoryLogo::Initialization() {
    SLayer::Initialization();
    // All logos start hidden because UpdateUI only switches one on; it must therefore run after
    // this.
    for (const EpisodeLogo& logo : m_ListEpisodeLogo) {
        if (Node* n = logo.LOGO.Get()) n->SetActive(false);
    }
    SoundManager::Instance()->PlayStoryEffect(kBUNDLE::SFX,
                                              std::string(EnumName(SoundManager::kSFX::EPISODE_INTO)), 1.0f);
}

std::optional<Color> UIStoryLogo::NameColor(DirectionData::kTYPE type) {
    using T = DirectionData::kTYPE;
    switch (type) {
        case T::Main:
            return Color::FromBytes(174, 48, 61);
        case T::Critical:
            return Color::FromBytes(234, 15, 44);
        case T::Ending:
            return Color::FromBytes(174, 12, 250);
        case T::Hidden:
            return Color::FromBytes(252, 188, 0);
        case T::Gift:
        case T::Special:
        case T::Memory:
            return Color::FromBytes(253, 0, 198);
        // A prologue has no colour of its own, so the empty result leaves the name background as
        // the layout set it.
        case T::Prologue:
            break;
    }
    return std::nullopt;
}

int UIStoryLogo::ShownSceneNumber(int sceneNumber) {
    // Only two digits can be drawn: 123 shows as 99 and -4 as 0.
    return std::clamp(sceneNumber, 0, 99);
}

void UIStoryLogo::UpdateUI(const DirectionData& data, std::function<void()> callback) {
    m_EndCallback = std::move(callback);
    // Reopens Finish for this showing; left true, it would swallow the end event and the new
    // callback.
    m_IsEnded = false;
    const EpisodeLogo* logo = nullptr;
    for (const EpisodeLogo& e : m_ListEpisodeLogo) {
        if (e.EPISODE_TYPE == data.TYPE) {
            logo = &e;
            break;
        }
    }

    if (const auto color = NameColor(data.TYPE)) {
        if (Sprite* bg = m_SpriteOfNameBG.Get()) bg->SetColor(*color);
    }
    if (data.TYPE == DirectionData::kTYPE::Main) {
        const int shown = ShownSceneNumber(data.SCENE_NUMBER.CURRENT);
        // Scene 7 gives the digits 0 and 7, and scene 42 gives 4 and 2. The loop also stops at the
        // array's size, so a layout with fewer digit sprites is accepted.
        const int digits[2] = {shown / 10, shown % 10};
        for (size_t k = 0; k < 2 && k < m_ArraySpriteFont.size(); ++k) {
            SpriteManager::Instance()->UpdateImageFont(m_ArraySpriteFont[k].Get(), digits[k]);
        }
    }
    if (Label* name = m_LabelEpisodeName.Get())
        name->SetText(TextManager::Instance()->GetBundleText(data.INDEX));

    Node* node = logo ? logo->LOGO.Get() : nullptr;
    Animation* animation = logo ? logo->LOGO_ANIMATION.Get() : nullptr;
    if (node) node->SetActive(true);
    // In this case the callback runs before UpdateUI returns, so the caller must have its own
    // state ready before calling.
    if (!node || !animation || !animation->Play()) Finish(true);  // nothing to wait for
}

void UIStoryLogo::EndAnimationEvent() {
    Finish(false);
}

void UIStoryLogo::Finish(bool popNow) {
    // The first call wins: a repeated end event neither runs the callback nor starts a pop again.
    if (m_IsEnded) return;
    m_IsEnded = true;
    Ref<UIStoryLogo> self(this);
    if (m_EndCallback) {
        // The callback is moved out and the member cleared before the call, so the running
        // function is not held by a layer it may destroy.
        auto callback = std::move(m_EndCallback);
        m_EndCallback = nullptr;
        callback();
    }
    // Looked up again because the callback may have removed this layer; from here only the checked
    // pointer is used.
    UIStoryLogo* still = self.Get();
    if (!still || still->IsDestroying()) return;
    // The delayed pop runs as a task of this layer, so it is used only while the layer is active;
    // otherwise the pop happens at once.
    if (!popNow && still->IsActiveAndEnabled()) {
        still->StartTask(still->m_PopTask, still->PopStoryLogoLater());
    } else {
        still->PopStoryLogo();
    }
}

Task UIStoryLogo::PopStoryLogoLater() {
    co_await WaitSeconds(kPOP_DELAY);
    PopStoryLogo();
}

void UIStoryLogo::PopStoryLogo() {
    // The manager is checked first, as the delayed pop may come when it no longer exists.
    if (GameManager::HasInstance()) GameManager::Instance()->Pop(this);
}

}  // namespace Quillmoth
