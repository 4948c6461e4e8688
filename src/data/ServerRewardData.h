// ServerRewardData.h: one row of the server's reward table ("SERVER_REWARD", under
// gamedata/server/): the rewards the game's tables leave open, by purpose.
//
//   Start            the inventory of a new player (INDEX 0)
//   Clear            clearing direction INDEX
//   ClearType        clearing any direction of kind INDEX (DirectionData::kTYPE) without a Clear row
//   EpisodeReward    the episode reward; REWARD names the item, VALUE 30027 (without an
//                    advertisement) or 30039 (with one) gives the quantity, QTY is not read
//   Puzzle           the completed-puzzle reward (sent as a mail)
//   PuzzleExchange   one exchange of duplicate puzzle pieces; REWARD names the item, VALUE 30031 the
//                    quantity
//   ShareClothes     sharing a costume picture; REWARD names the item, VALUE 30013 the quantity
//   ShareIllust      sharing an illustration; REWARD names the item, VALUE 30014 the quantity
//   Review           having been sent to the store review
// The game does not read this table; the server and quillmoth-check do.
// Thread rule: plain data.
#pragma once

#include <vector>

#include "data/ItemQtyData.h"
#include "platform/record.h"

namespace Quillmoth {

struct ServerRewardData {
    QM_NESTED_ENUM(kTYPE, None = 0, Start = 1, Clear = 2, ClearType = 3, EpisodeReward = 4, Puzzle = 5,
                   PuzzleExchange = 6, ShareClothes = 7, ShareIllust = 8, Review = 9)
    kTYPE TYPE = kTYPE::None;         // the purpose
    int INDEX = 0;                    // direction index (Clear), direction kind (ClearType), else 0
    std::vector<ItemQtyData> REWARD;  // what is granted
    QM_RECORD(ServerRewardData, TYPE, INDEX, REWARD)
};

}  // namespace Quillmoth
