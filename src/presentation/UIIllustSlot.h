// UIIllustSlot.h: the story's illustration slot: the base slot, plus a tap on the picture.
//
// After every record the touch area on the slot's node (m_BoxCollider) takes the picture's
// rectangle (the video surface's while a clip plays; none while nothing is drawn). A tap on it is
// the slot's, not the story's (the story manager's tap filter ignores taps over a touchable
// object), so the slot advances the story itself, under the same rules as a tap on the story:
//  - ignored in automatic play, while the story does not take taps (no episode playing, a choice
//    open), while the story's option bar is not the top layer, and while a fade is the top layer;
//  - if a layer of the story is directing, the story manager finishes the directions (a video
//    refuses: a tap while a clip plays does nothing);
//  - otherwise the story goes on to the next record, as a normal advance (not a skip); at the end
//    of the records the episode finishes, as after any tap.
// Thread rule: main thread only.
#pragma once

#include "platform/touch.h"
#include "presentation/UIBaseIllustSlot.h"

namespace Quillmoth {

class UIIllustSlot : public UIBaseIllustSlot, public TouchHandler {
public:
    const char* ClassName() const override { return "UIIllustSlot"; }
    void BindFields(FieldBinder& b) override;  // the base fields and "boxCollider"

    // The base behaviour, then the touch area takes the picture's rectangle.
    void UpdateUI(const VNIllustData& data) override;
    // The player tapped the picture (see the top of this file).
    virtual void OnTouch();
    void OnClick() override { OnTouch(); }

    TouchArea* BoxCollider() const { return m_BoxCollider.Get(); }

protected:
    void Awake() override;

private:
    void FitBoxCollider();

    Ref<TouchArea> m_BoxCollider;  // the touch area of the picture
};

}  // namespace Quillmoth
