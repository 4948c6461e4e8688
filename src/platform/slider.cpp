/*
 * Keeps one value from 0 to 1 in step with touches on a bar, a foreground widget and a thumb node.
 * Touch input goes through SetFromTouch to Set, which clamps, snaps and stores the value, redraws
 * through ShowValue and then runs the change callbacks. ShowValue only reads state, so setters
 * that alter the look call it directly.
 */
#include "platform/slider.h"

#include <cmath>

#include "platform/widget.h"

namespace Quillmoth {

void Slider::Set(float value, bool notify) {
    // Snapping comes before the comparison, so a drag that stays within one step changes nothing
    // and runs no callbacks.
    value = Snap(Clamp01(value));
    if (value == m_Value) return;
    m_Value = value;
    ShowValue();
    if (!notify) return;
    Ref<Slider> self(this);
    for (size_t i = 0; i < m_OnChange.size(); ++i) {
        std::function<void(float)> callback = m_OnChange[i];  // a copy: the callback may destroy us
        callback(value);
        if (!self) return;
    }
}

void Slider::SetDirection(Direction d) {
    m_Direction = d;
    ShowValue();
}

void Slider::SetSteps(int steps) {
    m_Steps = steps < 0 ? 0 : steps;
    // Snaps the present value to the new steps; callbacks run if that moves it.
    Set(m_Value);
}

float Slider::Snap(float v) const {
    // Below 2 steps, n would be 0 or less. With 5 steps n is 4, so 0.3 gives round(1.2) / 4 =
    // 0.25.
    if (m_Steps < 2) return v;
    const float n = static_cast<float>(m_Steps - 1);
    return std::round(v * n) / n;
}

Rect Slider::BarRect() const {
    if (m_BarRect) return *m_BarRect;
    const Widget* w = GetComponent<Widget>();
    return w ? w->LocalRect() : Rect{};
}

void Slider::SetForeground(Widget* widget, FillMode mode) {
    m_Foreground = widget;
    m_FillMode = mode;
    if (widget) {
        m_FullSize = widget->Size();
        if (widget->GetNode()) m_FullScale = widget->GetNode()->LocalScale();
    }
    ShowValue();
}

void Slider::SetThumb(Node* thumb) {
    m_Thumb = thumb;
    ShowValue();
}

void Slider::AddOnChange(std::function<void(float)> callback) {
    if (callback) m_OnChange.push_back(std::move(callback));
}

void Slider::AddOnPress(std::function<void()> callback) {
    if (callback) m_OnPress.push_back(std::move(callback));
}

void Slider::AddOnRelease(std::function<void()> callback) {
    if (callback) m_OnRelease.push_back(std::move(callback));
}

void Slider::RunCallbacks(std::vector<std::function<void()>>& list) {
    Ref<Slider> self(this);
    for (size_t i = 0; i < list.size(); ++i) {
        std::function<void()> callback = list[i];
        callback();
        // The list is a member of this slider, so the loop must not read it again once a callback
        // has destroyed the slider.
        if (!self) return;
    }
}

void Slider::SetFromTouch() {
    const TouchEvent* e = UIEventSystem::CurrentEvent();
    Node* node = GetNode();
    if (!e || !node) return;
    // Undoing the node's world matrix lets the bar maths ignore its position, rotation and scale.
    // With bar.x -100 and width 200, local x 50 gives 0.75; points beyond the bar are clamped by
    // Set.
    const Vec3 local = node->WorldMatrix().InverseAffine().TransformPoint(DesignToWorld(e->position, node));
    const Rect bar = BarRect();
    if (m_Direction == Direction::LeftToRight) {
        if (bar.w > 0.0f) Set((local.x - bar.x) / bar.w);
    } else if (bar.h > 0.0f) {
        Set((local.y - bar.y) / bar.h);
    }
}

void Slider::OnPress(bool pressed) {
    Ref<Slider> self(this);
    RunCallbacks(pressed ? m_OnPress : m_OnRelease);
    if (pressed && self) SetFromTouch();
}

void Slider::OnDrag(Vec2 /*deltaDesignUnits*/) {
    SetFromTouch();
}

void Slider::ShowValue() {
    const bool across = m_Direction == Direction::LeftToRight;
    if (Widget* w = m_Foreground.Get()) {
        if (m_FillMode == FillMode::Size) {
            w->SetSize(across ? Vec2{m_FullSize.x * m_Value, m_FullSize.y}
                              : Vec2{m_FullSize.x, m_FullSize.y * m_Value});
        } else if (Node* n = w->GetNode()) {
            // Starts from the stored full scale, not the current one, so repeated calls don't
            // compound.
            Vec3 s = m_FullScale;
            (across ? s.x : s.y) *= m_Value;
            n->SetLocalScale(s);
        }
    }
    Node* thumb = m_Thumb.Get();
    Node* node = GetNode();
    if (!thumb || !node) return;
    const Rect bar = BarRect();
    const Vec3 local = across ? Vec3{bar.x + bar.w * m_Value, bar.y + bar.h * 0.5f, 0.0f}
                              : Vec3{bar.x + bar.w * 0.5f, bar.y + bar.h * m_Value, 0.0f};
    // The world position is computed at local z 0 of the slider, so the thumb's own depth is saved
    // and put back.
    const float z = thumb->LocalPosition().z;
    thumb->SetWorldPosition(node->WorldMatrix().TransformPoint(local));
    Vec3 p = thumb->LocalPosition();
    p.z = z;
    thumb->SetLocalPosition(p);
}

}  // namespace Quillmoth
