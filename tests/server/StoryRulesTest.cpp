// The story's rules on the server, without storage: the next episode, the classes of a story start and
// their prices, the skip, paid choices, choice rewards, gifts and clears, over the story tests' tables.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "data/TableCheck.h"
#include "story/StoryRules.h"

namespace Quillmoth::Test {
namespace {

// The static local is filled by the lambda on the first call, so the files are read once and the
// cases of this file share one read-only TableSet. A case that needs another situation changes its
// State, not the tables.
const TableSet& StoryTables() {
    static const TableSet tables = [] {
        TableSet t;
        std::map<std::string, std::string> sheets;
        // The order of the two directories matters. Sheets are keyed by file stem, so a file in
        // story_tables replaces the whole text of a sheet with the same stem in tables; its rows
        // are not merged into the base sheet.
        for (const char* dir : {"/tests/server/data/tables", "/tests/server/data/story_tables"}) {
            for (const auto& entry : std::filesystem::directory_iterator(std::string(QM_SOURCE_DIR) + dir)) {
                if (entry.path().extension() != ".json") continue;
                std::ifstream in(entry.path());
                std::ostringstream text;
                text << in.rdbuf();
                sheets[entry.path().stem().string()] = text.str();
            }
        }
        // Parsing waits until both directories are collected, so a replaced base sheet is never
        // read into the set. A file whose stem names no known sheet is passed over. What ReadSheet
        // returns is not looked at here; TheStoryTablesAreSound reports the issues the set has
        // gathered.
        for (const auto& [name, text] : sheets) {
            if (const auto sheet = TableSet::SheetByName(name)) t.ReadSheet(*sheet, text);
        }
        return t;
    }();
    return tables;
}

// A player's state in its stored form, built up by the cases.
struct State {
    // The default is a new player: scene 0, round 0, no costume, nothing owned or cleared. There
    // is no SERVER object until Started or Rewarded adds one, so a plain State also covers a
    // player for whom no episode was started.
    Json json = {{"CLOTHES_INDEX", 0},
                 {"ITEM", Json::object()},
                 {"STORY",
                  {{"SCENE_NUMBER", 0},
                   {"REWARD_SCENE_NUMBER", 0},
                   {"ROUND", 0},
                   {"CLEAR", Json::object()},
                   {"CRITICAL", Json::object()},
                   {"PURCHASE_SELECT", Json::object()},
                   {"PURCHASE_STORY", Json::object()},
                   {"FAVOR", Json::object()},
                   {"GIFT", Json::object()}}}};

