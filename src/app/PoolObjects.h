// PoolObjects.h: one pool of hidden reusable widgets of one class.
//
// Idle instances are hidden and kept under the pool's parent in a first-in first-out queue. Taking
// one from an empty pool grows the pool by exactly one instance, from the loaded template when the
// pool has one, else from its template path. Returning an instance hides it and moves it back under
// the pool's parent; it does not dispose it (pooled widgets release their state themselves).
// Thread rule: main thread only.
#pragma once

#include <deque>
#include <string>

#include "platform/SObject.h"
#include "platform/layout.h"

namespace Quillmoth {

class PoolObjects {
public:
    PoolObjects(std::string prefabPath, LayoutTemplatePtr prefab, Node* parent)
        : m_PrefabPath(std::move(prefabPath)), m_PrefabObject(std::move(prefab)), m_Parent(parent) {}

    // Builds `count` idle instances.
    void Grow(int count);
    // The oldest idle instance, attached to `parent` with a neutral transform, still hidden; none
    // when the template builds nothing.
    SObject* Pop(Node* parent);
    void Push(SObject* object);
    // Destroys every idle instance; instances in use are not touched.
    void Clear();
    size_t IdleCount() const { return m_Queue.size(); }

private:
    std::deque<Ref<SObject>> m_Queue;  // idle instances, all hidden, oldest first
    std::string m_PrefabPath;          // template path, when built from a path
    LayoutTemplatePtr m_PrefabObject;  // template, when built from a loaded template
    Ref<Node> m_Parent;                // where idle instances are kept
};

}  // namespace Quillmoth
