/*
 * Keeps a map from picture name to particle pool and lends instances out. Create must come before
 * Pop for a name, since Pop does not build a missing pool. The node name set by Pop is the only
 * link back to the pool, so it must stay unchanged while the instance is in use.
 */
#include "presentation/VNParticleManager.h"

#include <algorithm>

#include "platform/log.h"

namespace Quillmoth {

void VNParticleManager::Create(const VNBackgroundParticleData& data, int count) {
    if (data.IMAGE_NAME.empty()) {
        Log::Warning("VNParticleManager: a particle entry without IMAGE_NAME is ignored");
        return;
    }
    if (HasKey(data.IMAGE_NAME)) return;
    const bool buildable = data.PREFAB != nullptr || !data.PREFAB_PATH.empty();
    if (!buildable) {
        Log::Warning("VNParticleManager: the particle entry \"" + data.IMAGE_NAME +
                     "\" has neither PREFAB nor PREFAB_PATH; its pool stays empty");
    }
    auto pool = std::make_unique<PoolObjects>(data.PREFAB_PATH, data.PREFAB, GetNode());
    if (buildable) pool->Grow(std::max(count, 0));
    // An entry without a template is registered too, so HasKey turns true and later calls do not
    // warn again.
    m_DicObject.emplace(data.IMAGE_NAME, std::move(pool));
}

SObject* VNParticleManager::Pop(const std::string& name, Node* parent) {
    auto it = m_DicObject.find(name);
    if (it == m_DicObject.end()) return nullptr;
    SObject* object = it->second->Pop(parent);
    // Push finds the pool again by this name.
    if (object) object->GetNode()->SetName(name);
    return object;
}

bool VNParticleManager::Push(SObject* object) {
    if (!object || !object->GetNode()) return false;
    auto it = m_DicObject.find(object->GetNode()->Name());
    if (it == m_DicObject.end()) return false;
    it->second->Push(object);
    return true;
}

void VNParticleManager::Clear() {
    for (auto& [name, pool] : m_DicObject)
        pool->Clear();
    // From here on Push returns false for instances still in use, and VNParticleObject then
    // destroys its own node.
    m_DicObject.clear();
}

void VNParticleManager::DisposeObject() {
    // Runs first because the idle instances live under the node that the base call destroys.
    Clear();
    SingletonGameObject<VNParticleManager>::DisposeObject();
}

size_t VNParticleManager::IdleCount(const std::string& name) const {
    auto it = m_DicObject.find(name);
    return it == m_DicObject.end() ? 0 : it->second->IdleCount();
}

}  // namespace Quillmoth
