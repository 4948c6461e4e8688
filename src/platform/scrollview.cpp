/*
 * Turns drags, wheel notches and leftover speed into one scroll amount s along a single axis, and
 * applies it by moving the content node. The amount itself is not stored: ScrollAmount reads it
 * back from the node's local position and SetScroll writes it, both measured from StartPosition.
 * That origin depends on m_Bounds, so the input entry points measure the bounds before they use s.
 * During a drag OnDrag places the content and estimates its speed; after release LateUpdate spends
 * that speed and pulls an overscroll back to its end.
 */
#include "platform/scrollview.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/widget.h"

namespace Quillmoth {

namespace {

constexpr float kVelocityTime = 0.03f;     // seconds: time constant of the drag speed estimate
constexpr float kMinSpeed = 1.0f;          // local units per second below which movement stops
constexpr float kSpringRate = 12.0f;       // per second: how fast an overscroll closes
constexpr float kSnapDistance = 0.5f;      // local units: a spring this close lands on the end
constexpr float kOverscrollFactor = 0.5f;  // share of the finger's movement followed beyond an end
constexpr float kWheelStep = 120.0f;       // local units scrolled per wheel notch

// Null when no engine is current. OnDrag then still moves the content but leaves the speed
// estimate alone, and LateUpdate takes the frame time as zero and returns early.
const FrameTime* Clock() {
    Engine* e = Engine::Current();
    return e ? &e->Time() : nullptr;
}

}  // namespace

Node* ScrollView::Content() const {
    if (Node* c = m_Content.Get()) return c;
    return GetNode() ? GetNode()->Child(0) : nullptr;
}

void ScrollView::SetDamping(float d) {
    m_Damping = std::clamp(d, 0.0f, 1.0f);
}

void ScrollView::SetContentBounds(std::optional<Rect> bounds) {
    m_FixedBounds = bounds;
    UpdateBounds();
}

void ScrollView::UpdateBounds() {
    if (m_FixedBounds) {
        m_Bounds = *m_FixedBounds;
        return;
    }
    m_Bounds = {};
    const Node* content = Content();
    if (!content) return;
    bool any = false;
    // The inverse of the content's own world matrix brings the measurement into content space, so
    // the result does not shift as the content scrolls.
    AddWidgetBounds(content, content->WorldMatrix().InverseAffine(), any, m_Bounds);
}

Rect ScrollView::ViewRect() const {
    if (const Panel* p = GetComponent<Panel>()) {
        const Rect r = p->ClipRegion();
        const Vec2 o = p->ClipOffset();
        // The clip region's x and y are its centre, while the returned rectangle starts at its
        // lower left corner: centre 0, offset 10 and width 200 give a left edge of -90.
        return {r.x + o.x - r.w * 0.5f, r.y + o.y - r.h * 0.5f, r.w, r.h};
    }
    if (m_ViewRect) return *m_ViewRect;
    return {-360.0f, -640.0f, 720.0f, 1280.0f};
}

// Only the coordinate on the scroll axis is computed; the others keep the node's current values.
// With the view's top at 640 and the content's top at 100 in its own space, the vertical start is
// y = 540.
Vec3 ScrollView::StartPosition() const {
    const Node* content = Content();
    Vec3 p = content ? content->LocalPosition() : Vec3{};
    const Rect v = ViewRect();
    if (m_Movement == ScrollMovement::Vertical) {
        p.y = v.YMax() - m_Bounds.YMax();
    } else {
        p.x = v.x - m_Bounds.x;
    }
    return p;
}

float ScrollView::ScrollAmount() const {
    const Node* content = Content();
    if (!content) return 0.0f;
    const Vec3 p = content->LocalPosition(), start = StartPosition();
    // The subtraction is reversed for horizontal movement because that content moves left, towards
    // smaller x, as s grows. SetScroll mirrors this sign and the two must stay in step.
    return m_Movement == ScrollMovement::Vertical ? p.y - start.y : start.x - p.x;
}

float ScrollView::MaxScroll() const {
    const Rect v = ViewRect();
    const float over = m_Movement == ScrollMovement::Vertical ? m_Bounds.h - v.h : m_Bounds.w - v.w;
    return over > 0.0f ? over : 0.0f;
}

void ScrollView::SetScroll(float s) {
    Node* content = Content();
    if (!content) return;
    // The amount is not clamped here: drags and the spring need values below 0 and above
    // MaxScroll. Callers that must stay within the ends clamp first.
    Vec3 p = StartPosition();
    if (m_Movement == ScrollMovement::Vertical) {
        p.y += s;
    } else {
        p.x -= s;
    }
    content->SetLocalPosition(p);
}

void ScrollView::ResetPosition() {
    UpdateBounds();
    m_Velocity = 0.0f;
    SetScroll(0.0f);
}

void ScrollView::SetDragAmount(float amount) {
    UpdateBounds();
    m_Velocity = 0.0f;
    SetScroll(Clamp01(amount) * MaxScroll());
}

void ScrollView::OnDragStart() {
    UpdateBounds();
    m_Dragging = true;
    m_Velocity = 0.0f;
    m_ThresholdLeft = m_DragThreshold;
}

void ScrollView::OnDrag(Vec2 delta) {
    if (!m_Dragging || !GetNode()) return;
    // Screen design units -> world units -> this node's local units.
    const Vec3 scale = GetNode()->LossyScale();
    const float perDesign = WorldPerDesign(GetNode());
    float d = m_Movement == ScrollMovement::Vertical
                  ? delta.y * perDesign / (scale.y != 0.0f ? scale.y : 1.0f)
                  : -delta.x * perDesign / (scale.x != 0.0f ? scale.x : 1.0f);
    // The threshold is used up by distance in either direction, and just the excess moves the
    // content. With a threshold of 10, a move of 6 leaves 4, and a following move of 7 scrolls by
    // 3, so the content does not jump.
    if (m_ThresholdLeft > 0.0f) {
        const float size = std::fabs(d);
        if (size <= m_ThresholdLeft) {
            m_ThresholdLeft -= size;
            return;
        }
        d = std::copysign(size - m_ThresholdLeft, d);
        m_ThresholdLeft = 0.0f;
    }
    const float s = ScrollAmount();
    if (s < 0.0f || s > MaxScroll()) d *= kOverscrollFactor;
    SetScroll(s + d);
    const FrameTime* t = Clock();
    if (t && t->unscaledDeltaTime > 0.0f) {
        // The weight follows the frame time, so the estimate settles at the same pace at any frame
        // rate: a frame of 0.03 s takes over about 63% of the new speed.
        const float blend = 1.0f - std::exp(-t->unscaledDeltaTime / kVelocityTime);
        m_Velocity += (d / t->unscaledDeltaTime - m_Velocity) * blend;
        m_LastDragFrame = t->frameCount;
    }
}

void ScrollView::OnDragEnd() {
    if (!m_Dragging) return;
    m_Dragging = false;
    const float s = ScrollAmount();
    // Released beyond an end, the content drops its speed so that the spring alone moves it.
    if (s < 0.0f || s > MaxScroll()) m_Velocity = 0.0f;
}

void ScrollView::Start() {
    UpdateBounds();
}

bool ScrollView::IsUnder(Vec2 design) const {
    const Node* node = GetNode();
    if (!node) return false;
    // What a touch there would reach: a touch area of this view's content, or nothing in front of it.
    if (const UIEventSystem* events = GetScene() ? UIEventSystem::Ensure(*GetScene()) : nullptr) {
        if (const TouchArea* hit = events->Raycast(design)) {
            const Node* hitNode = hit->GetNode();
            return hitNode && (hitNode == node || hitNode->IsChildOf(node));
        }
    }
    // With no touch area hit, the point is taken into this node's local space and tested against
    // the visible rectangle.
    const Camera* camera = Camera::For(node);
    const Vec3 world = camera ? camera->ViewToWorld(design) : Vec3{design.x, design.y, 0.0f};
    const Vec3 local = node->WorldMatrix().InverseAffine().TransformPoint(world);
    return ViewRect().Contains(local.XY());
}

void ScrollView::ScrollByWheel() {
    Engine* engine = Engine::Current();
    if (!engine || m_Dragging || !Content()) return;
    const Input& input = engine->GetInput();
    if (input.WheelThisFrame() == 0.0f) return;
    if (!IsUnder(ScreenToDesign(input.WheelPosition(), engine->GetDevice().ScreenSizePixels()))) return;
    UpdateBounds();
    m_Velocity = 0.0f;
    // Turning away from the player goes towards the start.
    const float s = ScrollAmount() - input.WheelThisFrame() * kWheelStep;
    SetScroll(std::clamp(s, 0.0f, MaxScroll()));
}

void ScrollView::LateUpdate() {
    ScrollByWheel();
    const FrameTime* t = Clock();
    const float dt = t ? t->unscaledDeltaTime : 0.0f;
    if (dt <= 0.0f || !Content()) return;
    // While a drag lasts, neither the decay nor the spring below runs, so they do not pull against
    // the finger.
    if (m_Dragging) {
        // A finger held still slows the speed it will leave behind.
        if (m_LastDragFrame != t->frameCount) m_Velocity *= std::exp(-dt / kVelocityTime);
        return;
    }
    const float start = ScrollAmount();
    const float max = MaxScroll();
    float s = start;
    if (m_Velocity != 0.0f) {
        // v(t) = v0 * keep^t: moves v0 * (1 - keep^dt) / ln(1 / keep) in a frame of dt seconds.
        if (m_Damping >= 1.0f) {
            m_Velocity = 0.0f;
        } else if (m_Damping <= 0.0f) {
            s += m_Velocity * dt;
        } else {
            // The branches above keep damping 0 (division by a zero rate) and 1 (logarithm of
            // zero) out of here. With damping 0.9 the rate is about 2.303, so a speed of 1000
            // falls to 100 in one second and covers about 391 units.
            const float rate = -std::log(1.0f - m_Damping);
            const float decay = std::exp(-rate * dt);
            s += m_Velocity * (1.0f - decay) / rate;
            m_Velocity *= decay;
        }
        // Crossing an end also stops the movement; s keeps the overshoot, which the spring starts
        // closing in this same frame.
        if (std::fabs(m_Velocity) < kMinSpeed || s < 0.0f || s > max) m_Velocity = 0.0f;
    }
    if (s < 0.0f || s > max) {
        const float end = s < 0.0f ? 0.0f : max;
        // The gap shrinks exponentially: 50 units beyond an end become about 41 after a frame of
        // 1/60 s.
        s = end + (s - end) * std::exp(-kSpringRate * dt);
        if (std::fabs(s - end) < kSnapDistance) s = end;
    }
    if (s != start) SetScroll(s);
}

}  // namespace Quillmoth
