// UICharacterSlot.h: the story's character slot: the base slot plus blinking, the mouth moving
// while a line types, and an emotion icon.
//
// Once per frame while the slot is shown:
//  - blink: while the blink animation is not playing, the countdown m_DelayForEyes loses the frame
//    time; when it drops below 0 it restarts at a random 0.1 to 1 seconds (the engine's random
//    source) and the blink plays. A new slot blinks first after 1 second; a slot taken again from
//    the pool keeps its countdown. The blink switches prepared eye-frame widgets on and off; no
//    picture is painted or loaded for it.
//  - mouth: while the dialogue box types (the story manager's GetIsScriptDirection), the mouth group
//    shows and the mouth animation is replayed whenever it is not playing; otherwise the mouth group
//    is hidden. A record with MOUTH true never shows its mouth group.
// A face numbered above kEYE_ANIMATION_MAX_FACE_INDEX has its eyes drawn in (closed, crying ...):
// the eye group stays hidden.
// Thread rule: main thread only.
#pragma once

#include <vector>

#include "platform/animation.h"
#include "presentation/UIBaseCharacterSlot.h"

namespace Quillmoth {

class UICharacterSlot : public UIBaseCharacterSlot {
public:
    static constexpr int kEYE_ANIMATION_MAX_FACE_INDEX = 89;  // faces above it have no eye group
    static constexpr float kFIRST_BLINK_DELAY = 1.0f;         // seconds before a new slot's first blink
    static constexpr float kBLINK_DELAY_MIN = 0.1f;           // seconds, shortest pause between blinks
    static constexpr float kBLINK_DELAY_MAX = 1.0f;           // seconds, longest pause between blinks

    const char* ClassName() const override { return "UICharacterSlot"; }
    void BindFields(FieldBinder& b) override;

    // The base behaviour, then the mouth group shown only for a moving mouth, the eye group only for
    // faces up to kEYE_ANIMATION_MAX_FACE_INDEX, then the emotion icon.
    void UpdateUI(const VNCharacterData& data, int depth) override;
    // The base disposal; the mouth movement stops, so the slot starts still when it comes back.
    void DisposeObject() override;
    // EMOTION not 0: every emotion sprite k gets "Emotion{EMOTION}_{k}" of the atlas "Emotion" at its
    // pixel size (SpriteManager::UpdateEmotion) and the group shows; 0 hides the group.
    void UpdateEmotion();

    float DelayForEyes() const { return m_DelayForEyes; }
    Node* RootOfEmotion() const { return m_RootOfEmotion.Get(); }
    Animation* AnimationOfEyes() const { return m_AnimationOfEyes.Get(); }
    Animation* AnimationOfMouth() const { return m_AnimationOfMouth.Get(); }

protected:
    void Update() override;

private:
    void UpdateBlink(float frameSeconds);
    void UpdateMouthMotion();
    static bool IsTyping();

    Ref<Node> m_RootOfEmotion;                    // emotion icon group
    std::vector<Ref<Sprite>> m_SpritesOfEmotion;  // frames of the emotion icon, 1..m
    Ref<Animation> m_AnimationOfEyes;             // the blink
    float m_DelayForEyes = kFIRST_BLINK_DELAY;    // seconds until the next blink
    Ref<Animation> m_AnimationOfMouth;            // the mouth movement
};

}  // namespace Quillmoth
