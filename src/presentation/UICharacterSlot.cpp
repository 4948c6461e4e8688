/*
 * Adds blinking, a talking mouth and an emotion icon to the base character slot. UpdateUI sets the
 * groups once per record, then Update drives the eyes and mouth each frame from the countdown and
 * the host's typing state.
 */
#include "presentation/UICharacterSlot.h"

#include "platform/Seam.h"
#include "platform/engine.h"
#include "presentation/SpriteManager.h"
#include "presentation/StoryHost.h"

namespace Quillmoth {

void UICharacterSlot::BindFields(FieldBinder& b) {
    UIBaseCharacterSlot::BindFields(b);
    b.Field("rootOfEmotion", m_RootOfEmotion);
    b.Field("spritesOfEmotion", m_SpritesOfEmotion);
    b.Field("animationOfEyes", m_AnimationOfEyes);
    b.Field("animationOfMouth", m_AnimationOfMouth);
}

void UICharacterSlot::UpdateUI(const VNCharacterData& data, int depth) {
    UIBaseCharacterSlot::UpdateUI(data, depth);
    if (Node* mouth = m_RootOfMouth.Get()) mouth->SetActive(m_IsActiveMouth);
    // Read after the base call, which takes in the new record. Face 89 still shows the eye group,
    // face 90 hides it.
    if (Node* eyes = m_RootOfEyes.Get()) eyes->SetActive(m_Data.FACE <= kEYE_ANIMATION_MAX_FACE_INDEX);
    UpdateEmotion();
}

void UICharacterSlot::DisposeObject() {
    if (Animation* talk = m_AnimationOfMouth.Get()) talk->Stop();
    UIBaseCharacterSlot::DisposeObject();
}

void UICharacterSlot::UpdateEmotion() {
    Node* root = m_RootOfEmotion.Get();
    if (m_Data.EMOTION == 0) {
        if (root) root->SetActive(false);
        return;
    }
    std::vector<Sprite*> sprites;
    sprites.reserve(m_SpritesOfEmotion.size());
    // Empty references are passed on as null instead of being skipped, so each sprite keeps its
    // frame number.
    for (const Ref<Sprite>& s : m_SpritesOfEmotion)
        sprites.push_back(s.Get());
    SpriteManager::Instance()->UpdateEmotion(sprites, m_Data.EMOTION);
    if (root) root->SetActive(true);
}

bool UICharacterSlot::IsTyping() {
    const StoryHost* host = Seam<StoryHost>::Get();
    return host && host->IsTyping();
}

void UICharacterSlot::Update() {
    UpdateBlink(Engine::Current()->Time().deltaTime);
    UpdateMouthMotion();
}

void UICharacterSlot::UpdateBlink(float frameSeconds) {
    Animation* blink = m_AnimationOfEyes.Get();
    // The countdown stands still while a blink plays, so the pause is counted from the end of the
    // blink.
    if (!blink || blink->IsPlaying() || !blink->GetClip(blink->DefaultClip())) return;
    m_DelayForEyes -= frameSeconds;
    if (m_DelayForEyes >= 0.0f) {
        if (Scene* scene = GetScene()) scene->WakeAfter(m_DelayForEyes);  // the next blink
        return;
    }
    // The overshoot is dropped: with 0.02 seconds left, a 0.05 second frame gives -0.03, and the
    // new pause is drawn without subtracting it.
    m_DelayForEyes = Engine::Current()->GetRandom().Range(kBLINK_DELAY_MIN, kBLINK_DELAY_MAX);
    blink->Play();
}

void UICharacterSlot::UpdateMouthMotion() {
    Node* mouth = m_RootOfMouth.Get();
    if (!mouth) return;
    if (!m_IsActiveMouth || !IsTyping()) {
        // The group is switched only when its state differs, as this runs every frame.
        if (mouth->ActiveSelf()) mouth->SetActive(false);
        return;
    }
    if (!mouth->ActiveSelf()) mouth->SetActive(true);
    Animation* talk = m_AnimationOfMouth.Get();
    if (talk && !talk->IsPlaying() && talk->GetClip(talk->DefaultClip())) talk->Play();
}

}  // namespace Quillmoth
