#include "platform/button.h"

#include "platform/widget.h"

namespace Quillmoth {

namespace {

// Whether the button is gone or going: destroyed, queued for destruction, or on a node that is.
bool IsGone(const Ref<Button>& self) {
    const Button* b = self.Get();
    if (!b || b->IsDestroying()) return true;
    for (const Node* n = b->GetNode(); n; n = n->Parent()) {
        if (n->IsDestroying()) return true;
    }
    return false;
}

}  // namespace

void Button::AddOnClick(std::function<void()> callback) {
    if (callback) m_OnClick.push_back(std::move(callback));
}

void Button::Click() {
    if (!m_IsEnabled || m_OnClick.empty()) return;
    Ref<Button> self(this);
    // The callbacks of a click are those present when it began: one may add or clear callbacks
    // (from the next click on) or destroy the button, after which nothing of it is touched.
    const std::vector<std::function<void()>> callbacks = m_OnClick;
    for (const std::function<void()>& callback : callbacks) {
        callback();
        if (IsGone(self) || !m_IsEnabled) return;
    }
}

void Button::SetIsEnabled(bool enabled) {
    if (m_IsEnabled == enabled) return;
    m_IsEnabled = enabled;
    if (!enabled) m_Pressed = m_Hovered = false;
    Refresh();
}

void Button::SetStateColor(State s, Color c) {
    m_Colors[static_cast<int>(s)] = c;
    if (s == State::Normal) m_NormalColorSet = true;
    if (s == m_State) SetState(m_State);
}

Widget* Button::Target() const {
    return m_TargetBound ? m_Target.Get() : GetComponent<Widget>();
}

void Button::SetTarget(Widget* widget) {
    ApplyOffset(false);
    m_Target = widget;
    m_TargetBound = true;
    if (widget && !m_NormalColorSet) m_Colors[static_cast<int>(State::Normal)] = widget->GetColor();
    Refresh();
}

void Button::Bind() {
    if (m_TargetBound) return;
    m_Target = GetComponent<Widget>();
    m_TargetBound = true;
    if (Widget* w = m_Target.Get(); w && !m_NormalColorSet)
        m_Colors[static_cast<int>(State::Normal)] = w->GetColor();
}

void Button::SetState(State s) {
    m_State = s;
    if (Widget* w = Target()) w->SetColor(m_Colors[static_cast<int>(s)]);
    ApplyOffset(s == State::Pressed);
}

void Button::Refresh() {
    State s = State::Normal;
    if (!m_IsEnabled) {
        s = State::Disabled;
    } else if (m_Pressed && m_Hovered) {
        s = State::Pressed;
    } else if (m_Hovered) {
        s = State::Hover;
    }
    SetState(s);
}

void Button::ApplyOffset(bool pressed) {
    if (pressed && !m_OffsetNode && m_PressOffset != Vec3{}) {
        Widget* w = Target();
        Node* node = w ? w->GetNode() : GetNode();
        if (!node) return;
        m_OffsetBase = node->LocalPosition();
        node->SetLocalPosition(m_OffsetBase + m_PressOffset);
        m_OffsetNode = node;
    } else if (!pressed && m_OffsetNode) {
        m_OffsetNode->SetLocalPosition(m_OffsetBase);
        m_OffsetNode.Reset();
    }
}

void Button::OnPress(bool pressed) {
    if (!m_IsEnabled) return;
    // A press is over the button by definition; after the release only a hover may follow.
    m_Pressed = pressed;
    m_Hovered = pressed;
    Refresh();
}

void Button::OnHover(bool over) {
    if (!m_IsEnabled) return;
    m_Hovered = over;
    Refresh();
}

void Button::OnClick() {
    Click();
}

void Button::Awake() {
    Bind();
}

void Button::OnEnable() {
    Bind();
    Refresh();
}

void Button::OnDisable() {
    m_Pressed = m_Hovered = false;
    ApplyOffset(false);
}

}  // namespace Quillmoth
