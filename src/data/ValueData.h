// ValueData.h: one row of the tuning-value sheet ("Scripts/VALUE"): a key and its value. The keys
// the game reads are the kVALUE_... constants of DataConstants.
// Thread rule: plain data.
#pragma once

#include "platform/record.h"

namespace Quillmoth {

struct ValueData {
    int INDEX = 0;  // key
    int VALUE = 0;  // value
    QM_RECORD(ValueData, INDEX, VALUE)
};

}  // namespace Quillmoth
