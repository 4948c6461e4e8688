// FixedRatio.h: scales a stretched widget by the screen-size rule's ratio, once.
//
// GameManager::Ratio (Rx, Ry) says how much the game screen is stretched on the device. Once the
// component is active, after kSTART_DELAY seconds (at once for 0), the node's x and y scale are
// multiplied by: FitToRatio (Rx, Ry), FitToPortrait (Ry, Ry), FitToHorizontal (Rx, Rx),
// FitToTablet (min(Rx, Ry), Ry); then the component removes itself. The z scale is kept: a zero z
// scale would make the node's transform singular, and touch picking through it would fail.
// Layout field: ratioType (FitToRatio, FitToPortrait, FitToHorizontal, FitToTablet).
// Thread rule: main thread only.
#pragma once

#include "platform/SObject.h"
#include "platform/enum.h"

namespace Quillmoth {

class FixedRatio : public SObject {
public:
    const char* ClassName() const override { return "FixedRatio"; }
    QM_NESTED_ENUM(kTYPE, FitToRatio = 0, FitToPortrait = 1, FitToHorizontal = 2, FitToTablet = 3)
    static constexpr float kSTART_DELAY = 0.0f;  // seconds before the scale is applied
    void BindFields(FieldBinder& b) override;

    // The factors (x, y) of a type for a ratio.
    static Vec2 ScaleFor(kTYPE type, Vec2 ratio);
    // Multiplies the node's scale now.
    void UpdateRatio();

    kTYPE Type() const { return m_Type; }
    void SetType(kTYPE type) { m_Type = type; }

protected:
    void OnEnable() override;

private:
    Task RunAfterDelay();

    kTYPE m_Type = kTYPE::FitToRatio;  // which factors
    bool m_IsDone = false;             // the scale was applied (or is waiting)
    TaskHandle m_Delay;                // the delayed scale while it waits
};

}  // namespace Quillmoth