    // Like the other builders, this changes a copy and returns it. Calls can therefore be chained,
    // and a base such as `started` or `open` can be shared by many cases without one case
    // affecting the next.
    State Scene(int n) const {
        State s = *this;
        s.json["STORY"]["SCENE_NUMBER"] = n;
        return s;
    }
    State Round(int n) const {
        State s = *this;
        s.json["STORY"]["ROUND"] = n;
        return s;
    }
    // The round is the one the clear is recorded under, not the player's current round.
    // Round(1).Clear(102, 0) gives a player in round 1 whose clear dates from round 0, which
    // several rules treat differently from a clear of the current round. A second Clear of the
    // same direction replaces the first.
    State Clear(int direction, int round = 0) const {
        State s = *this;
        s.json["STORY"]["CLEAR"][std::to_string(direction)] = {
            {"INDEX", direction}, {"ROUND", round}, {"DT", 1}, {"SELECT", Json::object()}};
        return s;
    }
    State Favor(int character, int qty) const {
        State s = *this;
        s.json["STORY"]["FAVOR"][std::to_string(character)] = {{"INDEX", character}, {"QTY", qty}};
        return s;
    }
    State Wear(int costume) const {
        State s = *this;
        s.json["CLOTHES_INDEX"] = costume;
        return s;
    }
    // The quantity is the total held and replaces an earlier one: Hold(200, 10) followed by
    // Hold(200, 9) leaves 9, not 19.
    State Hold(int item, int qty) const {
        State s = *this;
        s.json["ITEM"][std::to_string(item)] = {{"ITEM_CODE", item}, {"QTY", qty}, {"DT", 1}};
        return s;
    }
    // `collection` is the key under STORY: PURCHASE_SELECT takes an option's index, PURCHASE_STORY
    // a direction's. A misspelt key would quietly add a new object, and the case would then run as
    // if nothing had been bought.
    State Bought(const char* collection, int index) const {
        State s = *this;
        s.json["STORY"][collection][std::to_string(index)] = {{"INDEX", index}, {"DT", 1}};
        return s;
    }
    // Gifts are nested by character and then by item, so one item can be recorded separately for
    // each character. Indexing with [] creates the character's object when it is not there yet.
    State Gift(int character, int item) const {
        State s = *this;
        s.json["STORY"]["GIFT"][std::to_string(character)][std::to_string(item)] = 1;
        return s;
    }
    // This assigns the whole STARTED object, so a TAKEN entry from an earlier Rewarded call is
    // lost. Call Started first and Rewarded after it. `critical` is the outcome fixed at the
    // start, which PlanClear later reports.
    State Started(int direction, StartKind kind, bool critical = false) const {
        State s = *this;
        s.json["SERVER"]["STARTED"] = {
            {"INDEX", direction}, {"KIND", int(kind)}, {"DT", 1}, {"CRITICAL", critical}};
        return s;
    }
    // Two records with different lifetimes are written here. REWARDED_SELECT maps the option to
    // the round it was rewarded in, while TAKEN sits inside STARTED and so belongs to the current
    // start only. With group 0 just the first is written, which lets a case test the round rule
    // apart from the group rule.
    State Rewarded(int option, int round, int group = 0) const {
        State s = *this;
        s.json["SERVER"]["REWARDED_SELECT"][std::to_string(option)] = round;
        if (group) s.json["SERVER"]["STARTED"]["TAKEN"][std::to_string(group)] = option;
        return s;
    }
};

// An empty check means the request is allowed and becomes 0, so one int column in the case tables
// can hold both outcomes.
int CodeOf(const StoryCheck& check) {
    return check ? int(check->code) : 0;
}

TEST(StoryRulesTest, TheStoryTablesAreSound) {
    const TableSet& t = StoryTables();
    for (const TableIssue& issue : t.Issues())
        ADD_FAILURE() << issue.Text();
    // The check is given the sheets that were really loaded, so it can tell a sheet the fixtures
    // do not supply from one that was read.
    TableCheckInput loaded;
    for (const TableSet::kSHEET sheet : TableSet::AllSheets()) {
        if (t.IsLoaded(sheet)) loaded.sheets.push_back(sheet);
    }
    for (const TableFinding& finding : TableCheck::Check(t, loaded))
        ADD_FAILURE() << finding.Text();
}

TEST(StoryRulesTest, NextDirectionFollowsTheSceneAndTheMostSpecificRowThatHolds) {
    struct Case {
        const char* name;
        State state;
        int expected;  // 0: none
    };
    // Neighbouring cases differ in one fact, to pin down the condition that decides. At scene 4 a
    // favor of 20 with character 2 gives 113 and 19 gives 107, so the limit is 20 inclusive. At
    // scene 2 costume 4001 must be worn: merely owning it still gives 104, the failure row.
    const Case cases[] = {
        {"a new player gets the prologue", State{}, 101},
        {"scene 1", State{}.Scene(1), 102},
        {"critical scene, the success costume worn", State{}.Scene(2).Wear(4001), 103},
        {"critical scene, the costume only owned", State{}.Scene(2).Hold(4001, 1), 104},
        {"special scene: the first route", State{}.Scene(3), 105},
        {"a favor row wins over the plain one", State{}.Scene(4).Favor(2, 20), 113},
        {"too little favor: the plain row", State{}.Scene(4).Favor(2, 19), 107},
        {"endings: the character's", State{}.Scene(5).Favor(2, 10), 109},
        {"endings: hidden once both stories were cleared",
         State{}.Scene(5).Favor(2, 10).Clear(103).Clear(109), 110},
        {"endings: plain", State{}.Scene(5), 108},
        {"a gift row is never next", State{}.Scene(91), 0},
        {"no row at the scene", State{}.Scene(42), 0},
    };
    for (const Case& c : cases) {
        const DirectionData* next = StoryRules::NextDirection(StoryTables(), StoryView(c.state.json));
        EXPECT_EQ(next ? next->INDEX : 0, c.expected) << c.name;
    }
    // The state is a named variable so that it outlives the view, which is used by both calls
    // below.
    const State atSpecial = State{}.Scene(3);
    const StoryView special(atSpecial.json);
    // NextDirection offers 105 at the special scene, so 106 is the alternative left for RouteOf to
    // find. Asked with 4 instead of 3 it finds no row and returns null.
    EXPECT_EQ(StoryRules::RouteOf(StoryTables(), special, 3)->INDEX, 106);
    EXPECT_EQ(StoryRules::RouteOf(StoryTables(), special, 4), nullptr);
}

TEST(StoryRulesTest, AStartIsClassifiedAndPricedByWhatTheRowIsToThePlayer) {
    struct Case {
        const char* name;
        State state;
        int direction;
        int refusal;
        // These defaults let a refused case end at its refusal code. They are not compared for
        // such cases, because the loop moves on before it looks at the plan.
        StartKind kind = StartKind::None;
        int priceQty = 0;
        bool critical = false;
    };
    // The kind depends on the player's state as well as on the row. At scene 5 with favor 10,
    // direction 109 is the next step, while 108, whose condition also holds, is an Ending. Next
    // step also wins over replay: in round 1 at scene 0 the prologue is a NextStep despite its
    // clear from round 0. A purchase both opens and pays for a memory, since the bought 111 is
    // allowed without the favor that the unbought one needs.
    const Case cases[] = {
        {"the prologue for a new player", State{}, 101, 0, StartKind::NextStep},
        {"the next main episode", State{}.Scene(1), 102, 0, StartKind::NextStep},
        {"a later episode", State{}.Scene(1), 107, 1007},
        {"an unknown direction", State{}, 999, 1002},
        {"a dressed critical row: success", State{}.Scene(2).Wear(4001), 103, 0, StartKind::NextStep, 0,
         true},
        {"the plain critical row: failure", State{}.Scene(2), 104, 0, StartKind::NextStep, 0, false},
        {"the dressed row undressed", State{}.Scene(2), 103, 1007},
        {"the first route costs its price", State{}.Scene(3), 105, 0, StartKind::NextStep, 10},
        {"the second route costs its price", State{}.Scene(3), 106, 0, StartKind::Route, 10},
        {"a bought route is free", State{}.Scene(3).Bought("PURCHASE_STORY", 106), 106, 0, StartKind::Route},
        {"a route of another scene", State{}.Scene(4), 106, 1007},
        {"an ending whose condition holds", State{}.Scene(5).Favor(2, 10), 108, 0, StartKind::Ending},
        {"the ending that is next", State{}.Scene(5).Favor(2, 10), 109, 0, StartKind::NextStep},
        {"an ending whose condition fails", State{}.Scene(5), 109, 1007},
        {"an ending before the endings", State{}.Scene(4), 108, 1007},
        {"an open memory costs its price", State{}.Favor(2, 10).Scene(1), 111, 0, StartKind::Memory, 5},
        {"a bought memory is free", State{}.Scene(1).Bought("PURCHASE_STORY", 111), 111, 0,
         StartKind::Memory},
        {"a closed memory", State{}.Scene(1), 111, 1007},
        {"a replay of a story cleared before", State{}.Scene(3).Clear(102), 102, 0, StartKind::Replay},
        {"a replay of an earlier round's clear", State{}.Round(1).Scene(3).Clear(102, 0), 102, 0,
         StartKind::Replay},
        {"the prologue of a new round is next, not a replay", State{}.Round(1).Clear(101, 0), 101, 0,
         StartKind::NextStep},
        {"a gift story is never started by a request", State{}.Scene(1).Gift(2, 1001), 112, 1007},
    };
    for (const Case& c : cases) {
        // A fresh plan for each case keeps a price or critical flag from an earlier case out of
        // the comparison.
        StartPlan plan;
        const StoryCheck check =
            StoryRules::PlanStart(StoryTables(), StoryView(c.state.json), c.direction, plan);
        EXPECT_EQ(CodeOf(check), c.refusal) << c.name << (check ? ": " + check->why : "");
        if (check) continue;
        EXPECT_EQ(plan.kind, c.kind) << c.name;
        EXPECT_EQ(plan.price.NEED_QTY, c.priceQty) << c.name;
        // The item to pay with is compared only when a price is expected. A free start promises a
        // quantity of 0 and nothing about NEED_INDEX.
        if (c.priceQty) {
            EXPECT_EQ(plan.price.NEED_INDEX, 200) << c.name;
        }
        EXPECT_EQ(plan.critical, c.critical) << c.name;
    }
}

TEST(StoryRulesTest, ASkipMustNameTheSceneAfterTheSpecialStep) {
    struct Case {
        const char* name;
        State state;
        int sent;
        int refusal;
    };
    // Being one higher than the current scene is not enough. From scene 3 only 4 is accepted, but
    // from scene 1 the number 2 is refused because that step is not special, and from 42 the
    // number 43 is refused because no row is next.
    const Case cases[] = {
        {"the scene after the special step", State{}.Scene(3), 4, 0},
        {"a wrong scene number", State{}.Scene(3), 5, 1007},
        {"the current scene", State{}.Scene(3), 3, 1007},
        {"not at a special step", State{}.Scene(1), 2, 1007},
        {"no next episode", State{}.Scene(42), 43, 1007},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeOf(StoryRules::CheckSkip(StoryTables(), StoryView(c.state.json), c.sent)), c.refusal)
            << c.name;
}

TEST(StoryRulesTest, OnlyPricedOptionsOfTheStartedEpisodeAreSoldOnce) {
    const State started = State{}.Scene(1).Started(102, StartKind::NextStep);
    struct Case {
        const char* name;
        State state;
        int option;
        int refusal;
    };
    // Each refused case holds enough to pay unless the payment itself is being tested, so the code
    // can only come from the rule named. Option 2013 costs 10 of item 200: 10 held passes, 9 gives
    // 1003. The option bought before still has 10 held, so its 1004 is not a shortage, and 9001 is
    // refused with 30 held because it belongs to another episode.
    const Case cases[] = {
        {"a priced option held", State(started).Hold(200, 10), 2013, 0},
        {"a ticket option held", State(started).Hold(211, 1), 2023, 0},
        {"short of the price", State(started).Hold(200, 9), 2013, 1003},
        {"bought before", State(started).Hold(200, 10).Bought("PURCHASE_SELECT", 2013), 2013, 1004},
        {"a free option", State(started).Hold(200, 10), 2011, 1007},
        {"an advertisement option", State(started).Hold(200, 10), 2021, 1007},
        {"an object option", State(started).Hold(200, 10), 2022, 1007},
        {"an option of another episode", State(started).Hold(200, 30), 9001, 1007},
        {"no episode started", State{}.Scene(1).Hold(200, 10), 2013, 1007},
        {"an unknown option", State(started), 7777, 1002},
    };
    for (const Case& c : cases) {
        const VNSelectData* option = nullptr;
        const StoryCheck check =
            StoryRules::CheckSelectBuy(StoryTables(), StoryView(c.state.json), c.option, option);
        EXPECT_EQ(CodeOf(check), c.refusal) << c.name << (check ? ": " + check->why : "");
    }
}

TEST(StoryRulesTest, AChoiceRewardIsGrantedOncePerOptionAndRoundAndNeverInAReplay) {
    const State started = State{}.Scene(1).Started(102, StartKind::NextStep);
    struct Case {
        const char* name;
        State state;
        int option;
        int refusal;
        // False together with refusal 0 is an outcome of its own: the request is accepted but
        // earns nothing.
        bool grant = false;
    };
    // An option the player may not take is refused with 1007; one that has nothing more to give
    // passes without a grant. The record is compared by round: Rewarded(2011, 0) blocks 2011 in
    // round 0, but in round 1 the stored 0 no longer matches and the reward is granted. Once 2011
    // is taken for group 201, its neighbour 2012 earns nothing in the same start, though 2012 has
    // no record of its own.
    const Case cases[] = {
        {"a free rewarded option", started, 2011, 0, true},
        {"a favor reward", started, 2012, 0, true},
        {"a bought option", State(started).Bought("PURCHASE_SELECT", 2013), 2013, 0, true},
        {"an object option with the object", State(started).Hold(3001, 1), 2022, 0, true},
        {"a priced option not bought", started, 2013, 1007},
        {"an object option without the object", started, 2022, 1007},
        {"an advertisement option", started, 2021, 1007},
        {"an option without a reward", started, 2024, 1007},
        {"an option of another episode", started, 11211, 1007},
        {"no episode started", State{}.Scene(1), 2011, 1007},
        {"in a replay: nothing", State{}.Scene(3).Clear(102).Started(102, StartKind::Replay), 2011, 0, false},
        {"rewarded before in this round: nothing", State(started).Rewarded(2011, 0), 2011, 0, false},
        {"another option of the group rewarded in this start: nothing", State(started).Rewarded(2011, 0, 201),
         2012, 0, false},
        {"rewarded in an earlier round", State(started).Round(1).Rewarded(2011, 0), 2011, 0, true},
    };
    for (const Case& c : cases) {
        const VNSelectData* option = nullptr;
        // Starting from true means the cases without a grant pass only if the call really sets it
        // to false.
        bool grant = true;
        std::string why;
        const StoryCheck check = StoryRules::CheckSelectReward(StoryTables(), StoryView(c.state.json),
                                                               c.option, option, grant, why);
        EXPECT_EQ(CodeOf(check), c.refusal) << c.name << (check ? ": " + check->why : "");
        if (check) continue;
        EXPECT_EQ(grant, c.grant) << c.name << ": " << why;
        // The reason must be empty exactly when the reward is granted, so an accepted request that
        // earns nothing always explains itself.
        EXPECT_EQ(why.empty(), c.grant) << c.name;
    }
}

TEST(StoryRulesTest, AGiftNeedsTheItemAnOpenRoomAndAFitOncePerCharacter) {
    // The base meets every condition for giving item 1001 to character 2: one is held, and the
    // clear of 102 in the current round opens the room. Most cases below then break a single
    // condition.
    const State open = State{}.Scene(2).Clear(102).Hold(1001, 1);
    struct Case {
        const char* name;
        State state;
        int item;
        int character;
        int refusal;
    };
    // The repeated gift still has the item in hand, so 1004 comes from the gift record and not
    // from a missing item. A clear from round 0 does not keep the room open in round 1, even
    // though the item is held.
    const Case cases[] = {
        {"a gift for the character", open, 1001, 2, 0},
        {"given before", State(open).Gift(2, 1001), 1001, 2, 1004},
        {"not held", State{}.Scene(2).Clear(102), 1001, 2, 1003},
        {"another character's gift", State(open).Clear(102), 1001, 3, 1007},
        {"the room opened in an earlier round only", State{}.Round(1).Clear(102, 0).Hold(1001, 1), 1001, 2,
         1007},
        {"not a gift", State(open).Hold(200, 5), 200, 2, 1007},
        {"an unknown item", open, 4242, 2, 1002},
        {"an unknown character", open, 1001, 42, 1002},
    };
    for (const Case& c : cases) {
        const ItemData* item = nullptr;
        const StoryCheck check =
            StoryRules::CheckGift(StoryTables(), StoryView(c.state.json), c.item, c.character, item);
        EXPECT_EQ(CodeOf(check), c.refusal) << c.name << (check ? ": " + check->why : "");
    }
}

TEST(StoryRulesTest, TheClearSelectIsAnEmptyTextOrAnObjectOfOptionKeys) {
    struct Case {
        const char* name;
        Json select;
        int refusal;
        std::vector<int> options;
    };
    // The DT key is accepted but is not an option, so {2011, 2024, DT} yields two options. A
    // leading zero is refused because "02011" would be a second spelling of 2011, and 99999999999
    // does not fit a 32-bit int, whose largest value is 2147483647.
    const Case cases[] = {
        {"no choices", "", 0, {}},
        {"options and the time", {{"2011", "1"}, {"2024", "1"}, {"DT", "1"}}, 0, {2011, 2024}},
        {"a text", "2011", 1001, {}},
        {"a number", 2011, 1001, {}},
        {"null", nullptr, 1001, {}},
        {"a key that is no number", {{"two", "1"}}, 1001, {}},
        {"a key with a leading zero", {{"02011", "1"}}, 1001, {}},
        {"a key out of range", {{"99999999999", "1"}}, 1001, {}},
    };
    for (const Case& c : cases) {
        // The -1 is there to be removed: "no choices" expects an empty list, which holds only if
        // the parser clears what the caller passed in.
        std::vector<int> options{-1};
        EXPECT_EQ(CodeOf(StoryRules::ParseClearSelect(c.select, options)), c.refusal) << c.name;
        if (!c.refusal) {
            EXPECT_EQ(options, c.options) << c.name;
        }
    }
}

TEST(StoryRulesTest, AClearIsTheStartedEpisodesWithChoicesOfItsOwn) {
    struct Case {
        const char* name;
        State state;
        int direction;
        std::vector<int> options;
        int refusal;
        // An empty value means the plan names no scene to move to. That is so for memories and
        // gift stories, which leave the scene as it is, and for endings, which are marked by
        // `ending` instead.
        std::optional<int> nextScene = std::nullopt;
        int rewardScene = 0;
        // Three outcomes are kept apart: true for a critical success, false for a failure, and
        // empty when the episode was not critical at all.
        std::optional<bool> critical = std::nullopt;
        bool ending = false;
    };
    const State main = State{}.Scene(1).Started(102, StartKind::NextStep);
    // The clear is checked against the recorded start. The critical success wears no costume, yet
    // it succeeds because the start stored `critical` as true. A start made at scene 1 no longer
    // counts once the player is at scene 2. Options are checked again as well: 2011 and 2012
    // belong to one choice and cannot both be sent, while the advertisement option 2021 is
    // accepted here although it can be neither bought nor rewarded.
    const Case cases[] = {
        {"the prologue", State{}.Started(101, StartKind::NextStep), 101, {1011}, 0, 1},
        {"a main episode with its choices", main, 102, {2011, 2024}, 0, 2, 1},
        {"a bought option", State(main).Bought("PURCHASE_SELECT", 2013), 102, {2013}, 0, 2, 1},
        {"an advertisement option", main, 102, {2021}, 0, 2, 1},
        {"an object option with the object", State(main).Hold(3001, 1), 102, {2022}, 0, 2, 1},
        {"a priced option not bought", main, 102, {2013}, 1007},
        {"an object option without it", main, 102, {2022}, 1007},
        {"two options of one choice", main, 102, {2011, 2012}, 1007},
        {"an option of another episode", main, 102, {3011}, 1007},
        {"an unknown option", main, 102, {7777}, 1002},
        {"not the started episode", main, 103, {}, 1007},
        {"nothing started", State{}.Scene(1), 102, {}, 1007},
        {"a replay", State{}.Scene(3).Clear(102).Started(102, StartKind::Replay), 102, {}, 1007},
        {"cleared in this round", State(main).Clear(102), 102, {}, 1004},
        {"the scene moved since the start", State(main).Scene(2), 102, {}, 1007},
        {"a critical success",
         State{}.Scene(2).Started(103, StartKind::NextStep, true),
         103,
         {3011},
         0,
         3,
         0,
         true},
        {"a critical failure",
         State{}.Scene(2).Started(104, StartKind::NextStep, false),
         104,
         {},
         0,
         3,
         0,
         false},
        {"a route", State{}.Scene(3).Started(106, StartKind::Route), 106, {}, 0, 4},
        {"an ending",
         State{}.Scene(5).Started(108, StartKind::Ending),
         108,
         {},
         0,
         std::nullopt,
         0,
         std::nullopt,
         true},
        {"a memory leaves the scene", State{}.Scene(3).Started(111, StartKind::Memory), 111, {}, 0},
        {"a gift story after its gift", State{}.Scene(3).Gift(2, 1001), 112, {11211}, 0},
        {"a gift story before its gift", State{}.Scene(3), 112, {}, 1007},
    };
    for (const Case& c : cases) {
        ClearPlan plan;
        const StoryCheck check =
            StoryRules::PlanClear(StoryTables(), StoryView(c.state.json), c.direction, c.options, plan);
        EXPECT_EQ(CodeOf(check), c.refusal) << c.name << (check ? ": " + check->why : "");
        if (check) continue;
        EXPECT_EQ(plan.nextScene, c.nextScene) << c.name;
        EXPECT_EQ(plan.rewardScene, c.rewardScene) << c.name;
        EXPECT_EQ(plan.critical, c.critical) << c.name;
        EXPECT_EQ(plan.ending, c.ending) << c.name;
        // The plan must carry the same options in the order they were sent.
        EXPECT_EQ(plan.options, c.options) << c.name;
    }
    // Rewards: the direction's own rows, else its kind's.
    const auto own = StoryRules::ClearRewards(StoryTables(), *StoryTables().GetDirectionData(102));
    // The size is asserted, not just expected, because indexing a shorter list below would be
    // undefined behaviour.
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].ITEM_CODE, 200);
    EXPECT_EQ(own[0].QTY, 10);
    const auto byKind = StoryRules::ClearRewards(StoryTables(), *StoryTables().GetDirectionData(107));
    ASSERT_EQ(byKind.size(), 1u);
    // Direction 107 has no reward rows of its own, so the 2 comes from the row for its kind.
    EXPECT_EQ(byKind[0].QTY, 2);
    // With neither own rows nor rows for its kind, the ending 108 yields an empty list, which is a
    // valid result and not an error.
    EXPECT_TRUE(StoryRules::ClearRewards(StoryTables(), *StoryTables().GetDirectionData(108)).empty());
}

}  // namespace
}  // namespace Quillmoth::Test
