// The "user" function's account-level actions, one table of cases per API type, each case on a new
// player: (state before, request, refusal or answer keys, state after). Every refusal leaves the
// stored player byte for byte unchanged; every success merges in the client's own model to exactly
// what the server stores, and the ledger sums to the totals held.
#include <future>
#include <set>

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"

namespace Quillmoth::Test {
namespace {

// Sends the numbered action types of the "user" function to a PlayerTestServer and checks both the
// answer and the stored player. Tests of a single action give RunCases a table of rows: a change
// to the new player's state, the parameters, an error code or 0, the answer's keys, a check, and a
// closing true where the action changes nothing. The later tests send by hand, because they need a
// sequence of times, a deleted account or many requests at once. Those sends carry the session
// stamp that NewPlayer gives out, and a wrong stamp is answered with 9000.
constexpr int64_t kNow = PlayerTestServer::kStart;
constexpr int64_t kDay = 86400000;

// The DT of 1 stands for some earlier time on a held item; the mail reward below passes 0 because
// its items carry no time yet.
Json Item(int code, int64_t qty, int64_t dt = 1) {
    return {{"ITEM_CODE", code}, {"QTY", qty}, {"DT", dt}};
}

// The items are captured by value, because the returned function runs after the argument is gone.
// Only the listed codes are replaced, so the 30 of item 200 that a new player starts with stay.
std::function<void(Json&)> Hold(std::vector<std::pair<int, int64_t>> items) {
    return [items](Json& s) {
        for (const auto& [code, qty] : items)
            s["ITEM"][std::to_string(code)] = Item(code, qty);
    };
}

// An absent item counts as 0. The contains test has to come first, since operator[] on a const
// Json needs a key that exists.
int64_t Qty(const Json& state, int code) {
    const std::string key = std::to_string(code);
    return state["ITEM"].contains(key) ? state["ITEM"][key]["QTY"].get<int64_t>() : 0;
}

int64_t Used(const Json& state, int code) {
    const std::string key = std::to_string(code);
    return state["USED_ITEM"].contains(key) ? state["USED_ITEM"][key]["QTY"].get<int64_t>() : 0;
}

// The keys come in the object's own order. Attendance expects 201 before 200, which holds only
// while Json keeps the order of insertion and does not sort its keys.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST(UserFunctionsTest, PuzzleReward) {
    PlayerTestServer server;
    const auto allPieces = Hold({{5001, 1}, {5002, 2}, {5003, 1}});
    RunCases(server, "user", 3,
             {
                 {"every piece held: the reward comes as the last mail",
                  allPieces,
                  Json::object(),
                  0,
                  {"DT", "PUZZLE_REWARD_DT", "MAIL"},
                  [](const Json& answer, const Json& after) {
                      EXPECT_EQ(after["PUZZLE_REWARD_DT"], kNow);
                      ASSERT_EQ(answer["MAIL"].size(), 1u);
                      const Json& mail = answer["MAIL"].front();
                      EXPECT_EQ(mail["TYPE"], 10);
                      // The mail is stored under its own id in decimal text, so the last key
                      // turned back into a number must equal MAIL_ID.
                      EXPECT_EQ(mail["MAIL_ID"].get<int64_t>(), std::stoll(Keys(answer["MAIL"]).back()));
                      EXPECT_EQ(mail["REWARD"], (Json::array({Item(200, 5, 0)})));
                      // Zero means that the mail has not been collected: the reward waits in it.
                      EXPECT_EQ(mail["OBTAIN_DT"], 0);
                      EXPECT_EQ(Qty(after, 5002), 2);  // the pieces stay
                  }},
                 {"a piece missing", Hold({{5001, 1}, {5002, 1}}), Json::object(), 1007},
                 {"a piece held zero times", Hold({{5001, 1}, {5002, 1}, {5003, 0}}), Json::object(), 1007},
                 {"taken before",
                  [&](Json& s) {
                      // The pieces are put in as well, so that the earlier reward date is the one
                      // reason left for a refusal; without them 1007 could be the answer.
                      allPieces(s);
                      s["PUZZLE_REWARD_DT"] = 5;
                  },
                  Json::object(), 1004},
             });
}

TEST(UserFunctionsTest, EquipClothes) {
    PlayerTestServer server;
    const auto coat = Hold({{4001, 1}});
    // Three codes are told apart here: 1001 for an index that is missing or not a whole number,
    // 1002 for an index that names no costume, and 1007 for a costume that is not held. The text
    // "4001" and the number 4001.5 are refused and not converted, although the coat is held in
    // both rows.
    RunCases(
        server, "user", 4,
        {
            {"a costume held",
             coat,
             {{"INDEX", 4001}},
             0,
             {"DT", "CLOTHES_INDEX"},
             [](const Json&, const Json& after) { EXPECT_EQ(after["CLOTHES_INDEX"], 4001); }},
            {"back to the default costume",
             [&](Json& s) {
                 // The coat is held and worn first, so that going back to 0 is a real change. A
                 // new player wears 0 already, which is the row after this one.
                 coat(s);
                 s["CLOTHES_INDEX"] = 4001;
             },
             {{"INDEX", 0}},
             0,
             {"DT", "CLOTHES_INDEX"},
             [](const Json& answer, const Json& after) {
                 // The index 0 has to be sent in the answer like any other value; left out, the
                 // client would go on showing the coat.
                 EXPECT_EQ(answer["CLOTHES_INDEX"], 0);
                 EXPECT_EQ(after["CLOTHES_INDEX"], 0);
             }},
            {"the costume worn already", nullptr, {{"INDEX", 0}}, 0, {"DT", "CLOTHES_INDEX"}, nullptr, true},
            {"a costume not owned", nullptr, {{"INDEX", 4001}}, 1007},
            {"a costume held zero times", Hold({{4001, 0}}), {{"INDEX", 4001}}, 1007},
            {"an item that is no costume", nullptr, {{"INDEX", 200}}, 1002},
            {"no such item", nullptr, {{"INDEX", 999999}}, 1002},
            {"the index as text", coat, {{"INDEX", "4001"}}, 1001},
            {"a fraction", coat, {{"INDEX", 4001.5}}, 1001},
            {"no index", coat, Json::object(), 1001},
        });
}

TEST(UserFunctionsTest, ShareSns) {
    PlayerTestServer server;
    // A night illustration counts as collected once its episode is in STORY.CLEAR, so this one
    // entry is all that the illustration case needs.
    const auto night = [](Json& s) {
        s["STORY"]["CLEAR"]["103"] = {{"INDEX", 103}, {"ROUND", 0}, {"DT", 1}, {"SELECT", Json::object()}};
    };
    // Costume 0 is the default one and needs no item, so a new player can share it without any
    // change to the state.
    const Json clothes = {{"TYPE", "Clothes"}, {"INDEX", 0}, {"SNS_TYPE", "Instagram"}};
    RunCases(
        server, "user", 5,
        {
            {"a costume to Instagram: VALUE 30013 of the share reward",
             nullptr,
             clothes,
             0,
             {"DT", "ITEM", "SHARE"},
             [](const Json& answer, const Json& after) {
                 // TYPE is sent as the text Clothes but stored as 0, and only the network shared
                 // to gets a time. The extra parentheses keep the macro from splitting the braces
                 // at their commas.
                 EXPECT_EQ(
                     answer["SHARE"],
                     (Json{
                         {"CLOTHES",
                          {{"0", {{"TYPE", 0}, {"INDEX", 0}, {"INSTAGRAM_DT", kNow}, {"TWITTER_DT", 0}}}}}}));
                 // The 30 that a new player holds and the share reward of 5 make 35.
                 EXPECT_EQ(Qty(after, 200), 35);
                 EXPECT_EQ(answer["ITEM"]["200"]["QTY"], 35);
             }},
            {"the same costume to Twitter after Instagram",
             [](Json& s) {
                 // The earlier time 7 must survive: the share to Twitter fills its own field and
                 // leaves the Instagram one alone.
                 s["SHARE"]["CLOTHES"]["0"] = {
                     {"TYPE", 0}, {"INDEX", 0}, {"INSTAGRAM_DT", 7}, {"TWITTER_DT", 0}};
             },
             {{"TYPE", "Clothes"}, {"INDEX", 0}, {"SNS_TYPE", "Twitter"}},
             0,
             {"DT", "ITEM", "SHARE"},
             [](const Json&, const Json& after) {
                 EXPECT_EQ(after["SHARE"]["CLOTHES"]["0"]["INSTAGRAM_DT"], 7);
                 EXPECT_EQ(after["SHARE"]["CLOTHES"]["0"]["TWITTER_DT"], kNow);
             }},
            {"a collected night illustration",
             night,
             {{"TYPE", "Illust"}, {"INDEX", 103}, {"SNS_TYPE", "Instagram"}},
             0,
             {"DT", "ITEM", "SHARE"},
             [](const Json& answer, const Json& after) {
                 // The answer's SHARE holds just the group that changed, so CLOTHES must not
                 // appear in it.
                 EXPECT_EQ(Keys(answer["SHARE"]), std::vector<std::string>{"ILLUST"});
                 EXPECT_EQ(after["SHARE"]["ILLUST"]["103"]["INSTAGRAM_DT"], kNow);
                 EXPECT_EQ(Qty(after, 200), 35);
             }},
            {"shared to that network before",
             [](Json& s) {
                 // The same state as in the Twitter case above, but now the request names
                 // Instagram, whose time is set. The limit of one share applies per network, not
                 // per costume.
                 s["SHARE"]["CLOTHES"]["0"] = {
                     {"TYPE", 0}, {"INDEX", 0}, {"INSTAGRAM_DT", 7}, {"TWITTER_DT", 0}};
             },
             clothes, 1004},
            {"a costume not owned",
             nullptr,
             {{"TYPE", "Clothes"}, {"INDEX", 4001}, {"SNS_TYPE", "Instagram"}},
             1007},
            {"an illustration not collected",
             nullptr,
             {{"TYPE", "Illust"}, {"INDEX", 103}, {"SNS_TYPE", "Instagram"}},
             1007},
            {"a cleared episode without an illustration",
             [](Json& s) {
                 // The episode is cleared, so a missing clear cannot be the reason. The 1002 says
                 // that episode 102 has nothing to share, while the uncleared 103 above gives
                 // 1007.
                 s["STORY"]["CLEAR"]["102"] = {
                     {"INDEX", 102}, {"ROUND", 0}, {"DT", 1}, {"SELECT", Json::object()}};
             },
             {{"TYPE", "Illust"}, {"INDEX", 102}, {"SNS_TYPE", "Instagram"}},
             1002},
            {"no such direction",
             nullptr,
             {{"TYPE", "Illust"}, {"INDEX", 999}, {"SNS_TYPE", "Instagram"}},
             1002},
            {"a type in other letters",
             nullptr,
             {{"TYPE", "clothes"}, {"INDEX", 0}, {"SNS_TYPE", "Instagram"}},
             1001},
            {"another network", nullptr, {{"TYPE", "Clothes"}, {"INDEX", 0}, {"SNS_TYPE", "Facebook"}}, 1001},
            {"the network as its number",
             nullptr,
             {{"TYPE", "Clothes"}, {"INDEX", 0}, {"SNS_TYPE", 0}},
             1001},
            {"no index", nullptr, {{"TYPE", "Clothes"}, {"SNS_TYPE", "Instagram"}}, 1001},
        });
}

TEST(UserFunctionsTest, Review) {
    PlayerTestServer server;
    RunCases(server, "user", 6,
             {
                 {"the first time: set, with the review reward",
                  nullptr,
                  Json::object(),
                  0,
                  {"DT", "REVIEW", "ITEM"},
                  [](const Json& answer, const Json& after) {
                      EXPECT_EQ(answer["REVIEW"], kNow);
                      EXPECT_EQ(Qty(after, 200), 35);
                      // The review reward is answered as the new total in ITEM alone; attendance,
                      // in contrast, also lists what was obtained.
                      EXPECT_FALSE(answer.contains("OBTAIN_ITEM"));
                  }},
                 {"again: answered unchanged, nothing granted",
                  [](Json& s) { s["REVIEW"] = 9; },
                  Json::object(),
                  0,
                  {"DT", "REVIEW"},
                  [](const Json& answer, const Json&) { EXPECT_EQ(answer["REVIEW"], 9); },
                  true},
             });
}

TEST(UserFunctionsTest, ExchangePuzzlePiece) {
    PlayerTestServer server;
    // VALUE 30030 = 5 duplicates for VALUE 30031 = 10 of the exchange item (200).
    const auto expect = [](std::vector<std::pair<int, int64_t>> left) {
        return [left](const Json& answer, const Json& after) {
            for (const auto& [code, qty] : left)
                EXPECT_EQ(Qty(after, code), qty) << code;
            EXPECT_EQ(Qty(after, 200), 40);
            int64_t used = 0;
            for (int code : {5001, 5002, 5003}) {
                used += Used(after, code);
                // Only the pieces taken from are answered.
                EXPECT_EQ(answer["ITEM"].contains(std::to_string(code)), Used(after, code) > 0) << code;
            }
            EXPECT_EQ(used, 5);
        };
    };
    // One of each piece is kept, so 4, 3 and 1 held are 3 + 2 + 0 = 5 duplicates. The highest pile
    // is lowered to the next, then both together: 4 to 3 takes one, 3 and 3 to 2 take two, 2 and 2
    // to 1 take two. With 3, 3 and 3 a full level takes three and the other two come from 5001 and
    // 5002. With 3, 3 and 1 there are just 4 duplicates, hence 1003.
    RunCases(server, "user", 7,
             {
                 {"the highest pile first, level by level",
                  Hold({{5001, 4}, {5002, 3}, {5003, 1}}),
                  Json::object(),
                  0,
                  {"DT", "ITEM", "USED_ITEM"},
                  expect({{5001, 1}, {5002, 1}, {5003, 1}})},
                 {"more duplicates than needed",
                  Hold({{5001, 6}, {5002, 3}, {5003, 2}}),
                  Json::object(),
                  0,
                  {"DT", "ITEM", "USED_ITEM"},
                  expect({{5001, 2}, {5002, 2}, {5003, 2}})},
                 {"an uneven remainder from the first piles",
                  Hold({{5001, 3}, {5002, 3}, {5003, 3}}),
                  Json::object(),
                  0,
                  {"DT", "ITEM", "USED_ITEM"},
                  expect({{5001, 1}, {5002, 1}, {5003, 2}})},
                 {"one duplicate short", Hold({{5001, 3}, {5002, 3}, {5003, 1}}), Json::object(), 1003},
                 {"no pieces", nullptr, Json::object(), 1003},
             });
}

TEST(UserFunctionsTest, TutorialClear) {
    PlayerTestServer server;
    RunCases(server, "user", 8,
             {
                 {"the first time",
                  nullptr,
                  Json::object(),
                  0,
                  {"DT", "TUTORIAL"},
                  [](const Json& answer, const Json&) { EXPECT_EQ(answer["TUTORIAL"], kNow); }},
                 {"resent: answered unchanged",
                  [](Json& s) { s["TUTORIAL"] = 3; },
                  Json::object(),
                  0,
                  {"DT", "TUTORIAL"},
                  [](const Json& answer, const Json&) { EXPECT_EQ(answer["TUTORIAL"], 3); },
                  true},
             });
}

TEST(UserFunctionsTest, Attendance) {
    PlayerTestServer server;
    // COUNT starts at 4, so a granted row must end at 5. INDEX is the row taken last, which
    // decides the row that may follow.
    const auto attended = [](int index, int64_t dt) {
        return [index, dt](Json& s) { s["ATTENDANCE"] = {{"INDEX", index}, {"COUNT", 4}, {"DT", dt}}; };
    };
    // The totals serve for two checks, because QTY in OBTAIN_ITEM is the amount held afterwards
    // and not the increase. Row 1 gives 50 of item 200: 30 + 50 = 80, and with the video 30 + 100
    // = 130. Item 211 starts at nothing and ends at 1 or 2.
    const auto obtained = [](std::vector<std::string> order, std::vector<std::pair<int, int64_t>> totals,
                             int index, int count) {
        return [=](const Json& answer, const Json& after) {
            EXPECT_EQ(Keys(answer["OBTAIN_ITEM"]), order);
            for (const auto& [code, qty] : totals) {
                EXPECT_EQ(answer["OBTAIN_ITEM"][std::to_string(code)]["QTY"], qty) << code;
                EXPECT_EQ(Qty(after, code), qty) << code;
            }
            // COUNT grows by one with each attendance whatever the row is, and DT becomes the
            // server's time.
            EXPECT_EQ(after["ATTENDANCE"], (Json{{"INDEX", index}, {"COUNT", count}, {"DT", kNow}}));
        };
    };
    const std::vector<std::string> granted = {"DT", "OBTAIN_ITEM", "ATTENDANCE", "ITEM"};
    // The server's time is 12:00 UTC, so twelve hours and one minute earlier is 23:59 of the day
    // before and a new attendance is granted, while one hour earlier is the same day and gives
    // 1005. A first attendance has to be row 1. Row 3 may follow row 3, but row 1 may not follow
    // row 1.
    RunCases(server, "user", 12,
             {
                 {"the first time, row 1",
                  nullptr,
                  {{"INDEX", 1}, {"AD", 0}},
                  0,
                  granted,
                  obtained({"200", "211"}, {{200, 80}, {211, 1}}, 1, 1)},
                 {"the first time with the video: twice",
                  nullptr,
                  {{"INDEX", 1}, {"AD", 1}},
                  0,
                  granted,
                  obtained({"200", "211"}, {{200, 130}, {211, 2}}, 1, 1)},
                 {"a later day: the row's rewards in the row's order",
                  attended(1, kNow - kDay),
                  {{"INDEX", 2}, {"AD", 0}},
                  0,
                  granted,
                  obtained({"201", "200"}, {{201, 5}, {200, 40}}, 2, 5)},
                 {"yesterday at 23:59",
                  attended(3, kNow - 12 * 3600000 - 60000),
                  {{"INDEX", 3}, {"AD", 0}},
                  0,
                  granted,
                  obtained({"200"}, {{200, 40}}, 3, 5)},
                 {"the same day", attended(2, kNow - 3600000), {{"INDEX", 3}, {"AD", 0}}, 1005},
                 {"the first time, another row", nullptr, {{"INDEX", 2}, {"AD", 0}}, 1007},
                 {"row 1 again", attended(1, kNow - kDay), {{"INDEX", 1}, {"AD", 0}}, 1007},
                 {"no such row", attended(1, kNow - kDay), {{"INDEX", 9}, {"AD", 0}}, 1002},
                 {"AD as a boolean", nullptr, {{"INDEX", 1}, {"AD", true}}, 1001},
                 {"AD 2", nullptr, {{"INDEX", 1}, {"AD", 2}}, 1001},
                 {"no AD", nullptr, {{"INDEX", 1}}, 1001},
                 {"no index", nullptr, {{"AD", 0}}, 1001},
             });
}

// Once per player-local day, also when the device's time zone moves by ten hours in the middle of one.
TEST(UserFunctionsTest, AttendanceOncePerLocalDayAcrossATimeZoneMove) {
    PlayerTestServer server;
    const int64_t dayStart = PlayerTestServer::kStart - 12 * 3600000;  // 00:00 UTC
    struct Step {
        const char* what;
        int64_t at;  // server time
        int32_t offsetMin;
        bool granted;
    };
    // The attendance at 10:00 pins UTC+0 until that day ends at 24:00 UTC. Without the pin, 14:30
    // UTC would count as 00:30 of the next day at UTC+10 and give a second reward after four and a
    // half hours. At 00:01 UTC the new offset is taken, and five hours after midnight UTC it is
    // 15:00 of that same local day.
    const std::vector<Step> east = {
        {"10:00 at UTC+0", dayStart + 10 * 3600000, 0, true},
        {"the device moves to UTC+10: 00:30 there, the same pinned day", dayStart + 14 * 3600000 + 1800000,
         600, false},
        {"23:59 UTC, still the pinned day", dayStart + kDay - 60000, 600, false},
        {"the pinned day ended: UTC+10 is taken, 10:01 of a new day there", dayStart + kDay + 60000, 600,
         true},
        {"later that local day", dayStart + kDay + 5 * 3600000, 600, false},
    };
    // Moving west, the end of the pin is not enough: 00:01 UTC is 14:01 at UTC-10, on the date
    // already attended. The next local day starts at 10:00 UTC, so one minute before is refused
    // and one minute after is granted.
    const std::vector<Step> west = {
        {"10:00 at UTC+0", dayStart + 10 * 3600000, 0, true},
        {"the device moves to UTC-10: 02:00 of the same day there", dayStart + 12 * 3600000, -600, false},
        {"00:01 UTC: the pin ended, 14:01 of the day before at UTC-10", dayStart + kDay + 60000, -600, false},
        {"09:59 UTC: still that local day", dayStart + kDay + 10 * 3600000 - 60000, -600, false},
        {"10:01 UTC: a new local day at UTC-10", dayStart + kDay + 10 * 3600000 + 60000, -600, true},
    };
    for (const auto* steps : {&east, &west}) {
        // Clock and offset are set before the player is made, because the run for the east leaves
        // both at the values of its last step.
        server.clock = steps->front().at;
        server.deviceOffsetMin = 0;
        int64_t stamp = 0;
        auto p = server.NewPlayer(&stamp);
        int count = 0;
        for (const Step& s : *steps) {
            SCOPED_TRACE(s.what);
            server.clock = s.at;
            server.deviceOffsetMin = s.offsetMin;
            server.Refresh(p);
            // Read anew for each step: the merge check lays the answer over the state as it was
            // just before the request.
            const Json before = server.Read(p.uid).Answer(server.Context());
            // Row 1 has to be the first one granted and row 2 the next, so the index follows the
            // number of grants and not the number of steps.
            const Json answer = server.Send(p, "user", 12, stamp, {{"INDEX", count == 0 ? 1 : 2}, {"AD", 0}});
            if (s.granted) {
                ++count;
                EXPECT_EQ(answer["ATTENDANCE"]["COUNT"], count) << answer.dump();
                server.ExpectAnswerMerges(before, answer, p.uid);
            } else {
                EXPECT_EQ(answer, (Json{{"ERROR", {{"CODE", 1005}}}}));
            }
        }
        const Json state = Json::parse(server.Read(p.uid).row.doc);
        EXPECT_EQ(state["ATTENDANCE"]["COUNT"], 2);
        server.ExpectLedgerMatches(p.uid);
    }
}

TEST(UserFunctionsTest, AccountDropDeletesThePlayerAndTheIdentityTogether) {
    PlayerTestServer server;
    int64_t stamp = 0;
    // A second player, made before the deletion, shows at the end that only the sender is removed.
    const auto other = server.NewPlayer();
    const auto p = server.NewPlayer(&stamp);
    // A stale session cannot delete: refused, everything kept.
    const StoredPlayer before = server.Read(p.uid);
    EXPECT_EQ(server.Send(p, "user", 13, stamp - 1, Json::object()), (Json{{"ERROR", {{"CODE", 9000}}}}));
    EXPECT_TRUE(server.Read(p.uid) == before);

    // Success is an empty object, without even the DT that other actions answer with.
    EXPECT_EQ(server.Send(p, "user", 13, stamp, Json::object()), Json::object());
    const StoredPlayer after = server.Read(p.uid);
    EXPECT_FALSE(after.account);
    EXPECT_FALSE(after.player);
    EXPECT_TRUE(after.mails.empty());
    EXPECT_EQ(after.ledger.size(), before.ledger.size());  // the audit trail is append-only
    // The identity is gone too: the token and the refresh token sign in no more.
    Json node = server.GameNode(p, 1, 0);
    node.erase("DT");
    // This is an HTTP status, because the token itself is rejected; refusals of an action come as
    // an ERROR inside a normal result.
    EXPECT_EQ(server.Call("user", node, p.idToken).status, 401);
    EXPECT_EQ(
        server.Identity("token", {{"grant_type", "refresh_token"}, {"refresh_token", p.refreshToken}}).status,
        400);
    // Nobody else's state changed.
    EXPECT_TRUE(server.Read(other.uid).player);
}

TEST(UserFunctionsTest, EveryTypeChecksTheSessionFirstAndTypeTwoIsNeverServed) {
    PlayerTestServer server;
    int64_t stamp = 0;
    const auto p = server.NewPlayer(&stamp);
    // Pieces and coat are in place, so a request that got past the session check could change the
    // player, and the comparison below would show it.
    server.Edit(p.uid, Hold({{5001, 9}, {5002, 9}, {5003, 9}, {4001, 1}}));
    const StoredPlayer before = server.Read(p.uid);
    // One set of parameters goes with all the types. Whether it suits a type does not matter, as
    // the session is checked before it.
    const Json params = {{"INDEX", 1}, {"AD", 0}, {"TYPE", "Clothes"}, {"SNS_TYPE", "Instagram"}};
    for (int type : {3, 4, 5, 6, 7, 8, 12, 13}) {
        SCOPED_TRACE(type);
        // A stamp one too high is refused like an old one: it has to match exactly.
        EXPECT_EQ(server.Send(p, "user", type, stamp + 1, params), (Json{{"ERROR", {{"CODE", 9000}}}}));
        Json node = server.GameNode(p, type, stamp);
        node.erase("DT");
        // Without a DT there is no stamp to compare, so the request counts as malformed with 1001
        // and not as a wrong session.
        EXPECT_EQ(server.Call("user", node, p.idToken).result(), (Json{{"ERROR", {{"CODE", 1001}}}}));
    }
    // The stamp is right this time, so 1008 comes from the type itself.
    EXPECT_EQ(server.Send(p, "user", 2, stamp, params), (Json{{"ERROR", {{"CODE", 1008}}}}));
    EXPECT_TRUE(server.Read(p.uid) == before);
    // A player who never signed in holds no session.
    auto q = server.SignUp();
    EXPECT_EQ(server.Send(q, "user", 8, 1, Json::object()), (Json{{"ERROR", {{"CODE", 9000}}}}));
    EXPECT_FALSE(server.Read(q.uid).player);
}

// 32 requests at once claim the once-only puzzle reward: exactly one succeeds, one mail is made, and
// the ledger agrees with the totals.
TEST(UserFunctionsTest, OnceOnlyRewardClaimedByManyRequestsAtOnce) {
    PlayerTestServer server;
    int64_t stamp = 0;
    const auto p = server.NewPlayer(&stamp);
    // Nine of each are 27 pieces, of which 24 are duplicates. That covers the puzzle reward, which
    // needs one of each, and several exchanges after it.
    server.Edit(p.uid, Hold({{5001, 9}, {5002, 9}, {5003, 9}}));
    for (int type : {3, 7}) {
        SCOPED_TRACE(type);
        std::promise<void> go;
        // All the tasks wait on this one future, so their requests start together and really
        // compete. It is shared because a plain future can be waited for by one owner only.
        std::shared_future<void> start = go.get_future().share();
        std::vector<std::future<Json>> running;
        for (int i = 0; i < 32; ++i) {
            // The async policy gives each request its own thread; a deferred task would run inside
            // get, one after the other. The references stay valid because each result is fetched
            // before the loop's body ends.
            running.push_back(std::async(std::launch::async, [&, type] {
                start.wait();
                return server.Send(p, "user", type, stamp, Json::object());
            }));
        }
        go.set_value();
        int granted = 0;
        std::multiset<int> refusals;
        for (auto& r : running) {
            const Json answer = r.get();
            if (answer.contains("ERROR")) {
                refusals.insert(answer["ERROR"]["CODE"].get<int>());
            } else {
                ++granted;
            }
        }
        // The reward once; the exchange as often as 24 duplicates pay for 5 each.
        const int allowed = type == 3 ? 1 : 4;
        EXPECT_EQ(granted, allowed);
        // 24 duplicates pay for four exchanges and leave 4. The other 31 or 28 requests must all
        // carry the expected code, so one that failed for another reason would be noticed.
        EXPECT_EQ(refusals.count(type == 3 ? 1004 : 1003), size_t(32 - allowed));
    }
    const StoredPlayer stored = server.Read(p.uid);
    EXPECT_EQ(stored.mails.size(), 1u);
    const Json state = Json::parse(stored.row.doc);
    // The 5 from the puzzle reward are not counted here, as they still lie in the mail; the four
    // exchanges alone raise 30 to 70.
    EXPECT_EQ(Qty(state, 200), 30 + 4 * 10);
    EXPECT_EQ(Qty(state, 5001) + Qty(state, 5002) + Qty(state, 5003), 27 - 4 * 5);
    server.ExpectLedgerMatches(p.uid);
}

}  // namespace
}  // namespace Quillmoth::Test
