// StoryFunctions.h: the "story" function: what the player may start, buy, choose, clear and collect.
//
// Every type is one PlayerUpdate (session stamp checked; a refusal changes nothing and says why in
// the log and its code). The rules are StoryRules'; here they are carried out on the stored state:
//   2  SEND_GIFT        "ITEM_CODE" a Gift item held, "CHARACTER_INDEX" a character whose room is open
//                       in this round and whom the gift suits, once per character (1004): spends it,
//                       raises FAVOR by the item's FAVOR, lists it in GIFT; opens the item's gift story.
//   3  SELECT_BUY       "INDEX" a priced option of the started episode, not bought (1004), price held
//                       (1003): spends it, records PURCHASE_SELECT (kept across rounds).
//   4  SELECT_REWARD    "INDEX" a rewarded option of the started episode whose price is met: grants its
//                       rewards (items; favor for TYPE 1) once per option per round, one option per
//                       choice of a start, never in a replay; answers STORY.SELECT_REWARD, the list of
//                       what was granted in table order (empty when nothing was, so the choice goes on).
//   5  START            "INDEX" a direction the player may start (next step, route, ending, memory,
//                       replay; else 1007): routes and memories not bought charge their PAY and record
//                       PURCHASE_STORY; the start is remembered for the requests of the episode.
//   6  INPUT_NAME       "NAME" valid by the name rule: sets NAME.
//   7  RESET            a new round: ROUND + 1, SCENE_NUMBER and REWARD_SCENE_NUMBER 0, CRITICAL null;
//                       clears, purchases, favor and gifts are kept.
//   8  USE_HINT         spends one hint (201).
//   9  SKIP             "NEXT_SCENE_NUMBER" the scene after the player's Special step: sets SCENE_NUMBER.
//   10 OBTAIN_EPISODE_REWARD  "AD" the number 1 or 0, a reward waiting (1004): grants VALUE 30039 (1)
//                       or 30027 (0) of the episode reward item, REWARD_SCENE_NUMBER 0.
//   11 CLEAR_V2         "INDEX" the started episode (or a gift story after its gift), not cleared in this
//                       round (1004), "SELECT" its own options: CLEAR and the player's SELECT list, the
//                       next scene and the episode reward for a step of the story line, the critical
//                       result, the clear rewards (OBTAIN_ITEM in order); an ending moves NAME to
//                       PREV_NAME and starts a new round as RESET does.
// Type 1 is defined by the client but never sent; the dispatch table refuses it with 1008.
// Thread rule: io threads; the work on the store thread.
#pragma once

#include "functions/CallContext.h"

namespace Quillmoth {

class StoryFunctions {
public:
    static boost::asio::awaitable<ApiReply> SendGift(CallContext& call);
    static boost::asio::awaitable<ApiReply> SelectBuy(CallContext& call);
    static boost::asio::awaitable<ApiReply> SelectReward(CallContext& call);
    static boost::asio::awaitable<ApiReply> Start(CallContext& call);
    static boost::asio::awaitable<ApiReply> InputName(CallContext& call);
    static boost::asio::awaitable<ApiReply> Reset(CallContext& call);
    static boost::asio::awaitable<ApiReply> UseHint(CallContext& call);
    static boost::asio::awaitable<ApiReply> Skip(CallContext& call);
    static boost::asio::awaitable<ApiReply> ObtainEpisodeReward(CallContext& call);
    static boost::asio::awaitable<ApiReply> Clear(CallContext& call);
};

}  // namespace Quillmoth
