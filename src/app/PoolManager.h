// PoolManager.h: pools of hidden reusable widgets, keyed by class.
//
// Create<T> builds a pool once (later calls for the same class do nothing); Pop<T> takes an instance
// (none when T has no pool), Push<T> returns instances. Idle instances live under the pool manager's
// own node; taken ones go under the default parent (the UI root) or the parent given.
// Thread rule: main thread only.
#pragma once

#include <map>
#include <memory>
#include <typeindex>

#include "app/PoolObjects.h"
#include "platform/SingletonGameObject.h"

namespace Quillmoth {

class PoolManager : public SingletonGameObject<PoolManager> {
public:
    const char* ClassName() const override { return "PoolManager"; }

    // The default parent becomes the node of the object tagged with the member's name.
    void Initialization(Enum rootTag);

    template <class T>
    void Create(const std::string& path, int count) {
        CreatePool(typeid(T), path, nullptr, count);
    }
    template <class T>
    void Create(LayoutTemplatePtr prefab, int count) {
        CreatePool(typeid(T), {}, std::move(prefab), count);
    }
    // With the default parent.
    template <class T>
    T* Pop() {
        return dynamic_cast<T*>(Pop(typeid(T), nullptr));
    }
    // With the parent exactly as given (none: the top of the scene).
    template <class T>
    T* Pop(Node* parent) {
        auto it = m_Pools.find(typeid(T));
        return it == m_Pools.end() ? nullptr : dynamic_cast<T*>(it->second->Pop(parent));
    }
    // By class; an empty parent means the default parent.
    SObject* Pop(std::type_index type, Node* parent);
    template <class T, class... Objects>
    void Push(Objects*... objects) {
        auto it = m_Pools.find(typeid(T));
        if (it == m_Pools.end()) return;
        (it->second->Push(objects), ...);
    }
    template <class T>
    bool HasKey() const {
        return m_Pools.count(typeid(T)) != 0;
    }
    template <class T>
    void Clear() {
        ClearPool(typeid(T));
    }
    void Clear();
    void DisposeObject() override;

    template <class T>
    size_t IdleCount() const {
        auto it = m_Pools.find(typeid(T));
        return it == m_Pools.end() ? 0 : it->second->IdleCount();
    }

private:
    void CreatePool(std::type_index type, const std::string& path, LayoutTemplatePtr prefab, int count);
    void ClearPool(std::type_index type);

    std::map<std::type_index, std::unique_ptr<PoolObjects>> m_Pools;  // by class
    Ref<Node> m_DefaultParent;                                        // the UI root
};

}  // namespace Quillmoth
