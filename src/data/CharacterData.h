// CharacterData.h: one row of the character sheet ("Scripts/CHARACTER"): a character's favor gauge,
// room talk, the episode that unlocks its room and its special replays.
// Thread rule: plain data.
#pragma once

#include <string>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

// The characters (the player is 1).
QM_ENUM(kCHARACTER, Player = 1, Char2 = 2, Char3 = 3, Char4 = 4, Char5 = 5, Char6 = 6)

struct MapScriptData {
    int BASIC = 0;  // content text id of an ordinary room line; 0 for none
    int GIFT = 0;   // content text id of a thank-you line after a gift; 0 for none
    QM_RECORD(MapScriptData, BASIC, GIFT)
};

struct ReplayData {
    std::string IMAGE_NAME;   // texture name of the replay's illustration
    int DIRECTION_INDEX = 0;  // the direction it replays
    QM_RECORD(ReplayData, IMAGE_NAME, DIRECTION_INDEX)
};

struct CharacterData {
    int INDEX = 0;                          // character index (kCHARACTER)
    int MAX_FAVOR = 0;                      // favor at which the gauge is full
    std::vector<MapScriptData> MAP_SCRIPT;  // room talk lines
    int UNLOCK = 0;                         // direction whose clearing unlocks the room
    std::vector<ReplayData> REPLAY;         // special replays
    QM_RECORD(CharacterData, INDEX, MAX_FAVOR, MAP_SCRIPT, UNLOCK, REPLAY)
};

}  // namespace Quillmoth
