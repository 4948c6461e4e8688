// The session stamp "DT": a second sign-in makes the first device's next request answer 9000 and
// change nothing; requests in flight with the current stamp all succeed.
#include <future>

#include <gtest/gtest.h>

#include "ServerTestSupport.h"

namespace Quillmoth::Test {
namespace {

// Puts a mail into a player's mailbox directly (the operator mail functions are not part of this server).
void AddMail(TestServer& server, const std::string& uid, int64_t id, int64_t stdt, int64_t eddt) {
    std::promise<void> done;
    server.Context().store->Transact(
        uid,
        [&](StoreTxn& txn) {
            Json record = {{"TYPE", 1},     {"STDT", stdt}, {"EDDT", eddt},
                           {"MAIL_ID", id}, {"OPEN_DT", 0}, {"OBTAIN_DT", 0}};
            txn.InsertMail({uid, id, record.dump(), stdt, eddt});
            return TxnOutcome{};
        },
        [&](TxnOutcome&&) { done.set_value(); });
    done.get_future().get();
}

Json ClearMail(const TestServer::Player& p, int64_t dt, std::initializer_list<int64_t> ids) {
    Json node = TestServer::Node(p, 0, dt);
    node["MAIL"] = Json::object();
    for (int64_t id : ids)
        node["MAIL"][std::to_string(id)] = nullptr;
    return node;
}

TEST(SessionStampTest, ASecondSignInEndsTheFirstSession) {
    TestServer server;
    const auto p = server.SignUp();
    const Json first = server.SignIn(p);
    const int64_t stampA = first["DT"];
    const int64_t past = server.Context().nowMs() - 100000;
    AddMail(server, p.uid, 10, 1000, 2000);  // long expired
    const Json second = server.SignIn(p);
    const int64_t stampB = second["DT"];
    EXPECT_GT(stampB, stampA);
    // The first device's request: refused with 9000, the expired mail stays.
    const HttpAnswer stale = server.Call("onUpdateUserData", ClearMail(p, stampA, {10}), p.idToken);
    EXPECT_EQ(stale.result()["ERROR"]["CODE"], 9000) << stale.body;
    EXPECT_TRUE(server.SignIn(p)["MAIL"].contains("10"));
    (void)past;
}

TEST(SessionStampTest, RequestsInFlightWithTheCurrentStampAllSucceed) {
    TestServer server;
    const auto p = server.SignUp();
    const int64_t stamp = server.SignIn(p)["DT"];
    for (int64_t id = 1; id <= 8; ++id)
        AddMail(server, p.uid, id, 1000, 2000);
    std::vector<std::future<HttpAnswer>> inFlight;
    for (int64_t id = 1; id <= 8; ++id) {
        inFlight.push_back(std::async(std::launch::async, [&, id] {
            return server.Call("onUpdateUserData", ClearMail(p, stamp, {id}), p.idToken);
        }));
    }
    for (int64_t id = 1; id <= 8; ++id) {
        const HttpAnswer a = inFlight[size_t(id - 1)].get();
        const Json r = a.result();
        ASSERT_TRUE(r.is_object()) << a.body;
        EXPECT_FALSE(r.contains("ERROR")) << a.body;
        EXPECT_EQ(r["DT"], stamp);
        EXPECT_TRUE(r["MAIL"].contains(std::to_string(id)));
    }
    EXPECT_TRUE(server.SignIn(p)["MAIL"].empty());
}

TEST(SessionStampTest, ExpiredMailOnlyAndOnlyThePlayersOwn) {
    TestServer server;
    const auto p = server.SignUp();
    const auto q = server.SignUp();
    const int64_t stamp = server.SignIn(p)["DT"];
    server.SignIn(q);
    const int64_t now = server.Context().nowMs();
    AddMail(server, p.uid, 1, 1000, 2000);                       // expired
    AddMail(server, p.uid, 2, 0, 0);                             // always valid
    AddMail(server, p.uid, 3, now - 60000, now + 86400000 * 2);  // valid now
    AddMail(server, q.uid, 4, 1000, 2000);                       // someone else's
    const HttpAnswer a = server.Call("onUpdateUserData", ClearMail(p, stamp, {1, 2, 3, 4, 5}), p.idToken);
    EXPECT_EQ(a.result()["MAIL"], (Json{{"1", nullptr}})) << a.body;
    EXPECT_TRUE(server.SignIn(q)["MAIL"].contains("4"));
    // Anything but "MAIL" of nulls is refused with 1001 and changes nothing.
    const int64_t stamp2 = server.SignIn(p)["DT"];
    struct Case {
        const char* what;
        Json node;
    };
    Json withItem = ClearMail(p, stamp2, {2});
    withItem["ITEM"] = {{"200", {{"ITEM_CODE", 200}, {"QTY", 99999}}}};
    Json mailNull = TestServer::Node(p, 0, stamp2);
    mailNull["MAIL"] = nullptr;
    Json nonNull = ClearMail(p, stamp2, {2});
    nonNull["MAIL"]["2"] = {{"OPEN_DT", 1}};
    Json noStamp = ClearMail(p, stamp2, {2});
    noStamp.erase("DT");
    for (const Case& c : {Case{"another key", withItem}, Case{"MAIL null", mailNull},
                          Case{"a non-null value", nonNull}, Case{"no DT", noStamp}}) {
        const HttpAnswer r = server.Call("onUpdateUserData", c.node, p.idToken);
        EXPECT_EQ(r.result()["ERROR"]["CODE"], 1001) << c.what << ": " << r.body;
    }
    const Json state = server.SignIn(p);
    EXPECT_EQ(state["MAIL"].size(), 2u);
    EXPECT_EQ(state["ITEM"]["200"]["QTY"], 30);
}

TEST(SessionStampTest, SignInCreatesThePlayerOnceWithItsStartingState) {
    TestServer server;
    const auto p = server.SignUp();
    const Json first = server.SignIn(p, "  Mina ");
    std::vector<std::string> keys;
    for (const auto& [k, v] : first.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "ACTIVE_DT", "CRDT",      "DT",         "REVIEW",         "NAME",
                        "PREV_NAME", "AD",        "ATTENDANCE", "CLOTHES_INDEX",  "PUZZLE_REWARD_DT",
                        "ITEM",      "USED_ITEM", "SELECT",     "SHARE",          "MAIL",
                        "MISSION",   "STORY",     "TUTORIAL",   "IS_DO_NOT_SELL", "PURCHASE"}));
    EXPECT_EQ(first["NAME"], "Mina");
    EXPECT_EQ(first["ITEM"]["0"]["QTY"], 1);
    EXPECT_EQ(first["ITEM"]["200"]["QTY"], 30);
    EXPECT_NE(first["MISSION"]["INDEX"], 0);
    // A later name does not replace the stored one; an invalid one is ignored; nothing is granted twice.
    const Json second = server.SignIn(p, "Other");
    EXPECT_EQ(second["NAME"], "Mina");
    EXPECT_EQ(second["CRDT"], first["CRDT"]);
    EXPECT_EQ(second["ITEM"]["200"]["QTY"], 30);
    const auto q = server.SignUp();
    EXPECT_EQ(server.SignIn(q, "<script>")["NAME"], "");
    // The starting grants are in the ledger, with the request that made them.
    std::promise<std::vector<LedgerRow>> rows;
    server.Context().store->Transact(
        p.uid,
        [&](StoreTxn& txn) {
            TxnOutcome out;
            out.commit = false;
            rows.set_value(txn.LedgerOf(p.uid));
            return out;
        },
        [](TxnOutcome&&) {});
    const auto ledger = rows.get_future().get();
    ASSERT_EQ(ledger.size(), 3u);
    EXPECT_EQ(ledger[1].itemCode, 200);
    EXPECT_EQ(ledger[1].delta, 30);
    EXPECT_EQ(ledger[1].request, "user/1");
}

TEST(SessionStampTest, ActivityStampIsWrittenAtMostOncePerInterval) {
    TestServer server;
    const auto p = server.SignUp();
    server.SignIn(p);
    const Json data = {{"UUID", p.uid}, {"PACKET", "1798800000000"}};
    const HttpAnswer a = server.Call("onUpdateActiveDT", data, p.idToken, false);
    ASSERT_EQ(a.status, 200) << a.body;
    const int64_t stamped = a.result()["ACTIVE_DT"];
    EXPECT_GT(stamped, 0);
    const HttpAnswer b = server.Call("onUpdateActiveDT", data, p.idToken, false);
    EXPECT_EQ(b.result()["ACTIVE_DT"], stamped);
    EXPECT_EQ(server.SignIn(p)["ACTIVE_DT"], stamped);
    const HttpAnswer wrong =
        server.Call("onUpdateActiveDT", Json{{"UUID", "someone"}, {"PACKET", "1"}}, p.idToken, false);
    EXPECT_EQ(wrong.status, 403);
}

}  // namespace
}  // namespace Quillmoth::Test
