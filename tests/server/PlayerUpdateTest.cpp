// PlayerUpdate, through a test-only function whose change is picked by "STEP": a refusal after grants,
// spends, mails and edits stores nothing; the answer lists granted items once in grant order, new mail
// last, answer-only values, emptied collections as null, and never the server-only fields; a total
// never passes the int32 range; an edit inside a collection emptied in the same request fails whole.
#include <limits>

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "functions/PlayerUpdate.h"

namespace Quillmoth::Test {
namespace {

// Drives PlayerUpdate through a server function of the test's own and compares the stored player
// with the reply. A request's STEP travels from TestChange into a Change closure, which
// PlayerUpdate::Run calls back as Step; Step queues changes on the update, then returns nullopt to
// keep them or a Refusal to drop them. The table test runs one step per case and checks the answer
// and the state afterwards. The last test makes its call by hand and expects an HTTP failure.
std::optional<Refusal> Step(PlayerUpdate& u, const std::string& step) {
    const auto mail = [&](int type) {
        // MAIL_ID goes in as 0 for each mail; the answer still lists two mails under two different
        // keys, so the number is given out later.
        u.AddMail(
            {{"TYPE", type}, {"STDT", 0}, {"EDDT", 0}, {"MAIL_ID", 0}, {"OPEN_DT", 0}, {"OBTAIN_DT", 0}});
    };
    if (step == "refuseAfterChanges") {
        u.Grant(200, 5);
        u.Spend(201, 1);
        mail(1);
        u.Edit({"NAME"}) = "X";
        u.EditHidden({"STARTED", "INDEX"}) = 1;
        // Comes after every kind of change, so anything written early rather than at the end would
        // show in the stored player.
        return PlayerUpdate::Refuse(RefusalCode::WrongState, "refused after its changes");
    }
    if (step == "spendShort") {
        // Spend reports a shortage by returning false and leaves the refusal to its caller: 4
        // asked against 3 held ends as code 1003.
        if (!u.Spend(201, 4)) return PlayerUpdate::Refuse(RefusalCode::NotEnough, "three hints held");
        return std::nullopt;
    }
    if (step == "hidden") {
        u.EditHidden({"STARTED", "INDEX"}) = 102;
        u.Edit({"NAME"}) = "Kai";
        return std::nullopt;
    }
    if (step == "grants") {
        // Item 211 is granted on both sides of 200, so the answer has to merge two grants into one
        // entry of 2 and keep the place of the first.
        u.Grant(211, 1);
        u.Grant(200, 2);
        u.Grant(211, 1);
        mail(1);
        mail(10);
        // Json::array states the outer list outright, since a brace list with a single element may
        // also be read as just that element.
        u.AnswerOnly({"STORY", "SELECT_REWARD"},
                     Json::array({{{"TYPE", 2}, {"ITEM_CODE", 211}, {"QTY", 2}}}));
        u.Edit({"STORY", "FAVOR", "2"}) = {{"QTY", 4}};
        return std::nullopt;
    }
    if (step == "reset") {
        u.Reset({"STORY", "CRITICAL"});
        u.Edit({"STORY", "ROUND"}) = 1;
        return std::nullopt;
    }
    if (step == "resetThenEdit") {
        u.Reset({"STORY", "CRITICAL"});
        u.Edit({"STORY", "CRITICAL", "105"}) = true;
        return std::nullopt;
    }
    if (step == "cap") {
        u.Grant(200, std::numeric_limits<int64_t>::max());
        return std::nullopt;
    }
    // A missing or misspelt STEP ends here, so it fails its case instead of passing as a request
    // without changes.
    return PlayerUpdate::Refuse(RefusalCode::BadParameter, "no such step");
}

boost::asio::awaitable<ApiReply> TestChange(CallContext& call) {
    const std::string step = call.params.value("STEP", "");
    // A named change: GCC 12 destroys a capturing lambda's temporaries twice inside a co_await expression.
    PlayerUpdate::Change change = [step](PlayerUpdate& u) { return Step(u, step); };
    co_return co_await PlayerUpdate::Run(call, std::move(change));
}

std::vector<CallableApi::Row> Functions() {
    return {{"testChange", -1, Credential::Player, true, TestChange}};
}

// Returns the keys in the object's own order, so comparing the result with a list checks order as
// well as content.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST(PlayerUpdateTest, WhatIsStoredAndWhatIsAnswered) {
    PlayerTestServer server({}, Functions());
    const auto critical = [](Json& s) { s["STORY"]["CRITICAL"] = {{"104", true}}; };
    RunCases(server, "testChange", 0,
             {
                 {"a refusal after grants, a spend, a mail and edits",
                  nullptr,
                  {{"STEP", "refuseAfterChanges"}},
                  1007},
                 {"a spend of more than is held", nullptr, {{"STEP", "spendShort"}}, 1003},
                 {"server-only fields are stored, never answered",
                  nullptr,
                  {{"STEP", "hidden"}},
                  0,
                  {"DT", "NAME"},
                  [&](const Json&, const Json& after) {
                      EXPECT_EQ(after["SERVER"]["STARTED"]["INDEX"], 102);
                      EXPECT_EQ(after["NAME"], "Kai");
                  }},
                 {"grants once each in order, new mail last, answer-only values",
                  nullptr,
                  {{"STEP", "grants"}},
                  0,
                  {"DT", "OBTAIN_ITEM", "ITEM", "MAIL", "STORY"},
                  [](const Json& answer, const Json& after) {
                      // Sorted keys would put 200 first; 211 leads because it was granted first.
                      EXPECT_EQ(Keys(answer["OBTAIN_ITEM"]), (std::vector<std::string>{"211", "200"}));
                      EXPECT_EQ(answer["OBTAIN_ITEM"]["211"]["QTY"], 2);
                      // QTY is the new total, not the amount granted: 30 held at the start plus 2.
                      EXPECT_EQ(answer["OBTAIN_ITEM"]["200"]["QTY"], 32);
                      const auto mails = Keys(answer["MAIL"]);
                      ASSERT_EQ(mails.size(), 2u);
                      // Compared as numbers, because as text "10" would sort before "9".
                      EXPECT_LT(std::stoll(mails[0]), std::stoll(mails[1]));
                      EXPECT_EQ(answer["MAIL"][mails[1]]["TYPE"], 10);
                      // SELECT_REWARD was set before the FAVOR edit, yet answer-only values follow
                      // the stored ones.
                      EXPECT_EQ(Keys(answer["STORY"]), (std::vector<std::string>{"FAVOR", "SELECT_REWARD"}));
                      EXPECT_EQ(answer["STORY"]["FAVOR"], (Json{{"2", {{"QTY", 4}}}}));
                      EXPECT_FALSE(after["STORY"].contains("SELECT_REWARD"));
                  }},
                 {"an emptied collection is answered as null",
                  critical,
                  {{"STEP", "reset"}},
                  0,
                  {"DT", "STORY"},
                  [](const Json& answer, const Json& after) {
                      // CRITICAL was reset before ROUND was edited, but emptied collections come
                      // after the edits.
                      EXPECT_EQ(answer["STORY"], (Json{{"ROUND", 1}, {"CRITICAL", nullptr}}));
                      // Only the answer says null; the stored state keeps an empty object.
                      EXPECT_EQ(after["STORY"]["CRITICAL"], Json::object());
                  }},
                 {"a grant past the int32 range is capped",
                  nullptr,
                  {{"STEP", "cap"}},
                  0,
                  {"DT", "OBTAIN_ITEM", "ITEM"},
                  [](const Json& answer, const Json&) {
                      // The 30 held plus the int64 maximum does not fit in 64 bits either, so this
                      // covers the addition as well as the final range.
                      EXPECT_EQ(answer["ITEM"]["200"]["QTY"], std::numeric_limits<int32_t>::max());
                  }},
             });
}

TEST(PlayerUpdateTest, AnEditInsideACollectionEmptiedInTheSameRequestFailsWhole) {
    PlayerTestServer server({}, Functions());
    int64_t stamp = 0;
    const auto p = server.NewPlayer(&stamp);
    server.Edit(p.uid, [](Json& s) { s["STORY"]["CRITICAL"] = {{"104", true}}; });
    // Taken after the edit above, so the comparison at the end sees only what the failed request
    // did.
    const StoredPlayer before = server.Read(p.uid);
    Json node = server.GameNode(p, 0, stamp);
    node["STEP"] = "resetThenEdit";
    const HttpAnswer a = server.Call("testChange", node, p.idToken);
    EXPECT_EQ(a.status, 500) << a.body;
    EXPECT_TRUE(server.Read(p.uid) == before);
}

}  // namespace
}  // namespace Quillmoth::Test
