// UIBaseStoryLayers.h: what the script player asks of each presentation layer.
//
// One base class per layer kind; the concrete layers (background, characters, illustrations,
// screen effects) derive from these. Every UpdateUI with an end callback calls it exactly once when
// the layer's direction for that step ends, at once when there is nothing to present (see
// UIBaseVNLayer.h). Records are passed by reference: in automatic play the player writes a
// 1-second duration into a record's endless effects before handing it over, and the record keeps it.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <vector>

#include "presentation/UIBaseVNLayer.h"
#include "story/VNStoryData.h"

namespace Quillmoth {

class UIBaseBackground : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseBackground"; }
    // An empty IMAGE_NAME keeps the background and ends at once.
    virtual void UpdateUI(VNBackgroundData& data, std::function<void()> endCallback) = 0;
};

class UIBaseCharacter : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseCharacter"; }
    // An empty list hides the layer and ends at once.
    virtual void UpdateUI(std::vector<VNCharacterData>& list, int nameCode, std::function<void()> endCallback) = 0;
};

class UIBaseScreenEffect : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseScreenEffect"; }
    // No end callback: the player does not wait for the screen effect.
    virtual void UpdateUI(VNScreenData& data) = 0;
};

class UIBaseIllust : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseIllust"; }
    // An empty list hides the layer and ends at once.
    virtual void UpdateUI(std::vector<VNIllustData>& list, std::function<void()> endCallback) = 0;
};

}  // namespace Quillmoth
