/*
 * Decides whether a story request is allowed, by matching table rows against one player's
 * StoryView. An empty StoryCheck means yes, and the out-parameters then tell the handler what to
 * carry out; after a refusal they may be half filled. PlanStart and CheckSkip both build on
 * NextDirection, the option checks need a started episode, and PlanClear reads back the kind and
 * critical result fixed at the start. Rows are handed out as pointers into the TableSet, so the
 * tables must outlive the plans.
 */
#include "story/StoryRules.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace Quillmoth {

namespace {

using kTYPE = DirectionData::kTYPE;

StoryCheck Refuse(RefusalCode code, std::string why) {
    return StoryRefusal{code, std::move(why)};
}

std::string Dir(int index) {
    return "direction " + std::to_string(index);
}

bool IsEndingType(kTYPE type) {
    return type == kTYPE::Ending || type == kTYPE::Hidden;
}

// Holds accepts a Character tag in every case, so a row with tags alone has nothing to succeed at.
// An empty condition list gives false too.
bool HasRealCondition(const DirectionData& row) {
    return std::any_of(row.IF.begin(), row.IF.end(),
                       [](const IfData& c) { return c.NEED_TYPE != IfData::kTYPE::Character; });
}

// A reward list may consist of empty entries; such a list counts as no reward.
bool HasRewards(const VNSelectData& option) {
    return std::any_of(option.REWARD.begin(), option.REWARD.end(),
                       [](const VNRewardData& r) { return !r.IsEmpty(); });
}

// Whether the row is a route: some character's route at the player's scene is this row.
bool IsRoute(const TableSet& tables, const StoryView& player, const DirectionData& row) {
    // RouteOf does not look at the row's type, so Gift rows are ruled out here.
    if (row.TYPE == kTYPE::Gift) return false;
    for (const IfData& c : row.IF) {
        // Carrying the tag is not enough: if two rows at the scene are tagged with character 3,
        // only the first in the table is the route. The comparison is by address, so `row` must
        // come from the same table list.
        if (c.NEED_TYPE == IfData::kTYPE::Character &&
            StoryRules::RouteOf(tables, player, c.NEED_INDEX) == &row)
            return true;
    }
    return false;
}

// A decimal int32 key ("12", "-3").
std::optional<int> DecimalKey(std::string_view text) {
    // The longest int32, "-2147483648", has 11 characters.
    if (text.empty() || text.size() > 11) return std::nullopt;
    // Each number gets one spelling: "0" passes, while "007", "-0" and "-05" are refused.
    // Otherwise two different keys could name the same option.
    if (text.size() > 1 && (text[0] == '0' || (text[0] == '-' && text[1] == '0'))) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12a" stops before the end and "99999999999" is out of range; both give no key.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

bool StoryRules::Holds(const IfData& condition, const StoryView& player, ClothesMeaning clothes) {
    switch (condition.NEED_TYPE) {
        case IfData::kTYPE::Favor:
            return player.Favor(condition.NEED_INDEX) >= condition.NEED_QTY;
        case IfData::kTYPE::Clothes:
            // Worn compares the costume's index and ignores NEED_QTY; Owned asks for the quantity
            // held. The same condition can thus hold for an ending and fail for a next step.
            return clothes == ClothesMeaning::Worn ? player.ClothesIndex() == condition.NEED_INDEX
                                                   : player.Held(condition.NEED_INDEX) >= condition.NEED_QTY;
        case IfData::kTYPE::Story:
            // A clear from an earlier round still satisfies the condition, unlike the room check
            // in CheckGift.
            return player.ClearedAnyRound(condition.NEED_INDEX);
        case IfData::kTYPE::Character:
            return true;
        default:
            // A condition type not handled above fails, which keeps its row closed wherever
            // AllHold is asked.
            return false;
    }
}

// A row without conditions holds, so it can serve as the fallback episode of its scene.
bool StoryRules::AllHold(const DirectionData& row, const StoryView& player, ClothesMeaning clothes) {
    return std::all_of(row.IF.begin(), row.IF.end(),
                       [&](const IfData& c) { return Holds(c, player, clothes); });
}

const DirectionData* StoryRules::NextDirection(const TableSet& tables, const StoryView& player) {
    const int scene = player.SceneNumber();
    const DirectionData* best = nullptr;
    for (const DirectionData& row : tables.m_ListOfDirectionData) {
        // At scene 0 neither the conditions nor the row's scene number are asked. Without a
        // Prologue row the result is null.
        if (scene == 0) {
            if (row.TYPE == kTYPE::Prologue) return &row;
            continue;
        }
        if (row.SCENE_NUMBER.CURRENT != scene || row.TYPE == kTYPE::Gift) continue;
        if (!AllHold(row, player, ClothesMeaning::Worn)) continue;
        // The strict comparison keeps the earlier row on a tie: held rows with 0, 2 and 2
        // conditions give the second one. Character tags count here as well, so one Favor
        // condition plus one tag makes 2. Table order is therefore part of the rule.
        if (!best || row.IF.size() > best->IF.size()) best = &row;
    }
    return best;
}

const DirectionData* StoryRules::RouteOf(const TableSet& tables, const StoryView& player, int character) {
    const int scene = player.SceneNumber();
    for (const DirectionData& row : tables.m_ListOfDirectionData) {
        if (row.SCENE_NUMBER.CURRENT != scene) continue;
        for (const IfData& c : row.IF) {
            if (c.NEED_TYPE == IfData::kTYPE::Character && c.NEED_INDEX == character) return &row;
        }
    }
    return nullptr;
}

// The scene number is not compared, so an ending from any scene passes once its conditions hold.
// PlanStart limits when this is asked.
bool StoryRules::IsEndingCondition(const DirectionData& row, const StoryView& player) {
    return IsEndingType(row.TYPE) && AllHold(row, player, ClothesMeaning::Owned);
}

const VNSelectData* StoryRules::Option(const TableSet& tables, int selectIndex) {
    for (const VNSelectData& option : tables.m_ListOfSelectData) {
        if (option.SELECT_INDEX == selectIndex) return &option;
    }
    return nullptr;
}

// The order of the tests decides: an option with AD set is Ad even if PAY is filled. Free needs
// both PAY fields at 0, so an item with quantity 0 is still Object or Paid, depending on the
// item's type.
OptionPrice StoryRules::PriceOf(const TableSet& tables, const VNSelectData& option) {
    if (option.AD) return OptionPrice::Ad;
    if (option.PAY.NEED_INDEX == 0 && option.PAY.NEED_QTY == 0) return OptionPrice::Free;
    if (tables.GetItemType(option.PAY.NEED_INDEX) == ItemData::kTYPE::Object) return OptionPrice::Object;
    return OptionPrice::Paid;
}

// The link is the option's group code, not its index. A direction without an episode row has no
// options at all.
bool StoryRules::InEpisode(const TableSet& tables, int direction, const VNSelectData& option) {
    const EpisodeSelectData* episode = tables.GetEpisodeSelect(direction);
    return episode && std::find(episode->GROUP_CODES.begin(), episode->GROUP_CODES.end(),
                                option.GROUP_CODE) != episode->GROUP_CODES.end();
}

// The order of the cases is the classification, and the first match wins. A row cleared in an
// earlier round that is the next step again must become NextStep, not Replay, because PlanClear
// refuses to save a replay.
StoryCheck StoryRules::PlanStart(const TableSet& tables, const StoryView& player, int direction,
                                 StartPlan& plan) {
    const DirectionData* row = tables.GetDirectionData(direction);
    if (!row) return Refuse(RefusalCode::UnknownId, "no " + Dir(direction));
    plan = StartPlan{};
    plan.row = row;
    const DirectionData* next = NextDirection(tables, player);
    // Routes are offered by the room's special choice, which opens only at a Special step.
    const bool route = next && next->TYPE == kTYPE::Special && IsRoute(tables, player, *row);
    // `row` is not null here, so a player without a next episode cannot match by two nulls. The
    // test compares addresses, as IsRoute does.
    if (row == next || route) {
        // A row that is both the next step and a route is started as NextStep but still priced as
        // a route. A plain next step costs nothing, whatever its PAY says.
        plan.kind = row == next ? StartKind::NextStep : StartKind::Route;
        if (route && row->PAY.NEED_QTY > 0 && !player.PurchasedStory(direction)) plan.price = row->PAY;
        // For a next step the conditions are known to hold already; for a route they were not
        // asked, so AllHold matters there. PlanClear later copies this result instead of testing
        // again, so favor or costume changes during the episode do not alter it.
        plan.critical = row->TYPE == kTYPE::Critical && HasRealCondition(*row) &&
                        AllHold(*row, player, ClothesMeaning::Worn);
        return std::nullopt;
    }
    // Once the next step is an ending, the player may start any Ending or Hidden row whose
    // conditions hold, not just the one NextDirection picked. The price stays empty.
    if (next && IsEndingType(next->TYPE) && IsEndingCondition(*row, player)) {
        plan.kind = StartKind::Ending;
        return std::nullopt;
    }
    if (row->TYPE == kTYPE::Memory) {
        // A purchase opens the memory for good: neither conditions nor price are asked again. If
        // it is not bought and the conditions fail, control falls through, so a memory cleared
        // before can still start as a Replay.
        if (player.PurchasedStory(direction)) {
            plan.kind = StartKind::Memory;
            return std::nullopt;
        }
        if (AllHold(*row, player, ClothesMeaning::Worn)) {
            plan.kind = StartKind::Memory;
            if (row->PAY.NEED_QTY > 0) plan.price = row->PAY;
            return std::nullopt;
        }
    }
    if (player.ClearedAnyRound(direction)) {
        plan.kind = StartKind::Replay;
        return std::nullopt;
    }
    return Refuse(RefusalCode::WrongState, Dir(direction) + " is not open to the player (scene " +
                                               std::to_string(player.SceneNumber()) + ")");
}

StoryCheck StoryRules::CheckSkip(const TableSet& tables, const StoryView& player, int nextSceneNumber) {
    const DirectionData* next = NextDirection(tables, player);
    if (!next) return Refuse(RefusalCode::WrongState, "the player has no next episode to skip");
    if (next->TYPE != kTYPE::Special)
        return Refuse(RefusalCode::WrongState,
                      "the next episode, " + Dir(next->INDEX) + ", is not a Special step");
    // With a Special row going from scene 4 to scene 5, only 5 is accepted. Since the next step is
    // worked out from the player's current scene, a request repeated after the scene has moved is
    // measured against the new step.
    if (nextSceneNumber != next->SCENE_NUMBER.NEXT) {
        return Refuse(RefusalCode::WrongState,
                      "scene " + std::to_string(nextSceneNumber) + " does not follow " + Dir(next->INDEX) +
                          " (its next scene is " + std::to_string(next->SCENE_NUMBER.NEXT) + ")");
    }
    return std::nullopt;
}

namespace {

// The started episode an option request belongs to.
StoryCheck StartedWithOption(const TableSet& tables, const StoryView& player, const VNSelectData& option,
                             std::optional<StartedEpisode>& started) {
    // `started` is filled for the caller, so that CheckSelectReward can read the kind without a
    // second lookup.
    started = player.Started();
    if (!started) return Refuse(RefusalCode::WrongState, "no episode is started");
    if (!StoryRules::InEpisode(tables, started->index, option)) {
        return Refuse(RefusalCode::WrongState, "option " + std::to_string(option.SELECT_INDEX) +
                                                   " is not a choice of the started " + Dir(started->index));
    }
    return std::nullopt;
}

}  // namespace

StoryCheck StoryRules::CheckSelectBuy(const TableSet& tables, const StoryView& player, int selectIndex,
                                      const VNSelectData*& option) {
    option = Option(tables, selectIndex);
    if (!option) return Refuse(RefusalCode::UnknownId, "no option " + std::to_string(selectIndex));
    // PriceOf calls an option Paid even with quantity 0, so the quantity is tested separately;
    // otherwise a purchase for nothing would pass.
    if (PriceOf(tables, *option) != OptionPrice::Paid || option->PAY.NEED_QTY <= 0)
        return Refuse(RefusalCode::WrongState, "option " + std::to_string(selectIndex) + " is not sold");
    std::optional<StartedEpisode> started;
    if (auto refused = StartedWithOption(tables, player, *option, started)) return refused;
    // Asked before the balance, so a repeated purchase reports AlreadyDone even when the first one
    // used up the items.
    if (player.PurchasedSelect(selectIndex))
        return Refuse(RefusalCode::AlreadyDone,
                      "option " + std::to_string(selectIndex) + " was bought before");
    if (player.Held(option->PAY.NEED_INDEX) < option->PAY.NEED_QTY) {
        return Refuse(RefusalCode::NotEnough, "option " + std::to_string(selectIndex) + " costs " +
                                                  std::to_string(option->PAY.NEED_QTY) + " of item " +
                                                  std::to_string(option->PAY.NEED_INDEX));
    }
    return std::nullopt;
}

// There are two levels of "no": a refusal when the option cannot be taken at all, and success with
// `grant` false when it can be taken but earns nothing. Callers must look at `grant` before
// handing out rewards.
StoryCheck StoryRules::CheckSelectReward(const TableSet& tables, const StoryView& player, int selectIndex,
                                         const VNSelectData*& option, bool& grant, std::string& why) {
    grant = false;
    why.clear();
    option = Option(tables, selectIndex);
    const std::string name = "option " + std::to_string(selectIndex);
    if (!option) return Refuse(RefusalCode::UnknownId, "no " + name);
    if (!HasRewards(*option)) return Refuse(RefusalCode::WrongState, name + " has no reward");
    std::optional<StartedEpisode> started;
    if (auto refused = StartedWithOption(tables, player, *option, started)) return refused;
    switch (PriceOf(tables, *option)) {
        case OptionPrice::Ad:
            return Refuse(RefusalCode::WrongState, name + " is taken through an advertisement");
        case OptionPrice::Paid:
            if (!player.PurchasedSelect(selectIndex))
                return Refuse(RefusalCode::WrongState, name + " is not bought");
            break;
        case OptionPrice::Object:
            // One piece is enough for an object, whatever NEED_QTY says; a Paid option is settled
            // by its purchase record instead.
            if (player.Held(option->PAY.NEED_INDEX) < 1) {
                return Refuse(RefusalCode::WrongState,
                              name + " needs object " + std::to_string(option->PAY.NEED_INDEX));
            }
            break;
        case OptionPrice::Free:
            break;
    }
    // 0 means that no option of this group has been rewarded since the episode was started.
    const int taken = player.RewardedInStartedGroup(option->GROUP_CODE);
    // Suppose options 11 and 12 share group 3 and 11 was rewarded in this start. Asking for 12
    // passes the checks above, finds 11 in `taken`, and succeeds without a grant. The round test
    // before it also covers an earlier start of the same round, which the group record, kept with
    // the current start, does not.
    if (started->kind == StartKind::Replay) {
        why = "a replay earns no choice reward";
    } else if (player.RewardedThisRound(selectIndex)) {
        why = name + " was rewarded in this round";
    } else if (taken != 0) {
        why = "choice " + std::to_string(option->GROUP_CODE) + " was rewarded for option " +
              std::to_string(taken);
    } else {
        grant = true;
    }
    return std::nullopt;
}

StoryCheck StoryRules::CheckGift(const TableSet& tables, const StoryView& player, int itemCode, int character,
                                 const ItemData*& item) {
    item = tables.GetItemData(itemCode);
    if (!item) return Refuse(RefusalCode::UnknownId, "no item " + std::to_string(itemCode));
    if (item->ITEM_TYPE != ItemData::kTYPE::Gift)
        return Refuse(RefusalCode::WrongState, "item " + std::to_string(itemCode) + " is not a gift");
    const CharacterData* target = tables.GetCharacterData(character);
    if (!target) return Refuse(RefusalCode::UnknownId, "no character " + std::to_string(character));
    // UNLOCK names the direction that opens the room. The clear must be from this round, so a new
    // round closes the room until that direction is cleared again.
    if (!player.ClearedThisRound(target->UNLOCK)) {
        return Refuse(RefusalCode::WrongState,
                      "the room of character " + std::to_string(character) + " is not open in this round");
    }
    // The Player code marks a gift that suits every character; any other code must match the
    // receiver.
    if (item->CHAR_CODE != int(kCHARACTER::Player) && item->CHAR_CODE != character) {
        return Refuse(RefusalCode::WrongState, "item " + std::to_string(itemCode) +
                                                   " is a gift for character " +
                                                   std::to_string(item->CHAR_CODE));
    }
    // Asked before the holding, so repeating a gift that used the last piece gives AlreadyDone
    // rather than NotEnough.
    if (player.GiftGiven(character, itemCode)) {
        return Refuse(RefusalCode::AlreadyDone, "character " + std::to_string(character) + " has item " +
                                                    std::to_string(itemCode) + " already");
    }
    if (player.Held(itemCode) < 1)
        return Refuse(RefusalCode::NotEnough, "the player holds no item " + std::to_string(itemCode));
    return std::nullopt;
}

StoryCheck StoryRules::ParseClearSelect(const Json& select, std::vector<int>& options) {
    static constexpr size_t kMaxOptions = 256;
    options.clear();
    if (select.is_string()) {
        // The empty text stands for a clear without choices and leaves `options` empty.
        if (select.get_ref<const std::string&>().empty()) return std::nullopt;
        return Refuse(RefusalCode::BadParameter, "\"SELECT\" is a text other than \"\"");
    }
    if (!select.is_object())
        return Refuse(RefusalCode::BadParameter, "\"SELECT\" is neither \"\" nor an object");
    for (const auto& [key, value] : select.items()) {
        // "DT" is the one key that is not an option. The values are not read, only the keys.
        if (key == "DT") continue;
        const auto option = DecimalKey(key);
        if (!option)
            return Refuse(RefusalCode::BadParameter, "\"SELECT\" has a key that is not an option number");
        // Tested before the push, so 256 options pass and the next one is refused.
        if (options.size() == kMaxOptions)
            return Refuse(RefusalCode::BadParameter, "\"SELECT\" lists too many options");
        options.push_back(*option);
    }
    return std::nullopt;
}

StoryCheck StoryRules::PlanClear(const TableSet& tables, const StoryView& player, int direction,
                                 const std::vector<int>& options, ClearPlan& plan) {
    plan = ClearPlan{};
    const DirectionData* row = tables.GetDirectionData(direction);
    if (!row) return Refuse(RefusalCode::UnknownId, "no " + Dir(direction));
    plan.row = row;
    const auto started = player.Started();
    // The kind comes from the recorded start, not from a new classification, since the player's
    // state may have changed in between.
    if (started && started->index == direction) {
        plan.kind = started->kind;
        if (plan.kind == StartKind::Replay) return Refuse(RefusalCode::WrongState, "a replay is never saved");
    } else if (row->TYPE == kTYPE::Gift && row->PAY.NEED_INDEX != 0 &&
               player.GiftGivenToAnyone(row->PAY.NEED_INDEX)) {
        plan.kind = StartKind::Gift;
    } else {
        return Refuse(RefusalCode::WrongState, Dir(direction) + " was not started");
    }
    // Stops a second clear in the same round, which would otherwise hand out the rewards again.
    if (player.ClearedThisRound(direction))
        return Refuse(RefusalCode::AlreadyDone, Dir(direction) + " was cleared in this round");
    const bool onTheLine = plan.kind == StartKind::NextStep || plan.kind == StartKind::Route;
    // The scene can move between start and clear. If an episode leading from 4 to 5 was started
    // and the player is now at 6, accepting it would set the scene back to 5. Memories, endings
    // and gift stories do not move the scene, so they skip this test.
    if (onTheLine && row->SCENE_NUMBER.CURRENT != player.SceneNumber()) {
        return Refuse(RefusalCode::WrongState, Dir(direction) + " is no longer at the player's scene " +
                                                   std::to_string(player.SceneNumber()));
    }
    std::set<int> groups;
    for (const int index : options) {
        const VNSelectData* option = Option(tables, index);
        const std::string name = "option " + std::to_string(index);
        if (!option) return Refuse(RefusalCode::UnknownId, "no " + name);
        if (!InEpisode(tables, direction, *option))
            return Refuse(RefusalCode::WrongState, name + " is not a choice of " + Dir(direction));
        // One option per choice: if 11 and 12 are both in group 3, the second insert fails. The
        // same option sent twice is caught here too.
        if (!groups.insert(option->GROUP_CODE).second) {
            return Refuse(RefusalCode::WrongState,
                          "two options of choice " + std::to_string(option->GROUP_CODE) + " were sent");
        }
        // The clear may list options that never went through CheckSelectReward, so purchases and
        // objects are tested again.
        const OptionPrice price = PriceOf(tables, *option);
        if (price == OptionPrice::Paid && !player.PurchasedSelect(index))
            return Refuse(RefusalCode::WrongState, name + " is not bought");
        if (price == OptionPrice::Object && player.Held(option->PAY.NEED_INDEX) < 1)
            return Refuse(RefusalCode::WrongState,
                          name + " needs object " + std::to_string(option->PAY.NEED_INDEX));
    }
    plan.options = options;
    plan.ending = IsEndingType(row->TYPE);
    // An ending leaves `nextScene` empty even when it was started as the next step, as the
    // play-through stops there.
    if (onTheLine && !plan.ending) {
        plan.nextScene = row->SCENE_NUMBER.NEXT;
        if (row->TYPE == kTYPE::Main) plan.rewardScene = row->SCENE_NUMBER.CURRENT;
        // The field stays empty for other row types, so "no critical episode" remains distinct
        // from a failed one.
        if (row->TYPE == kTYPE::Critical) plan.critical = started && started->critical;
    }
    plan.rewards = ClearRewards(tables, *row);
    return std::nullopt;
}

std::vector<ItemQtyData> StoryRules::ClearRewards(const TableSet& tables, const DirectionData& row) {
    std::vector<ItemQtyData> rewards;
    auto rows = tables.GetServerRewards(ServerRewardData::kTYPE::Clear, row.INDEX);
    // The fallback is all or nothing: a single Clear row for this direction, even one with an
    // empty REWARD, shuts out the ClearType rows.
    if (rows.empty()) rows = tables.GetServerRewards(ServerRewardData::kTYPE::ClearType, int(row.TYPE));
    for (const ServerRewardData* r : rows)
        rewards.insert(rewards.end(), r->REWARD.begin(), r->REWARD.end());
    return rewards;
}

int StoryRules::EpisodeRewardItem(const TableSet& tables) {
    for (const ServerRewardData* r : tables.GetServerRewards(ServerRewardData::kTYPE::EpisodeReward, 0)) {
        if (!r->REWARD.empty()) return r->REWARD.front().ITEM_CODE;
    }
    return int(kITEM::Gem);
}

}  // namespace Quillmoth
