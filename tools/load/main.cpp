// quillmoth-load: open-loop load against a running quillmoth-server, with figures.
//
//   quillmoth-load --port 8400 --project-id ID --api-key KEY --scenario signin|active|signup|story|echo
//       [--rate N] [--seconds S] [--connections C] [--players P] [--threads T] [--server-version N]
//       [--state-kb K --fill-data-dir DIR | --fill-pg CONNINFO]
// Every scenario first runs the server's bare echo route at the same rate and prints the ratio.
//   signin: "user" sign-in of P existing players (reads the whole state, commits the session stamp)
//   active: "onUpdateActiveDT" of P players (a write per request when the server's interval is 0)
//   signup: anonymous sign-up followed by the new player's first sign-in (figures per new player)
//   story:  P players each playing rounds of sign-in, new round, start, paid choice, clear, start, clear
//           and episode reward (StoryProfile.h; the server runs the tables of the server tests), their
//           stored states first grown to K KB in the server's store (its data folder or PostgreSQL)
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LoadGenerator.h"
#include "StoryProfile.h"

namespace {

using Quillmoth::LoadGenerator;
using Quillmoth::LoadRequest;
using Quillmoth::LoadResult;
using Json = nlohmann::json;

// Defaults for everything the command line leaves out. Only apiKey has no usable default, and main
// refuses to run without it.
struct Options {
    Quillmoth::LoadTarget target;
    std::string project = "quillmoth-local";
    std::string region = "local";
    std::string apiKey;
    std::string scenario = "signin";
    double rate = 20000;
    double seconds = 10;
    int connections = 128;
    int players = 2000;
    int threads = 4;
    int serverVersion = 1;
    int stateKb = 0;
    std::string fillDataDir;
    std::string fillPg;
};

struct Player {
    std::string uid;
    std::string token;
};

// The achieved rate counts good slots only: 95000 good ones over 10 seconds show as 9500/s,
// however many others failed. The percentiles include failed slots.
void Print(const char* what, const LoadResult& r, double rate) {
    std::printf(
        "  %-8s target %7.0f/s  achieved %8.0f/s  ok %lld  errors %lld  p50 %6.3f ms  p99 %6.3f ms  p99.9 "
        "%6.3f ms\n",
        what, rate, r.Rate(), static_cast<long long>(r.ok), static_cast<long long>(r.errors),
        r.PercentileMs(50), r.PercentileMs(99), r.PercentileMs(99.9));
}

// Body of a sign-in call. The inner object is dumped to a string first, because "data" carries
// JSON as text, just as "result" does in the answers.
std::string Node(const Player& p, int serverVersion) {
    return Json{
        {"data",
         Json{{"UUID", p.uid}, {"LOCAL_DT", "0"}, {"API_TYPE", 1}, {"SERVER_VERSION", serverVersion}}.dump()}}
        .dump();
}

// Gives an empty string for malformed JSON, a missing key or a value that is not a string, so
// callers need only test for empty.
std::string Field(const std::string& body, const char* key) {
    const Json j = Json::parse(body, nullptr, false);
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// Looks through both layers of the answer, since an error is reported inside the text of "result"
// and can arrive with status 200.
bool ResultWithoutError(const std::string& body) {
    const Json j = Json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("result") || !j["result"].is_string()) return false;
    const Json r = Json::parse(j["result"].get<std::string>(), nullptr, false);
    return r.is_object() && !r.contains("ERROR");
}

}  // namespace

