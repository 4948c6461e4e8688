// PlayerStateModel.h: the seam between the server and the shared player-state model.
//
// The server stores a player's state as its wire form (the JSON forms of the user state the client
// merges: collections as objects keyed by index, keys in the model's order) and asks the model for the
// three things the sign-in needs: a new player's state with the starting inventory, whether a name is
// acceptable, and the whole-state answer with its keys in order. WirePlayerState is the model the
// server uses.
// Thread rule: implementations are pure; any thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/record.h"
#include "store/Store.h"
#include "tables/ServerTables.h"

namespace Quillmoth {

class PlayerStateModel {
public:
    virtual ~PlayerStateModel() = default;

    // A new player's state (without mail, DT or ACTIVE_DT, which live in their own columns) created at
    // `nowMs`; `missionDraw` picks the first mission among the table's. `grants` receives what was granted.
    virtual Json NewPlayerState(const ServerTables& tables, int64_t nowMs, uint64_t missionDraw,
                                std::vector<ItemGrant>& grants) const = 0;
    // Whether `name` is an acceptable player name after trimming; `trimmed` receives it.
    virtual bool ValidName(std::string_view name, std::string& trimmed) const = 0;
    // The sign-in answer as JSON text: every key of the user state, mail by ascending id. `state` is the
    // stored state's text; an empty result means it could not be read.
    virtual std::string SignInAnswer(std::string_view state, int64_t sessionDt, int64_t activeDt,
                                     const std::vector<MailRow>& mails) const = 0;
};

}  // namespace Quillmoth
