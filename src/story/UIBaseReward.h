// UIBaseReward.h: what the script player asks of the reward view (optional: the player works
// without it).
// Thread rule: main thread only.
#pragma once

#include "data/VNStoryData.h"
#include "presentation/UIBaseVNLayer.h"

namespace Quillmoth {

class UIBaseReward : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseReward"; }
    virtual void UpdateUI(const VNRewardData& data) = 0;
};

}  // namespace Quillmoth
