/*
 * Sets a toggle's value, turns off the rest of its group and runs the change callbacks. A click
 * goes through OnClick to Set, which clears the group's other toggles, stores and shows the value,
 * then notifies. Callbacks may destroy toggles, so Set checks a Ref to itself after running them.
 */
#include "platform/toggle.h"

#include "platform/widget.h"

namespace Quillmoth {

namespace {

// Every toggle of `group` in the scene, active or not, in tree order.
void CollectGroup(Scene& scene, int group, std::vector<Ref<Toggle>>& out) {
    std::vector<Toggle*> all;
    for (size_t i = 0; i < scene.TopCount(); ++i)
        scene.Top(i)->GetComponentsInChildren<Toggle>(all, true);
    for (Toggle* t : all) {
        if (t->Group() == group) out.emplace_back(t);
    }
}

}  // namespace

void Toggle::SetCheckmark(Widget* widget, CheckmarkMode mode) {
    m_Checkmark = widget;
    m_CheckmarkMode = mode;
    ShowValue();
}

void Toggle::AddOnChange(std::function<void(bool)> callback) {
    if (callback) m_OnChange.push_back(std::move(callback));
}

void Toggle::Set(bool value, bool notify) {
    // An equal value only refreshes the checkmark, so setting true twice notifies once.
    if (value == m_Value) {
        ShowValue();
        return;
    }
    Ref<Toggle> self(this);
    if (value && m_Group != 0 && GetScene()) {
        std::vector<Ref<Toggle>> group;
        CollectGroup(*GetScene(), m_Group, group);
        for (Ref<Toggle>& other : group) {
            // This toggle is still off here: with A on and B clicked, A reports false before B
            // reports true.
            if (Toggle* o = other.Get(); o && o != this && o->m_Value) o->Set(false, notify);
            if (!self) return;  // a callback destroyed this toggle
        }
    }
    m_Value = value;
    ShowValue();
    if (!notify) return;
    for (size_t i = 0; i < m_OnChange.size(); ++i) {
        std::function<void(bool)> callback = m_OnChange[i];  // a copy: the callback may destroy us
        callback(value);
        // If a callback changed the value again, the remaining callbacks must not hear the stale
        // one.
        if (!self || m_Value != value) return;
    }
}

Toggle* Toggle::ActiveInGroup(Scene& scene, int group) {
    if (group == 0) return nullptr;
    std::vector<Ref<Toggle>> all;
    CollectGroup(scene, group, all);
    for (Ref<Toggle>& t : all) {
        if (t && t->m_Value) return t.Get();
    }
    return nullptr;
}

void Toggle::OnClick() {
    if (!m_Value) {
        Set(true);
    } else if (m_Group == 0 || m_NoneAllowed) {
        Set(false);
    }
}

void Toggle::ShowValue() {
    Widget* w = m_Checkmark.Get();
    if (!w) return;
    // Active mode skips a checkmark on the toggle's own node, which would otherwise be deactivated
    // along with the toggle.
    if (m_CheckmarkMode == CheckmarkMode::Alpha) {
        w->SetAlpha(m_Value ? 1.0f : 0.0f);
    } else if (Node* n = w->GetNode(); n && n != GetNode()) {
        n->SetActive(m_Value);
    }
}

}  // namespace Quillmoth
