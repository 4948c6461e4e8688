#include "PlayerTestSupport.h"

#include <future>
#include <map>

#include <gtest/gtest.h>

#include "data/PlayerState.h"

namespace Quillmoth::Test {

namespace {

// Runs `work` in one store transaction that writes nothing unless `commit`.
void RunTxn(ServerContext& server, const std::string& uid, const std::function<void(StoreTxn&)>& work,
            bool commit) {
    std::promise<void> done;
    server.store->Transact(
        uid,
        [&](StoreTxn& txn) {
            work(txn);
            TxnOutcome out;
            out.commit = commit;
            return out;
        },
        [&](TxnOutcome&&) { done.set_value(); });
    done.get_future().get();
}

bool SameLedger(const LedgerRow& a, const LedgerRow& b) {
    return a.uid == b.uid && a.request == b.request && a.itemCode == b.itemCode && a.delta == b.delta &&
           a.total == b.total && a.dt == b.dt;
}

}  // namespace

bool StoredPlayer::operator==(const StoredPlayer& o) const {
    if (account != o.account || player != o.player || mails.size() != o.mails.size() ||
        ledger.size() != o.ledger.size())
        return false;
    if (row.version != o.row.version || row.doc != o.row.doc || row.sessionDt != o.row.sessionDt ||
        row.activeDt != o.row.activeDt || row.tzOffsetMin != o.row.tzOffsetMin ||
        row.tzPinnedUntil != o.row.tzPinnedUntil || row.mailSeq != o.row.mailSeq)
        return false;
    for (size_t i = 0; i < mails.size(); ++i) {
        const MailRow &a = mails[i], &b = o.mails[i];
        if (a.mailId != b.mailId || a.record != b.record || a.stdt != b.stdt || a.eddt != b.eddt)
            return false;
    }
    for (size_t i = 0; i < ledger.size(); ++i) {
        if (!SameLedger(ledger[i], o.ledger[i])) return false;
    }
    return true;
}

Json StoredPlayer::Answer(const ServerContext& server) const {
    const std::string text = server.playerModel->SignInAnswer(row.doc, row.sessionDt, row.activeDt, mails);
    return Json::parse(text, nullptr, false);
}

PlayerTestServer::PlayerTestServer(std::function<void(ServerConfig&)> adjust,
                                   std::vector<CallableApi::Row> functions)
    : TestServer(std::move(adjust), {}, std::move(functions)) {
    Context().nowMs = [this] { return clock.load(); };
}

TestServer::Player PlayerTestServer::NewPlayer(int64_t* stamp) {
    Player p = SignUp();
    Json node = GameNode(p, 1, 0);
    node.erase("DT");
    const HttpAnswer a = Call("user", node, p.idToken);
    EXPECT_EQ(a.status, 200) << a.body;
    if (stamp) *stamp = a.result().value("DT", int64_t(0));
    return p;
}

void PlayerTestServer::Refresh(Player& p) {
    const HttpAnswer a =
        Identity("token", {{"grant_type", "refresh_token"}, {"refresh_token", p.refreshToken}});
    ASSERT_EQ(a.status, 200) << a.body;
    p.idToken = a.json().value("id_token", "");
    p.refreshToken = a.json().value("refresh_token", p.refreshToken);
}

Json PlayerTestServer::GameNode(const Player& p, int apiType, int64_t stamp) const {
    const int64_t local = clock.load() + int64_t(deviceOffsetMin.load()) * 60000;
    return {{"UUID", p.uid},
            {"LOCAL_DT", std::to_string(local)},
            {"API_TYPE", apiType},
            {"SERVER_VERSION", 1},
            {"DT", std::to_string(stamp)}};
}

Json PlayerTestServer::Send(const Player& p, const std::string& function, int apiType, int64_t stamp,
                            const Json& params) {
    Json node = GameNode(p, apiType, stamp);
    for (const auto& [key, value] : params.items())
        node[key] = value;
    const HttpAnswer a = Call(function, node, p.idToken);
    EXPECT_EQ(a.status, 200) << a.body;
    return a.result();
}

StoredPlayer ReadPlayer(ServerContext& server, const std::string& uid) {
    StoredPlayer out;
    RunTxn(
        server, uid,
        [&](StoreTxn& txn) {
            out.account = txn.FindAccount(uid).has_value();
            if (auto row = txn.FindPlayer(uid)) {
                out.player = true;
                out.row = *row;
            }
            out.mails = txn.MailsOf(uid);
            out.ledger = txn.LedgerOf(uid);
        },
        false);
    return out;
}

void EditPlayer(ServerContext& server, const std::string& uid, const std::function<void(Json& state)>& edit) {
    RunTxn(
        server, uid,
        [&](StoreTxn& txn) {
            auto row = txn.FindPlayer(uid);
            ASSERT_TRUE(row);
            Json state = Json::parse(row->doc);
            const Json items = state["ITEM"];
            edit(state);
            // Items placed by the test are in the ledger like every other change of a total.
            for (const auto& [code, entry] : state["ITEM"].items()) {
                const int64_t was = items.contains(code) ? items[code]["QTY"].get<int64_t>() : 0;
                const int64_t now = entry["QTY"].get<int64_t>();
                if (now != was) txn.AppendLedger({uid, "test", std::stoi(code), now - was, now, 0});
            }
            row->doc = state.dump();
            const int64_t expected = row->version++;
            ASSERT_TRUE(txn.UpdatePlayer(*row, expected));
        },
        true);
}

void PlayerTestServer::ExpectAnswerMerges(const Json& before, const Json& answer, const std::string& uid) {
    const auto tables = Context().tables.Get(1);
    ASSERT_TRUE(tables);
    PlayerState model;
    model.SetTables(&tables->Tables());
    ASSERT_TRUE(model.SetUserData(before));
    ASSERT_TRUE(model.ApplyAnswer(answer)) << answer.dump();
    PlayerState stored;
    stored.SetTables(&tables->Tables());
    ASSERT_TRUE(stored.SetUserData(Read(uid).Answer(Context())));
    EXPECT_EQ(model.ToSignInAnswer().dump(1), stored.ToSignInAnswer().dump(1)) << "answer: " << answer.dump();
}

void ExpectLedgerMatches(ServerContext& server, const std::string& uid) {
    const StoredPlayer stored = ReadPlayer(server, uid);
    std::map<std::string, int64_t> sums;
    for (const LedgerRow& row : stored.ledger)
        sums[std::to_string(row.itemCode)] += row.delta;
    const Json state = Json::parse(stored.row.doc);
    for (const auto& [code, entry] : state["ITEM"].items()) {
        EXPECT_EQ(sums[code], entry["QTY"].get<int64_t>()) << "item " << code;
        sums.erase(code);
    }
    for (const auto& [code, sum] : sums)
        EXPECT_EQ(sum, 0) << "the ledger names item " << code << ", which is not held";
}

void RunCases(PlayerTestServer& server, const std::string& function, int apiType,
              const std::vector<PlayerCase>& cases) {
    for (const PlayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t stamp = 0;
        const auto p = server.NewPlayer(&stamp);
        if (c.before) server.Edit(p.uid, c.before);
        const StoredPlayer before = server.Read(p.uid);
        const Json answer = server.Send(p, function, apiType, stamp, c.params);
        const StoredPlayer after = server.Read(p.uid);
        if (c.refusal != 0) {
            EXPECT_EQ(answer, (Json{{"ERROR", {{"CODE", c.refusal}}}}));
            EXPECT_TRUE(after == before) << "a refusal changed the stored player";
            continue;
        }
        ASSERT_TRUE(answer.is_object()) << answer.dump();
        ASSERT_FALSE(answer.contains("ERROR")) << answer.dump();
        std::vector<std::string> keys;
        for (const auto& [key, value] : answer.items())
            keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << answer.dump();
        const Json state = after.player ? Json::parse(after.row.doc) : Json();
        if (c.check) c.check(answer, state);
        if (c.unchanged) {
            EXPECT_TRUE(after == before) << "an answer without a change wrote the player";
        }
        if (after.player) {
            server.ExpectAnswerMerges(before.Answer(server.Context()), answer, p.uid);
            server.ExpectLedgerMatches(p.uid);
        }
    }
}

}  // namespace Quillmoth::Test
