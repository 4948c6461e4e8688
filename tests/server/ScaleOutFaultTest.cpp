// Faults of several instances over PostgreSQL: an instance killed with SIGKILL under load loses no
// answered request and leaves none half-applied; PostgreSQL restarted under load makes requests fail
// cleanly with UNAVAILABLE, and the same instances serve again once it is back.
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "JsonLimits.h"
#include "ServerTestSupport.h"
#include "TestPostgres.h"
#include "TestStore.h"
#include "identity/TokenKey.h"

namespace Quillmoth::Test {
namespace {

using namespace std::chrono_literals;

// Runs whole servers against PostgreSQL, breaks one part under load and compares what clients were
// told with what is stored. The fixture starts servers in two ways: as child processes, which can
// be killed, and as ServerApp objects inside the test, which stay up while the database restarts.
// Both kinds share the key files made in SetUp. Client threads record their answers under a mutex;
// the main thread causes the fault, sets stop and joins them, and only then reads the records.
// Call throws on a transport failure, while TryCall and TrySignUp turn it into a value, so load
// threads can carry on.
HttpAnswer Call(uint16_t port, const std::string& function, const Json& data, const std::string& token) {
    std::map<std::string, std::string> headers = {{"Content-Type", "application/json"}};
    if (!token.empty()) headers["Authorization"] = "Bearer " + token;
    return Request(port, "POST", "/" + std::string(TestServer::kProject) + "/local/" + function,
                   Json{{"data", data.dump()}}.dump(), headers);
}

// A request that may meet a dead instance: a transport failure is status 0.
HttpAnswer TryCall(uint16_t port, const std::string& function, const Json& data, const std::string& token) {
    try {
        return Call(port, function, data, token);
    } catch (const std::exception&) {
        return {};
    }
}

// Gives nullopt for a lost connection, a status other than 200 or a body that is no object, so a
// client loop can simply try again on its next turn.
std::optional<TestServer::Player> TrySignUp(uint16_t port) {
    try {
        const HttpAnswer a = Request(
            port, "POST",
            "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=" + std::string(TestServer::kApiKey),
            R"({"returnSecureToken":true})", {{"Content-Type", "application/json"}});
        const Json j = a.json();
        if (a.status != 200 || !j.is_object()) return std::nullopt;
        return TestServer::Player{j.value("localId", ""), j.value("idToken", ""),
                                  j.value("refreshToken", "")};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

class ScaleOutFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestingPostgres()) GTEST_SKIP() << "runs in the PostgreSQL pass (QM_TEST_STORE=postgres)";
        m_Shared = MakeTempDir();
        std::string error;
        // The keys are made before any server starts, so all of them load the same files and a
        // token signed by one is accepted by the others.
        ASSERT_TRUE(TokenKey::CreateOrLoad(m_Shared + "/token-key", error)) << error;
        ASSERT_TRUE(TokenKey::CreateOrLoad(m_Shared + "/local-provider-key", error)) << error;
    }
    // Servers go first and directories after, because a running server still uses its data
    // directory. This also runs after a skipped SetUp, when the lists and m_Shared are empty.
    void TearDown() override {
        for (pid_t pid : m_Processes)
            KillServerProcess(pid);
        m_Apps.clear();
        // Passing an error code picks the remove_all that does not throw, so one stubborn
        // directory does not stop the rest of the cleanup.
        std::error_code ec;
        for (const std::string& dir : m_Dirs)
            std::filesystem::remove_all(dir, ec);
        if (!m_Shared.empty()) std::filesystem::remove_all(m_Shared, ec);
    }

