// ItemQtyData.h: an item code with a quantity and a time, the small record shared by shop entries,
// missions, mail, the player's items and reward queues.
// Thread rule: plain data.
#pragma once

#include <cstdint>

#include "platform/record.h"

namespace Quillmoth {

struct ItemQtyData {
    int ITEM_CODE = 0;  // the item's code (200 gems, 201 hints, 211 tickets, ...)
    int QTY = 0;        // quantity
    int64_t DT = 0;     // a time in epoch milliseconds; 0 when not needed
    QM_RECORD(ItemQtyData, ITEM_CODE, QTY, DT)
};

}  // namespace Quillmoth
