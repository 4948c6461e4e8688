// scene.h: the scene tree: nodes, components and weak handles.
//
// A Scene holds a tree of Nodes. A Node has a name, a tag, an active flag (its own, and the derived
// "active in hierarchy"), ordered children, a local position, scale and rotation (Euler angles in
// degrees), and Components. A node owns its children and its components; code keeps anything for
// later only through Ref<T>, which reads as empty once the object is destroyed.
//
// Component life cycle (the order in which the hooks run, and what may be done inside them):
//   Awake()       once, when the component first finds its node active in the hierarchy (at once in
//                 AddComponent when it is). Other components of the same build may not be awake yet.
//   OnEnable()    each time it becomes enabled and active in the hierarchy; it joins the frame step
//                 list at the end ("in the order they became active").
//   Start()       once, just before its first Update.
//   Update()      once per frame while enabled and active, in frame-step list order.
//   LateUpdate()  once per frame, after every Update and after the tasks were resumed.
//   OnDisable()   each time it stops being enabled and active; its tasks are stopped just before.
//   OnDestroy()   once, when it is destroyed (after OnDisable when it was enabled).
//   OnApplicationFocus(hasFocus)  on active components, when the application loses or regains focus.
// Any hook may create, activate, deactivate or destroy nodes: the frame step list is never erased
// while it is walked (disabled entries are blanked and swept after the frame), components that join
// during a frame step are stepped from the next frame, and Scene::Destroy is deferred to the end of
// the frame. DestroyImmediate must not destroy a component whose hook is running right now.
//
// Idle frames: a front end that draws only when something changed (the desktop window) reads the
// scene's change count after a frame, and rests until the scene next needs a frame when nothing
// changed. Setting a transform, an active or enabled flag, adding, moving or destroying nodes and
// components, and a widget's MarkAsChanged count as changes. Something that runs without changing
// the picture in every frame asks for frames itself (KeepAwake, WakeAfter); waiting tasks are asked
// for the time their wait ends.
//
// Building a tree from a template: inside a Scene::BuildScope, hooks are held back; when the scope
// ends every node built in it is brought to its state in one pass, so every component of the tree
// exists (and its fields are bound) before the first Awake runs.
// Thread rule: main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/geometry.h"
#include "platform/task.h"

namespace Quillmoth {

class Scene;
class Node;
class Component;
class FieldBinder;

// Liveness flag shared between an object and its weak handles.
struct AliveToken {
    bool m_Alive = true;  // false once the object's destructor has run
};

// Base of nodes and components: identity and liveness.
class Object {
public:
    Object() : m_Token(std::make_shared<AliveToken>()) {}
    Object(const Object&) : m_Token(std::make_shared<AliveToken>()) {}  // a copy is a new object
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { m_Token->m_Alive = false; }
    const std::shared_ptr<AliveToken>& Token() const { return m_Token; }

private:
    std::shared_ptr<AliveToken> m_Token;  // shared with every Ref to this object
};

// Weak handle to a node or component: Get() is null once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit, like a pointer
    Ref(T* object) : m_Token(object ? object->Token() : nullptr), m_Ptr(object) {}  // NOLINT
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_Token(o.m_Token), m_Ptr(o.m_Ptr) {}  // NOLINT

    T* Get() const { return (m_Token && m_Token->m_Alive) ? m_Ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() {
        m_Token.reset();
        m_Ptr = nullptr;
    }
    // Two handles are equal when they name the same object (both empty counts as equal).
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    template <class U>
    friend class Ref;
    std::shared_ptr<AliveToken> m_Token;  // the object's liveness flag
    T* m_Ptr = nullptr;                   // the object, valid while the flag says alive
};

// Base of every component. Game components derive from the game's SObject, which derives from this.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& o);  // copies settings only; a copy belongs to no node
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    Node* GetNode() const { return m_Node; }
    Scene* GetScene() const;
    // The user flag; a component runs while it is enabled and its node is active in the hierarchy.
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return m_IsLive; }
    bool IsDestroying() const { return m_Destroying; }

    template <class T>
    T* GetComponent() const;

    // Tasks owned by this component (task.h). Starting a task on a component that is not active
    // and enabled logs a warning and gives an empty handle: it would never be resumed.
    TaskHandle StartTask(Task task);
    void StartTask(TaskHandle& slot, Task task);
    void StopTask(TaskHandle& handle);
    void StopAllTasks();

    // Destroys this component at the end of the frame.
    void Destroy();

    // A copy of this component for Node::Clone; components without a copy return none and are left
    // out of the clone (with a warning). Classes opt in with QM_CLONEABLE(Class).
    virtual std::unique_ptr<Component> CloneComponent() const { return nullptr; }
    // The class name, for messages and the layout loader.
    virtual const char* ClassName() const { return "Component"; }
    // Binds the component's serialized fields by name when it is built from a layout (layout.h).
    // Runs before Awake; references to other nodes of the same layout are resolved by then.
    virtual void BindFields(FieldBinder& /*binder*/) {}