    // The real server program on a free port; its pid and port.
    std::pair<pid_t, uint16_t> StartProcess(const std::string& conninfo) {
        // Each server gets a data directory of its own; what the servers share is the database and
        // the key files. The name is copied, as a later emplace_back may move the vector's
        // elements.
        const std::string dir = m_Dirs.emplace_back(MakeTempDir());
        const std::string key = m_Shared + "/token-key", provider = m_Shared + "/local-provider-key";
        // Port 0 in the listen address lets the system choose a free port, which comes back in
        // p.port.
        std::vector<std::string> args = {"--listen",
                                         "127.0.0.1:0",
                                         "--data-dir",
                                         dir,
                                         "--project-id",
                                         TestServer::kProject,
                                         "--api-key",
                                         TestServer::kApiKey,
                                         "--store",
                                         "postgres",
                                         "--pg",
                                         conninfo,
                                         "--pg-pool",
                                         "4",
                                         "--token-key-file",
                                         key,
                                         "--provider-mode",
                                         "local",
                                         "--provider-key-file",
                                         provider,
                                         "--signup-rate",
                                         "0",
                                         "--sync",
                                         "full"};
        // The option is repeated once for each table directory.
        for (const std::string& tables : SampleTableDirs())
            args.insert(args.end(), {"--tables", tables});
        const ServerProcess p = StartServerProcess(QM_SERVER_BINARY, args);
        // Only a real pid is kept: for kill(), 0 and -1 stand for whole groups of processes.
        if (p.pid > 0) m_Processes.push_back(p.pid);
        return {p.pid, p.port};
    }
    void Kill(pid_t pid) {
        KillServerProcess(pid);
        // Forgotten at once, so TearDown does not signal a pid that the system may have given to
        // another process by then.
        std::erase(m_Processes, pid);
    }
    // Builds the same setup as StartProcess, but inside the test process.
    ServerApp& StartInstance(const std::string& conninfo) {
        ServerConfig c;
        c.listenAddress = "127.0.0.1";
        c.listenPort = 0;
        c.dataDir = m_Dirs.emplace_back(MakeTempDir());
        c.projectId = TestServer::kProject;
        c.apiKey = TestServer::kApiKey;
        c.providerMode = "local";
        c.providerKeyFile = m_Shared + "/local-provider-key";
        c.tokenKeyFile = m_Shared + "/token-key";
        c.tableDirs = SampleTableDirs();
        c.store = "postgres";
        c.pgConninfo = conninfo;
        c.pgConnections = 4;
        // Zero lifts the limit; the tests need several sign-ups in quick succession from one
        // address.
        c.signUpPerMinute = 0;
        std::string error;
        EXPECT_TRUE(c.Finish(error)) << error;
        auto app = std::make_unique<ServerApp>(c);
        EXPECT_TRUE(app->Start(error)) << error;
        // The vector holds pointers, so this reference stays valid when further instances are
        // added.
        return *m_Apps.emplace_back(std::move(app));
    }

