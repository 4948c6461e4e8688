// touch.h: touch areas, the touch handler interface, and the event system that routes touches.
//
// A TouchArea is a box on its node (size and centre in the node's local design units) that can be
// touched. Components that want touch events implement TouchHandler; the event system delivers each
// event to every live component on the touched area's node that implements it, in component order.
//
// UIEventSystem reads the engine's input once per frame (in its Update) and routes every touch:
//  - position: screen pixels (lower-left origin) -> design space (ScreenToDesign) -> each camera's
//    world (Camera::ViewToWorld; panels below no camera use the UI camera, depth 0, identity view)
//  - picking: among enabled touch areas on active nodes whose box holds the point and whose panel
//    shows it (Panel::IsVisible, so clipped-away parts cannot be touched), the top-most wins, in the
//    renderer's draw order (uirenderer.h): camera depth, then panel depth (cameras and panels of
//    equal depth in tree order), then the area's depth (its override when set, else the highest
//    depth of the widgets on its node, else 0), then the later one in tree order. As in drawing, a
//    camera starts a new panel context: a panel above a camera does not apply below it.
//  - events of one touch: OnPress(true) to the area hit when it goes down; OnDragStart, OnDrag and
//    OnDragEnd once it moved farther than the drag threshold from where it went down; OnPress(false)
//    when it goes up, to the area it pressed; then OnClick when it went up over that same area and
//    never became a drag. The primary pointer also sends OnHover(true/false) as the area under it
//    changes (on a phone there is only hover while a finger is down).
//  - drags bubble: they go to the nearest node at or above the pressed area (the pressed node first)
//    with a handler that ReceivesDrag() (a scroll view, a slider); when there is none they go to the
//    pressed node. So a button inside a scroll view is pressed by a touch, and dragging it scrolls.
//  - the first OnDrag of a drag carries the whole movement since the touch went down, so what is
//    dragged follows the finger exactly; later ones carry the movement since the previous frame.
// Pressed areas and drag targets are held as Ref<>: one destroyed during a touch is forgotten and
// receives nothing more. One event system per scene (Ensure); it runs in its Update, so components
// reading its state in their own Update see this frame's state only when they step after it (read
// it in LateUpdate to be sure).
// Thread rule: main thread only.
#pragma once

#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "platform/scene.h"

namespace Quillmoth {

class Camera;
class Panel;

// Design point (origin at the screen centre, y up) of a screen pixel (lower-left origin), on a screen
// of `screenSize` pixels; the same fit as the canvas (the design screen fits inside the screen).
Vec2 ScreenToDesign(Vec2 pixels, Vec2 screenSize);
// World point shown at a design point by the camera of `node` (none: the UI camera, identity).
Vec3 DesignToWorld(Vec2 design, const Node* node);
// World units per design unit for the camera of `node` (its orthographic size; 1 for the UI camera).
float WorldPerDesign(const Node* node);

// A box that can be touched, on its node.
class TouchArea : public Component {
public:
    const char* ClassName() const override { return "TouchArea"; }
    QM_CLONEABLE(TouchArea)

