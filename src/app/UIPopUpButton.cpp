/*
 * Carries one pooled button through each use. Awake binds the touch target, UpdateUI loads
 * position, caption, style and two actions, a touch spends those actions, and DisposeObject clears
 * them and hands the button to PoolManager. Caption and look are not reset on return, so they last
 * until a later UpdateUI overwrites them.
 */
#include "app/UIPopUpButton.h"

#include "app/PoolManager.h"
#include "platform/SDebug.h"
#include "platform/button.h"
#include "platform/label.h"
#include "platform/layout.h"
#include "platform/sprite.h"

namespace Quillmoth {

void UIPopUpSpriteButtonData::Bind(FieldBinder& b, UIPopUpSpriteButtonData& d) {
    b.Field("isSpriteMode", d.m_IsSpriteMode);
    b.Field("buttonSpriteData", d.m_ButtonSpriteData);
    b.Field("buttonSpriteName", d.m_ButtonSpriteName);
    b.Field("spriteIndex", d.m_SpriteIndex);
    b.Field("explain", d.m_Explain);
    b.Field("posX", d.m_PosX);
    b.Field("fontColor", d.m_FontColor);
    b.Field("fontEffectColor", d.m_FontEffectColor);
}

void UIPopUpButton::BindFields(FieldBinder& b) {
    b.Field("button", m_Button);
    b.Field("label", m_ButtonLabelText);
    b.Field("sprite", m_ButtonSprite);
    b.Records("buttonSpriteList", m_ButtonSpriteList);
}

void UIPopUpButton::Awake() {
    if (Button* button = m_Button.Get()) {
        Ref<UIPopUpButton> self(this);
        // The listener goes through a Ref and tests it on each click, so a click that finds no
        // button behind it does nothing.
        button->AddOnClick([self] {
            if (UIPopUpButton* s = self.Get()) s->OnTouchButton();
        });
    }
}

void UIPopUpButton::UpdateUI(Vec3 pos, const std::string& buttonText, int spriteIndex,
                             std::function<void()> callback, std::function<void()> popUpExit) {
    if (Node* n = GetNode()) n->SetLocalPosition(pos);
    Label* caption = m_ButtonLabelText.Get();
    if (caption) caption->SetText(buttonText);
    m_Callback = std::move(callback);
    m_PopUpExit = std::move(popUpExit);
    if (m_ButtonSpriteList.empty()) {
        if (caption) caption->GetNode()->SetLocalPosition({0, 0, 0});
        return;
    }
    // Position, caption text and actions are already set here, so a bad index costs only the
    // styling. With two styles, 0 and 1 pass, while -1 and 2 log the warning and leave the colours
    // and sprite of the previous use.
    if (spriteIndex < 0 || spriteIndex >= static_cast<int>(m_ButtonSpriteList.size())) {
        SDebug::LogWarning("UIPopUpButton: style " + std::to_string(spriteIndex) + " is not one of its " +
                           std::to_string(m_ButtonSpriteList.size()) + " styles; the button keeps its look");
        return;
    }
    const UIPopUpSpriteButtonData& style = m_ButtonSpriteList[static_cast<size_t>(spriteIndex)];
    if (caption) {
        caption->GetNode()->SetLocalPosition({style.m_PosX, 0, 0});
        caption->SetColor(style.m_FontColor);
        caption->SetEffectColor(style.m_FontEffectColor);
    }
    if (Sprite* background = m_ButtonSprite.Get()) background->SetSpriteName(style.m_ButtonSpriteName);
}

void UIPopUpButton::OnTouchButton() {
    // Take both actions out first: closing the popup disposes this button, which forgets them.
    std::function<void()> callback = std::move(m_Callback);
    std::function<void()> exit = std::move(m_PopUpExit);
    // A moved-from std::function has an unspecified value, so both members are emptied explicitly;
    // a second touch then finds nothing to run.
    m_Callback = nullptr;
    m_PopUpExit = nullptr;
    if (exit) exit();
    if (callback) callback();
}

void UIPopUpButton::DisposeObject() {
    m_Callback = nullptr;
    m_PopUpExit = nullptr;
    PoolManager* pools = PoolManager::Instance();
    // The pool has to exist before the push, and a returning button may be the first to need it.
    if (!pools->HasKey<UIPopUpButton>()) pools->Create<UIPopUpButton>(kPREFAB_PATH, 2);
    pools->Push<UIPopUpButton>(this);
}

}  // namespace Quillmoth
