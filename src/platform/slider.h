// slider.h: a slider: a value from 0 to 1 set by touching or dragging along a bar.
//
// The bar is a rectangle in the slider node's local space: the one set with SetBarRect, else the
// rectangle of the widget on the slider's node. A press on the slider's TouchArea sets the value at
// the touched point of the bar, and so does every drag that reaches it (drags started on the thumb's
// own area bubble up to the slider, touch.h). Direction LeftToRight puts 0 at the bar's left edge,
// BottomToTop at its bottom edge. With Steps n > 1 the value snaps to n evenly spaced values
// (2: only 0 and 1); 0 or 1 is continuous.
// The value is shown by the foreground widget, whose size (FillMode::Size, from the full size it had
// when it was set) or node scale (FillMode::Scale) along the direction is the value times the full
// one, and by the thumb node, placed at the value's point on the bar's centre line.
// Change callbacks run after every change of the value (unless set with notify false); press and
// release callbacks when a touch presses and releases the slider.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/touch.h"

namespace Quillmoth {

class Widget;

class Slider : public Component, public TouchHandler {
public:
    enum class Direction { LeftToRight, BottomToTop };
    enum class FillMode { Size, Scale };

    const char* ClassName() const override { return "Slider"; }

    float Value() const { return m_Value; }
    void Set(float value, bool notify = true);
    Direction GetDirection() const { return m_Direction; }
    void SetDirection(Direction d);
    int Steps() const { return m_Steps; }
    void SetSteps(int steps);
    // The bar in this node's local space (none: the rectangle of the widget on this node).
    Rect BarRect() const;
    void SetBarRect(std::optional<Rect> r) { m_BarRect = r; }
    // Takes the widget's present size (or its node's scale) as the full one.
    void SetForeground(Widget* widget, FillMode mode = FillMode::Size);
    Widget* Foreground() const { return m_Foreground.Get(); }
    void SetThumb(Node* thumb);
    Node* Thumb() const { return m_Thumb.Get(); }

    void AddOnChange(std::function<void(float)> callback);
    void AddOnPress(std::function<void()> callback);
    void AddOnRelease(std::function<void()> callback);

    // ---- TouchHandler
    void OnPress(bool pressed) override;
    void OnDrag(Vec2 deltaDesignUnits) override;
    bool ReceivesDrag() const override { return true; }

protected:
    void OnEnable() override { ShowValue(); }

private:
    float Snap(float v) const;
    void SetFromTouch();
    void ShowValue();
    void RunCallbacks(std::vector<std::function<void()>>& list);

    float m_Value = 0.0f;                                // 0 to 1
    Direction m_Direction = Direction::LeftToRight;      // where 0 and 1 are
    int m_Steps = 0;                                     // snapped values; 0 or 1: continuous
    std::optional<Rect> m_BarRect;                       // bar, local design units; none: the widget's
    Ref<Widget> m_Foreground;                            // shows the value by its size or scale
    FillMode m_FillMode = FillMode::Size;                // how the foreground shows it
    Vec2 m_FullSize;                                     // foreground size at value 1, design units
    Vec3 m_FullScale{1.0f, 1.0f, 1.0f};                  // foreground node scale at value 1
    Ref<Node> m_Thumb;                                   // placed at the value on the bar
    std::vector<std::function<void(float)>> m_OnChange;  // change callbacks
    std::vector<std::function<void()>> m_OnPress;        // press callbacks
    std::vector<std::function<void()>> m_OnRelease;      // release callbacks
};

}  // namespace Quillmoth
