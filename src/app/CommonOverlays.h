// CommonOverlays.h: the common overlays start-up creates: the busy indicator, toasts, the message
// popup, the touch spark and the asset fly-up.
//
// What start-up needs of them: classes that their templates build and that pools and the registry
// hold. The busy indicator starts hidden and is never the top layer; the touch spark plays for a
// moment and goes back to its pool. Their full behaviour (popup buttons and queue, toast stacking,
// the spinner's delay, fly-ups) comes with the popup issue of this wave.
// Thread rule: main thread only.
#pragma once

#include "app/SObject.h"

namespace Quillmoth {

class UINetworkProgress : public SLayer {
public:
    const char* ClassName() const override { return "UINetworkProgress"; }
    void Initialization() override;
};

class UIToast : public SObject {
public:
    const char* ClassName() const override { return "UIToast"; }
};

class UIPopUp : public SLayer {
public:
    const char* ClassName() const override { return "UIPopUp"; }
};

class UIAssetDirection : public SObject {
public:
    const char* ClassName() const override { return "UIAssetDirection"; }
};

// A short spark where a finger left the screen; it returns itself to its pool when it has played.
class UITouchEffect : public SObject {
public:
    const char* ClassName() const override { return "UITouchEffect"; }
    static constexpr float kDuration = 0.4f;  // seconds the spark shows
    void Show() override;

private:
    Task Play();
    TaskHandle m_Play;  // the running spark
};

// Registers the application frame's component classes with the layout loader.
void RegisterAppComponents();

}  // namespace Quillmoth
