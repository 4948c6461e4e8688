#include "presentation/VNParticleObject.h"

#include "presentation/VNParticleManager.h"

namespace Quillmoth {

void VNParticleObject::DisposeObject() {
    Node* node = GetNode();
    if (!node || node->IsDestroying()) return;
    // HasInstance first: disposing during shut-down must not make a new manager.
    if (VNParticleManager::HasInstance() && VNParticleManager::Instance()->Push(this)) return;
    Hide();
    node->Destroy();
}

}  // namespace Quillmoth
