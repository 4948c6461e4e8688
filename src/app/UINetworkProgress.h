// UINetworkProgress.h: the game's busy indicator, the one start-up pushes (the busy indicator's
// behaviour and sources are in UIBaseNetworkProgress.h). It stays registered for the whole run and
// is shown and hidden by the waits of its sources.
// Thread rule: main thread only.
#pragma once

#include "app/UIBaseNetworkProgress.h"

namespace Quillmoth {

class UINetworkProgress : public UIBaseNetworkProgress {
public:
    const char* ClassName() const override { return "UINetworkProgress"; }
};

}  // namespace Quillmoth
