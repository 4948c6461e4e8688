// UISelect.h: the game's choice layer: the option buttons, the hint button with its tip, and the
// time limit.
//
// Showing a choice (UpdateUI): in a replay, the first option the player took when the direction was
// cleared (SelectSupport::IsSelectedIndex) is taken at once without showing anything. Otherwise the
// buttons are shown (UIBaseSelect). When any option has a price (PAY.NEED_QTY not 0) the hint button
// is hidden; otherwise it shows exactly when some option has rewards, and the tip task shows the tip
// node for m_TipDisableTime seconds of frame time.
// Time limit (ShowTimeLimit): 0 means none; otherwise the timer layer UISelectTimer is pushed with
// the limit; it notifies TimeOut when the time is up.
// Time-out (TimeOut): among the options with rewards, the first whose first reward has the smallest
// amount is taken, unless they all have that amount (or no option has rewards): then the first
// option is taken. Taking is a tap on its button, so a priced option still asks for its price.
// Hint (OnTouchHint, the hint button): the hint's route (SelectSupport kROUTE::UseHint) is asked;
// on success the hint shows: the first option with rewards whose first reward has the largest amount
// of all buttons (0 for a button without rewards) shows its hint mark, and the hint button hides.
// Hiding stops the tip task, pops the timer when it is registered, then hides the buttons (base).
// Messages: TimeOut (the timer), ShowHint (the character popup's advertisement hint).
// Layout fields beyond the base's: rootOfHint (the hint button's node; its Button is OnTouchHint),
// objectTip (node), tipDisableTime (seconds).
// Thread rule: main thread only.
#pragma once

#include "story/UIBaseSelect.h"

namespace Quillmoth {

class UISelect : public UIBaseSelect {
public:
    QM_NESTED_ENUM(kNOTIFY, TimeOut = 0, ShowHint = 1)
    const char* ClassName() const override { return "UISelect"; }
    void BindFields(FieldBinder& b) override;

    void Initialization() override;
    void Hide() override;
    // Also stops the tip and pops the timer: both belong to the choice.
    void DisposeObject() override;
    void Notify(Enum value) override;
    void ShowTimeLimit(float timeLimit) override;
    void UpdateUI(const std::vector<VNSelectData>& list, float timeLimit) override;

    // Takes an option when the time is up (the rule above).
    void TimeOut();
    // Marks the option with the best first reward and hides the hint button.
    void ShowHint();
    // The hint button.
    void OnTouchHint();

    bool IsHintButtonShown() const;
    bool IsTipShown() const;

private:
    Task TipTask();
    // Stops the tip task and pops the timer when it is registered.
    void StopTipAndTimer();

    Ref<Node> m_RootOfHint;         // the hint button
    Ref<Node> m_ObjectTip;          // the tip shown for a while
    float m_TipDisableTime = 3.0f;  // seconds of frame time the tip shows
    TaskHandle m_TipTask;           // the running tip task, or none
};

}  // namespace Quillmoth
