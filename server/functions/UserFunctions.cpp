/*
 * Carries out sign-in and the account-level actions of a player: costume, sharing, puzzle, review,
 * tutorial, attendance and account removal. SignIn runs its own store transaction, because it may
 * have to create the player row and it starts a new session. The other methods pass a lambda to
 * PlayerUpdate::Run, which gives it the player's state; the lambda returns a refusal or, on
 * success, nullopt. Inside each lambda the checks come before the first edit or grant. The helpers
 * at the top read rewards from the server tables and hold the ownership checks that EquipClothes
 * and ShareSns use.
 */
#include "functions/UserFunctions.h"

#include <algorithm>

#include "Crypto.h"
#include "JsonLimits.h"
#include "data/DataConstants.h"
#include "data/TableSet.h"
#include "data/UserData.h"
#include "functions/PlayerUpdate.h"
#include "state/PlayerClock.h"

namespace Quillmoth {

namespace {

using R = RefusalCode;

// The item codes of a server reward kind, in table order (rows whose REWARD names the item while a
// VALUE key gives the quantity).
std::vector<int32_t> RewardItems(const TableSet& data, ServerRewardData::kTYPE type) {
    // Codes are not made unique: an item named by two entries is returned twice, and a caller that
    // grants per code grants it twice.
    std::vector<int32_t> codes;
    for (const ServerRewardData* row : data.GetServerRewards(type)) {
        for (const ItemQtyData& r : row->REWARD)
            codes.push_back(r.ITEM_CODE);
    }
    return codes;
}

// The rewards of a server reward kind whose rows give both item and quantity, in table order.
std::vector<ItemQtyData> Rewards(const TableSet& data, ServerRewardData::kTYPE type) {
    // The rows' lists are joined end to end; a kind without rows gives an empty list, which the
    // caller has to handle.
    std::vector<ItemQtyData> out;
    for (const ServerRewardData* row : data.GetServerRewards(type))
        out.insert(out.end(), row->REWARD.begin(), row->REWARD.end());
    return out;
}

// A costume the player may wear or share: item 0 always, else an item of type Clothes held.
std::optional<Refusal> CheckCostume(const PlayerUpdate& u, int32_t code) {
    // This test comes first so that the default costume needs neither an item row nor a held copy.
    if (code == DataConstants::kITEM_DEFAULT_COSTUME) return std::nullopt;
    if (u.Data().GetItemType(code) != ItemData::kTYPE::Clothes)
        return PlayerUpdate::Refuse(R::UnknownId, "no costume with that code");
    if (u.Held(code) < 1) return PlayerUpdate::Refuse(R::WrongState, "the costume is not owned");
    return std::nullopt;
}

// An illustration the diary shares: an ending (or the hidden ending) or a character's replay, cleared
// in any round.
std::optional<Refusal> CheckIllust(const PlayerUpdate& u, int32_t index) {
    const TableSet& data = u.Data();
    const DirectionData* row = data.GetDirectionData(index);
    if (!row) return PlayerUpdate::Refuse(R::UnknownId, "no direction with that index");
    // Endings are recognised by the row's type. A replay is not, so every character's REPLAY list
    // is searched for the index as well.
    bool picture = row->TYPE == DirectionData::kTYPE::Ending || row->TYPE == DirectionData::kTYPE::Hidden;
    for (const CharacterData& c : data.m_ListOfCharacterData) {
        for (const ReplayData& r : c.REPLAY)
            picture = picture || r.DIRECTION_INDEX == index;
    }
    if (!picture) return PlayerUpdate::Refuse(R::UnknownId, "the direction has no illustration");
    // The presence of an entry under STORY.CLEAR is what counts; its content, such as the round,
    // is not looked at.
    if (!u.Get({"STORY", "CLEAR", std::to_string(index)}))
        return PlayerUpdate::Refuse(R::WrongState, "the illustration is not collected");
    return std::nullopt;
}

}  // namespace

boost::asio::awaitable<ApiReply> UserFunctions::SignIn(CallContext& call) {
    // An empty name stands for "no usable name" from here on. An invalid name does not refuse the
    // sign-in; it is ignored.
    std::string name;
    if (const auto it = call.params.find("NAME"); it != call.params.end() && !it->is_null()) {
        std::string trimmed;
        if (it->is_string() && call.server.playerModel->ValidName(it->get<std::string>(), trimmed))
            name = trimmed;
    }
    const std::string draw = Crypto::RandomBytes(8);
    // Folds the eight random bytes into one 64-bit number, first byte highest: bytes 1 and 2 alone
    // would give 1 * 256 + 2 = 258. The loop variable is unsigned because a negative char would be
    // sign-extended and set all the higher bits.
    uint64_t missionDraw = 0;
    for (unsigned char c : draw)
        missionDraw = (missionDraw << 8) | c;
    const ServerTables& tables = *call.tables;
    const PlayerStateModel& model = *call.server.playerModel;
    const int64_t now = call.nowMs;
    // The transaction does the storage only; the state's JSON is read and the answer built after it,
    // off the store's thread.
    std::string doc;
    std::vector<MailRow> mails;
    PlayerRow stamps;
    TxnOutcome outcome = co_await call.server.Transact(call.token.uid, [&](StoreTxn& txn) {
        if (auto fault = call.CheckAccount(txn)) return std::move(*fault);
        auto existing = txn.FindPlayer(call.token.uid);
        PlayerRow player;
        // Chooses the write for an existing row: the whole row when the state document changed,
        // otherwise just the stamps. It must be set wherever player.doc is modified, or the change
        // would not be written.
        bool wholeRow = !existing;
        if (existing) {
            player = std::move(*existing);
            if (!name.empty()) {
                // The document is parsed inside the transaction only when a name was sent, which
                // keeps the common sign-in short.
                Json state = JsonLimits::Parse(player.doc, 64);
                if (!state.is_object())
                    return TxnOutcome::Fail(CallStatus::DataLoss, "the stored player state is unreadable");
                // A name already stored wins over the one sent, so a repeated prologue name cannot
                // rename the player.
                if (state.value("NAME", "").empty()) {
                    state["NAME"] = name;
                    player.doc = state.dump(-1, ' ', false, Json::error_handler_t::replace);
                    wholeRow = true;
                }
            }
        } else {
            std::vector<ItemGrant> grants;
            Json state = model.NewPlayerState(tables, now, missionDraw, grants);
            if (!name.empty()) state["NAME"] = name;
            player.uid = call.token.uid;
            player.doc = state.dump(-1, ' ', false, Json::error_handler_t::replace);
            for (const ItemGrant& g : grants) {
                // The ledger total is read from the finished new state, so it is the quantity the
                // player actually starts with.
                const int64_t total = state["ITEM"][std::to_string(g.itemCode)]["QTY"].get<int64_t>();
                txn.AppendLedger({player.uid, call.route, g.itemCode, g.qty, total, now});
            }
        }
        PlayerClock::Update(player.tzOffsetMin, player.tzPinnedUntil, call.localDt, now);
        // The stamp strictly increases even when the clock stands still or steps back: previous
        // 5000 with now 5000 or 4000 gives 5001, while now 9000 gives 9000. Two sessions of a
        // player therefore never share a stamp, and an older session can be told apart.
        player.sessionDt = std::max(now, player.sessionDt + 1);
        if (existing) {
            // The version read earlier is passed along as the expected one, and the row carries
            // its successor. If the write reports failure, the sign-in ends as Aborted instead of
            // overwriting another change.
            const int64_t expected = player.version;
            player.version = expected + 1;
            const bool written =
                wholeRow ? txn.UpdatePlayer(player, expected) : txn.UpdatePlayerStamps(player, expected);
            if (!written) return TxnOutcome::Fail(CallStatus::Aborted, "the player changed during sign-in");
        } else {
            player.version = 1;
            txn.InsertPlayer(player);
        }
        // The order matters: the uid is needed for the mails, and the document must be taken out
        // before the rest of the row is moved into stamps.
        mails = txn.MailsOf(player.uid);
        doc = std::move(player.doc);
        stamps = std::move(player);
        return TxnOutcome{};
    });
    if (outcome.status != CallStatus::Ok) co_return CallContext::FromOutcome(outcome);
    const std::string answer = model.SignInAnswer(doc, stamps.sessionDt, stamps.activeDt, mails);
    // An empty text is the model's sign that the document could not be read. For a sign-in without
    // a name this is where that shows, since the document was not parsed before.
    if (answer.empty())
        co_return ApiReply::CallError(CallStatus::DataLoss, "the stored player state is unreadable");
    co_return CallContext::ResultText(answer);
}

}  // namespace Quillmoth

