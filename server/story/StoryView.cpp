#include "story/StoryView.h"

#include "JsonLimits.h"

namespace Quillmoth {

namespace {

const Json* Member(const Json* at, std::string_view key) {
    if (!at || !at->is_object()) return nullptr;
    const auto it = at->find(key);
    return it == at->end() ? nullptr : &*it;
}

int64_t IntOf(const Json* value) {
    if (!value) return 0;
    const auto n = JsonLimits::Int64(*value);
    return n ? *n : 0;
}

}  // namespace

const Json* StoryView::At(std::initializer_list<const char*> path) const {
    const Json* at = &m_State;
    for (const char* key : path) {
        at = Member(at, key);
        if (!at) return nullptr;
    }
    return at;
}

int StoryView::StoryInt(const char* key) const {
    return int(IntOf(At({"STORY", key})));
}

int StoryView::ClothesIndex() const {
    return int(IntOf(At({"CLOTHES_INDEX"})));
}

bool StoryView::Has(std::initializer_list<const char*> path, int index) const {
    return Member(At(path), std::to_string(index)) != nullptr;
}

bool StoryView::ClearedAnyRound(int direction) const {
    return Has({"STORY", "CLEAR"}, direction);
}

bool StoryView::ClearedThisRound(int direction) const {
    const Json* entry = Member(At({"STORY", "CLEAR"}), std::to_string(direction));
    return entry && IntOf(Member(entry, "ROUND")) == Round();
}

int64_t StoryView::Favor(int character) const {
    return IntOf(Member(Member(At({"STORY", "FAVOR"}), std::to_string(character)), "QTY"));
}

int64_t StoryView::Held(int itemCode) const {
    return IntOf(Member(Member(At({"ITEM"}), std::to_string(itemCode)), "QTY"));
}

bool StoryView::GiftGiven(int character, int itemCode) const {
    return Member(Member(At({"STORY", "GIFT"}), std::to_string(character)), std::to_string(itemCode)) !=
           nullptr;
}

bool StoryView::GiftGivenToAnyone(int itemCode) const {
    const Json* gifts = At({"STORY", "GIFT"});
    if (!gifts || !gifts->is_object()) return false;
    const std::string key = std::to_string(itemCode);
    for (const auto& [character, items] : gifts->items()) {
        if (Member(&items, key)) return true;
    }
    return false;
}

std::optional<StartedEpisode> StoryView::Started() const {
    const Json* started = At({kServerKey, "STARTED"});
    if (!started || !started->is_object()) return std::nullopt;
    StartedEpisode e;
    e.index = int(IntOf(Member(started, "INDEX")));
    e.kind = StartKind(IntOf(Member(started, "KIND")));
    e.dt = IntOf(Member(started, "DT"));
    const Json* critical = Member(started, "CRITICAL");
    e.critical = critical && critical->is_boolean() && critical->get<bool>();
    if (e.kind == StartKind::None) return std::nullopt;
    return e;
}

int StoryView::RewardedInStartedGroup(int group) const {
    return int(IntOf(Member(At({kServerKey, "STARTED", "TAKEN"}), std::to_string(group))));
}

bool StoryView::RewardedThisRound(int option) const {
    const Json* round = Member(At({kServerKey, "REWARDED_SELECT"}), std::to_string(option));
    return round && IntOf(round) == Round();
}

}  // namespace Quillmoth
