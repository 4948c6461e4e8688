// UIBaseStoryViews.h: what the script player asks of the dialogue box, the chat view, the choice
// screen, the guessing game, the reward view and the debug view.
//
// The dialogue box base (UIBaseScript.h), the chat view base (UIBaseChatting.h) and the choice
// layer base (UIBaseSelect.h) have files of their own. See UIBaseStoryLayers.h for the callback
// rule. The chat, guessing-game, reward and debug views are optional: the player works without them.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "presentation/UIBaseVNLayer.h"
#include "story/UIBaseChatting.h"
#include "story/UIBaseScript.h"
#include "story/UIBaseSelect.h"
#include "story/VNStoryData.h"

namespace Quillmoth {

class UIBaseInference : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseInference"; }
    virtual void UpdateUI(const std::string& imageName, const std::vector<VNInferenceData>& list) = 0;
};

class UIBaseReward : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseReward"; }
    virtual void UpdateUI(const VNRewardData& data) = 0;
};

class UIBaseVNDebug : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseVNDebug"; }
    // Shows a record and the greatest INDEX of the episode; calls `callback` when done.
    virtual void UpdateUI(const VNStoryData& data, int lastIndex, std::function<void()> callback) = 0;
};

}  // namespace Quillmoth
