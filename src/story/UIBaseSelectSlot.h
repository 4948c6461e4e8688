// UIBaseSelectSlot.h: the base of an option button of a choice: the option text, the price and the
// option it shows.
//
// Buttons are pooled (PoolManager, under the class UIBaseSelectSlot): the choice layer takes one per
// option and gives it back when the choice is hidden. A button in use keeps its option and its owner
// (the choice layer that took it); DisposeObject forgets both and returns the button to its pool, so
// a released button keeps no option, no owner and no callback.
// Layout fields: labelOfText, labelOfPay (labels), rootOfPay (node), spriteOfPayIcon (sprite).
// Thread rule: main thread only.
#pragma once

#include "data/VNStoryData.h"
#include "platform/SObject.h"
#include "platform/label.h"
#include "platform/sprite.h"

namespace Quillmoth {

class UIBaseSelect;

class UIBaseSelectSlot : public SObject {
public:
    const char* ClassName() const override { return "UIBaseSelectSlot"; }
    void BindFields(FieldBinder& b) override;

    // Keeps the option and shows the button.
    virtual void UpdateUI(const VNSelectData& data);
    // A tap on the button; the base does nothing.
    virtual void OnTouch() {}
    const VNSelectData& GetData() const { return m_Data; }
    // The button shows an option (between UpdateUI and its release).
    bool IsInUse() const { return m_IsInUse; }
    // The choice layer that took the button from the pool (none for other users).
    void SetOwner(UIBaseSelect* owner);
    UIBaseSelect* Owner() const;

    // Forgets the option and the owner, then returns the button to its pool.
    void DisposeObject() override;

protected:
    Ref<Label> m_LabelOfText;       // the option text
    Ref<Node> m_RootOfPay;          // the price mark
    Ref<Sprite> m_SpriteOfPayIcon;  // the price's item icon
    Ref<Label> m_LabelOfPay;        // the price
    VNSelectData m_Data;            // the option shown

private:
    Ref<UIBaseSelect> m_Owner;  // the choice layer using the button
    bool m_IsInUse = false;     // an option is shown
};

}  // namespace Quillmoth
