// UITouchIgnore.h: an invisible layer that swallows touches for a while (during tween moves).
//
// The caller pushes it and sets the duration in the creation callback (UpdateUI); every frame the
// time grows by the frame time and, once it reaches the duration, the blocker pops itself.
// Thread rule: main thread only.
#pragma once

#include "app/SLayer.h"

namespace Quillmoth {

class UITouchIgnore : public SLayer {
public:
    const char* ClassName() const override { return "UITouchIgnore"; }

    // Blocks for `duration` seconds from now.
    void UpdateUI(float duration);

    float m_Duration = 0.0f;  // seconds to block
    float m_Time = 0.0f;      // seconds blocked so far

protected:
    void Update() override;

private:
    bool m_IsPopped = false;  // it asked to be popped
};

}  // namespace Quillmoth
