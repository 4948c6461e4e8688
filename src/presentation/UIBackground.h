// UIBackground.h: the game's background layer, built from "Prefabs/UI/Story/UIBackground".
//
// Everything it does is the background layer's behaviour (UIBaseBackground.h); this is the class
// the template names and the script player pushes under the story camera.
// Thread rule: main thread only.
#pragma once

#include "presentation/UIBaseBackground.h"

namespace Quillmoth {

class UIBackground : public UIBaseBackground {
public:
    const char* ClassName() const override { return "UIBackground"; }
};

}  // namespace Quillmoth
