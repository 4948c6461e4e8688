// UIScreenEffect.h: the game's screen-effect layer, built from "Prefabs/UI/Story/UIScreenEffect".
//
// Everything it does is the screen-effect layer's behaviour (UIBaseScreenEffect.h); this is the
// class the template names and the script player pushes under the story camera.
// Thread rule: main thread only.
#pragma once

#include "presentation/UIBaseScreenEffect.h"

namespace Quillmoth {

class UIScreenEffect : public UIBaseScreenEffect {
public:
    const char* ClassName() const override { return "UIScreenEffect"; }
};

}  // namespace Quillmoth
