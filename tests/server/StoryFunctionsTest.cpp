// The "story" function, one table of cases per API type, each case on a new player over the story
// tests' tables: (state before, request, refusal or answer keys, state after). Every refusal leaves the
// stored player byte for byte unchanged; every success merges in the client's own model to exactly what
// the server stores, and the ledger sums to the totals held.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "story/StoryView.h"

namespace Quillmoth::Test {
namespace {

// Drives the story request types 2 to 11 through a test server whose clock starts at kNow, which
// is why expected DT values equal it. Small Edit builders shape the stored state, a table of cases
// goes to RunCases with the type number, and an optional check then looks at the answer and the
// state after. The builders write the same members that the requests read, so a case can begin in
// the middle of the story without playing up to it. The last test works without RunCases and sends
// all the types with a stamp that does not match the session.
constexpr int64_t kNow = PlayerTestServer::kStart;
using Edit = std::function<void(Json&)>;

void WithStoryTables(ServerConfig& config) {
    config.tableDirs.push_back(std::string(QM_SOURCE_DIR) + "/tests/server/data/story_tables");
}

// Several edits of the state before, in order.
Edit Do(std::vector<Edit> edits) {
    // The list is captured by value because the returned function outlives the argument. Edits run
    // in order, so a later one overwrites an earlier one on the same member. An empty Edit inside
    // the list would throw when called; nullptr is for a case that has no edit at all.
    return [edits](Json& s) {
        for (const Edit& e : edits)
            e(s);
    };
}
Edit Scene(int n) {
    return [n](Json& s) { s["STORY"]["SCENE_NUMBER"] = n; };
}
Edit Round(int n) {
    return [n](Json& s) { s["STORY"]["ROUND"] = n; };
}
Edit RewardScene(int n) {
    return [n](Json& s) { s["STORY"]["REWARD_SCENE_NUMBER"] = n; };
}
// The default round 0 is also a new player's round, so Cleared(102) alone means cleared in the
// current round.
Edit Cleared(int direction, int round = 0) {
    return [=](Json& s) {
        s["STORY"]["CLEAR"][std::to_string(direction)] = {
            {"INDEX", direction}, {"ROUND", round}, {"DT", 1}, {"SELECT", Json::object()}};
    };
}
// Replaces the whole entry: qty is the total held before the request, not an amount added.
Edit Favor(int character, int qty) {
    return [=](Json& s) {
        s["STORY"]["FAVOR"][std::to_string(character)] = {{"INDEX", character}, {"QTY", qty}};
    };
}
// Sets the total and does not add to it. A new player already holds 30 of item 200 and 3 of 201,
// so Hold(200, 9) lowers the holding, and cases without Hold count from 30 and 3.
Edit Hold(int item, int64_t qty) {
    return [=](Json& s) { s["ITEM"][std::to_string(item)] = {{"ITEM_CODE", item}, {"QTY", qty}, {"DT", 1}}; };
}
// The collection is a key under STORY, PURCHASE_SELECT for options or PURCHASE_STORY for routes.
// Only the pointer is captured, so pass a string literal.
Edit Bought(const char* collection, int index) {
    return [=](Json& s) { s["STORY"][collection][std::to_string(index)] = {{"INDEX", index}, {"DT", 1}}; };
}
// The server stores the time of the gift in this place; for these cases it is enough that the
// entry exists.
Edit Given(int character, int item) {
    return [=](Json& s) { s["STORY"]["GIFT"][std::to_string(character)][std::to_string(item)] = 1; };
}
Edit Critical(int direction, bool success) {
    return [=](Json& s) { s["STORY"]["CRITICAL"][std::to_string(direction)] = success; };
}
Edit Name(const char* name) {
    return [=](Json& s) { s["NAME"] = name; };
}
// Writes the record that a Start request would leave behind. There is a single STARTED object, so
// a second Started in the same Do replaces the first. The kind is stored as its integer value, so
// the enum's numbers are part of the stored format.
Edit Started(int direction, StartKind kind, bool critical = false) {
    return [=](Json& s) {
        s["SERVER"]["STARTED"] = {{"INDEX", direction},
                                  {"KIND", int(kind)},
                                  {"DT", 1},
                                  {"CRITICAL", critical},
                                  {"TAKEN", Json::object()}};
    };
}
// Remembers the round in which the option paid out, not merely that it did. The same option can
// therefore pay again once ROUND has moved on.
Edit Rewarded(int option, int round) {
    return [=](Json& s) { s["SERVER"]["REWARDED_SELECT"][std::to_string(option)] = round; };
}

// A missing row counts as zero. The contains check is needed because operator[] on a const Json
// must not be given an absent key.
int64_t Qty(const Json& state, int code) {
    const std::string key = std::to_string(code);
    return state["ITEM"].contains(key) ? state["ITEM"][key]["QTY"].get<int64_t>() : 0;
}

// Returns a reference into the state, so the state must outlive it and must have a STORY member.
const Json& Story(const Json& state) {
    return state["STORY"];
}

// Reads the record through StoryView rather than by key. The result is empty when no episode is
// started.
std::optional<StartedEpisode> StartedOf(const Json& state) {
    return StoryView(state).Started();
}

// The refusal codes keep one meaning across these tables: 1001 for a missing or malformed
// argument, 1002 for an id the tables do not know, 1003 for too little held, 1004 for something
// already done or already taken, and 1007 for a step the state does not allow.
TEST(StoryFunctionsTest, SendGift) {
    PlayerTestServer server(WithStoryTables);
    // Scene 2 with 102 cleared is enough to open character 2's room; the case without these two
    // edits is refused. Two of the item are held so that one is left after the gift.
    const Edit open = Do({Scene(2), Cleared(102), Hold(1001, 2)});
    RunCases(
        server, "story", 2,
        {
            {"a gift raises the favor and opens its gift story",
             open,
             {{"ITEM_CODE", 1001}, {"CHARACTER_INDEX", 2}},
             0,
             {"DT", "ITEM", "USED_ITEM", "STORY"},
             [](const Json& answer, const Json& after) {
                 // The whole STORY part is compared, so an extra member in the answer would fail.
                 // The favor goes from nothing to 10 here, and from 7 to 17 in the next case.
                 EXPECT_EQ(answer["STORY"], (Json{{"FAVOR", {{"2", {{"INDEX", 2}, {"QTY", 10}}}}},
                                                  {"GIFT", {{"2", {{"1001", kNow}}}}}}));
                 EXPECT_EQ(Qty(after, 1001), 1);
                 EXPECT_EQ(after["USED_ITEM"]["1001"]["QTY"], 1);
                 // Guards the dereferences below, since an empty optional must not be read.
                 ASSERT_TRUE(StartedOf(after));
                 // The gift itself starts episode 112, with no Start request. The Start table
                 // shows that asking for 112 directly is refused, even after the gift.
                 EXPECT_EQ(StartedOf(after)->index, 112);
                 EXPECT_EQ(StartedOf(after)->kind, StartKind::Gift);
             }},
            {"the favor adds up",
             Do({open, Favor(2, 7)}),
             {{"ITEM_CODE", 1001}, {"CHARACTER_INDEX", 2}},
             0,
             {"DT", "ITEM", "USED_ITEM", "STORY"},
             [](const Json&, const Json& after) { EXPECT_EQ(Story(after)["FAVOR"]["2"]["QTY"], 17); }},
            {"given before", Do({open, Given(2, 1001)}), {{"ITEM_CODE", 1001}, {"CHARACTER_INDEX", 2}}, 1004},
            {"not held", Do({Scene(2), Cleared(102)}), {{"ITEM_CODE", 1001}, {"CHARACTER_INDEX", 2}}, 1003},
            {"the room is not open", Hold(1001, 1), {{"ITEM_CODE", 1001}, {"CHARACTER_INDEX", 2}}, 1007},
            {"another character's gift", open, {{"ITEM_CODE", 1001}, {"CHARACTER_INDEX", 3}}, 1007},
            {"not a gift", open, {{"ITEM_CODE", 200}, {"CHARACTER_INDEX", 2}}, 1007},
            {"an unknown character", open, {{"ITEM_CODE", 1001}, {"CHARACTER_INDEX", 99}}, 1002},
            {"no character", open, {{"ITEM_CODE", 1001}}, 1001},
            {"a text for the item", open, {{"ITEM_CODE", "1001"}, {"CHARACTER_INDEX", 2}}, 1001},
        });
}

TEST(StoryFunctionsTest, SelectBuy) {
    PlayerTestServer server(WithStoryTables);
    // Episode 102 offers the options used here and in SelectReward: 2011 pays an item, 2012 favor,
    // 2013 costs 10 of item 200, 2021 needs an advertisement, 2022 needs object 3001, 2023 costs
    // one of item 211 and 2024 pays nothing.
    const Edit inEpisode = Do({Scene(1), Started(102, StartKind::NextStep)});
    RunCases(server, "story", 3,
             {
                 {"a priced option of the started episode",
                  Do({inEpisode, Hold(200, 12)}),
                  {{"INDEX", 2013}},
                  0,
                  {"DT", "ITEM", "USED_ITEM", "STORY"},
                  [](const Json& answer, const Json& after) {
                      // 12 held less the price of 10 leaves 2, and the 10 spent is counted under
                      // USED_ITEM. Holding 9 is refused. Paying the exact price is allowed and
                      // leaves a row with quantity 0 instead of removing it.
                      EXPECT_EQ(answer["ITEM"]["200"]["QTY"], 2);
                      EXPECT_EQ(answer["USED_ITEM"]["200"]["QTY"], 10);
                      // Only the purchase is recorded. What the option pays out is fetched by the
                      // separate SelectReward request, which requires this entry for a priced
                      // option.
                      EXPECT_EQ(answer["STORY"],
                                (Json{{"PURCHASE_SELECT", {{"2013", {{"INDEX", 2013}, {"DT", kNow}}}}}}));
                      EXPECT_EQ(Qty(after, 200), 2);
                  }},
                 {"exactly the price",
                  Do({inEpisode, Hold(211, 1)}),
                  {{"INDEX", 2023}},
                  0,
                  {"DT", "ITEM", "USED_ITEM", "STORY"},
                  [](const Json& answer, const Json&) { EXPECT_EQ(answer["ITEM"]["211"]["QTY"], 0); }},
                 {"short of the price", Do({inEpisode, Hold(200, 9)}), {{"INDEX", 2013}}, 1003},
                 {"bought before",
                  Do({inEpisode, Hold(200, 20), Bought("PURCHASE_SELECT", 2013)}),
                  {{"INDEX", 2013}},
                  1004},
                 {"a free option", inEpisode, {{"INDEX", 2011}}, 1007},
                 {"an advertisement option", inEpisode, {{"INDEX", 2021}}, 1007},
                 {"an option of another episode", inEpisode, {{"INDEX", 9001}}, 1007},
                 {"no episode started", Do({Scene(1), Hold(200, 20)}), {{"INDEX", 2013}}, 1007},
                 {"an unknown option", inEpisode, {{"INDEX", 4242}}, 1002},
                 {"no option", inEpisode, Json::object(), 1001},
             });
}

TEST(StoryFunctionsTest, SelectReward) {
    PlayerTestServer server(WithStoryTables);
    const Edit inEpisode = Do({Scene(1), Started(102, StartKind::NextStep)});
    // For a replay, or an option already rewarded in this round, the request still succeeds but
    // with an empty reward list. A refusal would stop the client at the choice.
    const auto nothing = [](const Json& answer, const Json&) {
        EXPECT_EQ(answer["STORY"], (Json{{"SELECT_REWARD", Json::array()}}));
    };
    RunCases(server, "story", 4,
             {
                 {"an item reward",
                  inEpisode,
                  {{"INDEX", 2011}},
                  0,
                  {"DT", "ITEM", "STORY"},
                  [](const Json& answer, const Json& after) {
                      // TYPE 2 marks an item reward and TYPE 1 a favor reward. For favor,
                      // ITEM_CODE carries the character's index instead of an item's code.
                      EXPECT_EQ(answer["STORY"]["SELECT_REWARD"],
                                (Json::array({{{"TYPE", 2}, {"ITEM_CODE", 200}, {"QTY", 5}}})));
                      // The new player's 30 plus the reward of 5: ITEM carries the new total,
                      // while SELECT_REWARD carries the amount.
                      EXPECT_EQ(answer["ITEM"]["200"]["QTY"], 35);
                      EXPECT_FALSE(answer.contains("OBTAIN_ITEM"));
                      // The stored value is the current round, 0. With ROUND at 1 this same entry
                      // no longer blocks the reward, as a later case shows.
                      EXPECT_EQ(after["SERVER"]["REWARDED_SELECT"]["2011"], 0);
                  }},
                 {"a favor reward",
                  inEpisode,
                  {{"INDEX", 2012}},
                  0,
                  {"DT", "STORY"},
                  [](const Json& answer, const Json& after) {
                      EXPECT_EQ(answer["STORY"]["FAVOR"]["2"]["QTY"], 10);
                      EXPECT_EQ(answer["STORY"]["SELECT_REWARD"],
                                (Json::array({{{"TYPE", 1}, {"ITEM_CODE", 2}, {"QTY", 10}}})));
                      EXPECT_EQ(Story(after)["FAVOR"]["2"]["QTY"], 10);
                  }},
                 {"a bought option: both rewards in table order",
                  Do({inEpisode, Bought("PURCHASE_SELECT", 2013)}),
                  {{"INDEX", 2013}},
                  0,
                  {"DT", "ITEM", "STORY"},
                  [](const Json& answer, const Json&) {
                      // Array comparison depends on order, so this also pins the item reward
                      // before the favor reward.
                      EXPECT_EQ(answer["STORY"]["SELECT_REWARD"],
                                (Json::array({{{"TYPE", 2}, {"ITEM_CODE", 201}, {"QTY", 1}},
                                              {{"TYPE", 1}, {"ITEM_CODE", 2}, {"QTY", 3}}})));
                      EXPECT_EQ(answer["ITEM"]["201"]["QTY"], 4);
                  }},
                 {"an object option with the object",
                  Do({inEpisode, Hold(3001, 1)}),
                  {{"INDEX", 2022}},
                  0,
                  {"DT", "ITEM", "STORY"}},
                 {"in a replay: nothing, and the choice goes on",
                  Do({Scene(3), Cleared(102), Started(102, StartKind::Replay)}),
                  {{"INDEX", 2011}},
                  0,
                  {"DT", "STORY"},
                  nothing,
                  true},
                 {"rewarded before in this round: nothing",
                  Do({inEpisode, Rewarded(2011, 0)}),
                  {{"INDEX", 2011}},
                  0,
                  {"DT", "STORY"},
                  nothing,
                  true},
                 {"rewarded in an earlier round",
                  Do({inEpisode, Round(1), Rewarded(2011, 0)}),
                  {{"INDEX", 2011}},
                  0,
                  {"DT", "ITEM", "STORY"}},
                 {"a priced option not bought", inEpisode, {{"INDEX", 2013}}, 1007},
                 {"an advertisement option", inEpisode, {{"INDEX", 2021}}, 1007},
                 {"an option without a reward", inEpisode, {{"INDEX", 2024}}, 1007},
                 {"an option of another episode", inEpisode, {{"INDEX", 11211}}, 1007},
                 {"no episode started", Scene(1), {{"INDEX", 2011}}, 1007},
                 {"an unknown option", inEpisode, {{"INDEX", 4242}}, 1002},
             });
}

TEST(StoryFunctionsTest, Start) {
    PlayerTestServer server(WithStoryTables);
    // Builds the check for a case that should leave an episode started. The inner lambda copies
    // its arguments because it runs after this call has returned.
    const auto startedAs = [](int direction, StartKind kind, bool critical = false) {
        return [=](const Json&, const Json& after) {
            const auto started = StartedOf(after);
            // A failed ASSERT leaves only this lambda, which is enough to keep the lines below
            // from reading an empty optional.
            ASSERT_TRUE(started);
            EXPECT_EQ(started->index, direction);
            EXPECT_EQ(started->kind, kind);
            // Whether a critical episode succeeds is settled at the start. Holding 4001 and
            // wearing it as CLOTHES_INDEX makes 103 start with the flag set, and Clear later
            // records that flag as the result.
            EXPECT_EQ(started->critical, critical);
        };
    };
    // The state decides the kind of start. Episode 102 is the next step at scene 1 but a replay
    // once cleared and passed, 106 is a route at scene 3, 111 is a memory opened by 10 favor with
    // character 2, and 108 is an ending that is refused at scene 4 and allowed at scene 5.
    RunCases(
        server, "story", 5,
        {
            {"a new player's prologue",
             nullptr,
             {{"INDEX", 101}},
             0,
             {"DT"},
             startedAs(101, StartKind::NextStep)},
            {"the next episode", Scene(1), {{"INDEX", 102}}, 0, {"DT"}, startedAs(102, StartKind::NextStep)},
            {"a dressed critical row",
             Do({Scene(2), Hold(4001, 1), [](Json& s) { s["CLOTHES_INDEX"] = 4001; }}),
             {{"INDEX", 103}},
             0,
             {"DT"},
             startedAs(103, StartKind::NextStep, true)},
            {"a route is paid once",
             Scene(3),
             {{"INDEX", 106}},
             0,
             {"DT", "ITEM", "USED_ITEM", "STORY"},
             [](const Json& answer, const Json& after) {
                 // The route costs 10 of item 200, so 30 becomes 20. With a PURCHASE_STORY entry
                 // already there the next case answers only DT, which shows that nothing is
                 // charged again.
                 EXPECT_EQ(answer["ITEM"]["200"]["QTY"], 20);
                 EXPECT_EQ(answer["STORY"],
                           (Json{{"PURCHASE_STORY", {{"106", {{"INDEX", 106}, {"DT", kNow}}}}}}));
                 EXPECT_EQ(StartedOf(after)->kind, StartKind::Route);
             }},
            {"a bought route is free",
             Do({Scene(3), Bought("PURCHASE_STORY", 106)}),
             {{"INDEX", 106}},
             0,
             {"DT"}},
            {"a route short of its price", Do({Scene(3), Hold(200, 9)}), {{"INDEX", 106}}, 1003},
            {"an open memory is paid",
             Favor(2, 10),
             {{"INDEX", 111}},
             0,
             {"DT", "ITEM", "USED_ITEM", "STORY"},
             startedAs(111, StartKind::Memory)},
            {"an ending whose condition holds",
             Scene(5),
             {{"INDEX", 108}},
             0,
             {"DT"},
             startedAs(108, StartKind::NextStep)},
            {"a replay",
             Do({Scene(3), Cleared(102)}),
             {{"INDEX", 102}},
             0,
             {"DT"},
             startedAs(102, StartKind::Replay)},
            {"a later episode", Scene(1), {{"INDEX", 107}}, 1007},
            {"a closed memory", nullptr, {{"INDEX", 111}}, 1007},
            {"an ending not reached", Scene(4), {{"INDEX", 108}}, 1007},
            {"a gift story", Given(2, 1001), {{"INDEX", 112}}, 1007},
            {"an unknown direction", nullptr, {{"INDEX", 999}}, 1002},
            {"a fraction", nullptr, {{"INDEX", 101.5}}, 1001},
        });
}

TEST(StoryFunctionsTest, InputName) {
    PlayerTestServer server(WithStoryTables);
    // Outer spaces are trimmed before the name is judged, so a name of spaces alone ends up empty
    // and is refused. A space inside, punctuation, thirteen letters or a value that is not text
    // are refused with the same code.
    RunCases(server, "story", 6,
             {
                 {"a trimmed name",
                  nullptr,
                  {{"NAME", "  Mina "}},
                  0,
                  {"DT", "NAME"},
                  [](const Json& answer, const Json& after) {
                      // The answer and the stored state both carry the trimmed form, so the client
                      // must take the name from the answer and not from its own input.
                      EXPECT_EQ(answer["NAME"], "Mina");
                      EXPECT_EQ(after["NAME"], "Mina");
                  }},
                 {"Hangul", nullptr, {{"NAME", "\xEB\xAF\xB8\xEB\x82\x98"}}, 0, {"DT", "NAME"}},
                 {"a space inside", nullptr, {{"NAME", "Mi na"}}, 1001},
                 {"punctuation", nullptr, {{"NAME", "Mina!"}}, 1001},
                 {"only spaces", nullptr, {{"NAME", "   "}}, 1001},
                 {"thirteen letters", nullptr, {{"NAME", "Abcdefghijklm"}}, 1001},
                 {"a number", nullptr, {{"NAME", 7}}, 1001},
             });
}

TEST(StoryFunctionsTest, Reset) {
    PlayerTestServer server(WithStoryTables);
    RunCases(server, "story", 7,
             {
                 {"a new round keeps clears and purchases",
                  Do({Scene(4), RewardScene(3), Round(2), Cleared(102, 2), Critical(103, true),
                      Bought("PURCHASE_SELECT", 2013), Favor(2, 9), Started(107, StartKind::NextStep)}),
                  Json::object(),
                  0,
                  {"DT", "STORY"},
                  [](const Json& answer, const Json& after) {
                      // Round 2 becomes 3. CRITICAL is sent as null, because an empty object
                      // merged into the client's copy would leave the old results standing.
                      EXPECT_EQ(answer["STORY"], (Json{{"ROUND", 3},
                                                       {"SCENE_NUMBER", 0},
                                                       {"REWARD_SCENE_NUMBER", 0},
                                                       {"CRITICAL", nullptr}}));
                      // In the stored state the member stays, as an empty object rather than null.
                      EXPECT_TRUE(Story(after)["CRITICAL"].empty());
                      EXPECT_TRUE(Story(after)["CLEAR"].contains("102"));
                      EXPECT_TRUE(Story(after)["PURCHASE_SELECT"].contains("2013"));
                      EXPECT_EQ(Story(after)["FAVOR"]["2"]["QTY"], 9);
                      // Episode 107 was under way; a reset drops it, so it cannot be cleared in
                      // the new round.
                      EXPECT_FALSE(StartedOf(after));
                  }},
             });
}

TEST(StoryFunctionsTest, UseHint) {
    PlayerTestServer server(WithStoryTables);
    // The request takes no arguments. A hint is one of item 201, and a row with quantity 0 is
    // refused just like a short holding.
    RunCases(server, "story", 8,
             {
                 {"one hint spent",
                  nullptr,
                  Json::object(),
                  0,
                  {"DT", "ITEM", "USED_ITEM"},
                  [](const Json& answer, const Json&) {
                      // The new player's 3 hints become 2.
                      EXPECT_EQ(answer["ITEM"]["201"]["QTY"], 2);
                      EXPECT_EQ(answer["USED_ITEM"]["201"]["QTY"], 1);
                  }},
                 {"the last hint",
                  Hold(201, 1),
                  Json::object(),
                  0,
                  {"DT", "ITEM", "USED_ITEM"},
                  [](const Json& answer, const Json&) { EXPECT_EQ(answer["ITEM"]["201"]["QTY"], 0); }},
                 {"no hint", Hold(201, 0), Json::object(), 1003},
             });
}

TEST(StoryFunctionsTest, Skip) {
    PlayerTestServer server(WithStoryTables);
    // The client must name the scene it expects to reach, and only the true successor of a special
    // step is accepted: from scene 3 that is 4, while 5 and 0 are refused. Scene 1 is not a
    // special step, so even its successor 2 is refused.
    RunCases(server, "story", 9,
             {
                 {"the scene after the special step",
                  Scene(3),
                  {{"NEXT_SCENE_NUMBER", 4}},
                  0,
                  {"DT", "STORY"},
                  [](const Json& answer, const Json&) {
                      // Nothing but the scene number changes; a skip leaves no clear and no
                      // waiting reward in the answer.
                      EXPECT_EQ(answer["STORY"], (Json{{"SCENE_NUMBER", 4}}));
                  }},
                 {"a wrong scene number", Scene(3), {{"NEXT_SCENE_NUMBER", 5}}, 1007},
                 {"an ending's scene", Scene(3), {{"NEXT_SCENE_NUMBER", 0}}, 1007},
                 {"not at a special step", Scene(1), {{"NEXT_SCENE_NUMBER", 2}}, 1007},
                 {"no scene number", Scene(3), Json::object(), 1001},
             });
}

TEST(StoryFunctionsTest, ObtainEpisodeReward) {
    PlayerTestServer server(WithStoryTables);
    // Takes the amount expected on top of the 30 a new player holds: 5 for the plain reward, so
    // 35, and 10 with the advertisement, so 40.
    const auto gems = [](int64_t qty) {
        return [=](const Json& answer, const Json& after) {
            EXPECT_EQ(answer["ITEM"]["200"]["QTY"], 30 + qty);
            // Zero means that no reward is waiting. Setting it back in the same request is what
            // keeps the reward from being taken twice.
            EXPECT_EQ(answer["STORY"], (Json{{"REWARD_SCENE_NUMBER", 0}}));
            EXPECT_EQ(Story(after)["REWARD_SCENE_NUMBER"], 0);
        };
    };
    // AD must be the number 0 or 1. The boolean true is refused although it would convert to 1, so
    // the type is checked and not just the value.
    RunCases(
        server, "story", 10,
        {
            {"the plain reward", RewardScene(1), {{"AD", 0}}, 0, {"DT", "ITEM", "STORY"}, gems(5)},
            {"with the advertisement", RewardScene(1), {{"AD", 1}}, 0, {"DT", "ITEM", "STORY"}, gems(10)},
            {"no reward waiting", nullptr, {{"AD", 0}}, 1004},
            {"a boolean flag", RewardScene(1), {{"AD", true}}, 1001},
            {"another number", RewardScene(1), {{"AD", 2}}, 1001},
            {"no flag", RewardScene(1), Json::object(), 1001},
        });
}

TEST(StoryFunctionsTest, Clear) {
    PlayerTestServer server(WithStoryTables);
    const Edit main = Do({Scene(1), Started(102, StartKind::NextStep)});
    // The shape a client sends: option ids as keys with their times as text, plus a DT key that is
    // not an option. 2011 and 2024 belong to different choices; 2011 with 2012 would be two
    // answers to one choice and is refused below.
    const Json twoChoices = {
        {"2011", std::to_string(kNow)}, {"2024", std::to_string(kNow)}, {"DT", std::to_string(kNow)}};
    // An empty string for SELECT means that no choices were made, while leaving SELECT out is a
    // malformed request. Clearing needs a started episode that is not a replay, except for a gift
    // story, which needs its gift instead.
    RunCases(server, "story", 11,
             {
                 {"a main episode with its choices",
                  main,
                  {{"INDEX", 102}, {"SELECT", twoChoices}},
                  0,
                  {"DT", "OBTAIN_ITEM", "ITEM", "SELECT", "STORY"},
                  [](const Json& answer, const Json& after) {
                      // OBTAIN_ITEM carries totals after the reward, not the amounts gained: item
                      // 200 goes from 30 to 40 and item 201 from 3 to 4.
                      EXPECT_EQ(answer["OBTAIN_ITEM"]["200"]["QTY"], 40);
                      EXPECT_EQ(answer["OBTAIN_ITEM"]["201"]["QTY"], 4);
                      // The times sent as text are stored as numbers, and the DT key of the
                      // request does not appear among the options.
                      EXPECT_EQ(answer["STORY"]["CLEAR"]["102"],
                                (Json{{"INDEX", 102},
                                      {"ROUND", 0},
                                      {"DT", kNow},
                                      {"SELECT", {{"2011", kNow}, {"2024", kNow}}}}));
                      EXPECT_EQ(answer["STORY"]["SCENE_NUMBER"], 2);
                      // The scene moves from 1 to 2, and the reward now waiting is for scene 1,
                      // the one just cleared. ObtainEpisodeReward collects it.
                      EXPECT_EQ(answer["STORY"]["REWARD_SCENE_NUMBER"], 1);
                      EXPECT_EQ(
                          answer["SELECT"],
                          (Json::array({{{"INDEX", 2011}, {"DT", kNow}}, {{"INDEX", 2024}, {"DT", kNow}}})));
                      // Clearing uses up the started episode, so sending the same request again
                      // would find nothing to clear.
                      EXPECT_FALSE(StartedOf(after));
                  }},
                 {"no choices: the kind's rewards",
                  Do({Scene(4), Started(107, StartKind::NextStep)}),
                  {{"INDEX", 107}, {"SELECT", ""}},
                  0,
                  {"DT", "OBTAIN_ITEM", "ITEM", "STORY"},
                  [](const Json& answer, const Json&) {
                      // The whole object is compared, so item 200 must be the only one gained: 30
                      // plus 2 gives 32.
                      EXPECT_EQ(answer["OBTAIN_ITEM"],
                                (Json{{"200", {{"ITEM_CODE", 200}, {"QTY", 32}, {"DT", kNow}}}}));
                  }},
                 {"a critical success",
                  Do({Scene(2), Started(103, StartKind::NextStep, true)}),
                  {{"INDEX", 103}, {"SELECT", ""}},
                  0,
                  {"DT", "STORY"},
                  [](const Json& answer, const Json&) {
                      // The result comes from the flag stored at the start, not from anything in
                      // this request.
                      EXPECT_EQ(answer["STORY"]["CRITICAL"], (Json{{"103", true}}));
                      EXPECT_EQ(answer["STORY"]["SCENE_NUMBER"], 3);
                      // The key is left out instead of being sent as 0, since a 0 would tell the
                      // client that a waiting reward is gone.
                      EXPECT_FALSE(answer["STORY"].contains("REWARD_SCENE_NUMBER"));
                  }},
                 {"a critical failure",
                  Do({Scene(2), Started(104, StartKind::NextStep)}),
                  {{"INDEX", 104}, {"SELECT", ""}},
                  0,
                  {"DT", "STORY"},
                  [](const Json& answer, const Json&) {
                      // A failure is recorded as false, which is different from having no entry.
                      EXPECT_EQ(answer["STORY"]["CRITICAL"], (Json{{"104", false}}));
                  }},
                 {"an ending empties the name and starts a new round",
                  Do({Scene(5), Name("Mina"), Critical(103, true), RewardScene(4),
                      Started(108, StartKind::NextStep)}),
                  {{"INDEX", 108}, {"SELECT", ""}},
                  0,
                  {"DT", "NAME", "PREV_NAME", "STORY"},
                  [](const Json& answer, const Json& after) {
                      EXPECT_EQ(answer["NAME"], "");
                      EXPECT_EQ(answer["PREV_NAME"], "Mina");
                      // The clear belongs to the round that is ending, so it carries 0 while ROUND
                      // already reads 1. Raising the round before writing the clear would stamp it
                      // wrongly.
                      EXPECT_EQ(answer["STORY"]["CLEAR"]["108"]["ROUND"], 0);
                      EXPECT_EQ(answer["STORY"]["ROUND"], 1);
                      EXPECT_EQ(answer["STORY"]["SCENE_NUMBER"], 0);
                      // The setup left a reward waiting for scene 4; the ending discards it along
                      // with the scene and the critical results.
                      EXPECT_EQ(answer["STORY"]["REWARD_SCENE_NUMBER"], 0);
                      EXPECT_TRUE(answer["STORY"]["CRITICAL"].is_null());
                      EXPECT_TRUE(Story(after)["CRITICAL"].empty());
                  }},
                 {"a gift story after its gift",
                  Given(2, 1001),
                  {{"INDEX", 112}, {"SELECT", {{"11211", "1"}, {"DT", "1"}}}},
                  0,
                  {"DT", "SELECT", "STORY"},
                  [](const Json& answer, const Json&) {
                      // A gift story stands beside the main line, so clearing it leaves the scene
                      // where it was. The setup holds only the gift record and no started episode.
                      EXPECT_FALSE(answer["STORY"].contains("SCENE_NUMBER"));
                      EXPECT_TRUE(answer["STORY"]["CLEAR"].contains("112"));
                  }},
                 {"a gift story before its gift", nullptr, {{"INDEX", 112}, {"SELECT", ""}}, 1007},
                 {"a replay",
                  Do({Scene(3), Cleared(102), Started(102, StartKind::Replay)}),
                  {{"INDEX", 102}, {"SELECT", ""}},
                  1007},
                 {"cleared in this round", Do({main, Cleared(102)}), {{"INDEX", 102}, {"SELECT", ""}}, 1004},
                 {"not started", Scene(1), {{"INDEX", 102}, {"SELECT", ""}}, 1007},
                 {"an option of another episode", main, {{"INDEX", 102}, {"SELECT", {{"3011", "1"}}}}, 1007},
                 {"two options of one choice",
                  main,
                  {{"INDEX", 102}, {"SELECT", {{"2011", "1"}, {"2012", "1"}}}},
                  1007},
                 {"a priced option not bought", main, {{"INDEX", 102}, {"SELECT", {{"2013", "1"}}}}, 1007},
                 {"an unknown option", main, {{"INDEX", 102}, {"SELECT", {{"4242", "1"}}}}, 1002},
                 {"a malformed choice list", main, {{"INDEX", 102}, {"SELECT", {{"x", "1"}}}}, 1001},
                 {"no choice list", main, {{"INDEX", 102}}, 1001},
                 {"an unknown direction", main, {{"INDEX", 999}, {"SELECT", ""}}, 1002},
             });
}

TEST(StoryFunctionsTest, EveryTypeChecksTheSessionFirstAndTypeOneIsNeverServed) {
    PlayerTestServer server(WithStoryTables);
    // NewPlayer fills in the session's stamp; the requests below add 1 to it so that it no longer
    // matches.
    int64_t stamp = 0;
    const auto p = server.NewPlayer(&stamp);
    const StoredPlayer before = server.Read(p.uid);
    for (int type = 1; type <= 11; ++type) {
        SCOPED_TRACE(type);
        const Json answer = server.Send(p, "story", type, stamp + 1, {{"INDEX", 101}});
        // The whole answer must be the error and nothing else. Types 2 to 11 all give 9000
        // although INDEX alone would not suit many of them, so the session is judged before the
        // arguments. Type 1 gives 1008 instead.
        EXPECT_EQ(answer, (Json{{"ERROR", {{"CODE", type == 1 ? 1008 : 9000}}}}));
    }
    // Compared with the copy read before the loop, so none of the eleven refused requests may have
    // touched the stored player.
    EXPECT_TRUE(server.Read(p.uid) == before);
}

}  // namespace
}  // namespace Quillmoth::Test
