// SelectItemData.h: one row of the select-box sheet ("Scripts/SELECTITEM"): a box from which the
// player picks a fixed number of entries.
// Thread rule: plain data.
#pragma once

#include <cstdint>
#include <vector>

#include "data/ItemQtyData.h"
#include "platform/record.h"

namespace Quillmoth {

// An entry of a select box or a choice reward: an item (TYPE Item, ITEM_CODE = item) or favor
// (TYPE Favor, ITEM_CODE = character).
struct SelectRewardData {
    QM_NESTED_ENUM(kTYPE, None = 0, Favor = 1, Item = 2)
    int ITEM_CODE = 0;         // item code, or the character for favor
    int QTY = 0;               // quantity
    int64_t DT = 0;            // unused time field of the item form
    kTYPE TYPE = kTYPE::None;  // what the entry grants
    QM_RECORD(SelectRewardData, ITEM_CODE, QTY, DT, TYPE)
    ItemQtyData Item() const { return ItemQtyData{ITEM_CODE, QTY, DT}; }
};

struct SelectItemData {
    int INDEX = 0;                              // item code of the select box
    int SELECT_QTY = 0;                         // entries the player must pick
    int DESC_STRING = 0;                        // content text id of the explanation
    std::vector<SelectRewardData> REWARD_LIST;  // the entries offered
    QM_RECORD(SelectItemData, INDEX, SELECT_QTY, DESC_STRING, REWARD_LIST)
};

}  // namespace Quillmoth
