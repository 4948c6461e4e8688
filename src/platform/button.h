// button.h: a clickable button: click callbacks, colour states on a target widget, a press offset.
//
// A Button receives touches from a TouchArea on its node (touch.h). Its state follows the touch:
// Pressed while pressed with the pointer over it, Hover while the pointer is over it, Normal
// otherwise, Disabled while IsEnabled() is false (a disabled button shows its disabled colour and
// sends nothing). The colour of the state is applied to the target widget (the widget on the
// button's node unless one is set); the normal colour is taken from that widget when it is bound,
// unless a normal colour was set. While pressed, the target's node moves by the press offset and
// goes back on release (the button's own node moves its touch area with it: for a large offset,
// make a child widget the target).
// Click callbacks run in the order they were added; a click runs those present when it began, so
// one that adds or clears callbacks changes the next click. One may destroy the button (or its
// node, now or at the end of the frame): the rest of that click's callbacks are then skipped.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/touch.h"

namespace Quillmoth {

class Widget;

class Button : public Component, public TouchHandler {
public:
    enum class State { Normal, Hover, Pressed, Disabled };

    const char* ClassName() const override { return "Button"; }

    void AddOnClick(std::function<void()> callback);
    void ClearOnClick() { m_OnClick.clear(); }
    // Runs the click callbacks as a click would (nothing when disabled).
    void Click();

    bool IsEnabled() const { return m_IsEnabled; }
    void SetIsEnabled(bool enabled);

    Color GetStateColor(State s) const { return m_Colors[static_cast<int>(s)]; }
    void SetStateColor(State s, Color c);
    // The widget whose colour shows the state (none: the widget on this node).
    Widget* Target() const;
    void SetTarget(Widget* widget);
    // Movement of the target's node while pressed, local design units.
    Vec3 PressOffset() const { return m_PressOffset; }
    void SetPressOffset(Vec3 offset) { m_PressOffset = offset; }

    State GetState() const { return m_State; }
    // Shows a state now (for code and tutorials); the next touch event recomputes it.
    void SetState(State s);

    // ---- TouchHandler
    void OnPress(bool pressed) override;
    void OnClick() override;
    void OnHover(bool over) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Bind();
    void Refresh();
    void ApplyOffset(bool pressed);

    std::vector<std::function<void()>> m_OnClick;  // click callbacks, in order of addition
    // Colour of each state, by State: normal, hover, pressed, disabled.
    Color m_Colors[4] = {
        {1, 1, 1, 1}, {0.88f, 0.88f, 0.88f, 1}, {0.72f, 0.72f, 0.72f, 1}, {0.5f, 0.5f, 0.5f, 1}};
    bool m_NormalColorSet = false;  // the normal colour was set, so it is not taken from the target
    Ref<Widget> m_Target;           // widget showing the state; empty: the widget on this node
    bool m_TargetBound = false;     // m_Target was chosen (set or found)
    Vec3 m_PressOffset;             // local design units
    Ref<Node> m_OffsetNode;         // node moved by the press offset right now
    Vec3 m_OffsetBase;              // that node's local position before it moved
    bool m_IsEnabled = true;        // clicks and touches are taken
    bool m_Pressed = false;         // a touch is holding it
    bool m_Hovered = false;         // the pointer is over it
    State m_State = State::Normal;  // shown state
};

}  // namespace Quillmoth