    std::string m_Shared;
    std::vector<std::string> m_Dirs;
    // Child processes still to be killed; Kill takes its pid out.
    std::vector<pid_t> m_Processes;
    std::vector<std::unique_ptr<ServerApp>> m_Apps;
};

TEST_F(ScaleOutFaultTest, AnInstanceKilledUnderLoadLosesNoAnsweredRequestAndLeavesNoneHalfApplied) {
    std::string error;
    TestPostgres* pg = TestPostgres::Shared(error);
    ASSERT_NE(pg, nullptr) << error;
    const std::string conninfo = pg->NewSchema(error);
    ASSERT_FALSE(conninfo.empty()) << error;
    // Plain variables, not structured bindings: the load threads' lambdas capture the ports.
    const std::pair<pid_t, uint16_t> victimProcess = StartProcess(conninfo);
    const std::pair<pid_t, uint16_t> survivorProcess = StartProcess(conninfo);
    const pid_t victim = victimProcess.first;
    const uint16_t victimPort = victimProcess.second;
    const uint16_t survivorPort = survivorProcess.second;
    // A port of 0 means the server did not come up.
    ASSERT_NE(victimPort, 0);
    ASSERT_NE(survivorPort, 0);

    // Clients sign up, sign in and stamp activity through both instances, recording what was answered.
    struct Answered {
        TestServer::Player player;
        // The stamp of the answered sign-in; a later sign-in must get a higher one.
        int64_t dt = 0;
    };
    std::mutex mutex;
    std::vector<Answered> answered;
    std::atomic<bool> stop{false};
    std::atomic<int> answersAfterKill{0};
    std::atomic<bool> killed{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < 6; ++i) {
        clients.emplace_back([&, i] {
            for (int n = 0; !stop; ++n) {
                // Each client changes instance on every turn, and adding i starts half of them on
                // each. With the victim gone, about every second turn fails and the next one
                // reaches the survivor.
                const uint16_t port = (i + n) % 2 ? victimPort : survivorPort;
                auto p = TrySignUp(port);
                if (!p) continue;
                const HttpAnswer in = TryCall(port, "user", TestServer::Node(*p, 1), p->idToken);
                const Json state = in.status == 200 ? in.result() : Json();
                if (!state.is_object() || !state.contains("DT")) continue;
                // The result is ignored: the call is there as extra write load, and the kill may
                // cut it off.
                TryCall(port, "onUpdateActiveDT", {{"UUID", p->uid}}, p->idToken);
                std::lock_guard lock(mutex);
                // Recorded only once the sign-in answer has arrived, since the promise covers
                // answered requests alone.
                answered.push_back({*p, state["DT"].get<int64_t>()});
                if (killed) answersAfterKill++;
            }
        });
    }
    // Lets load build up first, so the kill is likely to land in the middle of requests.
    std::this_thread::sleep_for(400ms);
    Kill(victim);
    // Set after Kill has returned, so the counter covers answers recorded from then on.
    killed = true;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (answersAfterKill < 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    // After the joins no thread touches the records, so they are read below without the mutex.
    stop = true;
    for (auto& t : clients)
        t.join();
    ASSERT_GT(answered.size(), 20u);
    ASSERT_GE(answersAfterKill.load(), 20);

    // Every answered sign-in is there: the same player, its session kept.
    for (const Answered& a : answered) {
        // Uses Call, so a connection lost by the survivor fails the test. Some of these tokens
        // were issued by the victim and must still be accepted here.
        const HttpAnswer in = Call(survivorPort, "user", TestServer::Node(a.player, 1), a.player.idToken);
        ASSERT_EQ(in.status, 200) << in.body;
        // A later stamp shows that the survivor continued from the stored session.
        EXPECT_GT(in.result()["DT"].get<int64_t>(), a.dt) << a.player.uid;
    }
    // No player is half made: the starting grants in the ledger add up to what every stored state holds.
    PGconn* conn = PQconnectdb(conninfo.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    PGresult* players = PQexec(conn, "SELECT uid, doc FROM players");
    PGresult* ledger = PQexec(conn, "SELECT uid, item_code, sum(delta) FROM ledger GROUP BY uid, item_code");
    ASSERT_EQ(PQresultStatus(players), PGRES_TUPLES_OK);
    ASSERT_EQ(PQresultStatus(ledger), PGRES_TUPLES_OK);
    // Sums by player and item code, both kept as text the way libpq returns them.
    std::map<std::pair<std::string, std::string>, int64_t> sums;
    for (int i = 0; i < PQntuples(ledger); ++i) {
        sums[{PQgetvalue(ledger, i, 0), PQgetvalue(ledger, i, 1)}] = std::atoll(PQgetvalue(ledger, i, 2));
    }
    // There may be more players than recorded answers: a sign-in can be stored and its answer lost
    // in the kill. Those players are checked below too.
    EXPECT_GE(PQntuples(players), int(answered.size()));
    for (int i = 0; i < PQntuples(players); ++i) {
        const std::string uid = PQgetvalue(players, i, 0);
        Json state = JsonLimits::Parse(PQgetvalue(players, i, 1), 64);
        ASSERT_TRUE(state.is_object()) << uid;
        for (const auto& [code, item] : state["ITEM"].items()) {
            const int64_t qty = item.value("QTY", int64_t(0));
            // An item held at zero needs no ledger row.
            if (qty != 0) {
                // A missing ledger sum reads as 0 and so fails against a nonzero quantity.
                // make_pair is spelled out because a comma inside braces would split the macro's
                // arguments.
                EXPECT_EQ(sums[std::make_pair(uid, code)], qty) << uid << " item " << code;
            }
        }
    }
    PQclear(players);
    PQclear(ledger);
    PQfinish(conn);
}

TEST_F(ScaleOutFaultTest, PostgresRestartedUnderLoadAnswersUnavailableThenServesAgain) {
    std::string error;
    auto pg = TestPostgres::Start(error);  // a cluster of its own: it is stopped mid-test
    ASSERT_NE(pg, nullptr) << error;
    ServerApp& a = StartInstance(pg->Conninfo());
    ServerApp& b = StartInstance(pg->Conninfo());
    // Read once here, so the client threads need only the numbers.
    const uint16_t ports[2] = {a.Port(), b.Port()};
    std::vector<TestServer::Player> players;
    for (int i = 0; i < 8; ++i) {
        auto p = TrySignUp(ports[i % 2]);
        ASSERT_TRUE(p);
        // Each player signs in before the load begins, so the later requests meet an existing
        // player.
        ASSERT_EQ(Call(ports[i % 2], "user", TestServer::Node(*p, 1), p->idToken).status, 200);
        players.push_back(*p);
    }

    enum Phase { Before, Down, After };
    std::atomic<int> phase{Before};
    std::mutex mutex;
    std::map<std::pair<int, int>, int> seen;  // (phase, HTTP status) → count
    std::set<std::string> downStatuses;
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&, i] {
            // Each thread uses its own player, and the vector no longer changes, so no lock is
            // needed.
            const TestServer::Player& p = players[size_t(i)];
            for (int n = 0; !stop; ++n) {
                const int began = phase;
                const HttpAnswer r =
                    n % 2 ? TryCall(ports[n % 2], "user", TestServer::Node(p, 1), p.idToken)
                          : TryCall(ports[n % 2], "onUpdateActiveDT", {{"UUID", p.uid}}, p.idToken);
                // A request in flight while the phase changed counts as one made while the database was down.
                const int at = began == phase ? began : int(Down);
                std::lock_guard lock(mutex);
                seen[{at, r.status}]++;
                if (r.status != 200) {
                    // A transport failure has no error object and shows only in the counts, as
                    // status 0.
                    const Json j = r.json();
                    if (j.is_object() && j.contains("error"))
                        downStatuses.insert(j["error"].value("status", ""));
                }
            }
        });
    }
    std::this_thread::sleep_for(200ms);
    // Set before the stop, so a request that both began and ended in Before cannot have met the
    // outage.
    phase = Down;
    ASSERT_TRUE(pg->Stop());
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(pg->Restart(error)) << error;
    // Back: both instances serve again by themselves.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool served[2] = {false, false};
    while (!(served[0] && served[1]) && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 2; ++i) {
            // Once an instance has answered 200 it counts as served and is not asked again.
            served[i] =
                served[i] ||
                TryCall(ports[i], "user", TestServer::Node(players[0], 1), players[0].idToken).status == 200;
        }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(served[0] && served[1]);
    // Set only after both instances have answered, so failures during recovery still count as
    // Down.
    phase = After;
    std::this_thread::sleep_for(200ms);
    stop = true;
    for (auto& t : clients)
        t.join();

    // Successes outside After are left out of the tally: a request counted as Down may well
    // succeed, since that phase includes the moments around the stop and the restart.
    int failedBefore = 0, okAfter = 0, failedAfter = 0, unavailableDown = 0, otherDown = 0;
    for (const auto& [key, count] : seen) {
        const auto [at, status] = key;
        if (at == Before && status != 200) {
            failedBefore += count;
        } else if (at == Down && status == 503) {
            unavailableDown += count;
        } else if (at == Down && status != 200) {
            otherDown += count;
        } else if (at == After) {
            (status == 200 ? okAfter : failedAfter) += count;
        }
    }
    EXPECT_EQ(failedBefore, 0);
    EXPECT_GT(unavailableDown, 0);
    EXPECT_EQ(otherDown, 0);  // no INTERNAL, no hang, no lost connection to the client
    // The exact set also fails when it is empty, so at least one error body must have been read.
    EXPECT_EQ(downStatuses, (std::set<std::string>{"UNAVAILABLE"}));
    EXPECT_GT(okAfter, 0);
    EXPECT_EQ(failedAfter, 0);
}

}  // namespace
}  // namespace Quillmoth::Test
