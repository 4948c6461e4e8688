// UITouchEffect.h: the spark where a finger left the screen.
//
// Pooled: GameManager takes one at every touch that ends, places it at the touch point and shows
// it; showing plays its particle effect (and its layout animation, when it has one). Every frame it
// checks whether the particles have finished and, as soon as they have, returns itself to its pool.
// A spark without a particle effect returns after kDuration seconds.
// Thread rule: main thread only.
#pragma once

#include "platform/SObject.h"

namespace Quillmoth {

class Animation;
class ParticleEmitter;

class UITouchEffect : public SObject {
public:
    static constexpr float kDuration = 0.4f;  // seconds a spark without particles shows

    const char* ClassName() const override { return "UITouchEffect"; }
    void BindFields(FieldBinder& b) override;

    void Show() override;
    // Returns it to its pool.
    void DisposeObject() override;

    ParticleEmitter* Particle() const { return m_Particle.Get(); }

protected:
    void Update() override;

private:
    Ref<ParticleEmitter> m_Particle;  // the sparks
    Ref<Animation> m_Animation;       // an optional flash played with them
    float m_Time = 0.0f;              // seconds since it was shown
    bool m_Playing = false;           // shown and not yet returned
};

}  // namespace Quillmoth
