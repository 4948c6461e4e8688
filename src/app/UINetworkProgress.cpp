/*
 * Extends the base indicator's subscriptions with the offerwall and advertisement managers, each
 * only if its header is present at compile time; otherwise a message is logged.
 */
#include "app/UINetworkProgress.h"

#if __has_include("shop/TapjoyManager.h")
#include "shop/TapjoyManager.h"
#define QM_BUSY_HAS_TAPJOY_MANAGER 1
#endif
#if __has_include("shop/AppLovinManager.h")
#include "shop/AppLovinManager.h"
#define QM_BUSY_HAS_APPLOVIN_MANAGER 1
#endif

namespace Quillmoth {

void UINetworkProgress::SubscribeSources() {
    // Without this call the download queue and the sign-in would no longer show the indicator.
    UIBaseNetworkProgress::SubscribeSources();
#ifdef QM_BUSY_HAS_TAPJOY_MANAGER
    SubscribeEventOf<TapjoyManager>(kSOURCE::Offerwall, "TapjoyManager");
#else
    LogMissingSource("TapjoyManager");
#endif
#ifdef QM_BUSY_HAS_APPLOVIN_MANAGER
    SubscribeEventOf<AppLovinManager>(kSOURCE::Ads, "AppLovinManager");
#else
    LogMissingSource("AppLovinManager");
#endif
}

}  // namespace Quillmoth
