// UISelectTimer.h: the time limit of a choice: a bar that empties, and the time-out.
//
// UpdateUI(time) sets duration = remaining = time, not paused. The countdown runs in fixed steps of
// kFIXED_STEP seconds of game time (the frame time is added up and spent in whole steps, so the
// countdown does not depend on the frame rate). At each step, unless paused (Notify Pause, cleared by
// Resume), or the busy indicator UINetworkProgress is active, or the character popup is active
// (SelectSupport::IsCharacterPopupActive): remaining -= step. When remaining reaches 0 the choice is
// notified (UISelect TimeOut) and the timer pops itself. After each step the bar's fill is
// remaining / duration.
// Popping happens at most once, and a popped timer is never touched again: the time-out may take an
// option at once, whose branch hides the choice, which pops this timer (and the next record may even
// push a new one) before the time-out returns; the timer then pops only itself, and only when it is
// still registered.
// The timer takes no back key and is never the top layer.
// Layout field: spriteOfSlider (a filled sprite).
// Thread rule: main thread only.
#pragma once

#include "app/SLayer.h"

namespace Quillmoth {

class Sprite;

class UISelectTimer : public SLayer {
public:
    QM_NESTED_ENUM(kNOTIFY, Pause = 0, Resume = 1)
    static constexpr float kFIXED_STEP = 0.02f;     // seconds of game time per countdown step
    static constexpr float kEND_TOLERANCE = 1e-4f;  // seconds left that count as none (rounding of the steps)

    const char* ClassName() const override { return "UISelectTimer"; }
    void BindFields(FieldBinder& b) override;

    void Initialization() override;
    void Notify(Enum value) override;
    // Starts the countdown of `time` seconds.
    void UpdateUI(float time);
    void DisposeObject() override;

    float Duration() const { return m_Duration; }
    float RemainTime() const { return m_RemainTime; }
    bool IsPause() const { return m_IsPause; }
    // The countdown stands still in this step (paused, busy indicator, character popup).
    bool IsHeld() const;

protected:
    void Update() override;

private:
    // One fixed step; false once the time is up (the timer is done).
    bool FixedStep(float step);
    void UpdateSlider();

    Ref<Sprite> m_SpriteOfSlider;  // the filled bar
    float m_Duration = 0.0f;       // seconds of the whole limit
    float m_RemainTime = 0.0f;     // seconds left
    bool m_IsPause = false;        // held by Notify Pause
    float m_StepTime = 0.0f;       // game seconds added up and not yet spent in fixed steps
    bool m_IsRunning = false;      // UpdateUI ran and the time is not up
    bool m_IsPopped = false;       // disposed by the registry: never touched again
};

}  // namespace Quillmoth
