// ShopData.h: one row of the shop sheet ("Scripts/SHOP"): an entry with its price, its tab and
// place, its purchase limits, what it grants and its sale window.
//
// `ACTIVE` is the only field rewritten at run time: the sale events of the CURRENCYSALE sheet
// switch regular and sale entries on and off (TableManager::CheckSaleShopData).
// Thread rule: plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/ItemQtyData.h"
#include "platform/record.h"

namespace Quillmoth {

struct ShopBonusData {
    QM_NESTED_ENUM(kTYPE, None = 0, Sale = 1)
    kTYPE TYPE = kTYPE::None;  // Sale: the entry shows a sale percentage
    int VALUE = 0;             // the bonus figure shown on the entry (a percentage)
    QM_RECORD(ShopBonusData, TYPE, VALUE)
};

struct ShopData {
    QM_NESTED_ENUM(kTYPE, Goods = 0, Package = 1, Limited = 2, Object = 3, Clothes = 4)
    QM_NESTED_ENUM(kTAB, None = 0, Package = 1, Item = 2)

    int INDEX = 0;                    // entry id; also the content text id of its title
    std::string LOG_NAME;             // analytics label (no game logic reads it)
    float LOG_PRICE = 0.0f;           // list price for analytics (no game logic reads it)
    int ITEM_DESC = 0;                // content text id of the description
    bool ACTIVE = false;              // offered; rewritten by the sale rules
    kTYPE TYPE = kTYPE::Goods;        // kind of entry
    ItemQtyData PAYMENT;              // in-game price; ITEM_CODE 0 = no in-game price
    kTAB TAB = kTAB::None;            // the shop tab that lists it
    int SORT_ORDER = 0;               // place within its tab, ascending
    int IF_INDEX = 0;                 // entry that must have been bought before; 0 for none
    int DAILY_MAX_PURCHASE = 0;       // purchases per local day; 0 = no limit
    int MAX_PURCHASE = 0;             // purchases in total; 0 = no limit
    std::vector<ItemQtyData> REWARD;  // what it grants
    int64_t STDT = 0;                 // sale window start, epoch ms
    int64_t EDDT = 0;                 // sale window end, epoch ms
    ShopBonusData BONUS;              // the bonus badge
    QM_RECORD(ShopData, INDEX, LOG_NAME, LOG_PRICE, ITEM_DESC, ACTIVE, TYPE, PAYMENT, TAB, SORT_ORDER,
              IF_INDEX, DAILY_MAX_PURCHASE, MAX_PURCHASE, REWARD, STDT, EDDT, BONUS)
};

}  // namespace Quillmoth
