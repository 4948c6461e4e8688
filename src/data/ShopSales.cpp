/*
 * Applies currency sale events to the ACTIVE flags of a shop list, using one reading of the clock
 * for the whole pass. Events are handled in the order given and write to the same flags, so a
 * later event can undo an earlier one.
 */
#include "data/ShopSales.h"

#include <unordered_map>
#include <unordered_set>

#include "data/PurchaseHistory.h"
#include "data/ServerClock.h"

namespace Quillmoth {

void ShopSales::CheckSaleShopData(std::vector<ShopData>& shops, const std::vector<CurrencySaleData>& sales,
                                  const PurchaseHistory& history, const ServerClock& clock, bool reviewMode) {
    if (reviewMode) return;
    // Maps an index to its first position; emplace ignores later duplicates. The pointers handed
    // out by find stay valid because the list is never resized here.
    std::unordered_map<int, size_t> first;
    for (size_t i = 0; i < shops.size(); ++i)
        first.emplace(shops[i].INDEX, i);
    auto find = [&](int index) -> ShopData* {
        auto it = first.find(index);
        return it == first.end() ? nullptr : &shops[it->second];
    };
    const int64_t nowUtc = clock.GetCurrentTime();
    const int64_t nowLocal = clock.ToLocal(nowUtc);
    for (const CurrencySaleData& sale : sales) {
        if (sale.ACTION.TYPE != CurrencyActionData::kTYPE::SHOP) continue;
        if (sale.IsValidEvent(nowUtc, nowLocal)) {
            for (const CurrencyShopData& pair : sale.SHOP) {
                ShopData* saleEntry = find(pair.SALE_INDEX);
                if (!saleEntry) continue;
                if (history.IsWithinLimits(*saleEntry, nowUtc, clock)) {
                    if (ShopData* regular = find(pair.INDEX)) regular->ACTIVE = false;
                } else {
                    saleEntry->ACTIVE = false;
                }
            }
        } else {
            std::unordered_set<int> saleIndexes;
            for (const CurrencyShopData& pair : sale.SHOP)
                saleIndexes.insert(pair.SALE_INDEX);
            // Also sets ACTIVE on entries no pair names, including a regular entry that an earlier
            // valid event has just hidden.
            for (ShopData& shop : shops)
                shop.ACTIVE = saleIndexes.count(shop.INDEX) == 0;
        }
    }
}

}  // namespace Quillmoth
