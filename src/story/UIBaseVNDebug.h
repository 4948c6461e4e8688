// UIBaseVNDebug.h: what the script player asks of the debug view (optional: the player works
// without it).
// Thread rule: main thread only.
#pragma once

#include <functional>

#include "data/VNStoryData.h"
#include "presentation/UIBaseVNLayer.h"

namespace Quillmoth {

class UIBaseVNDebug : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseVNDebug"; }
    // Shows a record and the greatest INDEX of the episode; calls `callback` when done.
    virtual void UpdateUI(const VNStoryData& data, int lastIndex, std::function<void()> callback) = 0;
};

}  // namespace Quillmoth
