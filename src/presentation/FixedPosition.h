// FixedPosition.h: moves an edge-anchored widget by the margin the screen-size rule adds.
//
// On a screen taller (portrait) or wider (landscape) than the 720 x 1280 design, the layer stack
// adds F = GameManager::FixPixel game units on each side of the stretched axis. A widget anchored to
// an edge moves with it: portrait Top +F, Bottom -F, HalfTop +F/2, HalfBottom -F/2 (along y); other
// orientations Left -F, Right +F (along x, F = FixPixel.x); any other combination stays. With
// m_IsAutoStart the move runs once after m_StartDelay seconds (at once for 0) after the component
// becomes active, and the component then removes itself.
// Layout fields: positionType (None, Top, Bottom, HalfTop, HalfBottom, Left, Right), startDelay,
// isAutoStart (default true), isUpdateNotch.
// Thread rule: main thread only.
#pragma once

#include "platform/SObject.h"
#include "platform/enum.h"

namespace Quillmoth {

class FixedPosition : public SObject {
public:
    const char* ClassName() const override { return "FixedPosition"; }
    QM_NESTED_ENUM(kTYPE, None = 0, Top = 1, Bottom = 2, HalfTop = 3, HalfBottom = 4, Left = 5, Right = 6)
    static constexpr float kSCREEN_OFFSET = 30.0f;  // game units kept from a screen edge (layout value)
    void BindFields(FieldBinder& b) override;

    // Moves the node once by the rule above.
    void UpdatePosition();
    void UpdatePosition(kTYPE type);
    // UpdatePosition, then the component removes itself.
    void UpdateFixedPosition();

    kTYPE Type() const { return m_Type; }
    void SetType(kTYPE type) { m_Type = type; }
    void SetStartDelay(float seconds) { m_StartDelay = seconds; }
    void SetIsAutoStart(bool autoStart) { m_IsAutoStart = autoStart; }

protected:
    void OnEnable() override;

private:
    Task RunAfterDelay();

    float m_StartDelay = 0.0f;     // seconds before the automatic move
    bool m_IsAutoStart = true;     // move by itself once active
    bool m_IsUpdateNotch = false;  // layout flag for notched screens (carried; the move ignores it)
    kTYPE m_Type = kTYPE::None;    // which edge the widget keeps to
    bool m_IsDone = false;         // the automatic move has run (or is waiting)
    TaskHandle m_Delay;            // the delayed move while it waits
};

}  // namespace Quillmoth
