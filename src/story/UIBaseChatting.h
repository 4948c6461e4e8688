// UIBaseChatting.h: the base of the chat view, where lines go in the chat script type.
//
// It has no typewriter: UpdateUI keeps the end callback, marks the direction running and shows the
// view; FinishDirection ends a running direction and calls the callback once. A chat view built on
// it presents the line and calls FinishDirection (or the player's tap does) when it is done.
// Thread rule: main thread only.
#pragma once

#include <functional>

#include "data/VNStoryData.h"
#include "presentation/UIBaseVNLayer.h"

namespace Quillmoth {

class UIBaseChatting : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseChatting"; }

    virtual void UpdateUI(VNScriptData& data, std::function<void()> endCallback);
    void FinishDirection() override;
};

}  // namespace Quillmoth
