// toggle.h: an on/off toggle (check box), optionally one of a group of which at most one is on.
//
// A click on the toggle's TouchArea flips it. Toggles with the same non-zero group id in one scene
// form a group (active or not: a hidden tab page still counts): turning one on turns the others off
// first, and a click on the one that is on leaves it on unless "none allowed" is set on it. Code may
// set any value with Set; with notify false no change callback runs, for this toggle or for the
// ones it turns off. The checkmark widget shows the value by its alpha (1 or 0) or by its node's
// active flag.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/touch.h"

namespace Quillmoth {

class Widget;

class Toggle : public Component, public TouchHandler {
public:
    enum class CheckmarkMode { Alpha, Active };

    const char* ClassName() const override { return "Toggle"; }

    bool Value() const { return m_Value; }
    void Set(bool value, bool notify = true);
    // 0: not in a group.
    int Group() const { return m_Group; }
    void SetGroup(int group) { m_Group = group; }
    bool NoneAllowed() const { return m_NoneAllowed; }
    void SetNoneAllowed(bool allowed) { m_NoneAllowed = allowed; }
    Widget* Checkmark() const { return m_Checkmark.Get(); }
    void SetCheckmark(Widget* widget, CheckmarkMode mode = CheckmarkMode::Alpha);
    // Called with the new value after every notified change, in order of addition.
    void AddOnChange(std::function<void(bool)> callback);
    void ClearOnChange() { m_OnChange.clear(); }

    // The toggle of `group` that is on in `scene`, or none.
    static Toggle* ActiveInGroup(Scene& scene, int group);

    // ---- TouchHandler
    void OnClick() override;

protected:
    void OnEnable() override { ShowValue(); }

private:
    void ShowValue();

    bool m_Value = false;                                  // on or off
    int m_Group = 0;                                       // group id; 0: none
    bool m_NoneAllowed = false;                            // a click may turn the group's last one off
    Ref<Widget> m_Checkmark;                               // shows the value
    CheckmarkMode m_CheckmarkMode = CheckmarkMode::Alpha;  // how the checkmark shows it
    std::vector<std::function<void(bool)>> m_OnChange;     // change callbacks
};

}  // namespace Quillmoth
