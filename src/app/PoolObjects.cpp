/*
 * Builds widgets from a template, lends them out and takes them back through a queue of
 * references. Pop and Push change a widget's parent as well as its place in the queue, so a widget
 * in use is unknown to the pool until it is pushed.
 */
#include "app/PoolObjects.h"

#include "app/ResourceManager.h"
#include "platform/SDebug.h"

namespace Quillmoth {

void PoolObjects::Grow(int count) {
    for (int i = 0; i < count; ++i) {
        Node* node = m_PrefabObject
                         ? Layout::Instantiate(*m_PrefabObject, m_Parent.Get())
                         : ResourceManager::Instance()->InstantiatePrefab(m_PrefabPath, m_Parent.Get());
        // A failed build ends the loop, so fewer than `count` widgets may be added; Pop checks the
        // queue again after growing for this reason.
        if (!node) return;
        SObject* obj = node->GetComponent<SObject>();
        if (!obj) {
            SDebug::LogWarning("pool: template \"" + m_PrefabPath + "\" has no component to pool");
            node->GetScene().Destroy(node);
            return;
        }
        obj->Hide();
        m_Queue.emplace_back(obj);
    }
}

SObject* PoolObjects::Pop(Node* parent) {
    // Instances destroyed by someone else while idle are dropped from the queue.
    while (!m_Queue.empty() && !m_Queue.front())
        m_Queue.pop_front();
    if (m_Queue.empty()) {
        Grow(1);
        if (m_Queue.empty()) return nullptr;
    }
    SObject* obj = m_Queue.front().Get();
    m_Queue.pop_front();
    Node* n = obj->GetNode();
    n->SetParent(parent, false);
    // A widget may still carry the transform of its last use, so position, scale and rotation are
    // all reset under the new parent.
    n->SetLocalPosition({0, 0, 0});
    n->SetLocalScale({1, 1, 1});
    n->SetLocalEulerAngles({0, 0, 0});
    return obj;
}

void PoolObjects::Push(SObject* object) {
    if (!object || !object->GetNode()) return;
    object->Hide();
    object->GetNode()->SetParent(m_Parent.Get(), false);
    for (const auto& r : m_Queue) {
        if (r.Get() == object) return;  // returned twice: kept once
    }
    m_Queue.emplace_back(object);
}

void PoolObjects::Clear() {
    for (auto& r : m_Queue) {
        // References whose widget is already gone are skipped.
        if (SObject* o = r.Get(); o && o->GetNode()) o->GetNode()->GetScene().DestroyImmediate(o->GetNode());
    }
    m_Queue.clear();
}

}  // namespace Quillmoth
