// UINetworkProgress.h: the game's busy indicator: the base indicator (UIBaseNetworkProgress.h) that
// also listens to the offerwall and the advertisements. Start-up pushes it once; it stays registered
// for the whole run and is shown and hidden by the waits of its sources.
// Thread rule: main thread only.
#pragma once

#include "app/UIBaseNetworkProgress.h"

namespace Quillmoth {

class UINetworkProgress : public UIBaseNetworkProgress {
public:
    const char* ClassName() const override { return "UINetworkProgress"; }

protected:
    void SubscribeSources() override;
};

}  // namespace Quillmoth
