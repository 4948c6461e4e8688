// StoryRules.h: the story's rules as the server applies them, over one table set and one player.
//
// Pure decisions, no storage: each check returns a refusal (code and reason) or fills a plan the
// handler carries out. The rules follow the game's own story manager where it decides:
//  - the next episode: scene 0 gives the first Prologue row; otherwise, among the rows at the
//    player's scene number that are not Gift rows, those whose conditions all hold, the first with
//    the most conditions (a costume condition means the costume is worn);
//  - a character's route: the first row at the player's scene with a Character tag of that
//    character (the tag always holds; the route's other conditions are not asked, as in the room);
//    a start takes a route only while the player's next episode is a Special step, the one place the
//    room offers routes;
//  - an ending's condition: an Ending or Hidden row whose conditions all hold, a costume condition
//    meaning the costume is owned.
// What the server adds, because the requests do not say it: a story start is classified (next step,
// route, ending, memory, replay) and priced by that class; options are tied to episodes by the
// derived table EPISODE_SELECT; a choice reward is granted once per option per round and never in a
// replay; a critical result is fixed when the episode starts (success: the row has conditions beyond
// character tags, all held).
// Thread rule: pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CallStatus.h"
#include "data/TableSet.h"
#include "story/StoryView.h"

namespace Quillmoth {

struct StoryRefusal {
    RefusalCode code;
    std::string why;
};
using StoryCheck = std::optional<StoryRefusal>;

// How an option is taken, in the order the choice screen decides it (a purchase made is the player's).
enum class OptionPrice { Free, Ad, Paid, Object };

// What a story start does.
struct StartPlan {
    const DirectionData* row = nullptr;
    StartKind kind = StartKind::None;
    PayData price;          // charged when NEED_QTY > 0 (then also recorded as a purchased story)
    bool critical = false;  // a critical row whose conditions held
};

// What a clear does.
struct ClearPlan {
    const DirectionData* row = nullptr;
    StartKind kind = StartKind::None;
    std::vector<int> options;      // the options of the clear, as sent
    std::optional<int> nextScene;  // the new SCENE_NUMBER
    int rewardScene = 0;           // a new REWARD_SCENE_NUMBER when not 0
    std::optional<bool> critical;  // the CRITICAL result to record
    bool ending = false;           // the play-through ends: a new round starts
    std::vector<ItemQtyData> rewards;
};

class StoryRules {
public:
    enum class ClothesMeaning { Worn, Owned };

    static bool Holds(const IfData& condition, const StoryView& player, ClothesMeaning clothes);
    static bool AllHold(const DirectionData& row, const StoryView& player, ClothesMeaning clothes);
    // The next episode for the player, or null.
    static const DirectionData* NextDirection(const TableSet& tables, const StoryView& player);
    // The route of `character` at the player's scene, or null.
    static const DirectionData* RouteOf(const TableSet& tables, const StoryView& player, int character);
    static bool IsEndingCondition(const DirectionData& row, const StoryView& player);

    static const VNSelectData* Option(const TableSet& tables, int selectIndex);
    static OptionPrice PriceOf(const TableSet& tables, const VNSelectData& option);
    // Whether the option belongs to one of the choice groups of the direction's episode.
    static bool InEpisode(const TableSet& tables, int direction, const VNSelectData& option);

    // "story"/5: which start the row is, and its price.
    static StoryCheck PlanStart(const TableSet& tables, const StoryView& player, int direction,
                                StartPlan& plan);
    // "story"/9: the scene number sent must follow the player's Special step.
    static StoryCheck CheckSkip(const TableSet& tables, const StoryView& player, int nextSceneNumber);
    // "story"/3: a priced option of the started episode, not yet bought.
    static StoryCheck CheckSelectBuy(const TableSet& tables, const StoryView& player, int selectIndex,
                                     const VNSelectData*& option);
    // "story"/4: a rewarded option of the started episode whose price is met. Its rewards are granted
    // once per option per round, for one option per choice group of the start, and never in a replay;
    // otherwise the request still succeeds with nothing granted (`grant` false, `why` the reason), so
    // that the choice screen, which waits for this answer, goes on into the branch.
    static StoryCheck CheckSelectReward(const TableSet& tables, const StoryView& player, int selectIndex,
                                        const VNSelectData*& option, bool& grant, std::string& why);
    // "story"/2: a gift the player holds, for a character whose room is open, once per character.
    static StoryCheck CheckGift(const TableSet& tables, const StoryView& player, int itemCode, int character,
                                const ItemData*& item);
    // The "SELECT" of a clear: "" or {"<option>": "<ms>", ..., "DT": "<ms>"}; the options in order.
    static StoryCheck ParseClearSelect(const Json& select, std::vector<int>& options);
    // "story"/11: the clear of the started episode (or of a gift story whose gift was given).
    static StoryCheck PlanClear(const TableSet& tables, const StoryView& player, int direction,
                                const std::vector<int>& options, ClearPlan& plan);
    // The rewards of clearing a row: its own Clear rows, else the ClearType rows of its kind.
    static std::vector<ItemQtyData> ClearRewards(const TableSet& tables, const DirectionData& row);
    // The item of the episode reward (the first EpisodeReward row's first item; gems when none).
    static int EpisodeRewardItem(const TableSet& tables);
};

}  // namespace Quillmoth
