// DirectionData.h: one row of the direction sequence: an episode with its kind, its place in the
// story line and the conditions under which it is offered.
//
// The direction sequence ("Scripts/DIRECTION_SEQ") is a JSON array of these rows in table order;
// every lookup returns the first matching row. Keys are the field names; enumerations are integers.
// Thread rule: plain data.
#pragma once

#include <string>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

struct SceneNumberData {
    int CURRENT = 0;  // the scene number this row is played at
    int NEXT = 0;     // the scene number that follows it
    QM_RECORD(SceneNumberData, CURRENT, NEXT)
};

struct PayData {
    int NEED_INDEX = 0;  // item code
    int NEED_QTY = 0;    // amount
    QM_RECORD(PayData, NEED_INDEX, NEED_QTY)
};

// One condition of a row. A kind outside the table never holds.
struct IfData {
    QM_NESTED_ENUM(kTYPE, None = 0, Favor = 1, Clothes = 2, Story = 3, Character = 4)
    kTYPE NEED_TYPE = kTYPE::None;
    int NEED_INDEX = 0;
    int NEED_QTY = 0;
    QM_RECORD(IfData, NEED_TYPE, NEED_INDEX, NEED_QTY)
};

struct DirectionData {
    QM_NESTED_ENUM(kTYPE, Prologue = 0, Main = 1, Critical = 2, Gift = 3, Ending = 4, Special = 5, Memory = 6,
                   Hidden = 7)
    int INDEX = 0;               // unique number; also the content text code of the episode's name
    std::string DIRECTION_FILE;  // episode file name under "Scripts/Story/"
    SceneNumberData SCENE_NUMBER;
    kTYPE TYPE = kTYPE::Prologue;
    PayData PAY;             // for gift stories: the item that opens the story
    std::vector<IfData> IF;  // conditions; none: always offered
    QM_RECORD(DirectionData, INDEX, DIRECTION_FILE, SCENE_NUMBER, TYPE, PAY, IF)
};

}  // namespace Quillmoth
