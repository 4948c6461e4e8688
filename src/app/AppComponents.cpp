/*
 * Binds the frame's component classes to the names by which the layout loader finds them. The
 * names are plain strings that the compiler does not check against the classes, so a renamed class
 * needs its string looked at too.
 */
#include "app/AppComponents.h"

#include "app/UIAssetDirection.h"
#include "app/UIFade.h"
#include "app/UIItemPopup.h"
#include "app/UINetworkProgress.h"
#include "app/UIPermissionPopup.h"
#include "app/UIPopUp.h"
#include "app/UIPopUpButton.h"
#include "app/UIToast.h"
#include "app/UITopBar.h"
#include "app/UITouchEffect.h"
#include "app/UITouchIgnore.h"
#include "platform/layout.h"

namespace Quillmoth {

void RegisterAppComponents() {
    // A plain flag without a lock, which is enough only because calls come from the main thread.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ComponentRegistry::Instance();
    r.Register<UINetworkProgress>("UINetworkProgress");
    r.Register<UIToast>("UIToast");
    r.Register<UIPopUp>("UIPopUp");
    r.Register<UIPopUpButton>("UIPopUpButton");
    r.Register<UIAssetDirection>("UIAssetDirection");
    r.Register<UITopBar>("UITopBar");
    r.Register<UIItemPopup>("UIItemPopup");
    r.Register<UIFade>("UIFade");
    r.Register<UITouchIgnore>("UITouchIgnore");
    r.Register<UITouchEffect>("UITouchEffect");
    r.Register<UIPermissionPopup>("UIPermissionPopup");
}

}  // namespace Quillmoth
