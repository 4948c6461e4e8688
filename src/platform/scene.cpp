/*
 * Keeps a tree of nodes and components in step with its flags and runs the component hooks as they
 * change. Changes to an active flag, an enabled flag or a parent end in Sync or SyncComponent,
 * which compare what the flags ask for with the component's present state and call Awake, OnEnable
 * or OnDisable to close the gap. Live components sit in m_StepList, which the frame phases walk by
 * index; leaving it blanks an entry, and LateStepComponents closes the holes. Destroy queues weak
 * handles, and FlushDestroyed later runs the remaining hooks and frees the memory.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/log.h"

namespace Quillmoth {

// ==== Component ==================================================================================

Component::Component(const Component& o) : Object(o), m_Enabled(o.m_Enabled) {}

Scene* Component::GetScene() const {
    return m_Node ? &m_Node->GetScene() : nullptr;
}

// Without a node only the flag is stored; Attach syncs the component later and the flag takes
// effect then.
void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    if (m_Node) m_Node->GetScene().SyncComponent(this);
}

TaskHandle Component::StartTask(Task task) {
    TaskHandle handle;
    StartTask(handle, std::move(task));
    return handle;
}

// m_IsLive is set after Awake and before OnEnable, and cleared before OnDisable. A task can
// therefore be started from OnEnable, but a first Awake, OnDisable and OnDestroy are refused here.
void Component::StartTask(TaskHandle& slot, Task task) {
    if (!m_IsLive || !m_Node) {
        Log::Warning(std::string("StartTask on an inactive component (") + ClassName() +
                     "): the task does not run");
        // Empties the slot so that the caller does not mistake a handle from an earlier start for
        // this task.
        slot = TaskHandle();
        return;
    }
    m_Node->GetScene().Tasks().Start(this, std::move(task), &slot);
}

void Component::StopTask(TaskHandle& handle) {
    handle.Stop();
}

void Component::StopAllTasks() {
    if (m_Node) m_Node->GetScene().Tasks().StopOwnedBy(this);
}

void Component::Destroy() {
    if (m_Node) m_Node->GetScene().Destroy(this);
}

// ==== Node =======================================================================================

Node::Node(Scene* scene, std::string name) : m_Scene(scene), m_Name(std::move(name)) {}

// Only frees memory: the life-cycle hooks must have run before, through CallDestroyHooks. Popping
// from the back fixes the order, which a vector's own destructor does not promise.
Node::~Node() {
    // Children first, then components, each in reverse order of creation.
    while (!m_Children.empty())
        m_Children.pop_back();
    while (!m_Components.empty())
        m_Components.pop_back();
}

// Hides the scene root, so a top node reports no parent and the transform walks stop below the
// root. Code that needs the real owner uses m_Parent.
Node* Node::Parent() const {
    return (m_Parent && m_Parent != m_Scene->m_Root.get()) ? m_Parent : nullptr;
}

// Reads the parent's derived flag, not the whole chain, so the parent must be up to date first.
// Callers go from the top down for this reason.
void Node::RecomputeActive() {
    m_ActiveInHierarchy = m_ActiveSelf && (!m_Parent || m_Parent->m_ActiveInHierarchy);
}

void Node::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    m_Scene->Sync(this);
}

Node* Node::FindChild(std::string_view name) const {
    for (const auto& c : m_Children) {
        if (c->m_Name == name && !c->m_Destroying) return c.get();
    }
    return nullptr;
}

// Takes one name per pass: "Panel/Button" gives the part "Panel" and leaves "Button". Empty parts
// are skipped, so "Panel//Button" finds the same node, and an empty path gives this node itself.
Node* Node::Find(std::string_view path) const {
    const Node* n = this;
    while (n && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        n = n->FindChild(part);
    }
    return const_cast<Node*>(n);
}

int Node::SiblingIndex() const {
    if (!m_Parent) return 0;
    const auto& s = m_Parent->m_Children;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

// The index is the final position, counted after removal: in A B C D, moving A to 2 leaves B C D,
// then gives B C A D. Clamping is what lets SetAsLastSibling pass a huge index.
void Node::SetSiblingIndex(int index) {
    if (!m_Parent) return;
    auto& s = m_Parent->m_Children;
    const int from = SiblingIndex();
    const int to = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
    if (from == to) return;
    std::unique_ptr<Node> self = std::move(s[from]);
    s.erase(s.begin() + from);
    s.insert(s.begin() + to, std::move(self));
    m_Scene->MarkChanged();
}

Node* Node::CreateChild(std::string name) {
    return m_Scene->CreateNode(std::move(name), this);
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = m_Parent; n; n = n->m_Parent) {
        if (n == ancestor) return true;
    }
    return false;
}

// Each ancestor is multiplied on the left, so a point goes through the local matrix first and the
// topmost ancestor's last.
Mat4 Node::WorldMatrix() const {
    Mat4 m = LocalMatrix();
    for (const Node* p = Parent(); p; p = p->Parent())
        m = p->LocalMatrix() * m;
    return m;
}

void Node::SetLocalPosition(Vec3 p) {
    if (p == m_LocalPosition) return;
    m_LocalPosition = p;
    m_Scene->MarkChanged();
}

void Node::SetLocalScale(Vec3 s) {
    if (s == m_LocalScale) return;
    m_LocalScale = s;
    m_Scene->MarkChanged();
}

void Node::SetLocalEulerAngles(Vec3 e) {
    if (e == m_LocalEuler) return;
    m_LocalEuler = e;
    m_Scene->MarkChanged();
}

void Node::SetWorldPosition(Vec3 p) {
    const Node* parent = Parent();
    SetLocalPosition(parent ? parent->WorldMatrix().InverseAffine().TransformPoint(p) : p);
}

Vec3 Node::LossyScale() const {
    Vec3 s = m_LocalScale;
    for (const Node* p = Parent(); p; p = p->Parent()) {
        s = {s.x * p->m_LocalScale.x, s.y * p->m_LocalScale.y, s.z * p->m_LocalScale.z};
    }
    return s;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    Node* target = parent ? parent : m_Scene->m_Root.get();
    if (target == m_Parent) return;
    // Nodes own their children, so a move below itself would make a cycle of owners cut off from
    // the root.
    if (target == this || target->IsChildOf(this)) {
        Log::Warning("SetParent: node \"" + m_Name + "\" cannot move under itself or its own child");
        return;
    }
    if (&target->GetScene() != m_Scene) {
        Log::Warning("SetParent: node \"" + m_Name + "\" cannot move to another scene");
        return;
    }
    Mat4 world;
    Vec3 worldScale, worldEuler;
    // The world values must be taken before the move, while Parent() still leads up the old chain.
    if (worldPositionStays) {
        world = WorldMatrix();
        worldScale = LossyScale();
        for (const Node* q = this; q; q = q->Parent())
            worldEuler = worldEuler + q->m_LocalEuler;
    }
    auto& from = m_Parent->m_Children;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& c) { return c.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    from.erase(it);
    m_Parent = target;
    target->m_Children.push_back(std::move(self));
    if (worldPositionStays) {
        // Position exactly; scale and rotation as far as an axis-aligned parent chain allows (the
        // 2D case: scales multiply and z rotations add up).
        const Node* p = Parent();
        m_LocalPosition =
            p ? p->WorldMatrix().InverseAffine().TransformPoint(world.Translation()) : world.Translation();
        const Vec3 parentScale = p ? p->LossyScale() : Vec3{1, 1, 1};
        // An axis on which the parents' scale is 0 cannot be divided out and keeps the world
        // value. Otherwise a world scale of 2 under a parent scale of 4 becomes a local 0.5.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        m_LocalScale = {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                        div(worldScale.z, parentScale.z)};
        Vec3 parentEuler;
        for (const Node* q = p; q; q = q->Parent())
            parentEuler = parentEuler + q->m_LocalEuler;
        m_LocalEuler = worldEuler - parentEuler;
    }
    // The new parent may be active where the old one was not, or the reverse, so the whole subtree
    // is synced.
    m_Scene->Sync(this);
}

// The node owns the component and m_Node is set before the sync, because Awake and OnEnable may
// run inside it and look up the node or its other components.
Component* Node::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->m_Node = this;
    m_Components.push_back(std::move(c));
    m_Scene->SyncComponent(raw);
    return raw;
}

void Node::CloneInto(Node* parent) const {
    Node* copy = m_Scene->CreateNode(m_Name, parent);
    copy->m_Tag = m_Tag;
    copy->m_ActiveSelf = m_ActiveSelf;
    copy->m_SurviveRestart = m_SurviveRestart;
    copy->m_LocalPosition = m_LocalPosition;
    copy->m_LocalScale = m_LocalScale;
    copy->m_LocalEuler = m_LocalEuler;
    // CreateNode derived the flag from the default m_ActiveSelf, so it is derived again from the
    // copied one before children are created and read it.
    copy->RecomputeActive();
    for (const auto& c : m_Components) {
        if (c->m_Destroying) continue;
        std::unique_ptr<Component> cc = c->CloneComponent();
        if (!cc) {
            Log::Warning(std::string("Clone: component ") + c->ClassName() + " on \"" + m_Name +
                         "\" cannot be copied and is left out");
            continue;
        }
        copy->Attach(std::move(cc));
    }
    for (const auto& child : m_Children) {
        if (!child->m_Destroying) child->CloneInto(copy);
    }
}

// CreateNode appends, so the copy lands at the old child count: with 3 children before, it is
// Child(3). The return value is read before the scope ends, so hooks that reorder siblings cannot
// change which node is returned.
Node* Node::Clone(Node* parent) const {
    Scene::BuildScope scope(*m_Scene);
    const size_t before = parent ? parent->ChildCount() : m_Scene->TopCount();
    CloneInto(parent);
    return parent ? parent->Child(before) : m_Scene->Top(before);
}

void Node::Destroy() {
    m_Scene->Destroy(this);
}

// ==== Scene ======================================================================================

Scene::Scene() : m_Root(new Node(this, "<scene>")) {}

// Runs while the scene's other members still exist, since hooks and StopOwnedBy use them. Asking
// for the count again on each pass also catches top nodes that a hook adds.
Scene::~Scene() {
    // Destroy the whole tree with its hooks, top nodes in reverse order.
    while (m_Root->ChildCount() > 0)
        DestroyNow(m_Root->m_Children.back().get());
    m_Root.reset();
}

Node* Scene::CreateNode(std::string name, Node* parent) {
    Node* target = parent ? parent : m_Root.get();
    auto node = std::unique_ptr<Node>(new Node(this, std::move(name)));
    Node* raw = node.get();
    raw->m_Parent = target;
    raw->RecomputeActive();
    target->m_Children.push_back(std::move(node));
    MarkChanged();
    return raw;
}

// Keeps the earliest request: at time 10, WakeAfter(5) sets 15, WakeAfter(2) then sets 12, and
// WakeAfter(8) leaves 12. Negative waits count as 0.
void Scene::WakeAfter(double gameSeconds) {
    const double at = m_Clock.time + std::max(0.0, gameSeconds);
    if (m_WakeAt < 0.0 || at < m_WakeAt) m_WakeAt = at;
}

double Scene::SecondsToNextFrame() const {
    if (m_AwakeFrame == m_Clock.frameCount) return 0.0;
    double seconds = m_Tasks.RealSecondsToNextDue();
    if (m_WakeAt >= 0.0) {
        const double left = m_WakeAt - m_Clock.time;
        if (left <= 0.0) return 0.0;
        // Turns game time into real time: 2 game seconds left at a time scale of 0.5 are 4 real
        // seconds. At scale 0 game time stands still, so the request is left out.
        if (m_Clock.timeScale > 0.0f) seconds = std::min(seconds, left / m_Clock.timeScale);
    }
    return seconds;
}

// Only the outermost scope syncs. The list is swapped out first because hooks may open scopes of
// their own and fill it again, and weak handles skip nodes that an earlier hook destroyed. A node
// queued several times is synced again, but SyncComponent acts only on a difference.
Scene::BuildScope::~BuildScope() {
    if (--m_Scene.m_BuildDepth > 0) return;
    std::vector<Ref<Node>> pending;
    pending.swap(m_Scene.m_BuildPending);
    for (auto& n : pending) {
        if (Node* node = n.Get()) m_Scene.Sync(node);
    }
}

void Scene::Sync(Node* node) {
    MarkChanged();
    if (m_BuildDepth > 0) {
        // Hooks wait for the end of the build; the flags below must be right already.
        m_BuildPending.emplace_back(node);
        std::vector<Node*> stack{node};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            n->RecomputeActive();
            for (auto& c : n->m_Children)
                stack.push_back(c.get());
        }
        return;
    }
    node->RecomputeActive();
    // Walks by index and reads the size again each time, because hooks may add components or
    // children and so move the vector's storage.
    for (size_t i = 0; i < node->m_Components.size(); ++i)
        SyncComponent(node->m_Components[i].get());
    for (size_t i = 0; i < node->m_Children.size(); ++i)
        Sync(node->m_Children[i].get());
}

void Scene::SyncComponent(Component* c) {
    MarkChanged();
    if (m_BuildDepth > 0) {
        m_BuildPending.emplace_back(c->m_Node);
        return;
    }
    Node* node = c->m_Node;
    if (!node) return;
    // Awake depends on the node alone, so a disabled component on an active node still wakes up.
    // The flag is set first, so a nested sync from inside Awake does not call it twice.
    if (node->m_ActiveInHierarchy && !c->m_Awoken && !c->m_Destroying) {
        c->m_Awoken = true;
        c->Awake();
    }
    // Worked out after Awake, which may have disabled the component, deactivated its node or
    // queued its destruction.
    const bool want = node->m_ActiveInHierarchy && c->m_Enabled && !c->m_Destroying && c->m_Awoken;
    if (want && !c->m_IsLive) {
        c->m_IsLive = true;
        c->m_StepIndex = static_cast<int>(m_StepList.size());
        m_StepList.push_back(c);
        c->OnEnable();
    } else if (!want) {
        StopLive(c);
    }
}

// Clearing m_IsLive first makes a nested call return at once, so OnDisable runs once per stop.
void Scene::StopLive(Component* c) {
    if (!c->m_IsLive) return;
    // Off the frame step list and its tasks stopped before its own hook runs.
    c->m_IsLive = false;
    Unlist(c);
    m_Tasks.StopOwnedBy(c);
    c->OnDisable();
}

// Blanks the entry instead of erasing it, so a walk in progress and the stored m_StepIndex of
// other components stay valid.
void Scene::Unlist(Component* c) {
    if (c->m_StepIndex >= 0 && c->m_StepIndex < static_cast<int>(m_StepList.size()) &&
        m_StepList[c->m_StepIndex] == c) {
        m_StepList[c->m_StepIndex] = nullptr;
        m_StepListHasHoles = true;
    }
    c->m_StepIndex = -1;
}

Node* Scene::FindWithTag(std::string_view tag) const {
    std::vector<const Node*> stack;
    // Pushed in reverse so that the first child is popped first, which gives tree order. An
    // inactive or dying node is dropped with its whole subtree.
    for (auto it = m_Root->m_Children.rbegin(); it != m_Root->m_Children.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (!n->m_ActiveInHierarchy || n->m_Destroying) continue;
        if (n->m_Tag == tag) return const_cast<Node*>(n);
        for (auto it = n->m_Children.rbegin(); it != n->m_Children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

// The mark hides the node from FindChild and FindWithTag at once and stops a second queueing, but
// its live components keep getting frame hooks until FlushDestroyed.
void Scene::Destroy(Node* node) {
    if (!node || node->m_Destroying || node == m_Root.get()) return;
    node->m_Destroying = true;
    m_DestroyQueue.emplace_back(node);
    m_DestroyQueueIsNode.push_back(true);
}

void Scene::Destroy(Component* c) {
    if (!c || c->m_Destroying) return;
    // Set before StopLive, so that OnDisable cannot bring the component back to life by enabling
    // it. OnDisable runs within this call; OnDestroy waits for the flush.
    c->m_Destroying = true;
    // It stops running now; its hooks and memory go at the end of the frame.
    StopLive(c);
    m_DestroyQueue.emplace_back(c);
    m_DestroyQueueIsNode.push_back(false);
}

// Accepts a node that is already queued: its handle in the queue then reads as empty and
// FlushDestroyed skips it.
void Scene::DestroyImmediate(Node* node) {
    if (!node || node == m_Root.get()) return;
    DestroyNow(node);
}

void Scene::DestroyImmediate(Component* c) {
    if (!c) return;
    DestroyComponentNow(c);
}

// For a parent P with a child C the order is P OnDisable, C OnDisable, C OnDestroy, P OnDestroy. A
// component that never woke gets no OnDestroy, and m_DestroyHookDone lets DestroyNow call this
// twice without repeating the hook.
void Scene::CallDestroyHooks(Node* node) {
    node->m_Destroying = true;
    for (size_t i = 0; i < node->m_Components.size(); ++i) {
        Component* c = node->m_Components[i].get();
        c->m_Destroying = true;
        StopLive(c);
    }
    for (size_t i = 0; i < node->m_Children.size(); ++i)
        CallDestroyHooks(node->m_Children[i].get());
    for (size_t i = 0; i < node->m_Components.size(); ++i) {
        Component* c = node->m_Components[i].get();
        m_Tasks.StopOwnedBy(c);  // OnDestroy of a sibling may have started one
        if (c->m_Awoken && !c->m_DestroyHookDone) {
            c->m_DestroyHookDone = true;
            c->OnDestroy();
        }
        m_Tasks.StopOwnedBy(c);
    }
}

void Scene::DestroyNow(Node* node) {
    MarkChanged();
    Ref<Node> guard(node);
    CallDestroyHooks(node);
    if (!guard) return;  // a hook destroyed it already
    // Hooks may have added children or components after their siblings ran; give them theirs too.
    CallDestroyHooks(node);
    Node* parent = node->m_Parent;
    if (!parent) return;
    auto& s = parent->m_Children;
    auto it = std::find_if(s.begin(), s.end(), [node](const auto& c) { return c.get() == node; });
    if (it == s.end()) return;
    // Taken out of the parent's list before it is freed, so the list holds no half-destroyed node
    // while destructors run.
    std::unique_ptr<Node> owned = std::move(*it);
    s.erase(it);
    owned.reset();
}

void Scene::DestroyComponentNow(Component* c) {
    MarkChanged();
    Node* node = c->m_Node;
    c->m_Destroying = true;
    StopLive(c);
    Ref<Component> guard(c);
    if (c->m_Awoken && !c->m_DestroyHookDone) {
        c->m_DestroyHookDone = true;
        c->OnDestroy();
    }
    m_Tasks.StopOwnedBy(c);
    if (!guard || !node) return;
    auto& v = node->m_Components;
    auto it = std::find_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; });
    if (it == v.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    v.erase(it);
    owned.reset();
}

// Looks at top nodes only: a marked node deeper down goes with its unmarked top node. Destroy
// merely queues, so the list does not change during the walk.
void Scene::DestroyAllExceptSurvivors() {
    for (size_t i = 0; i < m_Root->m_Children.size(); ++i) {
        Node* n = m_Root->m_Children[i].get();
        if (!n->m_SurviveRestart) Destroy(n);
    }
}

void Scene::StepComponents() {
    // Cleared before the updates, so that a countdown can ask for its next wake-up from this
    // frame's Update.
    if (m_WakeAt >= 0.0 && m_Clock.time >= m_WakeAt) m_WakeAt = -1.0;  // that frame has come
    // The count is fixed here, so components that join during the walk wait for the next frame.
    const size_t count = m_StepList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = m_StepList[i];
        if (!c) continue;
        if (!c->m_Started) {
            c->m_Started = true;
            c->Start();
            // Comparing the entry also covers a Start that disables and re-enables its component:
            // it then sits in a new entry at the end, and this one is blank.
            if (m_StepList[i] != c) continue;  // Start disabled or destroyed it
        }
        c->Update();
    }
}

void Scene::LateStepComponents() {
    const size_t count = m_StepList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = m_StepList[i];
        // Components that joined during this frame's updates are in the list but not started, and
        // are passed over.
        if (c && c->m_Started) c->LateUpdate();
    }
    // Closes the holes in place and keeps the order: A, blank, C becomes A, C, and C's index goes
    // from 2 to 1. This has to wait until no walk is using the indices.
    if (m_StepListHasHoles) {
        size_t w = 0;
        for (size_t r = 0; r < m_StepList.size(); ++r) {
            if (Component* c = m_StepList[r]) {
                c->m_StepIndex = static_cast<int>(w);
                m_StepList[w++] = c;
            }
        }
        m_StepList.resize(w);
        m_StepListHasHoles = false;
    }
}

void Scene::FlushDestroyed() {
    // Destruction hooks may queue more; keep going until the queue is empty.
    while (!m_DestroyQueue.empty()) {
        std::vector<Ref<Object>> queue;
        std::vector<bool> isNode;
        // Both lists are swapped out together to stay parallel; whatever the hooks queue goes into
        // the emptied members and is handled in the next round.
        queue.swap(m_DestroyQueue);
        isNode.swap(m_DestroyQueueIsNode);
        for (size_t i = 0; i < queue.size(); ++i) {
            Object* o = queue[i].Get();
            // Empty when the object has already gone, for example a queued component whose node
            // was destroyed earlier in the batch.
            if (!o) continue;
            if (isNode[i]) {
                DestroyNow(static_cast<Node*>(o));
            } else {
                DestroyComponentNow(static_cast<Component*>(o));
            }
        }
    }
}

void Scene::SendFocus(bool hasFocus) {
    const size_t count = m_StepList.size();
    for (size_t i = 0; i < count; ++i) {
        if (Component* c = m_StepList[i]) c->OnApplicationFocus(hasFocus);
    }
}

}  // namespace Quillmoth
