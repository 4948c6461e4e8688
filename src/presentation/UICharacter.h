// UICharacter.h: the story's character layer ("Prefabs/UI/Story/UICharacter").
//
// The base layer's behaviour, and one thing more: a step that shows character 6 tells the dialogue
// box (UIScript.kNOTIFY.UpdateChar6Position), which moves its talk box out of that character's way.
// The message goes through GameManager after the base behaviour, even when no record has an effect.
// Thread rule: main thread only.
#pragma once

#include "presentation/UIBaseCharacter.h"

namespace Quillmoth {

class UICharacter : public UIBaseCharacter {
public:
    static constexpr int kCHAR_6_CODE = 6;  // the character the dialogue box moves for
    static constexpr const char* kPREFAB_CHARACTER_SLOT =
        "Prefabs/UI/Story/UICharacterSlot";  // slot template

    UICharacter() { m_PathOfCharacterPrefab = kPREFAB_CHARACTER_SLOT; }
    const char* ClassName() const override { return "UICharacter"; }

    void UpdateUI(std::vector<VNCharacterData>& list, int nameCode,
                  std::function<void()> endCallback) override;
};

}  // namespace Quillmoth
