#include "app/CommonOverlays.h"

#include "app/Initialization.h"
#include "app/PoolManager.h"
#include "meta/UITitle.h"
#include "platform/layout.h"

namespace Quillmoth {

void UINetworkProgress::Initialization() {
    SLayer::Initialization();
    IsTopCheckable = false;  // never the top layer, whatever its depth
    IsEscapeEvent = false;
    Hide();  // shown only while a request waits
}

void UITouchEffect::Show() {
    SObject::Show();
    StartTask(m_Play, Play());
}

Task UITouchEffect::Play() {
    // The spark grows and fades through its layout's tweens or clips; here it only times out.
    co_await WaitSeconds(kDuration);
    PoolManager::Instance()->Push<UITouchEffect>(this);
}

void RegisterAppComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ComponentRegistry::Instance();
    r.Register<UINetworkProgress>("UINetworkProgress");
    r.Register<UIToast>("UIToast");
    r.Register<UIPopUp>("UIPopUp");
    r.Register<UIAssetDirection>("UIAssetDirection");
    r.Register<UITouchEffect>("UITouchEffect");
    r.Register<UITitle>("UITitle");
    r.Register<Initialization>("Initialization");
}

}  // namespace Quillmoth
