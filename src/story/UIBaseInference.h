// UIBaseInference.h: what the script player asks of the guessing game (optional: the player works
// without it).
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "data/VNStoryData.h"
#include "presentation/UIBaseVNLayer.h"

namespace Quillmoth {

class UIBaseInference : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseInference"; }
    virtual void UpdateUI(const std::string& imageName, const std::vector<VNInferenceData>& list) = 0;
};

}  // namespace Quillmoth
