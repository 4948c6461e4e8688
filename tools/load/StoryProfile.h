// StoryProfile.h: the "story" scenario of quillmoth-load: players playing the story over and over.
//
// Each player repeats one round of eight requests, in order, each due P requests after the one before
// (P players, so a player's requests are P / rate seconds apart):
//   sign-in ("user"/1, a new session stamp), new round ("story"/7), start the prologue (101), buy one of
//   its paid options (9001 + round % 32), clear it, start episode 1 (102), clear it, take its episode
//   reward ("story"/10)
// over the table set of the server tests (tests/server/data/tables and story_tables). Before the run,
// each player's stored state is grown to the size asked (clears of directions the tables do not hold,
// and enough gems for every purchase) straight in the server's store, with a ledger row for the gems.
// Thread rule: the player list is filled before the run; stamps are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LoadGenerator.h"

namespace Quillmoth {

struct StoryPlayer {
    std::string uid;
    std::string token;
};

class StoryProfile {
public:
    static constexpr int kSteps = 8;

    StoryProfile(std::string functionsBase, int serverVersion, const std::vector<StoryPlayer>& players);

    // Gives each player gems for every paid option and grows its stored state to about `stateBytes`
    // (SQLite in `dataDir`, or PostgreSQL at `pgConninfo` when not empty). False with `error`.
    bool FillStates(const std::string& dataDir, const std::string& pgConninfo, size_t stateBytes,
                    std::string& error) const;

    LoadRequest Make(int64_t i) const;
    // Checks an answer (no "ERROR") and keeps a sign-in's stamp.
    bool Check(int64_t i, const std::string& body);
    // The largest number of rounds a player can play (its paid options).
    static int64_t MaxRounds() { return 32; }

private:
    std::string m_Base;
    int m_ServerVersion;
    const std::vector<StoryPlayer>& m_Players;
    std::unique_ptr<std::atomic<int64_t>[]> m_Stamps;
};

}  // namespace Quillmoth