namespace Quillmoth {

boost::asio::awaitable<ApiReply> UserFunctions::PuzzleReward(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        if (u.Number({"PUZZLE_REWARD_DT"}) != 0)
            return PlayerUpdate::Refuse(R::AlreadyDone, "the puzzle reward was taken");
        const auto pieces = u.Data().GetItemDatas(ItemData::kTYPE::Puzzle);
        // Without this check an empty puzzle would pass the loop below, as no piece could be
        // missing, and the reward would be paid for nothing.
        if (pieces.empty()) return PlayerUpdate::Refuse(R::WrongState, "the tables have no puzzle");
        for (const ItemData* piece : pieces) {
            if (u.Held(piece->ITEM_CODE) < 1)
                return PlayerUpdate::Refuse(R::WrongState, "a piece is missing");
        }
        const std::vector<ItemQtyData> rewards = Rewards(u.Data(), ServerRewardData::kTYPE::Puzzle);
        if (rewards.empty()) return PlayerUpdate::Refuse(R::WrongState, "the tables name no puzzle reward");
        Json reward = Json::array();
        for (const ItemQtyData& r : rewards) {
            // Entries with a quantity of zero or less are left out of the mail.
            if (r.QTY > 0) reward.push_back({{"ITEM_CODE", r.ITEM_CODE}, {"QTY", r.QTY}, {"DT", 0}});
        }
        // The stamp is what the first check of this method reads, so it has to be set in the same
        // update that sends the mail. The items themselves are not granted here; they travel in
        // the mail's REWARD.
        u.Edit({"PUZZLE_REWARD_DT"}) = u.Now();
        u.AddMail({{"TYPE", int(MailData::kTYPE::PuzzleReward)},
                   {"STDT", 0},
                   {"EDDT", 0},
                   {"MAIL_ID", 0},
                   {"OPEN_DT", 0},
                   {"OBTAIN_DT", 0},
                   {"LOCALIZATION", Json::array()},
                   {"REWARD", reward},
                   {"TRANSACTION_ID", ""},
                   {"SHOP_INDEX", ""},
                   {"RESTORE", false},
                   {"PLATFORM", ""}});
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> UserFunctions::EquipClothes(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto code = u.IntParam("INDEX");
        if (!code) return PlayerUpdate::Refuse(R::BadParameter, "\"INDEX\" must be a whole number");
        if (auto refused = CheckCostume(u, *code)) return refused;
        // Wearing the same costume again is a success, not a refusal: the field is shown in the
        // answer without being edited.
        if (u.Number({"CLOTHES_INDEX"}) == *code) {
            u.Show({"CLOTHES_INDEX"});
        } else {
            u.Edit({"CLOTHES_INDEX"}) = *code;
        }
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> UserFunctions::ShareSns(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto type = u.StringParam("TYPE");
        const auto sns = u.StringParam("SNS_TYPE");
        const auto index = u.IntParam("INDEX");
        if (!type || (*type != "Clothes" && *type != "Illust"))
            return PlayerUpdate::Refuse(R::BadParameter, "\"TYPE\" must be \"Clothes\" or \"Illust\"");
        if (!sns || (*sns != "Instagram" && *sns != "Twitter"))
            return PlayerUpdate::Refuse(R::BadParameter, "\"SNS_TYPE\" must be \"Instagram\" or \"Twitter\"");
        if (!index) return PlayerUpdate::Refuse(R::BadParameter, "\"INDEX\" must be a whole number");
        const bool clothes = *type == "Clothes";
        // "INDEX" is an item code for clothes and a direction index for an illustration, so the
        // type decides which check applies.
        if (auto refused = clothes ? CheckCostume(u, *index) : CheckIllust(u, *index)) return refused;
        const std::string kind = clothes ? "CLOTHES" : "ILLUST";
        const std::string key = std::to_string(*index);
        const char* stamp = *sns == "Instagram" ? "INSTAGRAM_DT" : "TWITTER_DT";
        // Each network has its own stamp in the record, for example SHARE.ILLUST."12".TWITTER_DT,
        // so one picture can be rewarded once on each of the two.
        if (u.Number({"SHARE", kind, key, stamp}) != 0)
            return PlayerUpdate::Refuse(R::AlreadyDone, "the picture was shared there before");
        const auto items = RewardItems(
            u.Data(), clothes ? ServerRewardData::kTYPE::ShareClothes : ServerRewardData::kTYPE::ShareIllust);
        // Refused before the record is touched, so a missing reward row does not use up the
        // player's one share.
        if (items.empty()) return PlayerUpdate::Refuse(R::WrongState, "the tables name no share reward");
        Json& record = u.Edit({"SHARE", kind, key});
        // Reads a stamp from the old record, giving 0 when the record is new or the field is
        // absent or not an integer.
        const auto stampOf = [&](const char* name) {
            return record.is_object() && record.contains(name) && record[name].is_number_integer()
                       ? record[name].get<int64_t>()
                       : int64_t(0);
        };
        // The right side is built completely before it is assigned, so stampOf still sees the old
        // record. With INSTAGRAM_DT 5000 stored, sharing to Twitter at 8000 first rebuilds the
        // record with 5000 and 0, then sets TWITTER_DT to 8000. Leaving out the old stamps would
        // allow the other network's reward again.
        record = {{"TYPE", clothes ? 0 : 1},
                  {"INDEX", *index},
                  {"INSTAGRAM_DT", stampOf("INSTAGRAM_DT")},
                  {"TWITTER_DT", stampOf("TWITTER_DT")}};
        record[stamp] = u.Now();
        const int64_t qty = u.Tables().Value(clothes ? DataConstants::kVALUE_SHARE_CLOTHES_REWARD
                                                     : DataConstants::kVALUE_SHARE_ILLUST_REWARD);
        for (const int32_t code : items)
            u.Grant(code, qty, false);
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> UserFunctions::Review(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        // A repeated call succeeds and shows the stored time, but grants nothing.
        if (u.Number({"REVIEW"}) != 0) {
            u.Show({"REVIEW"});
            return std::nullopt;
        }
        u.Edit({"REVIEW"}) = u.Now();
        u.GrantAll(Rewards(u.Data(), ServerRewardData::kTYPE::Review), 1, false);
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> UserFunctions::ExchangePuzzlePiece(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const int64_t need = u.Tables().Value(DataConstants::kVALUE_EXCHANGE_PUZZLE_NEED_PIECE);
        // A price of zero would pass the duplicate check and skip the loop below, giving the
        // reward for free.
        if (need <= 0) return PlayerUpdate::Refuse(R::WrongState, "the tables set no exchange price");
        const auto items = RewardItems(u.Data(), ServerRewardData::kTYPE::PuzzleExchange);
        if (items.empty()) return PlayerUpdate::Refuse(R::WrongState, "the tables name no exchange reward");
        // held is the count at the start and keep the count that will remain; the difference is
        // spent at the end. The planning loop changes keep alone.
        struct Piece {
            int32_t code;
            int64_t held;
            int64_t keep;
        };
        std::vector<Piece> pieces;
        int64_t duplicates = 0;
        for (const ItemData* item : u.Data().GetItemDatas(ItemData::kTYPE::Puzzle)) {
            // A piece listed twice in the tables is counted once; otherwise its copies would be
            // counted and spent twice.
            if (std::any_of(pieces.begin(), pieces.end(),
                            [&](const Piece& p) { return p.code == item->ITEM_CODE; }))
                continue;
            const int64_t held = u.Held(item->ITEM_CODE);
            pieces.push_back({item->ITEM_CODE, held, held});
            // One copy of each piece does not count: held 3 adds 2, held 1 or 0 adds nothing.
            duplicates += std::max<int64_t>(0, held - 1);
        }
        // This check also guarantees that the loop below ends: while something remains to be
        // taken, some pile still holds more than one copy.
        if (duplicates < need) return PlayerUpdate::Refuse(R::NotEnough, "too few duplicate pieces");
        // Lower the highest piles first, level by level, never below one copy; a remainder that does
        // not divide evenly comes from the first piles in table order.
        int64_t remaining = need;
        // Example with piles 5, 3, 1 and a need of 3: the first pass lowers 5 to 3 and leaves 1 to
        // take. The second finds two piles at 3, too many for a full level, so the first of them
        // gives one. The piles end at 2, 3, 1.
        while (remaining > 0) {
            // next is the highest pile below the top. Starting it at 1 keeps the last copy, even
            // when all piles are equal or some are empty.
            int64_t top = 0, next = 1;
            for (const Piece& p : pieces)
                top = std::max(top, p.keep);
            int64_t count = 0;
            for (const Piece& p : pieces) {
                if (p.keep == top) ++count;
                if (p.keep < top) next = std::max(next, p.keep);
            }
            // The whole division gives how many full levels all top piles can drop. The result
            // stops at next, because from there on more piles share the lowering. It equals top
            // when remaining is smaller than count.
            const int64_t level = std::max(next, top - remaining / count);
            if (level < top) {
                for (Piece& p : pieces) {
                    if (p.keep == top) p.keep = level;
                }
                // Cannot go below zero, since the levels dropped are at most remaining / count.
                remaining -= (top - level) * count;
                continue;
            }
            // Reached when remaining is smaller than the number of top piles, so one pass takes
            // the rest, one copy per pile.
            for (Piece& p : pieces) {
                if (remaining == 0) break;
                if (p.keep == top) --p.keep, --remaining;
            }
        }
        // Each piece is spent in one step with its total, however many passes lowered it.
        for (const Piece& p : pieces) {
            if (p.keep < p.held) u.Spend(p.code, p.held - p.keep);
        }
        const int64_t qty = u.Tables().Value(DataConstants::kVALUE_EXCHANGE_PUZZLE_REWARD);
        for (const int32_t code : items)
            u.Grant(code, qty, false);
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> UserFunctions::TutorialClear(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        // The first completion time is kept; a repeated call shows it and does not move it.
        if (u.Number({"TUTORIAL"}) != 0) {
            u.Show({"TUTORIAL"});
        } else {
            u.Edit({"TUTORIAL"}) = u.Now();
        }
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> UserFunctions::Attendance(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto index = u.IntParam("INDEX");
        const auto ad = u.IntParam("AD");
        if (!index) return PlayerUpdate::Refuse(R::BadParameter, "\"INDEX\" must be a whole number");
        if (!ad || (*ad != 0 && *ad != 1))
            return PlayerUpdate::Refuse(R::BadParameter, "\"AD\" must be 1 or 0");
        const int64_t last = u.Number({"ATTENDANCE", "DT"});
        const int32_t offset = u.Row().tzOffsetMin;
        // A stored time of 0 means attendance was never taken. Both times are converted with the
        // current offset, so they are compared as days of the same calendar: at an offset of 540
        // minutes, 14:30 and 15:30 UTC fall on different days.
        if (last != 0 && PlayerClock::LocalDay(last, offset) == PlayerClock::LocalDay(u.Now(), offset))
            return PlayerUpdate::Refuse(R::NotYet, "attendance was taken this local day");
        const bool first = u.Number({"ATTENDANCE", "INDEX"}) == 0;
        // Refuses when exactly one side holds: with a stored INDEX of 0 just row 1 passes, and
        // with a stored 7 row 1 is refused.
        if (first != (*index == 1))
            return PlayerUpdate::Refuse(R::WrongState,
                                        first ? "the first attendance is row 1" : "row 1 is only the first");
        const AttendanceData* row = u.Data().GetAttendanceData(*index);
        if (!row) return PlayerUpdate::Refuse(R::UnknownId, "no attendance row with that index");
        u.GrantAll(row->REWARD, *ad == 1 ? 2 : 1);
        // COUNT is read before the edit, because the assignment below replaces the whole
        // ATTENDANCE object. A stored 4 becomes 5, and the new DT is what the day check reads next
        // time.
        const int64_t count = u.Number({"ATTENDANCE", "COUNT"});
        u.Edit({"ATTENDANCE"}) = {{"INDEX", *index}, {"COUNT", count + 1}, {"DT", u.Now()}};
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> UserFunctions::AccountDrop(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        // Takes no parameter and adds no refusal of its own; the removal is left entirely to
        // PlayerUpdate.
        u.DeleteAccount();
        return std::nullopt;
    });
}

}  // namespace Quillmoth