protected:
    // Counts a change of what this component shows in its scene's change count (see "Idle frames").
    void MarkSceneChanged() const;
    // Sets a field that the picture depends on, counting a change when the value differs.
    template <class T>
    void Set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        MarkSceneChanged();
    }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}

private:
    friend class Node;
    friend class Scene;
    friend class TaskScheduler;

    Node* m_Node = nullptr;          // the node this component lives on
    bool m_Enabled = true;           // user flag
    bool m_Awoken = false;           // Awake has run
    bool m_Started = false;          // Start has run
    bool m_IsLive = false;           // OnEnable ran and OnDisable has not run since
    bool m_Destroying = false;       // destruction has begun or is queued
    bool m_DestroyHookDone = false;  // OnDestroy has run
    int m_StepIndex = -1;            // position in the scene's frame step list; -1 when not in it
    int m_TaskCount = 0;             // running tasks owned by this component
};

#define QM_CLONEABLE(Class)                                                   \
    std::unique_ptr<::Quillmoth::Component> CloneComponent() const override { \
        return std::make_unique<Class>(*this);                                \
    }

// A node of the scene tree.
class Node final : public Object {
public:
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    Scene& GetScene() const { return *m_Scene; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    // ---- tree
    // The parent node; none for a node at the top of the scene.
    Node* Parent() const;
    size_t ChildCount() const { return m_Children.size(); }
    Node* Child(size_t index) const { return index < m_Children.size() ? m_Children[index].get() : nullptr; }
    // The first direct child with this name, or none.
    Node* FindChild(std::string_view name) const;
    // A descendant by a path of names separated by "/" ("Panel/Button/Label"), or none.
    Node* Find(std::string_view path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Creates an (active) child node.
    Node* CreateChild(std::string name);
    // Moves this node under `parent` (none: the top of the scene). With worldPositionStays the world
    // position, rotation and scale are kept; otherwise the local ones are. Moving a node under itself
    // or its own descendant is refused with a warning.
    void SetParent(Node* parent, bool worldPositionStays = false);
    bool IsChildOf(const Node* ancestor) const;
    // A deep copy of this node (name, tag, active flag, transform, cloneable components, children)
    // under `parent` (none: the top of the scene).
    Node* Clone(Node* parent = nullptr) const;

    // ---- transform
    Vec3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vec3 p);
    Vec3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(Vec3 s);
    Vec3 LocalEulerAngles() const { return m_LocalEuler; }
    void SetLocalEulerAngles(Vec3 e);
    Mat4 LocalMatrix() const { return Mat4::TRS(m_LocalPosition, m_LocalEuler, m_LocalScale); }
    Mat4 WorldMatrix() const;
    Vec3 WorldPosition() const { return WorldMatrix().Translation(); }
    void SetWorldPosition(Vec3 p);
    // Product of the scales up the tree (exact while no ancestor is rotated).
    Vec3 LossyScale() const;

    // ---- components
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Adds a component made elsewhere (the layout loader's factories); none for none.
    Component* AddComponent(std::unique_ptr<Component> c) { return c ? Attach(std::move(c)) : nullptr; }
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    size_t ComponentCount() const { return m_Components.size(); }
    Component* ComponentAt(size_t i) const {
        return i < m_Components.size() ? m_Components[i].get() : nullptr;
    }

    // ---- life
    // Marks the node to be kept by Scene::DestroyAllExceptSurvivors (a restart of the game).
    void SetSurviveRestart(bool survive) { m_SurviveRestart = survive; }
    bool SurvivesRestart() const { return m_SurviveRestart; }
    bool IsDestroying() const { return m_Destroying; }
    // Destroys this node and its subtree at the end of the frame.
    void Destroy();

private:
    friend class Scene;
    friend class Component;
    Node(Scene* scene, std::string name);
    Component* Attach(std::unique_ptr<Component> c);
    void RecomputeActive();
    void CloneInto(Node* parent) const;

    Scene* m_Scene;                                        // the scene this node belongs to
    Node* m_Parent = nullptr;                              // parent; the scene root for top nodes
    std::string m_Name;                                    // name, used by paths and by Find
    std::string m_Tag;                                     // tag, used by Scene::FindWithTag
    bool m_ActiveSelf = true;                              // own active flag
    bool m_ActiveInHierarchy = true;                       // own flag and every ancestor's
    bool m_SurviveRestart = false;                         // kept when the game restarts
    bool m_Destroying = false;                             // destruction has begun or is queued
    Vec3 m_LocalPosition;                                  // design units, relative to the parent
    Vec3 m_LocalScale{1.0f, 1.0f, 1.0f};                   // factor per axis
    Vec3 m_LocalEuler;                                     // degrees about x, y, z
    std::vector<std::unique_ptr<Node>> m_Children;         // owned, in sibling order
    std::vector<std::unique_ptr<Component>> m_Components;  // owned, in order of addition
};

// The scene: the tree, the frame step list, the tasks, deferred destruction and the clock.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Creates a node at the top of the scene, or under `parent`.
    Node* CreateNode(std::string name, Node* parent = nullptr);
    size_t TopCount() const { return m_Root->ChildCount(); }
    Node* Top(size_t i) const { return m_Root->Child(i); }

    // The first node, active in the hierarchy, with this tag (depth-first, in tree order), or none.
    Node* FindWithTag(std::string_view tag) const;
    // The first component of class T on an active node (depth-first, in tree order), or none.
    template <class T>
    T* FindComponent(bool includeInactive = false) const;

    // Destroys at the end of the frame; a node or component queued twice is destroyed once.
    void Destroy(Node* node);
    void Destroy(Component* component);
    // Destroys now (see the rule at the top of this file).
    void DestroyImmediate(Node* node);
    void DestroyImmediate(Component* component);
    // Queues every top node not marked to survive a restart for destruction.
    void DestroyAllExceptSurvivors();

    // ---- frame phases (called by the engine in its fixed order)
    void StepComponents();
    void ResumeTasks() { m_Tasks.ResumeDue(); }
    void LateStepComponents();
    void FlushDestroyed();
    void SendFocus(bool hasFocus);

    FrameTime& Clock() { return m_Clock; }
    const FrameTime& Clock() const { return m_Clock; }
    TaskScheduler& Tasks() { return m_Tasks; }
    size_t StepListSize() const { return m_StepList.size(); }

    // ---- what the frame loop needs to know to rest (see "Idle frames" at the top of this file)
    // Counts a change of something the picture depends on.
    void MarkChanged() { ++m_Changes; }
    uint64_t ChangeCount() const { return m_Changes; }
    // Asks for the next frame without resting, for something that runs without changing the picture
    // yet (a tween in its delay, a video between two of its frames). Holds for the current frame.
    void KeepAwake() { m_AwakeFrame = m_Clock.frameCount; }
    // Asks for a frame once `gameSeconds` of game time have passed (a countdown kept in Update).
    void WakeAfter(double gameSeconds);
    // Real seconds from now until the scene needs its next frame, from the requests above and the
    // waits of the tasks: 0 for at once, infinity when nothing but input can change anything.
    double SecondsToNextFrame() const;

    // Holds back life-cycle hooks while a tree is built (see the top of this file). Scopes nest.
    class BuildScope {
    public:
        explicit BuildScope(Scene& scene) : m_Scene(scene) { ++m_Scene.m_BuildDepth; }
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& m_Scene;
    };

private:
    friend class Node;
    friend class Component;

    // Brings every component of the subtree to the state its flags ask for.
    void Sync(Node* node);
    void SyncComponent(Component* c);
    void Unlist(Component* c);
    // A live component stops being live: unlisted, tasks stopped, then OnDisable.
    void StopLive(Component* c);
    void DestroyNow(Node* node);
    void DestroyComponentNow(Component* c);
    void CallDestroyHooks(Node* node);
    template <class T>
    static T* FindComponentIn(const Node* node, bool includeInactive);

    FrameTime m_Clock;                        // set by the engine before each frame
    TaskScheduler m_Tasks{&m_Clock};          // tasks of every component of this scene
    std::unique_ptr<Node> m_Root;             // invisible root; its children are the top nodes
    std::vector<Component*> m_StepList;       // live components, in order of becoming live
    bool m_StepListHasHoles = false;          // some entries were blanked and must be swept
    std::vector<Ref<Object>> m_DestroyQueue;  // nodes and components to destroy after the frame
    std::vector<bool> m_DestroyQueueIsNode;   // parallel to m_DestroyQueue: node (true) or component
    int m_BuildDepth = 0;                     // open BuildScopes
    std::vector<Ref<Node>> m_BuildPending;    // nodes to bring to their state when the scope ends
    uint64_t m_Changes = 0;                   // changes of what the picture depends on
    int64_t m_AwakeFrame = -1;                // frame in which KeepAwake was last asked for
    double m_WakeAt = -1.0;                   // game time of the earliest WakeAfter; < 0: none
};

// ---- template definitions -----------------------------------------------------------------------

inline void Component::MarkSceneChanged() const {
    if (m_Node) m_Node->GetScene().MarkChanged();
}

template <class T>
T* Component::GetComponent() const {
    return m_Node ? m_Node->GetComponent<T>() : nullptr;
}

template <class T, class... Args>
T* Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component class");
    return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& c : m_Components) {
        if (c->m_Destroying) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    return Scene::FindComponentIn<T>(this, includeInactive);
}

template <class T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_ActiveInHierarchy) return;
    for (const auto& c : m_Components) {
        if (c->m_Destroying) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const auto& child : m_Children)
        child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n && n->m_Parent; n = n->m_Parent) {
        if (T* t = n->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* Scene::FindComponentIn(const Node* node, bool includeInactive) {
    if (!includeInactive && !node->m_ActiveInHierarchy) return nullptr;
    if (T* t = node->GetComponent<T>()) return t;
    for (const auto& child : node->m_Children) {
        if (T* t = FindComponentIn<T>(child.get(), includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
T* Scene::FindComponent(bool includeInactive) const {
    for (const auto& top : m_Root->m_Children) {
        if (T* t = FindComponentIn<T>(top.get(), includeInactive)) return t;
    }
    return nullptr;
}

}  // namespace Quillmoth
