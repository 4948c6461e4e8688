// EpisodeSelectData.h: one row of the derived table "EPISODE_SELECT": a direction and the choice
// groups its episode asks, in the order the episode asks them.
//
// The content tools derive it from the episode scripts (a record's SELECT.GROUP_CODE), so the
// server can tell which options belong to which episode; the game itself does not read it.
// Thread rule: plain data.
#pragma once

#include <vector>

#include "platform/record.h"

namespace Quillmoth {

struct EpisodeSelectData {
    int DIRECTION_INDEX = 0;       // the direction row's INDEX
    std::vector<int> GROUP_CODES;  // choice groups its episode asks
    QM_RECORD(EpisodeSelectData, DIRECTION_INDEX, GROUP_CODES)
};

}  // namespace Quillmoth
