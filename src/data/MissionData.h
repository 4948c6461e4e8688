// MissionData.h: one row of the mission sheet ("Scripts/MISSION"): a mission's text, its location
// picture and its weighted rewards.
// Thread rule: plain data.
#pragma once

#include <string>
#include <vector>

#include "data/ItemQtyData.h"
#include "platform/record.h"

namespace Quillmoth {

// A possible reward of a mission: an item with its relative weight.
struct MissionRewardData {
    int ITEM_CODE = 0;  // item code
    int QTY = 0;        // quantity
    int64_t DT = 0;     // unused time field of the item form
    int PROB = 0;       // relative weight
    QM_RECORD(MissionRewardData, ITEM_CODE, QTY, DT, PROB)
    ItemQtyData Item() const { return ItemQtyData{ITEM_CODE, QTY, DT}; }
};

struct MissionData {
    int INDEX = 0;                          // mission id (never 0: 0 means no mission chosen)
    int MISSION_STRING = 0;                 // content text id of the description
    std::string IMAGE_NAME;                 // the location picture
    std::vector<MissionRewardData> REWARD;  // possible rewards
    QM_RECORD(MissionData, INDEX, MISSION_STRING, IMAGE_NAME, REWARD)
};

}  // namespace Quillmoth
