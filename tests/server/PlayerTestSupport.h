// PlayerTestSupport.h: what the game-function tests need around one player: a server on a clock the
// test sets, the stored state read and edited directly, and the two checks every answer must pass:
//   - the client's own merge code (PlayerState of the shared data library) applied to the answer over
//     the state before ends equal to the state the server stores;
//   - the player's ledger sums to the item totals held.
// A table of cases (state before, request, refusal or answer keys, state after) runs through RunCases.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "ServerTestSupport.h"

namespace Quillmoth::Test {

// Everything stored for one player, to compare byte for byte.
struct StoredPlayer {
    bool account = false;
    bool player = false;
    PlayerRow row;
    std::vector<MailRow> mails;
    std::vector<LedgerRow> ledger;

    bool operator==(const StoredPlayer& other) const;
    // The stored state in the sign-in answer's form (without a new session).
    Json Answer(const ServerContext& server) const;
};

// Everything stored for the player `uid` of a server (read in a transaction that writes nothing).
StoredPlayer ReadPlayer(ServerContext& server, const std::string& uid);
// Edits the stored state of a player directly (the version is bumped; item changes are written to the
// ledger as request "test").
void EditPlayer(ServerContext& server, const std::string& uid, const std::function<void(Json& state)>& edit);
// The player's ledger sums, item by item, to the totals held.
void ExpectLedgerMatches(ServerContext& server, const std::string& uid);

class PlayerTestServer : public TestServer {
public:
    // 2027-01-04 12:00 UTC, a Monday.
    static constexpr int64_t kStart = 1799064000000;

    // `adjust` changes the configuration before the start (e.g. more table folders after the shared ones).
    explicit PlayerTestServer(std::function<void(ServerConfig&)> adjust = {},
                              std::vector<CallableApi::Row> functions = {});

    std::atomic<int64_t> clock{kStart};
    // The device's offset from UTC that requests show in "LOCAL_DT", in minutes.
    std::atomic<int32_t> deviceOffsetMin{0};

    // A new signed-up, signed-in player; `stamp` receives the session stamp.
    Player NewPlayer(int64_t* stamp = nullptr);
    // A fresh ID token for `p` at the current clock (tokens expire after an hour).
    void Refresh(Player& p);
    // The default node on the server's clock and the device's offset.
    Json GameNode(const Player& p, int apiType, int64_t stamp) const;
    // Sends "function"/apiType with `params` added to the default node; the answer's result.
    Json Send(const Player& p, const std::string& function, int apiType, int64_t stamp, const Json& params);

    StoredPlayer Read(const std::string& uid) { return ReadPlayer(Context(), uid); }
    void Edit(const std::string& uid, const std::function<void(Json& state)>& edit) {
        EditPlayer(Context(), uid, edit);
    }

    // The client-model and ledger checks for one successful answer.
    void ExpectAnswerMerges(const Json& before, const Json& answer, const std::string& uid);
    void ExpectLedgerMatches(const std::string& uid) { Test::ExpectLedgerMatches(Context(), uid); }
};

// One row of a request's table.
struct PlayerCase {
    const char* name;
    std::function<void(Json& state)> before;  // edits a new player's state; may be empty
    Json params;                              // request keys beyond the default node
    int refusal = 0;                          // the expected refusal code; 0 for success
    std::vector<std::string> keys{};          // a success's answer keys, in order
    std::function<void(const Json& answer, const Json& after)> check{};  // may be empty
    bool unchanged = false;  // a success that must store nothing new
};

// Runs each case on a new player: a refusal must leave everything stored unchanged; a success must
// answer exactly `keys`, pass `check` on the answer and the stored state after, and pass the
// client-model and ledger checks.
void RunCases(PlayerTestServer& server, const std::string& function, int apiType,
              const std::vector<PlayerCase>& cases);

}  // namespace Quillmoth::Test
