/*
 * Handles the story requests, from gifts and bought options to starting, skipping and clearing a
 * direction. Each handler gives PlayerUpdate::Run a lambda without captures that reads the
 * parameters, in most cases asks StoryRules for a verdict or plan, and applies it through edits,
 * spends and grants. The handlers share the hidden entry STARTED: SendGift and Start fill it,
 * SelectReward marks options in it, and Skip, Clear and a new round set it to null. A refusal
 * rolls back the whole transaction, so a handler may still refuse after it has begun to edit.
 */
#include "functions/StoryFunctions.h"

#include <algorithm>
#include <limits>

#include "data/DataConstants.h"
#include "data/TableSet.h"
#include "functions/PlayerUpdate.h"
#include "story/StoryRules.h"

namespace Quillmoth {

namespace {

using R = RefusalCode;
constexpr int64_t kMaxQty = std::numeric_limits<int32_t>::max();

// An empty check means allowed and stays empty, so a handler can test and return the result in one
// if.
std::optional<Refusal> From(StoryCheck check) {
    if (!check) return std::nullopt;
    return Refusal{check->code, std::move(check->why)};
}

// The player's story state as the request reads it (entry by entry).
StoryView View(const PlayerUpdate& u) {
    // The view reads through a reference to u and must not outlive it.
    return StoryView([&u](const StoryView::Path& path) { return u.Get(path); });
}

// Used for an absent parameter and for one of the wrong type, since IntParam gives none for both.
std::optional<Refusal> Missing(const char* key) {
    return PlayerUpdate::Refuse(R::BadParameter, std::string("\"") + key + "\" must be a whole number");
}

void AddFavor(PlayerUpdate& u, int character, int64_t qty) {
    // Summed as int64 and clamped at both ends: favor 3 with -5 gives 0, not -2.
    const int64_t favor = std::clamp<int64_t>(View(u).Favor(character) + qty, 0, kMaxQty);
    u.Edit({"STORY", "FAVOR", std::to_string(character)}) = {{"INDEX", character}, {"QTY", favor}};
}

// The next round of the story: clears, purchases, favor and gifts stay.
void NewRound(PlayerUpdate& u) {
    const int round = View(u).Round();
    // Widened before adding 1, so a round already at the int32 maximum stays there instead of
    // overflowing.
    u.Edit({"STORY", "ROUND"}) = int64_t(round) + 1 > kMaxQty ? int(kMaxQty) : round + 1;
    u.Edit({"STORY", "SCENE_NUMBER"}) = 0;
    u.Edit({"STORY", "REWARD_SCENE_NUMBER"}) = 0;
    // After this, an Edit inside STORY.CRITICAL fails the request, so callers must make such edits
    // before NewRound.
    u.Reset({"STORY", "CRITICAL"});
    u.EditHidden({"STARTED"}) = nullptr;
}

// Assigned over the whole STARTED entry, so the empty TAKEN drops the options noted for the
// direction begun before.
Json Started(int direction, StartKind kind, int64_t now, bool critical) {
    return {{"INDEX", direction},
            {"KIND", int(kind)},
            {"DT", now},
            {"CRITICAL", critical},
            {"TAKEN", Json::object()}};
}

}  // namespace

boost::asio::awaitable<ApiReply> StoryFunctions::SendGift(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto item = u.IntParam("ITEM_CODE");
        const auto character = u.IntParam("CHARACTER_INDEX");
        if (!item) return Missing("ITEM_CODE");
        if (!character) return Missing("CHARACTER_INDEX");
        const ItemData* gift = nullptr;
        // On success CheckGift leaves the gift's item row in gift, whose FAVOR is used below.
        if (auto refused = From(StoryRules::CheckGift(u.Data(), View(u), *item, *character, gift)))
            return refused;
        // Spend does the check for holding the gift and takes it in one step, before favor and
        // gift time are written.
        if (!u.Spend(*item, 1)) return PlayerUpdate::Refuse(R::NotEnough, "the gift is not held");
        AddFavor(u, *character, gift->FAVOR);
        u.Edit({"STORY", "GIFT", std::to_string(*character), std::to_string(*item)}) = u.Now();
        // The item's gift story plays right after the gift; its choices and clear belong to it.
        for (const DirectionData& row : u.Data().m_ListOfDirectionData) {
            if (row.TYPE != DirectionData::kTYPE::Gift || row.PAY.NEED_INDEX != *item) continue;
            // When the gift story is already cleared in this round, STARTED keeps what it held.
            if (!View(u).ClearedThisRound(row.INDEX))
                u.EditHidden({"STARTED"}) = Started(row.INDEX, StartKind::Gift, u.Now(), false);
            // Only the first gift row for this item counts, whether or not it was started.
            break;
        }
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> StoryFunctions::SelectBuy(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto index = u.IntParam("INDEX");
        if (!index) return Missing("INDEX");
        const VNSelectData* option = nullptr;
        if (auto refused = From(StoryRules::CheckSelectBuy(u.Data(), View(u), *index, option)))
            return refused;
        if (!u.Spend(option->PAY.NEED_INDEX, option->PAY.NEED_QTY))
            return PlayerUpdate::Refuse(R::NotEnough, "the option's price is not held");
        // Recorded only after the price was taken, so each purchase entry has a spend behind it.
        u.Edit({"STORY", "PURCHASE_SELECT", std::to_string(*index)}) = {{"INDEX", *index}, {"DT", u.Now()}};
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> StoryFunctions::SelectReward(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto index = u.IntParam("INDEX");
        if (!index) return Missing("INDEX");
        const StoryView view = View(u);
        const VNSelectData* option = nullptr;
        // The check can allow the request and still leave this false. Nothing is granted or marked
        // then, and the reply carries an empty list.
        bool grant = false;
        std::string why;
        if (auto refused = From(StoryRules::CheckSelectReward(u.Data(), view, *index, option, grant, why)))
            return refused;
        Json granted = Json::array();
        if (grant) {
            const int round = view.Round();
            for (const VNRewardData& r : option->REWARD) {
                if (r.IsEmpty() || r.QTY <= 0) continue;
                // For type 1 ITEM_CODE is a character's number and the quantity is favor; other
                // types grant an item.
                if (r.TYPE == 1) {
                    AddFavor(u, r.ITEM_CODE, r.QTY);
                } else {
                    // Passes false because these rewards are reported through SELECT_REWARD and
                    // not OBTAIN_ITEM.
                    u.Grant(r.ITEM_CODE, r.QTY, false);
                }
                // Reports the table's quantity, even where the total reached its cap, and names
                // any type other than 1 as 2.
                granted.push_back(
                    {{"TYPE", r.TYPE == 1 ? 1 : 2}, {"ITEM_CODE", r.ITEM_CODE}, {"QTY", r.QTY}});
            }
            // Two marks are kept out of the answer: the round in which this option was rewarded,
            // and the option taken for its group in the running direction. A later option of the
            // same group replaces the second mark.
            u.EditHidden({"REWARDED_SELECT", std::to_string(*index)}) = round;
            u.EditHidden({"STARTED", "TAKEN", std::to_string(option->GROUP_CODE)}) = *index;
        }
        u.AnswerOnly({"STORY", "SELECT_REWARD"}, std::move(granted));
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> StoryFunctions::Start(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto index = u.IntParam("INDEX");
        if (!index) return Missing("INDEX");
        StartPlan plan;
        if (auto refused = From(StoryRules::PlanStart(u.Data(), View(u), *index, plan))) return refused;
        // A free direction must skip Spend, which returns false for a quantity of 0 and would make
        // the request fail as not enough. It also gets no PURCHASE_STORY entry.
        if (plan.price.NEED_QTY > 0) {
            if (!u.Spend(plan.price.NEED_INDEX, plan.price.NEED_QTY)) {
                return PlayerUpdate::Refuse(R::NotEnough, "direction " + std::to_string(*index) + " costs " +
                                                              std::to_string(plan.price.NEED_QTY) +
                                                              " of item " +
                                                              std::to_string(plan.price.NEED_INDEX));
            }
            u.Edit({"STORY", "PURCHASE_STORY", std::to_string(*index)}) = {{"INDEX", *index},
                                                                           {"DT", u.Now()}};
        }
        // Set last and as a whole, so starting another direction replaces the one in progress.
        u.EditHidden({"STARTED"}) = Started(*index, plan.kind, u.Now(), plan.critical);
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> StoryFunctions::InputName(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto name = u.StringParam("NAME", 256);
        std::string trimmed;
        // The order matters: name is read only when present. ValidName fills trimmed, and that
        // form is stored, not the text as sent.
        if (!name || !u.Call().server.playerModel->ValidName(*name, trimmed))
            return PlayerUpdate::Refuse(R::BadParameter, "\"NAME\" is not a valid name");
        u.Edit({"NAME"}) = trimmed;
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> StoryFunctions::Reset(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        // Has no condition and reads no parameter, so each call moves the player one round on.
        NewRound(u);
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> StoryFunctions::UseHint(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        if (!u.Spend(int(kITEM::Hint), 1))
            return PlayerUpdate::Refuse(R::NotEnough, "the player holds no hint");
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> StoryFunctions::Skip(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto scene = u.IntParam("NEXT_SCENE_NUMBER");
        if (!scene) return Missing("NEXT_SCENE_NUMBER");
        if (auto refused = From(StoryRules::CheckSkip(u.Data(), View(u), *scene))) return refused;
        u.Edit({"STORY", "SCENE_NUMBER"}) = *scene;
        // Skipping ends the direction in progress, so it no longer counts as started.
        u.EditHidden({"STARTED"}) = nullptr;
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> StoryFunctions::ObtainEpisodeReward(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto ad = u.IntParam("AD");
        if (!ad || (*ad != 0 && *ad != 1))
            return PlayerUpdate::Refuse(R::BadParameter, "\"AD\" must be the number 1 or 0");
        // A scene number other than 0 means that a reward is waiting. Clear sets it, and the edit
        // below returns it to 0, so a second request is refused here.
        if (View(u).RewardSceneNumber() == 0)
            return PlayerUpdate::Refuse(R::AlreadyDone, "no episode reward is waiting");
        const int qty = u.Tables().Value(*ad == 1 ? DataConstants::kVALUE_MAIN_EPISODE_REWARD_AD
                                                  : DataConstants::kVALUE_MAIN_EPISODE_REWARD);
        u.Grant(StoryRules::EpisodeRewardItem(u.Data()), qty, false);
        u.Edit({"STORY", "REWARD_SCENE_NUMBER"}) = 0;
        return std::nullopt;
    });
}

boost::asio::awaitable<ApiReply> StoryFunctions::Clear(CallContext& call) {
    co_return co_await PlayerUpdate::Run(call, [](PlayerUpdate& u) -> std::optional<Refusal> {
        const auto index = u.IntParam("INDEX");
        if (!index) return Missing("INDEX");
        const auto select = u.Call().params.find("SELECT");
        if (select == u.Call().params.end())
            return PlayerUpdate::Refuse(R::BadParameter, "\"SELECT\" is missing");
        std::vector<int> options;
        if (auto refused = From(StoryRules::ParseClearSelect(*select, options))) return refused;
        const StoryView view = View(u);
        ClearPlan plan;
        if (auto refused = From(StoryRules::PlanClear(u.Data(), view, *index, options, plan))) return refused;
        const int64_t now = u.Now();
        const std::string key = std::to_string(*index);
        // Read before NewRound can raise it: an ending cleared in round 3 is stored with ROUND 3,
        // and the story then goes on in round 4.
        const int round = view.Round();

        Json chosen = Json::object();
        for (const int option : plan.options)
            chosen[std::to_string(option)] = now;
        // Replaces the direction's whole entry, so its SELECT holds only this clear's options,
        // while the top-level SELECT list keeps growing across clears.
        u.Edit({"STORY", "CLEAR", key}) = {
            {"INDEX", *index}, {"ROUND", round}, {"DT", now}, {"SELECT", std::move(chosen)}};
        std::vector<int> added;
        // This pointer is valid only until the next edit, so new options are gathered in added
        // first and written afterwards.
        const Json* list = u.Get({"SELECT"});
        for (const int option : plan.options) {
            const bool known =
                list && list->is_array() && std::any_of(list->begin(), list->end(), [&](const Json& e) {
                    return e.is_object() && e.value("INDEX", 0) == option;
                });
            if (!known) added.push_back(option);
        }
        // Editing SELECT puts the whole list into the answer, so it is left alone when no option
        // is new.
        if (!added.empty()) {
            Json& selects = u.Edit({"SELECT"});
            if (!selects.is_array()) selects = Json::array();
            for (const int option : added)
                selects.push_back({{"INDEX", option}, {"DT", now}});
        }
        // An absent nextScene or a rewardScene of 0 leaves the stored number as it is.
        if (plan.nextScene) u.Edit({"STORY", "SCENE_NUMBER"}) = *plan.nextScene;
        if (plan.rewardScene != 0) u.Edit({"STORY", "REWARD_SCENE_NUMBER"}) = plan.rewardScene;
        // Must stay ahead of the NewRound below: made after its reset of CRITICAL, this edit would
        // fail the request.
        if (plan.critical) u.Edit({"STORY", "CRITICAL", key}) = *plan.critical;
        u.GrantAll(plan.rewards);
        u.EditHidden({"STARTED"}) = nullptr;
        if (plan.ending) {
            const Json* stored = u.Get({"NAME"});
            // Copied out because the edits that follow end the life of the stored pointer.
            const std::string name =
                stored && stored->is_string() ? stored->get<std::string>() : std::string();
            // Without a current name PREV_NAME keeps its earlier value.
            if (!name.empty()) u.Edit({"PREV_NAME"}) = name;
            u.Edit({"NAME"}) = "";
            // Comes last, so its zeros replace any scene and reward scene numbers set above.
            NewRound(u);
        }
        return std::nullopt;
    });
}

}  // namespace Quillmoth
