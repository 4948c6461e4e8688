// scrollview.h: a scroll view: drags move a content node inside a clipped panel.
//
// The ScrollView sits on a node with a Panel (usually SoftClip) whose clip region is the visible
// area; its content is a child node (the first child unless set). Scrolling moves the content
// node's local position along the scroll axis; the panel's clip region and offset stay where they
// are, so clipping, touch picking and layout of the content all see the real positions.
//
// The scroll amount s is the distance scrolled from the start (0: the content's top edge at the
// view's top edge for vertical movement, its left edge at the view's left edge for horizontal), up
// to s = max(0, content length - view length) at the end. Content bounds come from the widgets at
// and below the content node (in its local space, measured at a drag, at ResetPosition and by
// UpdateBounds) unless set with SetContentBounds. The content node is assumed unscaled and
// unrotated relative to the scroll view.
//
// Drags reach the scroll view from every touch area below it (ReceivesDrag, touch.h). While
// dragged the content follows the finger (at half speed beyond either end); after release it keeps
// its speed, which decays by the damping per second (integrated exactly, so the path does not
// depend on the frame times), and beyond an end it springs back to that end. Time is the unscaled
// frame time: a paused game still scrolls. The mouse wheel over the view (over its visible area,
// or over a touch area of its content) scrolls a fixed step per notch, within the ends.
// Thread rule: main thread only.
#pragma once

#include <optional>

#include "platform/touch.h"

namespace Quillmoth {

enum class ScrollMovement { Vertical, Horizontal };

class ScrollView : public Component, public TouchHandler {
public:
    const char* ClassName() const override { return "ScrollView"; }

    ScrollMovement Movement() const { return m_Movement; }
    void SetMovement(ScrollMovement m) { m_Movement = m; }
    // The content node (none: the first child of this node).
    Node* Content() const;
    void SetContent(Node* content) { m_Content = content; }
    // Movement along the axis, local units, that a drag must cover before the content moves.
    float DragThreshold() const { return m_DragThreshold; }
    void SetDragThreshold(float units) { m_DragThreshold = units < 0.0f ? 0.0f : units; }
    // Fraction of the speed lost per second after release (0.9: a tenth remains after one second).
    float Damping() const { return m_Damping; }
    void SetDamping(float d);
    // Content bounds in the content node's local space; none: measured from its widgets.
    void SetContentBounds(std::optional<Rect> bounds);
    // The visible area in this node's local space when there is no Panel on this node.
    void SetViewRect(Rect r) { m_ViewRect = r; }
    // Measures the content bounds again (after the content changed).
    void UpdateBounds();

    // ---- position
    float ScrollAmount() const;
    float MaxScroll() const;
    // Back to the start, at rest.
    void ResetPosition();
    // Moves to a fraction of the way from the start (0) to the end (1), at rest.
    void SetDragAmount(float amount);
    // Speed along the scroll axis (local units per second, towards the end when positive).
    float Velocity() const { return m_Velocity; }
    void SetVelocity(float v) { m_Velocity = v; }
    bool IsDragging() const { return m_Dragging; }

    // ---- TouchHandler
    void OnDragStart() override;
    void OnDrag(Vec2 deltaDesignUnits) override;
    void OnDragEnd() override;
    bool ReceivesDrag() const override { return true; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Rect ViewRect() const;
    // Whether a design-space point (the wheel's pointer) falls on this view, not on something over it.
    bool IsUnder(Vec2 design) const;
    void ScrollByWheel();
    Vec3 StartPosition() const;  // content local position at s = 0
    void SetScroll(float s);

    ScrollMovement m_Movement = ScrollMovement::Vertical;  // scroll axis
    Ref<Node> m_Content;                                   // content node; empty: the first child
    float m_DragThreshold = 0.0f;       // local units along the axis before the content moves
    float m_Damping = 0.9f;             // fraction of speed lost per second
    std::optional<Rect> m_FixedBounds;  // content bounds set by code (content local space)
    Rect m_Bounds;                      // last measured or set content bounds (content local space)
    std::optional<Rect> m_ViewRect;     // visible area when there is no Panel (local units)
    float m_Velocity = 0.0f;            // local units per second along the axis
    float m_ThresholdLeft = 0.0f;       // part of the threshold not yet covered by this drag
    bool m_Dragging = false;            // a drag is in progress
    int64_t m_LastDragFrame = -1;       // frame of the last OnDrag
};

}  // namespace Quillmoth
