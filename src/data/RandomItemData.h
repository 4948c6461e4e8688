// RandomItemData.h: one row of the random-box sheet ("Scripts/RANDOMITEM"): a box item and the
// items it may yield, with the chances shown to the player.
// Thread rule: plain data.
#pragma once

#include <vector>

#include "platform/record.h"

namespace Quillmoth {

struct ItemProbData {
    int ITEM_CODE = 0;  // item code
    int QTY = 0;        // quantity
    int PROB = 0;       // chance shown to the player
    QM_RECORD(ItemProbData, ITEM_CODE, QTY, PROB)
};

struct RandomItemData {
    int INDEX = 0;                          // the item code of the box (an item of type Random)
    int DESC_STRING = 0;                    // content text id of the description
    std::vector<ItemProbData> REWARD_LIST;  // what it may yield
    QM_RECORD(RandomItemData, INDEX, DESC_STRING, REWARD_LIST)
};

}  // namespace Quillmoth
