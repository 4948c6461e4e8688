// DataObserver.h: how the screens learn of changes to the player's state.
//
// The state model never calls a screen. The application registers one observer (the composition
// root installs it on the game's DataManager; the server installs none) and forwards each call to
// the screen concerned: the counter bar's UpdateCash, UpdateHint and UpdateTicket, the advertisement
// manager's advertisement-free flag, the shop's purchase limits, the lobby navigation's new-mail
// mark, and the shop prompt of a payment check that falls short. Every method defaults to nothing.
// Thread rule: called on the thread that applies the answer (the main thread in the game).
#pragma once

namespace Quillmoth {

class DataObserver {
public:
    virtual ~DataObserver() = default;
    // The held quantity of gems (200), hints (201) or tickets (211) changed in an answer applied
    // with effects.
    virtual void UpdateCash() {}
    virtual void UpdateHint() {}
    virtual void UpdateTicket() {}
    // The advertisement-free flag was set (an item 202 arrived) or cleared (a new sign-in).
    virtual void OnAdRemoveChanged(bool adFree) { (void)adFree; }
    // Records were added to, or the whole of, the purchase history was replaced.
    virtual void OnPurchaseHistoryChanged() {}
    // A "MAIL" node was applied (also an empty one): the lobby re-checks its new-mail mark.
    virtual void CheckNewMail() {}
    // A payment check with the shop prompt fell short of `itemCode`: the shop opens with a toast.
    virtual void ShowShopPrompt(int itemCode) { (void)itemCode; }
};

}  // namespace Quillmoth