// Parses the options, measures the echo route as a baseline, then runs the chosen scenario with
// the same count, rate and deadline so that the two can be compared. Bad options return 2, and
// failed preparation or errors in the measured run return 1.
int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--host")
            o.target.host = v;
        else if (k == "--port")
            o.target.port = uint16_t(std::stoi(v));
        else if (k == "--project-id")
            o.project = v;
        else if (k == "--region")
            o.region = v;
        else if (k == "--api-key")
            o.apiKey = v;
        else if (k == "--scenario")
            o.scenario = v;
        else if (k == "--rate")
            o.rate = std::stod(v);
        else if (k == "--seconds")
            o.seconds = std::stod(v);
        else if (k == "--connections")
            o.connections = std::stoi(v);
        else if (k == "--players")
            o.players = std::stoi(v);
        else if (k == "--threads")
            o.threads = std::stoi(v);
        else if (k == "--server-version")
            o.serverVersion = std::stoi(v);
        else if (k == "--state-kb")
            o.stateKb = std::stoi(v);
        else if (k == "--fill-data-dir")
            o.fillDataDir = v;
        else if (k == "--fill-pg")
            o.fillPg = v;
        else {
            std::fprintf(stderr, "quillmoth-load: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    // The rate has to be positive because the generator divides by it to find when each request is
    // due.
    if (o.apiKey.empty() || o.rate <= 0 || o.seconds <= 0 || o.seconds > 600) {
        std::fprintf(stderr, "quillmoth-load: --api-key is required; --rate > 0; --seconds in (0, 600]\n");
        return 2;
    }
    // Both strings are paths on the target server. The host name inside signUp is just part of its
    // path; connections go to o.target. With the defaults fn is "/quillmoth-local/local/", and a
    // function name is appended to it.
    const std::string fn = "/" + o.project + "/" + o.region + "/";
    const std::string signUp = "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=" + o.apiKey;
    const int64_t count = int64_t(o.rate * o.seconds);
    if (o.scenario == "story") {
        // Rounds up, so a round that is only begun counts too. The defaults give 200000 requests
        // over 2000 players times 8 steps, which is 12.5 and becomes 13.
        const int64_t rounds = (count + int64_t(o.players) * Quillmoth::StoryProfile::kSteps - 1) /
                               (int64_t(o.players) * Quillmoth::StoryProfile::kSteps);
        // Each round buys a different paid option, and past this limit Make would start again at
        // the first. For 200000 requests the message asks for 782 players, who need 32 rounds; 781
        // would need 33.
        if (rounds > Quillmoth::StoryProfile::MaxRounds()) {
            std::fprintf(
                stderr, "quillmoth-load: %lld rounds per player; use at least %lld players\n",
                static_cast<long long>(rounds),
                static_cast<long long>(
                    count / Quillmoth::StoryProfile::kSteps / Quillmoth::StoryProfile::MaxRounds() + 1));
            return 2;
        }
        if (o.fillDataDir.empty() && o.fillPg.empty()) {
            std::fprintf(
                stderr,
                "quillmoth-load: story needs the server's store (--fill-data-dir or --fill-pg) to give "
                "the players their gems and grow their states\n");
            return 2;
        }
    }
    LoadGenerator generator(o.target, o.connections, o.threads);

    std::printf("quillmoth-load %s: %lld requests at %.0f/s, %d connections\n", o.scenario.c_str(),
                static_cast<long long>(count), o.rate, o.connections);
    // The last request is due just before o.seconds, so the 5 extra seconds do not change the
    // timetable. They give late slots more time before the generator lets their reads and writes
    // expire.
    const LoadResult echo = generator.Run(count, o.rate, o.seconds + 5, [&](int64_t) {
        return LoadRequest{"/_echo", "{\"data\":\"\"}", "", "application/json"};
    });
    Print("echo", echo, o.rate);

    LoadResult result;
    if (o.scenario == "echo") {
        result = echo;
    } else if (o.scenario == "signup") {
        result = generator.Run(
            count, o.rate, o.seconds + 5,
            [&](int64_t) {
                return LoadRequest{signUp, "{\"returnSecureToken\":true}", ""};
            },
            {},
            [&](int64_t, int step, const std::string& body, LoadRequest& next) {
                if (step != 0) return false;
                const Player p{Field(body, "localId"), Field(body, "idToken")};
                next = LoadRequest{fn + "user", Node(p, o.serverVersion), "Bearer " + p.token};
                return !p.token.empty();
            });
        Print("signup", result, o.rate);
        std::printf("  new players (sign-up + first sign-in): %.0f per second\n", result.Rate());
    } else {
        // Players: signed up and signed in once, outside the measurement.
        std::vector<Player> players(size_t(o.players));
        std::mutex mutex;
        // At 5000 per second the default 2000 sign-ups are spread over 0.4 seconds. Run returns
        // only after its threads are joined, so players can be read without the mutex from then
        // on.
        const LoadResult setup = generator.Run(
            o.players, 5000, 120,
            [&](int64_t) {
                return LoadRequest{signUp, "{\"returnSecureToken\":true}", ""};
            },
            [&](int64_t i, int, const std::string& body) {
                std::lock_guard lock(mutex);
                players[size_t(i)] = {Field(body, "localId"), Field(body, "idToken")};
                return !players[size_t(i)].token.empty();
            });
        // Every entry has to be filled, because the scenarios below pick players by index and
        // would otherwise send an empty id and token.
        if (setup.ok != o.players) {
            std::fprintf(stderr,
                         "quillmoth-load: only %lld of %d players signed up (is --signup-rate 0 set?)\n",
                         static_cast<long long>(setup.ok), o.players);
            return 1;
        }
        // Gets the first sign-in of each player out of the way, so the measured run meets players
        // who have signed in before. It also goes ahead of FillStates, which fails for a player
        // with no stored row.
        generator.Run(o.players, 5000, 120, [&](int64_t i) {
            const Player& p = players[size_t(i)];
            return LoadRequest{fn + "user", Node(p, o.serverVersion), "Bearer " + p.token};
        });
        if (o.scenario == "story") {
            // Filled completely before the profile is built, which refers to this vector and sizes
            // its stamps from it. Being declared first, it is also destroyed after the profile.
            std::vector<Quillmoth::StoryPlayer> storyPlayers;
            for (const Player& p : players)
                storyPlayers.push_back({p.uid, p.token});
            Quillmoth::StoryProfile profile(fn, o.serverVersion, storyPlayers);
            std::string error;
            // A negative size counts as 0, and 64 means 65536 bytes. The call is needed even at 0,
            // because it also hands out the gems for the paid options.
            if (!profile.FillStates(o.fillDataDir, o.fillPg, size_t(std::max(0, o.stateKb)) * 1024, error)) {
                std::fprintf(stderr, "quillmoth-load: growing the states failed: %s\n", error.c_str());
                return 1;
            }
            std::printf("  states grown to %d KB\n", o.stateKb);
            // Make and Check receive the same slot number, which is how an answer finds its way
            // back to the player who asked.
            result = generator.Run(
                count, o.rate, o.seconds + 5, [&](int64_t i) { return profile.Make(i); },
                [&](int64_t i, int, const std::string& body) { return profile.Check(i, body); });
            Print("story", result, o.rate);
            std::printf(
                "  mix per round: sign-in, new round, 2 starts, paid choice, 2 clears, episode reward\n");
        }
        // Slots go round the players: with 2000 of them, slot 4500 uses player 500. Here "data" is
        // a plain object for the active call, while the sign-in carries it as text.
        const auto make = [&](int64_t i) {
            const Player& p = players[size_t(i % o.players)];
            if (o.scenario == "active") {
                return LoadRequest{fn + "onUpdateActiveDT",
                                   Json{{"data", {{"UUID", p.uid}, {"PACKET", "0"}}}}.dump(),
                                   "Bearer " + p.token};
            }
            return LoadRequest{fn + "user", Node(p, o.serverVersion), "Bearer " + p.token};
        };
        // The story run already has its result from the profile, and a second run here would
        // overwrite it.
        if (o.scenario != "story") {
            result =
                generator.Run(count, o.rate, o.seconds + 5, make,
                              [](int64_t, int, const std::string& body) { return ResultWithoutError(body); });
            Print(o.scenario.c_str(), result, o.rate);
        }
    }
    // An echo run that recorded no latencies has a p99 of 0, and no ratio is printed then. A p99
    // of 5 ms against 2 ms for echo shows as 2.50x; the echo scenario compares with itself and
    // shows 1.00x.
    if (echo.PercentileMs(99) > 0) {
        std::printf("  ratio against echo: p50 %.2fx  p99 %.2fx\n",
                    result.PercentileMs(50) / echo.PercentileMs(50),
                    result.PercentileMs(99) / echo.PercentileMs(99));
    }
    // Only the measured scenario decides the exit code; errors of the baseline show in its printed
    // line.
    return result.errors == 0 ? 0 : 1;
}
