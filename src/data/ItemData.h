// ItemData.h: one row of the item sheet ("Scripts/ITEM"): an item code with its kind, its name text
// and, for gifts, the character it suits and the favor it gives.
// Thread rule: plain data.
#pragma once

#include "platform/record.h"

namespace Quillmoth {

// The fixed item codes.
QM_ENUM(kITEM, Gem = 200, Hint = 201, AdRemove = 202, Ticket = 211)

struct ItemData {
    QM_NESTED_ENUM(kTYPE, None = 0, Goods = 1, Gift = 2, Object = 3, Clothes = 4, Puzzle = 5, Select = 6,
                   Random = 7)

    kTYPE ITEM_TYPE = kTYPE::None;  // the item's kind
    int ITEM_CODE = 0;              // the item's code
    int ITEM_DESC = 0;              // content text id of the item's name
    int CHAR_CODE = 0;              // the character a gift belongs to; 1 (the player) means any character
    int FAVOR = 0;                  // favor gained when given as a gift
    QM_RECORD(ItemData, ITEM_TYPE, ITEM_CODE, ITEM_DESC, CHAR_CODE, FAVOR)
};

}  // namespace Quillmoth
