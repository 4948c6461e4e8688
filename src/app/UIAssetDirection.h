// UIAssetDirection.h: the fly-up that shows a counter change: an item icon and the amount rise and
// fade above a counter.
//
// Pooled: the counter bar takes one under the label that changed and calls UpdateUI. Its layout
// animation plays when it is shown and ends with the "End" event, which returns it to its pool
// (DisposeObject). Without such an animation it returns itself after kDEFAULT_DURATION seconds.
// Thread rule: main thread only.
#pragma once

#include "platform/SObject.h"

namespace Quillmoth {

class Animation;
class Label;
class Sprite;

class UIAssetDirection : public SObject {
public:
    static constexpr float kDEFAULT_DURATION = 1.0f;  // seconds a fly-up without an animation shows

    const char* ClassName() const override { return "UIAssetDirection"; }
    void BindFields(FieldBinder& b) override;

    // Icon of the item, the amount as decimal text (a loss shows its minus sign), then shows it.
    void UpdateUI(int itemCode, int qty);
    // Returns it to its pool.
    void DisposeObject() override;

    Label* QtyLabel() const { return m_LabelOfQty.Get(); }
    Sprite* ItemSprite() const { return m_SpriteOfItem.Get(); }

protected:
    void Awake() override;

private:
    Task ReturnLater();

    Ref<Sprite> m_SpriteOfItem;  // the item's icon
    Ref<Label> m_LabelOfQty;     // the amount
    Ref<Animation> m_Animation;  // rise and fade, ending with "End"
    TaskHandle m_Return;         // the fallback return
};

}  // namespace Quillmoth
