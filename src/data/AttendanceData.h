// AttendanceData.h: one row of the attendance sheet ("Scripts/ATTENDANCE"): the character who
// greets, the words and the daily reward. Row 1 is the first-time greeting.
// Thread rule: plain data.
#pragma once

#include <vector>

#include "data/ItemQtyData.h"
#include "platform/record.h"

namespace Quillmoth {

struct AttendanceData {
    int INDEX = 0;                    // row number; 1 is the first-time greeting
    int CHARACTER_CODE = 0;           // the character shown
    int STRING_INDEX = 0;             // content text id of the character's words
    std::vector<ItemQtyData> REWARD;  // rewards; the screen shows the first
    QM_RECORD(AttendanceData, INDEX, CHARACTER_CODE, STRING_INDEX, REWARD)
};

}  // namespace Quillmoth
