// WirePlayerState.h: the player-state model in its wire form, as the server stores and answers it.
//
// Keys and their order follow the user-state record: ACTIVE_DT, CRDT, DT, REVIEW, NAME, PREV_NAME, AD,
// ATTENDANCE, CLOTHES_INDEX, PUZZLE_REWARD_DT, ITEM, USED_ITEM, SELECT, SHARE, MAIL, MISSION, STORY,
// TUTORIAL, IS_DO_NOT_SELL, then PURCHASE. A new player holds the default costume (item 0, one copy,
// which the wardrobe treats as owned) and the table set's starting items, wears costume 0, and has a
// mission drawn by the server (never 0 while the table has missions). Names: trimmed, 1 to 12 code
// points, each an ASCII letter or digit or a letter of a cased or uncased script.
// Thread rule: pure; any thread.
#pragma once

#include "state/PlayerStateModel.h"

namespace Quillmoth {

class WirePlayerState final : public PlayerStateModel {
public:
    static constexpr size_t kMaxNameCodePoints = 12;

    // The top-level keys of the state in answer order (MAIL and the stamps DT, ACTIVE_DT included).
    static const std::vector<std::string_view>& KeyOrder();

    Json NewPlayerState(const ServerTables& tables, int64_t nowMs, uint64_t missionDraw,
                        std::vector<ItemGrant>& grants) const override;
    bool ValidName(std::string_view name, std::string& trimmed) const override;
    // Built from the stored text without a parse: the top-level members are found by one scan and
    // copied in order (the server wrote that text itself; a text that does not scan as an object of
    // members gives an empty answer).
    std::string SignInAnswer(std::string_view state, int64_t sessionDt, int64_t activeDt,
                             const std::vector<MailRow>& mails) const override;
};

}  // namespace Quillmoth
