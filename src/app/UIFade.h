// UIFade.h: the fade to black before a screen switch.
//
// Pushed by the screen that switches, with the switch as its dispose action. From Initialization on,
// the full-screen sprite's alpha grows linearly from 0 to 1 over kDURING seconds of frame time; when
// it reaches 1 the fade pops itself, which runs the dispose action. It never fades back: the next
// screen takes its place. While it shows it covers the screen, swallows touches, and, as the top
// layer, makes the story ignore taps.
// Thread rule: main thread only.
#pragma once

#include "app/SLayer.h"

namespace Quillmoth {

class Sprite;

class UIFade : public SLayer {
public:
    UIFade() : kDURING(1.5f) {}
    const char* ClassName() const override { return "UIFade"; }
    void BindFields(FieldBinder& b) override;

    void Initialization() override;

    float Time() const { return m_Time; }
    Sprite* Background() const { return m_SpriteBG.Get(); }

    const float kDURING;                            // seconds from clear to black
    static constexpr float kEND_TOLERANCE = 1e-4f;  // seconds short of kDURING that still end the fade

protected:
    void Update() override;

private:
    Ref<Sprite> m_SpriteBG;  // the full-screen black sprite
    float m_Time = 0.0f;     // seconds since the fade began
    bool m_Running = false;  // Initialization ran and the fade has not popped itself yet
};

}  // namespace Quillmoth
