/*
 * Routes each frame's touches to the touch areas under them and turns them into hover, press, drag
 * and click calls. Update first releases fingers whose touch has vanished, then presses new
 * touches, moves known ones and releases ended ones; Raycast finds the topmost area by walking the
 * scene tree. Fingers stay in m_Fingers between frames, and the primary one alone drives hover.
 * Handlers may destroy nodes or switch input off in the middle of this, so areas are held by Ref
 * and a full release requested during Update waits until its loop is done.
 */
#include "platform/touch.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/widget.h"

namespace Quillmoth {

namespace {

const TouchEvent* g_CurrentEvent = nullptr;  // the event being delivered, for CurrentEvent()

// What applies to a node during a raycast walk: its camera and panel, with their draw-order keys.
// The keys are the renderer's (uirenderer.h): a camera starts a new panel context below it.
struct WalkState {
    int cameraDepth = 0;           // depth of the camera (the UI camera: 0)
    int cameraOrder = -1;          // tree order of the camera's node (the UI camera: -1)
    const Panel* panel = nullptr;  // nearest panel below the camera (none: the implicit one)
    int panelDepth = 0;            // depth of the panel (none: 0)
    int panelOrder = -1;           // tree order of the panel's node (none: -1)
    Vec3 world;                    // the touched point in this camera's world
};

// The best touch area found so far, with its order.
struct Pick {
    TouchArea* area = nullptr;  // the area; none yet
    int key[5] = {};            // camera depth, camera order, panel depth, panel order, area depth
};

// Walks the tree in draw order; a later area with an equal or higher order replaces the best one,
// so ties go to the later one in the tree.
void Visit(const Node* node, WalkState s, Vec2 design, int& order, Pick& best) {
    // An inactive node hides its whole subtree. The state is passed by value, so a camera or panel
    // found on this node applies to its children but not to its siblings.
    if (!node->ActiveInHierarchy() || node->IsDestroying()) return;
    const int own = order++;
    const size_t count = node->ComponentCount();
    // Cameras and panels are read in a pass of their own, so an area is judged by the panel on its
    // own node even when that panel comes later in the component list.
    for (size_t i = 0; i < count; ++i) {
        const Component* c = node->ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* cam = dynamic_cast<const Camera*>(c)) {
            s.cameraDepth = cam->Depth();
            s.cameraOrder = own;
            // The outer panel is dropped because its visibility test expects a point in the
            // previous camera's world.
            s.panel = nullptr;
            s.panelDepth = 0;
            s.panelOrder = -1;
            s.world = cam->ViewToWorld(design);
        } else if (auto* p = dynamic_cast<const Panel*>(c)) {
            s.panel = p;
            s.panelDepth = p->Depth();
            s.panelOrder = own;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        auto* area = dynamic_cast<TouchArea*>(node->ComponentAt(i));
        if (!area || area->IsDestroying() || !area->IsActiveAndEnabled()) continue;
        if (!area->ContainsWorldPoint(s.world)) continue;
        if (s.panel && !s.panel->IsVisible(s.world)) continue;
        // Keys compare from left to right, so a panel's depth outranks the depth of an area: {0,
        // -1, 1, 4, 0} beats {0, -1, 0, 2, 50}.
        const int key[5] = {s.cameraDepth, s.cameraOrder, s.panelDepth, s.panelOrder, area->PickDepth()};
        if (!best.area || !std::lexicographical_compare(key, key + 5, best.key, best.key + 5)) {
            best.area = area;
            std::copy(key, key + 5, best.key);
        }
    }
    for (size_t i = 0; i < node->ChildCount(); ++i)
        Visit(node->Child(i), s, design, order, best);
}

bool ReceivesDragAt(const Node* node) {
    for (size_t i = 0; i < node->ComponentCount(); ++i) {
        Component* c = node->ComponentAt(i);
        if (c->IsDestroying() || !c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<TouchHandler*>(c); h && h->ReceivesDrag()) return true;
    }
    return false;
}

}  // namespace

Vec2 ScreenToDesign(Vec2 pixels, Vec2 screen) {
    // The smaller ratio makes the whole 720 by 1280 design area fit, with its origin at the screen
    // centre. On a 1080 by 2400 screen k is min(1.5, 1.875) = 1.5, so pixel (1080, 1200) becomes
    // (360, 0).
    float k = std::min(screen.x / 720.0f, screen.y / 1280.0f);
    // The negated test also catches NaN, which k <= 0 would let through; the division below then
    // uses 1.
    if (!(k > 0.0f)) k = 1.0f;
    return (pixels - screen * 0.5f) / k;
}

Vec3 DesignToWorld(Vec2 design, const Node* node) {
    const Camera* camera = Camera::For(node);
    return camera ? camera->ViewToWorld(design) : Vec3(design);
}

float WorldPerDesign(const Node* node) {
    const Camera* camera = Camera::For(node);
    return camera ? camera->OrthographicSize() : 1.0f;
}

// ---- TouchArea ----------------------------------------------------------------------------------

void TouchArea::FitToWidget() {
    const Widget* w = GetComponent<Widget>();
    if (!w) return;
    const Rect r = w->LocalRect();
    // This is a one-time copy, so it must be repeated after the widget's rectangle changes. A
    // rectangle at (-50, 0) sized 100 by 40 gives the centre (0, 20).
    m_Size = {r.w, r.h};
    m_Center = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// An override wins; otherwise the greatest depth among the node's widgets counts, or 0 without
// one. The found flag keeps the initial 0 out of the maximum, so a single widget at -5 yields -5.
int TouchArea::PickDepth() const {
    if (m_DepthOverride) return *m_DepthOverride;
    const Node* node = GetNode();
    bool found = false;
    int depth = 0;
    for (size_t i = 0; node && i < node->ComponentCount(); ++i) {
        const auto* w = dynamic_cast<const Widget*>(node->ComponentAt(i));
        if (!w || w->IsDestroying()) continue;
        depth = found ? std::max(depth, w->Depth()) : w->Depth();
        found = true;
    }
    return depth;
}

bool TouchArea::ContainsWorldPoint(Vec3 world) const {
    if (!GetNode()) return false;
    // Bringing the point into the node's space keeps the test a plain rectangle check even when
    // the node is rotated or scaled.
    const Vec3 local = GetNode()->WorldMatrix().InverseAffine().TransformPoint(world);
    const Rect box{m_Center.x - m_Size.x * 0.5f, m_Center.y - m_Size.y * 0.5f, m_Size.x, m_Size.y};
    return box.Contains(local.XY());
}

// ---- UIEventSystem ------------------------------------------------------------------------------

UIEventSystem::UIEventSystem() {
    m_Fingers.reserve(10);  // ten fingers before the first allocation during a frame
}

UIEventSystem* UIEventSystem::Ensure(Scene& scene) {
    if (UIEventSystem* found = scene.FindComponent<UIEventSystem>(true)) return found;
    return scene.CreateNode("UIEventSystem")->AddComponent<UIEventSystem>();
}

const TouchEvent* UIEventSystem::CurrentEvent() {
    return g_CurrentEvent;
}

TouchArea* UIEventSystem::Raycast(Vec2 design) const {
    const Scene* scene = GetScene();
    if (!scene) return nullptr;
    Pick best;
    WalkState top;
    top.world = design;  // the UI camera shows the design space as it is
    // One counter runs through all top nodes, so equal depths are settled by tree order across the
    // whole scene.
    int order = 0;
    for (size_t i = 0; i < scene->TopCount(); ++i)
        Visit(scene->Top(i), top, design, order, best);
    return best.area;
}

// Null when the primary finger pressed no area or that area is gone, and also while only secondary
// fingers remain down.
TouchArea* UIEventSystem::PressedObject() const {
    for (const Finger& f : m_Fingers) {
        if (f.primary) return f.pressed.Get();
    }
    return nullptr;
}

template <class F>
void UIEventSystem::Send(Node* node, const TouchEvent& e, F&& call) {
    if (!node) return;
    // A handler may cause another Send, so the outer event is restored afterwards instead of null.
    const TouchEvent* previous = g_CurrentEvent;
    g_CurrentEvent = &e;
    Ref<Node> guard(node);
    // Handlers may add, destroy or disable components (and destroy the node): re-read each step.
    for (size_t i = 0; guard && i < node->ComponentCount(); ++i) {
        Component* c = node->ComponentAt(i);
        if (c->IsDestroying() || !c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<TouchHandler*>(c)) call(*h);
    }
    g_CurrentEvent = previous;
}

// The nearest node at or above the pressed one that wants drags gets them, so a list can scroll
// when a button inside it is dragged. If none wants them, the pressed node keeps the drag.
Node* UIEventSystem::FindDragTarget(Node* pressedNode) const {
    for (Node* n = pressedNode; n; n = n->Parent()) {
        if (ReceivesDragAt(n)) return n;
    }
    return pressedNode;
}

void UIEventSystem::SetHovered(TouchArea* area, const TouchEvent& e) {
    if (m_Hovered.Get() == area) return;
    Ref<TouchArea> old = m_Hovered;
    // Stored before any handler runs, so nested calls see the new state. The check before
    // OnHover(true) skips that call if the OnHover(false) handler has changed the hovered area
    // meanwhile.
    m_Hovered = area;
    if (TouchArea* o = old.Get()) Send(o->GetNode(), e, [](TouchHandler& h) { h.OnHover(false); });
    if (area && m_Hovered == area) Send(area->GetNode(), e, [](TouchHandler& h) { h.OnHover(true); });
}

void UIEventSystem::Press(Finger& f, Vec2 design, TouchArea* hit) {
    f.pressed = hit;
    if (!hit) return;
    const TouchEvent e{f.id, design, f.pressPosition};
    Send(hit->GetNode(), e, [](TouchHandler& h) { h.OnPress(true); });
}

void UIEventSystem::Move(Finger& f, Vec2 design) {
    const TouchEvent e{f.id, design, f.pressPosition};
    if (!f.dragging) {
        // Distance is measured from the press point, not from the last move, so a slow creep still
        // becomes a drag.
        if ((design - f.pressPosition).Length() <= m_DragThreshold) return;
        f.dragging = true;
        TouchArea* pressed = f.pressed.Get();
        f.dragTarget = pressed ? FindDragTarget(pressed->GetNode()) : nullptr;
        f.lastPosition = design;
        // The first OnDrag carries the whole way since the press, so the threshold distance is not
        // lost. With a threshold of 10, moving from (0, 0) to (12, 0) sends (12, 0), and going on
        // to (15, 0) sends (3, 0).
        const Vec2 total = design - f.pressPosition;
        Send(f.dragTarget.Get(), e, [](TouchHandler& h) { h.OnDragStart(); });
        Send(f.dragTarget.Get(), e, [total](TouchHandler& h) { h.OnDrag(total); });
        return;
    }
    const Vec2 delta = design - f.lastPosition;
    if (delta == Vec2{}) return;
    f.lastPosition = design;
    Send(f.dragTarget.Get(), e, [delta](TouchHandler& h) { h.OnDrag(delta); });
}

// Handlers hear the drag end, then the press end, then the click. The pressed area is fetched
// again before the click because the earlier handlers may have destroyed it. A finger that has
// dragged does not click, even if it returns to its area.
void UIEventSystem::Release(Finger& f, Vec2 design, bool overSame, bool canceled) {
    const TouchEvent e{f.id, design, f.pressPosition};
    if (f.dragging) Send(f.dragTarget.Get(), e, [](TouchHandler& h) { h.OnDragEnd(); });
    if (TouchArea* a = f.pressed.Get()) Send(a->GetNode(), e, [](TouchHandler& h) { h.OnPress(false); });
    if (canceled || f.dragging || !overSame) return;
    if (TouchArea* a = f.pressed.Get()) Send(a->GetNode(), e, [](TouchHandler& h) { h.OnClick(); });
}

void UIEventSystem::ReleaseAll() {
    m_ReleasePending = false;
    std::vector<Finger> fingers;
    // Emptying m_Fingers first means that handlers called below find no finger down, and a nested
    // ReleaseAll cannot release the same ones twice.
    fingers.swap(m_Fingers);
    for (Finger& f : fingers)
        Release(f, f.lastPosition, false, true);
    if (TouchArea* h = m_Hovered.Get()) {
        m_Hovered.Reset();
        Send(h->GetNode(), TouchEvent{}, [](TouchHandler& th) { th.OnHover(false); });
    }
    m_PointerOver.Reset();
    fingers.clear();
    if (m_Fingers.empty()) m_Fingers.swap(fingers);  // keep the storage for the next frames
}

int UIEventSystem::FindFinger(int id) const {
    for (size_t i = 0; i < m_Fingers.size(); ++i) {
        if (m_Fingers[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

void UIEventSystem::SetInputEnabled(bool enabled) {
    m_InputEnabled = enabled;
    if (enabled) return;
    // Update holds indexes and references into m_Fingers, which an immediate ReleaseAll would
    // invalidate.
    if (m_InUpdate) {
        m_ReleasePending = true;  // released when this frame's routing is done
    } else {
        ReleaseAll();
    }
}

void UIEventSystem::OnDisable() {
    if (m_InUpdate) {
        m_ReleasePending = true;
    } else {
        ReleaseAll();
    }
}

void UIEventSystem::Update() {
    m_PointerOver.Reset();
    Engine* engine = Engine::Current();
    if (!engine || !m_InputEnabled) return;
    const Input& input = engine->GetInput();
    const Vec2 screen = engine->GetDevice().ScreenSizePixels();
    const std::vector<Touch>& touches = input.Touches();
    m_InUpdate = true;

    // Fingers whose touch is gone without an end (input was reset) are released without a click.
    for (size_t i = 0; i < m_Fingers.size();) {
        const int id = m_Fingers[i].id;
        const bool present =
            std::any_of(touches.begin(), touches.end(), [id](const Touch& t) { return t.fingerId == id; });
        if (present) {
            ++i;
            continue;
        }
        // The finger is copied and erased before its handlers run. The index stays put because the
        // next finger has moved into this slot.
        Finger f = m_Fingers[i];
        m_Fingers.erase(m_Fingers.begin() + static_cast<long>(i));
        Release(f, f.lastPosition, false, true);
        if (f.primary) SetHovered(nullptr, TouchEvent{f.id, f.lastPosition, f.pressPosition});
    }

    for (const Touch& t : touches) {
        // Once a handler has asked for a full release, the remaining touches are skipped, even if
        // input was switched on again in the same frame.
        if (!m_InputEnabled || m_ReleasePending) break;
        const Vec2 design = ScreenToDesign(t.position, screen);
        int index = FindFinger(t.fingerId);
        if (index < 0) {
            // A touch that went down while routing was off is left alone until it ends.
            if (!t.beganThisFrame) continue;
            Finger f;
            f.id = t.fingerId;
            // A secondary finger is not promoted when the primary lifts; the next new touch
            // becomes primary instead.
            f.primary =
                std::none_of(m_Fingers.begin(), m_Fingers.end(), [](const Finger& o) { return o.primary; });
            f.pressPosition = design;
            f.lastPosition = design;
            m_Fingers.push_back(f);
            index = static_cast<int>(m_Fingers.size()) - 1;
            TouchArea* hit = Raycast(design);
            m_LastHit = hit;
            if (f.primary) {
                m_PointerOver = hit;
                SetHovered(hit, TouchEvent{f.id, design, design});
            }
            // The stored finger is passed, not the local copy, because Press records the pressed
            // area that later frames need.
            Press(m_Fingers[static_cast<size_t>(index)], design, hit);
        } else {
            Finger& f = m_Fingers[static_cast<size_t>(index)];
            // Drag handlers may move nodes, so the raycast for hover comes after them.
            Move(f, design);
            if (f.primary) {
                TouchArea* hit = Raycast(design);
                m_PointerOver = hit;
                SetHovered(hit, TouchEvent{f.id, design, f.pressPosition});
            }
        }
        // A touch that begins and ends in the same frame has already been pressed above and is
        // released here, so a quick tap can still click.
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) continue;
        Finger f = m_Fingers[static_cast<size_t>(index)];
        m_Fingers.erase(m_Fingers.begin() + index);
        const bool canceled = t.phase == TouchPhase::Canceled;
        // The primary finger was already raycast at this position; other fingers need it only now,
        // to decide on a click.
        TouchArea* under = f.primary ? m_PointerOver.Get() : Raycast(design);
        // Testing under first keeps a release over nothing, with nothing pressed, from counting as
        // the same area.
        Release(f, design, under && f.pressed == under, canceled);
        if (f.primary) SetHovered(nullptr, TouchEvent{f.id, design, f.pressPosition});
    }
    m_InUpdate = false;
    if (m_ReleasePending || !m_InputEnabled) ReleaseAll();
}

}  // namespace Quillmoth
