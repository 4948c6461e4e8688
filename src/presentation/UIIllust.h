// UIIllust.h: the story's illustration layer, pushed from "Prefabs/UI/Story/UIIllust" under the
// story camera when an episode screen is built. Everything it does is the base layer's
// (UIBaseIllust.h); its slots are UIIllustSlot, which the player can tap.
// Thread rule: main thread only.
#pragma once

#include "app/Constants.h"
#include "presentation/UIBaseIllust.h"

namespace Quillmoth {

class UIIllust : public UIBaseIllust {
public:
    // The story's slot template unless the layer's template names another.
    UIIllust() { m_PathOfIllustPrefab = Constants::kPREFAB_UI_STORY_ILLUST_SLOT; }
    const char* ClassName() const override { return "UIIllust"; }
};

}  // namespace Quillmoth
