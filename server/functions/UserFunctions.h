// UserFunctions.h: the "user" function: sign-in and the account-level actions of a player.
//
// Sign-in (API type 1, GET_ALL), in one transaction on the player: the account must exist and be
// enabled; a player without a state row gets one (the model's new state: the starting inventory,
// costume 0, a server-drawn mission), each starting grant written to the ledger; a valid prologue name
// ("NAME") is stored when the player has none yet; the player-local offset is updated from "LOCAL_DT"
// when its pin ran out; a new session starts: DT := max(now, previous DT + 1). The answer is the whole
// state in its wire form. Failures are callable errors, never an "ERROR" object (the client would
// install it as its state).
//
// Every other type is one PlayerUpdate (session stamp checked, a refusal changes nothing):
//   3  PUZZLE_REWARD   once (PUZZLE_REWARD_DT 0, else 1004), every Puzzle item held (else 1007): sets
//                      PUZZLE_REWARD_DT and sends the server table's Puzzle reward as a mail of type
//                      PuzzleReward, the last MAIL key.
//   4  EQUIP_CLOTHES   "INDEX" a costume held (code 0 always): sets CLOTHES_INDEX; the worn one again
//                      changes nothing.
//   5  SHARE_SNS       "TYPE" "Clothes" (a costume held) or "Illust" (an ending or a character's
//                      replay, cleared in any round); "SNS_TYPE" "Instagram" or "Twitter": once per
//                      picture and network (1004), grants VALUE 30013 / 30014 of the share reward item.
//   6  REVIEW          sets REVIEW once and grants the Review reward; later calls answer it unchanged.
//   7  EXCHANGE_PUZZLE_PIECE  needs VALUE 30030 duplicate pieces (1003); takes them from the pieces
//                      held most first, never the last copy; grants VALUE 30031 of the exchange item.
//   8  TUTORIAL_CLEAR  sets TUTORIAL once; later calls answer it unchanged.
//   12 ATTENDANCE_V2   once per player-local day (1005); "INDEX" row 1 the first time, another row
//                      after (1007, 1002 for no such row); "AD" the number 1 or 0: the row's rewards,
//                      twice with 1; ATTENDANCE = {INDEX, COUNT + 1, DT now}; OBTAIN_ITEM in order.
//   13 ACCOUNT_DROP    deletes the player and the identity account (links, refresh tokens, mail) in
//                      one transaction; answers {}. The ledger stays (append-only, keyed by the random
//                      account id only).
// Type 2 is defined by the client but never sent; the dispatch table refuses it with 1008.
// Thread rule: io threads; the work on the store thread.
#pragma once

#include "functions/CallContext.h"

namespace Quillmoth {

class UserFunctions {
public:
    static boost::asio::awaitable<ApiReply> SignIn(CallContext& call);
    static boost::asio::awaitable<ApiReply> PuzzleReward(CallContext& call);
    static boost::asio::awaitable<ApiReply> EquipClothes(CallContext& call);
    static boost::asio::awaitable<ApiReply> ShareSns(CallContext& call);
    static boost::asio::awaitable<ApiReply> Review(CallContext& call);
    static boost::asio::awaitable<ApiReply> ExchangePuzzlePiece(CallContext& call);
    static boost::asio::awaitable<ApiReply> TutorialClear(CallContext& call);
    static boost::asio::awaitable<ApiReply> Attendance(CallContext& call);
    static boost::asio::awaitable<ApiReply> AccountDrop(CallContext& call);
};

}  // namespace Quillmoth
