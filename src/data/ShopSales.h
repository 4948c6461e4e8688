// ShopSales.h: the sale rules that switch shop entries on and off (the ACTIVE flags).
//
// For each SHOP event of the CURRENCYSALE sheet, in sheet order (none in review mode):
//   - inside its window (local wall-clock time): for each pair, when the sale entry exists, the
//     regular entry is hidden while the sale entry may still be bought (total and daily limits),
//     else the sale entry itself is hidden;
//   - outside its window: its sale entries are hidden and every other entry is shown; each expired
//     event rewrites every entry, so the last expired event decides what no valid event touched
//     after it.
// Pairs naming an entry the shop list lacks are skipped. The shop list is a copy the caller owns
// (the game's TableManager, or a server request), so a loaded TableSet is never changed.
// Thread rule: pure function of its arguments.
#pragma once

#include <vector>

#include "data/CurrencySaleData.h"
#include "data/ShopData.h"

namespace Quillmoth {

class PurchaseHistory;
class ServerClock;

class ShopSales {
public:
    static void CheckSaleShopData(std::vector<ShopData>& shops, const std::vector<CurrencySaleData>& sales,
                                  const PurchaseHistory& history, const ServerClock& clock, bool reviewMode);
};

}  // namespace Quillmoth
