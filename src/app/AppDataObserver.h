// AppDataObserver.h: the application's observer of the player's state (data/DataObserver.h).
//
// Forwards what the state model reports to the screens: gems, hints and tickets to the counter bar
// (UITopBar's UpdateCash, UpdateHint, UpdateTicket), a payment check that fell short to the shop
// prompt (the toast with bundle text 2046 for gems, 2048 for hints, 2049 for tickets, 0 for any
// other item, then the shop on its package tab), and republishes the advertisement-free flag, the
// purchase-history changes and the new-mail check as class events for the advertisement manager,
// the shop and the lobby navigation to listen to.
// Thread rule: main thread only.
#pragma once

#include "app/ClassEvent.h"
#include "data/DataObserver.h"

namespace Quillmoth {

class AppDataObserver final : public DataObserver {
public:
    void UpdateCash() override;
    void UpdateHint() override;
    void UpdateTicket() override;
    void OnAdRemoveChanged(bool adFree) override { OnAdRemove.Raise(adFree); }
    void OnPurchaseHistoryChanged() override { OnPurchaseHistory.Raise(); }
    void CheckNewMail() override { OnCheckNewMail.Raise(); }
    void ShowShopPrompt(int itemCode) override;

    // The bundle text of the shop prompt's toast for an item.
    static int ShopPromptText(int itemCode);

    static inline ClassEvent<bool> OnAdRemove;     // the advertisement-free flag changed
    static inline ClassEvent<> OnPurchaseHistory;  // the purchase history changed
    static inline ClassEvent<> OnCheckNewMail;     // a mail node was applied
};

}  // namespace Quillmoth
