// VNParticleObject.h: the component on the root of a background particle template; it is what the
// particle pools of VNParticleManager keep.
//
// Disposing it gives it back to its pool. An instance whose pool is gone (the pools were cleared
// while it was in use) has nowhere to go back to, so it destroys its node instead of staying on
// screen under its last parent.
// Thread rule: main thread only.
#pragma once

#include "platform/SObject.h"

namespace Quillmoth {

class VNParticleObject : public SObject {
public:
    const char* ClassName() const override { return "VNParticleObject"; }
    void DisposeObject() override;
};

}  // namespace Quillmoth
