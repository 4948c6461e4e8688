// StoryView.h: the story side of one player's stored state, read for the story rules.
//
// The state is the wire form the server stores (collections as objects keyed by index): STORY with
// SCENE_NUMBER, REWARD_SCENE_NUMBER, ROUND, CLEAR {dir: {INDEX, ROUND, DT, SELECT}}, CRITICAL {dir:
// bool}, PURCHASE_SELECT and PURCHASE_STORY {index: {INDEX, DT}}, FAVOR {char: {INDEX, QTY}}, GIFT
// {char: {item: ms}}; ITEM {code: {ITEM_CODE, QTY, DT}}; CLOTHES_INDEX. Beside them the server keeps
// fields the player never sees under the top-level key "SERVER":
//   STARTED          the episode the player last started: {INDEX, KIND (StartKind), DT, CRITICAL, TAKEN
//                    {group: option rewarded in it}}
//   REWARDED_SELECT  {option: ROUND} the round in which each option's reward was last granted
// A missing or wrongly typed field reads as its default (0, false, absent). The view reads through a
// lookup by path, so that a request reads only the entries it asks for (PlayerUpdate parses the stored
// state member by member); each query asks the lookup afresh and keeps nothing it returned.
// Thread rule: a view of a value; any thread, while the state lives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

// How an episode was started (stored as the number).
enum class StartKind {
    None = 0,
    NextStep = 1,  // the row the player's progress leads to
    Route = 2,     // a character's route at the player's scene
    Ending = 3,    // an ending chosen at the endings
    Memory = 4,    // a memory story, bought or open
    Replay = 5,    // a story cleared before, played again (never saved)
    Gift = 6,      // a gift story, opened by giving its item
};

struct StartedEpisode {
    int index = 0;
    StartKind kind = StartKind::None;
    int64_t dt = 0;
    bool critical = false;  // a critical row started with its conditions held
};

class StoryView {
public:
    static constexpr const char* kServerKey = "SERVER";

    using Path = std::vector<std::string>;
    // The value at a path, or null; what it returns need stay valid only until its next call.
    using Lookup = std::function<const Json*(const Path&)>;

    // A view of a parsed state.
    explicit StoryView(const Json& state);
    explicit StoryView(Lookup lookup) : m_Lookup(std::move(lookup)) {}

    int SceneNumber() const { return StoryInt("SCENE_NUMBER"); }
    int RewardSceneNumber() const { return StoryInt("REWARD_SCENE_NUMBER"); }
    int Round() const { return StoryInt("ROUND"); }
    int ClothesIndex() const;

    // Cleared in the current round / in any round.
    bool ClearedThisRound(int direction) const;
    bool ClearedAnyRound(int direction) const;
    bool PurchasedSelect(int option) const {
        return Has({"STORY", "PURCHASE_SELECT", std::to_string(option)});
    }
    bool PurchasedStory(int direction) const {
        return Has({"STORY", "PURCHASE_STORY", std::to_string(direction)});
    }
    int64_t Favor(int character) const;
    int64_t Held(int itemCode) const;
    bool GiftGiven(int character, int itemCode) const;
    // Whether any character was given the item.
    bool GiftGivenToAnyone(int itemCode) const;

    std::optional<StartedEpisode> Started() const;
    // The option rewarded in `group` during the started episode, or 0.
    int RewardedInStartedGroup(int group) const;
    bool RewardedThisRound(int option) const;

private:
    int StoryInt(const char* key) const { return int(Int({"STORY", key})); }
    bool Has(const Path& path) const { return m_Lookup(path) != nullptr; }
    int64_t Int(const Path& path) const;

    Lookup m_Lookup;
};

}  // namespace Quillmoth
