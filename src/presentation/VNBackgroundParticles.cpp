/*
 * Swaps the background's particle effect when the picture changes, borrowing instances from
 * VNParticleManager's pools. The borrowed object's node name tells which picture it belongs to, so
 * no separate key is kept here.
 */
#include "presentation/VNBackgroundParticles.h"

namespace Quillmoth {

void VNBackgroundParticles::OnTextureChanged(const std::string& shownTextureName,
                                             const std::vector<VNBackgroundParticleData>& list,
                                             Node* parentWidgetNode) {
    if (list.empty()) return;
    const VNBackgroundParticleData* entry = nullptr;
    if (!shownTextureName.empty()) {
        for (const VNBackgroundParticleData& e : list) {
            if (e.IMAGE_NAME == shownTextureName) {
                entry = &e;
                break;
            }
        }
    }
    if (!entry) {
        DisposeActive();
        return;
    }
    // Pop named the node after the picture, so an equal name means the effect fits and keeps
    // playing without a restart.
    if (SObject* active = m_Active.Get(); active && active->GetNode()->Name() == entry->IMAGE_NAME) return;

    VNParticleManager* manager = VNParticleManager::Instance();
    if (!manager) return;
    if (!manager->HasKey(entry->IMAGE_NAME)) manager->Create(*entry, 1);
    DisposeActive();
    SObject* object = manager->Pop(entry->IMAGE_NAME, parentWidgetNode);
    if (!object) return;
    object->Show();
    m_Active = object;
}

void VNBackgroundParticles::DisposeActive() {
    SObject* active = m_Active.Get();
    // Cleared before disposing, so the handle is already empty while the object goes back.
    m_Active.Reset();
    // A particle object gives itself back to its pool.
    if (active) active->DisposeObject();
}

}  // namespace Quillmoth
