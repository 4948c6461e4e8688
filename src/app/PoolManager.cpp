/*
 * Maps each class to its own PoolObjects and passes pops and clears on to it. A class needs its
 * pool created before the first pop, because a lookup that finds none returns null and builds
 * nothing.
 */
#include "app/PoolManager.h"

namespace Quillmoth {

void PoolManager::Initialization(Enum rootTag) {
    m_DefaultParent = Engine::Current()->GetScene().FindWithTag(rootTag.Name());
}

void PoolManager::CreatePool(std::type_index type, const std::string& path, LayoutTemplatePtr prefab,
                             int count) {
    if (m_Pools.count(type)) return;
    // An empty path (and no template) builds an empty pool.
    const bool buildable = !path.empty() || prefab != nullptr;
    auto pool = std::make_unique<PoolObjects>(path, std::move(prefab), GetNode());
    if (buildable) pool->Grow(count);
    m_Pools.emplace(type, std::move(pool));
}

SObject* PoolManager::Pop(std::type_index type, Node* parent) {
    auto it = m_Pools.find(type);
    if (it == m_Pools.end()) return nullptr;
    return it->second->Pop(parent ? parent : m_DefaultParent.Get());
}

void PoolManager::ClearPool(std::type_index type) {
    auto it = m_Pools.find(type);
    if (it == m_Pools.end()) return;
    // The queue only refers to its widgets, so they are destroyed here before the pool that knows
    // them is erased.
    it->second->Clear();
    m_Pools.erase(it);
}

void PoolManager::Clear() {
    for (auto& [type, pool] : m_Pools)
        pool->Clear();
    m_Pools.clear();
}

void PoolManager::DisposeObject() {
    // Idle widgets hang under this manager's node, so they go before the base class disposes of
    // the manager.
    Clear();
    m_DefaultParent.Reset();
    SingletonGameObject<PoolManager>::DisposeObject();
}

}  // namespace Quillmoth
