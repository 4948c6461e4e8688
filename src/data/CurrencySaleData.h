// CurrencySaleData.h: one row of the sale-event sheet ("Scripts/CURRENCYSALE"): a shop sale (regular
// entries replaced by sale entries during a window) or an offerwall event, with its popup texts.
//
// Windows: SHOP events are written in local wall-clock milliseconds, OFFERWALL events in UTC
// milliseconds; both ends are inclusive. The caller passes both clocks' "now" (ServerClock gives
// them), so the rule needs no global state.
// Thread rule: plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

// The offerwalls by name.
QM_ENUM(kOFFERWALL_TYPE, TAPJOY = 1, CARROT = 2)

struct CurrencyActionData {
    QM_NESTED_ENUM(kTYPE, None = 0, OFFERWALL = 1, SHOP = 2)
    kTYPE TYPE = kTYPE::None;  // a shop sale or an offerwall event
    std::string VALUE;         // for offerwall events the offerwall's name ("TAPJOY", "CARROT")
    QM_RECORD(CurrencyActionData, TYPE, VALUE)
};

struct PopUpScriptData {
    int TITLE = 0;  // content text id of the event popup's title
    int SUB = 0;    // content text id of its subtitle
    QM_RECORD(PopUpScriptData, TITLE, SUB)
};

struct UnixTimeData {
    int64_t STDT = 0;               // window start, epoch ms
    int64_t EDDT = 99999999999999;  // window end, epoch ms
    QM_RECORD(UnixTimeData, STDT, EDDT)
};

// A regular shop entry and the sale entry that replaces it during the event.
struct CurrencyShopData {
    QM_NESTED_ENUM(kTYPE, DEFAULT = 0, SALE = 1)
    int INDEX = 0;       // the regular entry
    int SALE_INDEX = 0;  // the sale entry
    QM_RECORD(CurrencyShopData, INDEX, SALE_INDEX)

    // DEFAULT compares INDEX, SALE compares SALE_INDEX.
    bool IsIndex(kTYPE type, int index) const { return (type == kTYPE::SALE ? SALE_INDEX : INDEX) == index; }
};

struct CurrencySaleData {
    CurrencyActionData ACTION;           // what the event is
    PopUpScriptData POPUP_SCRIPT;        // the event popup's texts
    bool TIMER = false;                  // the popup shows the period
    UnixTimeData UNIXTIME;               // the event window
    std::string IMAGE_NAME;              // sprite name of the banner
    int BUTTON_TEXT = 0;                 // content text id of the popup's button
    std::vector<CurrencyShopData> SHOP;  // the replaced entries (SHOP events)
    QM_RECORD(CurrencySaleData, ACTION, POPUP_SCRIPT, TIMER, UNIXTIME, IMAGE_NAME, BUTTON_TEXT, SHOP)

    // Inside the window: SHOP events against `nowLocal` (local wall-clock ms), OFFERWALL events
    // against `nowUtc`; any other kind compares 0.
    bool IsValidEvent(int64_t nowUtc, int64_t nowLocal) const {
        int64_t now = 0;
        if (ACTION.TYPE == CurrencyActionData::kTYPE::SHOP) now = nowLocal;
        if (ACTION.TYPE == CurrencyActionData::kTYPE::OFFERWALL) now = nowUtc;
        return UNIXTIME.STDT <= now && now <= UNIXTIME.EDDT;
    }
    bool Contains(CurrencyShopData::kTYPE type, int index) const {
        return TryGetShopData(type, index) != nullptr;
    }
    // The first pair that matches, or null.
    const CurrencyShopData* TryGetShopData(CurrencyShopData::kTYPE type, int index) const {
        for (const CurrencyShopData& pair : SHOP) {
            if (pair.IsIndex(type, index)) return &pair;
        }
        return nullptr;
    }
};

}  // namespace Quillmoth
