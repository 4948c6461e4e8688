// VNBackgroundParticles.h: the background layer's particle rule: at most one particle effect is on
// screen, the one that belongs to the picture shown.
//
// OnTextureChanged runs whenever the background picture changes:
//  - an empty configuration list: nothing changes;
//  - no picture shown, or no entry for the picture: the active effect goes back to its pool;
//  - the active effect already belongs to the picture: it is kept as it is;
//  - otherwise the entry's pool is made (one instance) if there is none, the active effect goes back
//    to its pool, and an instance for the picture is taken under the given parent, shown and kept.
// The active effect is held by a weak handle: if something else destroyed it, the next change
// simply takes a new one.
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "presentation/VNParticleManager.h"

namespace Quillmoth {

class VNBackgroundParticles {
public:
    // `shownTextureName`: the picture now shown, "" when none; `parentWidgetNode`: where a new
    // effect goes (the background's picture widget).
    void OnTextureChanged(const std::string& shownTextureName,
                          const std::vector<VNBackgroundParticleData>& list, Node* parentWidgetNode);
    // Gives the active effect back to its pool, if there is one.
    void DisposeActive();
    SObject* Active() const { return m_Active.Get(); }

private:
    Ref<SObject> m_Active;  // the particle effect on screen, if any
};

}  // namespace Quillmoth
