/*
 * Answers questions about one player's saved JSON state by walking paths of keys through m_Lookup.
 * A missing or unusable value reads as 0 or false, so a new player needs no prepared entries.
 * Records that count for one round are compared with Round() instead of being erased when the
 * round changes.
 */
#include "story/StoryView.h"

#include "JsonLimits.h"

namespace Quillmoth {

// The lambda keeps a reference to `state` and returns pointers into it, so the JSON must outlive
// the view.
StoryView::StoryView(const Json& state)
    : m_Lookup([&state](const Path& path) -> const Json* {
          const Json* at = &state;
          for (const std::string& key : path) {
              // A number, text or array in the middle of a path counts as missing.
              if (!at->is_object()) return nullptr;
              const auto it = at->find(key);
              if (it == at->end()) return nullptr;
              at = &*it;
          }
          return at;
      }) {}

// Callers cannot tell a missing value from a stored 0; where that matters they ask Has first.
int64_t StoryView::Int(const Path& path) const {
    const Json* value = m_Lookup(path);
    if (!value) return 0;
    const auto n = JsonLimits::Int64(*value);
    return n ? *n : 0;
}

int StoryView::ClothesIndex() const {
    return int(Int({"CLOTHES_INDEX"}));
}

bool StoryView::ClearedAnyRound(int direction) const {
    return Has({"STORY", "CLEAR", std::to_string(direction)});
}

bool StoryView::ClearedThisRound(int direction) const {
    // Without this test a direction never cleared would read ROUND as 0 and seem cleared whenever
    // Round() is 0.
    if (!ClearedAnyRound(direction)) return false;
    const int64_t round = Int({"STORY", "CLEAR", std::to_string(direction), "ROUND"});
    return round == Round();
}

int64_t StoryView::Favor(int character) const {
    return Int({"STORY", "FAVOR", std::to_string(character), "QTY"});
}

int64_t StoryView::Held(int itemCode) const {
    return Int({"ITEM", std::to_string(itemCode), "QTY"});
}

bool StoryView::GiftGiven(int character, int itemCode) const {
    return Has({"STORY", "GIFT", std::to_string(character), std::to_string(itemCode)});
}

bool StoryView::GiftGivenToAnyone(int itemCode) const {
    const Json* gifts = m_Lookup({"STORY", "GIFT"});
    if (!gifts || !gifts->is_object()) return false;
    const std::string key = std::to_string(itemCode);
    for (const auto& [character, items] : gifts->items()) {
        if (items.is_object() && items.contains(key)) return true;
    }
    return false;
}

std::optional<StartedEpisode> StoryView::Started() const {
    const Json* started = m_Lookup({kServerKey, "STARTED"});
    if (!started || !started->is_object()) return std::nullopt;
    // Missing or non-integer fields become 0, as in Int.
    const auto number = [&](const char* key) -> int64_t {
        const auto it = started->find(key);
        if (it == started->end()) return 0;
        const auto n = JsonLimits::Int64(*it);
        return n ? *n : 0;
    };
    StartedEpisode e;
    e.index = int(number("INDEX"));
    e.kind = StartKind(number("KIND"));
    e.dt = number("DT");
    const auto critical = started->find("CRITICAL");
    // Only a JSON true counts; a stored 1 reads as false.
    e.critical = critical != started->end() && critical->is_boolean() && critical->get<bool>();
    // A record of kind None is reported as no started episode, so callers need just one test.
    if (e.kind == StartKind::None) return std::nullopt;
    return e;
}

// Gives the index of the rewarded option, not a flag, so CheckSelectReward can name it.
int StoryView::RewardedInStartedGroup(int group) const {
    return int(Int({kServerKey, "STARTED", "TAKEN", std::to_string(group)}));
}

bool StoryView::RewardedThisRound(int option) const {
    const Path path = {kServerKey, "REWARDED_SELECT", std::to_string(option)};
    if (!Has(path)) return false;
    // The stored value is the round itself: 2 matches in round 2 and stops matching in round 3.
    const int64_t round = Int(path);
    return round == Round();
}

}  // namespace Quillmoth
