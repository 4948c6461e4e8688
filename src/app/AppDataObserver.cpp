/*
 * Passes changes of the player's state on to the counter bar and answers a shortage with a toast
 * followed by the shop. Nothing is stored here; each call looks up its manager afresh.
 */
#include "app/AppDataObserver.h"

#include "app/GameManager.h"
#include "app/OverlaySupport.h"
#include "app/PoolManager.h"
#include "app/UIToast.h"
#include "app/UITopBar.h"
#include "platform/SDebug.h"

namespace Quillmoth {

void AppDataObserver::UpdateCash() {
    GameManager::Instance()->Notify<UITopBar>(UITopBar::kNOTIFY::UpdateCash);
}

void AppDataObserver::UpdateHint() {
    GameManager::Instance()->Notify<UITopBar>(UITopBar::kNOTIFY::UpdateHint);
}

void AppDataObserver::UpdateTicket() {
    GameManager::Instance()->Notify<UITopBar>(UITopBar::kNOTIFY::UpdateTicket);
}

// The result is a text number, not a price or an item code; 0 stands for an item without a prompt
// of its own.
int AppDataObserver::ShopPromptText(int itemCode) {
    switch (itemCode) {
        case 200:
            return 2046;
        case 201:
            return 2048;
        case 211:
            return 2049;
        default:
            return 0;
    }
}

void AppDataObserver::ShowShopPrompt(int itemCode) {
    if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) {
        toast->Show(ShopPromptText(itemCode), nullptr, 0.0f, false);
    } else {
        SDebug::LogWarning("AppDataObserver: no toast pool; the shortage of an item is not shown");
    }
    // Outside the if/else, so the shop opens even when no toast could be taken from the pool.
    OverlaySupport::OpenShop(OverlaySupport::kSHOP_NOTIFY::ShowPackage);
}

}  // namespace Quillmoth