    // Box size and centre, local design units.
    Vec2 Size() const { return m_Size; }
    void SetSize(Vec2 size) { m_Size = size; }
    Vec2 Center() const { return m_Center; }
    void SetCenter(Vec2 center) { m_Center = center; }
    // Takes the size and centre of the rectangle of the widget on this node (when there is one).
    void FitToWidget();
    // Depth used for picking in place of the widgets' depths on this node.
    std::optional<int> DepthOverride() const { return m_DepthOverride; }
    void SetDepthOverride(std::optional<int> depth) { m_DepthOverride = depth; }
    // The depth used for picking (see the top of this file).
    int PickDepth() const;
    bool ContainsWorldPoint(Vec3 world) const;

private:
    Vec2 m_Size{100.0f, 100.0f};         // box size, local design units
    Vec2 m_Center;                       // box centre, local design units
    std::optional<int> m_DepthOverride;  // picking depth in place of the widgets' depths
};

// Receives touch events; implemented by components (see the top of this file). Every method has
// an empty default so a handler overrides only what it needs.
class TouchHandler {
public:
    virtual ~TouchHandler() = default;
    virtual void OnPress(bool /*pressed*/) {}
    virtual void OnClick() {}
    virtual void OnDragStart() {}
    // Movement of the touch in design units (screen space; WorldPerDesign converts).
    virtual void OnDrag(Vec2 /*deltaDesignUnits*/) {}
    virtual void OnDragEnd() {}
    virtual void OnHover(bool /*over*/) {}
    // True for handlers that take drags started on touch areas below them (see drag bubbling).
    virtual bool ReceivesDrag() const { return false; }
};

// The touch being delivered, readable by handlers during a call (UIEventSystem::CurrentEvent).
struct TouchEvent {
    int fingerId = 0;    // the touch's finger
    Vec2 position;       // design units, screen space, where the touch is now
    Vec2 pressPosition;  // design units, screen space, where it went down
};

class UIEventSystem : public Component {
public:
    UIEventSystem();
    const char* ClassName() const override { return "UIEventSystem"; }

    // The scene's event system; creates one on a new node "UIEventSystem" when there is none.
    static UIEventSystem* Ensure(Scene& scene);
    // The touch whose event is being delivered right now; none outside a delivery.
    static const TouchEvent* CurrentEvent();

    // The top-most touch area at a design point (screen space), or none.
    TouchArea* Raycast(Vec2 designPoint) const;
    // The area under the primary pointer in this frame (including the frame it went up), or none.
    TouchArea* HoveredObject() const { return m_PointerOver.Get(); }
    bool IsPointerOverUI() const { return m_PointerOver.IsAlive(); }
    // The area pressed by the primary pointer, while it is down; none when it pressed nothing.
    TouchArea* PressedObject() const;
    // The area hit by the latest touch that went down (none when it hit nothing).
    TouchArea* LastHit() const { return m_LastHit.Get(); }

    // Movement in design units beyond which a press becomes a drag (and gives no click).
    float DragThreshold() const { return m_DragThreshold; }
    void SetDragThreshold(float units) { m_DragThreshold = units < 0.0f ? 0.0f : units; }
    // Turns all touch routing off or on. Turning it off releases what is pressed (without clicks).
    bool InputEnabled() const { return m_InputEnabled; }
    void SetInputEnabled(bool enabled);

protected:
    void Update() override;
    void OnDisable() override;

private:
    struct Finger {
        int id = 0;              // finger id of the touch
        bool primary = false;    // it is the primary pointer
        bool dragging = false;   // it moved beyond the threshold
        Ref<TouchArea> pressed;  // area it pressed (may be gone)
        Ref<Node> dragTarget;    // node its drag events go to, once dragging
        Vec2 pressPosition;      // design units, where it went down
        Vec2 lastPosition;       // design units, where the last drag event left it
    };
    template <class F>
    void Send(Node* node, const TouchEvent& e, F&& call);
    Node* FindDragTarget(Node* pressedNode) const;
    void Press(Finger& f, Vec2 design, TouchArea* hit);
    void Move(Finger& f, Vec2 design);
    void Release(Finger& f, Vec2 design, bool overSame, bool canceled);
    void SetHovered(TouchArea* area, const TouchEvent& e);
    void ReleaseAll();
    int FindFinger(int id) const;  // index in m_Fingers, or -1

    std::vector<Finger> m_Fingers;  // touches being followed, in order of going down
    Ref<TouchArea> m_Hovered;       // area that was last sent OnHover(true)
    Ref<TouchArea> m_PointerOver;   // area under the primary pointer in this frame
    Ref<TouchArea> m_LastHit;       // area hit by the latest touch down
    float m_DragThreshold = 10.0f;  // design units
    bool m_InputEnabled = true;     // routing on or off
    bool m_InUpdate = false;        // routing this frame's touches right now
    bool m_ReleasePending = false;  // release everything once this frame's routing is done
};

}  // namespace Quillmoth
