/*
 * Prepares the stored states of a group of players, then produces and checks the requests of their
 * repeated story rounds. FillStates belongs before the run and edits the store directly, one
 * transaction per player. During the run Make turns a slot number into a player, a round and a
 * step, and Check applies the same arithmetic to find whose answer it holds. The two share the
 * session stamps: Check stores the one from a sign-in, and Make puts it into that player's later
 * requests.
 */
#include "StoryProfile.h"

#include <future>

#include <nlohmann/json.hpp>

#include "ServerConfig.h"
#include "store/StoreFactory.h"

namespace Quillmoth {

namespace {

using Plain = nlohmann::json;

// The answer is JSON whose "result" is a string that holds JSON again, hence two parses. Malformed
// input does not throw: it ends as a null or discarded value, and both fail the caller's
// is_object() test.
Plain ParseResult(const std::string& body) {
    const Plain j = Plain::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("result") || !j["result"].is_string()) return Plain();
    return Plain::parse(j["result"].get<std::string>(), nullptr, false);
}

}  // namespace

// Keeps a reference to players, so the vector must outlive the profile and keep its size, since
// the stamps are allocated once with one per player.
StoryProfile::StoryProfile(std::string functionsBase, int serverVersion,
                           const std::vector<StoryPlayer>& players)
    : m_Base(std::move(functionsBase)),
      m_ServerVersion(serverVersion),
      m_Players(players),
      m_Stamps(new std::atomic<int64_t>[players.size()]) {
    for (size_t i = 0; i < players.size(); ++i)
        m_Stamps[i] = 0;
}

// Stops at the first player that fails and puts that outcome's message in error. The store is
// closed on this path too, but not when Open itself failed.
bool StoryProfile::FillStates(const std::string& dataDir, const std::string& pgConninfo, size_t stateBytes,
                              std::string& error) const {
    ServerConfig config;
    config.dataDir = dataDir;
    config.durable = false;  // setting up, not measured
    if (!pgConninfo.empty()) {
        config.store = "postgres";
        config.pgConninfo = pgConninfo;
        config.pgConnections = 2;
    }
    auto store = StoreFactory::Make(config);
    if (!store->Open(error)) return false;
    bool good = true;
    for (const StoryPlayer& p : m_Players) {
        // The callbacks capture locals by reference. Waiting on this future before the next turn
        // of the loop keeps those locals alive for as long as the callbacks need them.
        std::promise<TxnOutcome> done;
        store->Transact(
            p.uid,
            [&](StoreTxn& txn) {
                auto row = txn.FindPlayer(p.uid);
                if (!row) return TxnOutcome::Fail(CallStatus::NotFound, "no player " + p.uid);
                Json state = Json::parse(row->doc, nullptr, false);
                if (!state.is_object()) return TxnOutcome::Fail(CallStatus::DataLoss, "unreadable state");
                Json& gems = state["ITEM"]["200"];
                const int64_t held = gems.is_object() ? gems.value("QTY", int64_t(0)) : 0;
                const int64_t total = 1000000000;
                gems = {{"ITEM_CODE", 200}, {"QTY", total}, {"DT", 1}};
                // The ledger gets the difference, not the new total, so it agrees with the
                // balance: a player who held 300 gets a row of 999999700.
                txn.AppendLedger({p.uid, "load", 200, total - held, total, 1});
                Json& clears = state["STORY"]["CLEAR"];
                size_t size = state.dump().size();
                // Adds made-up clears until the estimated size reaches stateBytes; a state already
                // that large gets none. The first has index 500000 and options 5000001 and
                // 5000002. Adding up entry sizes avoids dumping the whole state on each turn.
                for (int k = 0; size < stateBytes; ++k) {
                    const int index = 500000 + k;
                    Json entry = {{"INDEX", index},
                                  {"ROUND", 0},
                                  {"DT", 1799064000000},
                                  {"SELECT",
                                   {{std::to_string(index * 10 + 1), 1799064000000},
                                    {std::to_string(index * 10 + 2), 1799064000000}}}};
                    size += entry.dump().size() + 12;
                    clears[std::to_string(index)] = std::move(entry);
                }
                // The update names the version that was read, so a row at version 4 is written as
                // 5 only if it is still at 4. Otherwise the transaction ends as Aborted.
                const int64_t expected = row->version;
                row->version = expected + 1;
                row->doc = state.dump();
                if (!txn.UpdatePlayer(*row, expected))
                    return TxnOutcome::Fail(CallStatus::Aborted, "changed");
                return TxnOutcome{};
            },
            [&](TxnOutcome&& outcome) { done.set_value(std::move(outcome)); });
        const TxnOutcome outcome = done.get_future().get();
        if (outcome.status != CallStatus::Ok) {
            error = outcome.message;
            good = false;
            break;
        }
    }
    store->Close();
    return good;
}

// Slots go round the players first, then on to the next step. With 2000 players slot 54001 is
// player 1 on turn 27, which is step 3 of round 3, so it buys option 9004.
LoadRequest StoryProfile::Make(int64_t i) const {
    const size_t player = size_t(i % int64_t(m_Players.size()));
    const int64_t turn = i / int64_t(m_Players.size());
    const int step = int(turn % kSteps);
    const int64_t round = turn / kSteps;
    const StoryPlayer& p = m_Players[player];
    Plain node = {{"UUID", p.uid}, {"LOCAL_DT", "0"}, {"SERVER_VERSION", m_ServerVersion}};
    std::string function = "story";
    switch (step) {
        case 0:
            function = "user";
            node["API_TYPE"] = 1;
            break;
        case 1:
            node["API_TYPE"] = 7;
            break;
        case 2:
            node["API_TYPE"] = 5;
            node["INDEX"] = 101;
            break;
        case 3:
            node["API_TYPE"] = 3;
            node["INDEX"] = 9001 + round % MaxRounds();
            break;
        case 4:
            node["API_TYPE"] = 11;
            node["INDEX"] = 101;
            node["SELECT"] = "";
            break;
        case 5:
            node["API_TYPE"] = 5;
            node["INDEX"] = 102;
            break;
        case 6:
            node["API_TYPE"] = 11;
            node["INDEX"] = 102;
            node["SELECT"] = {{"2011", "1799064000000"}, {"DT", "1799064000000"}};
            break;
        default:
            node["API_TYPE"] = 10;
            node["AD"] = 0;
    }
    // Step 0 is the sign-in that yields the stamp, so it sends none. The later steps rely on its
    // answer having passed through Check; until a first one has, the stamp is 0.
    if (step != 0) node["DT"] = std::to_string(m_Stamps[player].load());
    return LoadRequest{m_Base + function, Plain{{"data", node.dump()}}.dump(), "Bearer " + p.token};
}

// Runs on the io threads at the same time as Make; the only state it changes is an atomic stamp. A
// sign-in without an integer "DT" counts as failed, because the steps after it need that value.
bool StoryProfile::Check(int64_t i, const std::string& body) {
    const Plain answer = ParseResult(body);
    if (!answer.is_object() || answer.contains("ERROR")) return false;
    const int64_t turn = i / int64_t(m_Players.size());
    if (turn % kSteps == 0) {
        if (!answer.contains("DT") || !answer["DT"].is_number_integer()) return false;
        m_Stamps[size_t(i % int64_t(m_Players.size()))] = answer["DT"].get<int64_t>();
    }
    return true;
}

}  // namespace Quillmoth
