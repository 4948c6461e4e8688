// Several instances over one PostgreSQL database: one player written by many clients through two
// instances at once (sign-in sessions, activity stamps, and a test-only function that spends a counter
// the player holds), and a table set or platform record uploaded on one instance served by the other.
#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "JsonLimits.h"
#include "PlayerTestSupport.h"
#include "ServerTestSupport.h"
#include "TestPostgres.h"
#include "TestStore.h"
#include "identity/TokenKey.h"
#include "store/PostgresStore.h"

namespace Quillmoth::Test {
namespace {

namespace asio = boost::asio;

// Sends bursts of simultaneous requests to two or more ServerApp instances that share a schema and
// key files, then checks that the outcome is one a single server could have given. AtOnce lines up
// this many threads and releases them together, and odd and even client numbers go to different
// instances. The tests count successes and refusals, then compare them with the stored state and
// the ledger. The number must stay above what the player can afford, otherwise no request would be
// refused.
constexpr int kClients = 32;

// The test-only function "testSpend" {"UUID", "ITEM", "COST"}: takes COST of the item the player
// holds, refusing with 1003 when there is not enough, and writes the spend to the ledger.
asio::awaitable<ApiReply> TestSpend(CallContext& call) {
    const std::string item = call.params.value("ITEM", "");
    const int64_t cost = call.params.value("COST", int64_t(1));
    const int64_t now = call.nowMs;
    // Capturing by reference works because the coroutine stays suspended here, with its locals
    // alive, until the transaction has ended.
    TxnOutcome outcome = co_await call.server.Transact(call.token.uid, [&](StoreTxn& txn) {
        if (auto fault = call.CheckAccount(txn)) return std::move(*fault);
        auto player = txn.FindPlayer(call.token.uid);
        if (!player) return TxnOutcome::Fail(CallStatus::FailedPrecondition, "no player");
        // Parsed from the row read in this run, so a repeated run works from current data and not
        // from an earlier attempt.
        Json state = JsonLimits::Parse(player->doc, 64);
        if (!state.is_object() || !state["ITEM"].contains(item)) {
            return TxnOutcome::Fail(CallStatus::InvalidArgument, "no such item");
        }
        const int64_t held = state["ITEM"][item]["QTY"].get<int64_t>();
        // Refused before anything is changed. It reaches the client as status 200 with an ERROR
        // object, so the tests look inside the answer to tell the two apart.
        if (held < cost) return TxnOutcome::Refuse({{"ERROR", {{"CODE", int(RefusalCode::NotEnough)}}}});
        state["ITEM"][item]["QTY"] = held - cost;
        const int64_t expected = player->version;
        player->version = expected + 1;
        player->doc = state.dump();
        // Succeeds only if the stored version is still the one read. With false, the request ends
        // before a ledger row is added.
        if (!txn.UpdatePlayer(*player, expected)) {
            return TxnOutcome::Fail(CallStatus::Aborted, "the player changed during the request");
        }
        // The item code is converted only after the lookup has found it among the held items. With
        // 30 held and a cost of 3, the row says -3 and 27.
        txn.AppendLedger({call.token.uid, "testSpend", std::stoi(item), -cost, held - cost, now});
        TxnOutcome out;
        out.answer = {{"QTY", held - cost}};
        return out;
    });
    co_return CallContext::FromOutcome(outcome);
}

// The payload travels as JSON text inside the "data" field of another JSON object, hence the two
// dump calls. With an empty token no Authorization header is sent.
HttpAnswer Call(uint16_t port, const std::string& function, const Json& data, const std::string& token) {
    std::map<std::string, std::string> headers = {{"Content-Type", "application/json"}};
    if (!token.empty()) headers["Authorization"] = "Bearer " + token;
    return Request(port, "POST", "/" + std::string(TestServer::kProject) + "/local/" + function,
                   Json{{"data", data.dump()}}.dump(), headers);
}

HttpAnswer Identity(uint16_t port, const std::string& op, const Json& body) {
    return Request(port, "POST",
                   "/identitytoolkit.googleapis.com/v1/accounts:" + op + "?key=" + TestServer::kApiKey,
                   body.dump(), {{"Content-Type", "application/json"}});
}

// Collects the sample tables for an upload: file name without extension to file content, kept as
// text and not parsed. If two directories hold the same name, the later one wins.
Json SampleTable() {
    Json table = Json::object();
    for (const std::string& dir : SampleTableDirs()) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            table[entry.path().stem().string()] = text.str();
        }
    }
    return table;
}

class ScaleOutTest : public ::testing::Test {
protected:
    // Makes a new schema and the shared key files before any instance starts, so all instances in
    // a test load the same ones.
    void SetUp() override {
        if (!TestingPostgres()) GTEST_SKIP() << "runs in the PostgreSQL pass (QM_TEST_STORE=postgres)";
        std::string error;
        TestPostgres* pg = TestPostgres::Shared(error);
        ASSERT_NE(pg, nullptr) << error;
        m_Conninfo = pg->NewSchema(error);
        ASSERT_FALSE(m_Conninfo.empty()) << error;
        m_Shared = MakeTempDir();
        // One key ring for every instance, and one desktop provider stand-in.
        ASSERT_TRUE(TokenKey::CreateOrLoad(m_Shared + "/token-key", error)) << error;
        ASSERT_TRUE(TokenKey::CreateOrLoad(m_Shared + "/local-provider-key", error)) << error;
    }
    void TearDown() override {
        // Instances must be gone before their data directories are removed.
        m_Instances.clear();
        std::error_code ec;
        for (const std::string& dir : m_Dirs)
            std::filesystem::remove_all(dir, ec);
        if (!m_Shared.empty()) std::filesystem::remove_all(m_Shared, ec);
    }

    // Starts an instance on the shared schema. The adjust function runs after the defaults and
    // before Finish, so it can override any of them and Finish sees the final values.
    ServerApp& StartInstance(const std::function<void(ServerConfig&)>& adjust = {}) {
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
        c.durable = false;
        c.store = "postgres";
        c.pgConninfo = m_Conninfo;
        c.pgConnections = 4;
        c.signUpPerMinute = 0;
        if (adjust) adjust(c);
        std::string error;
        EXPECT_TRUE(c.Finish(error)) << error;
        auto app = std::make_unique<ServerApp>(c);
        // Added before Start, so the function is in place when the first request comes in.
        app->AddFunction({"testSpend", -1, Credential::Player, false, TestSpend});
        EXPECT_TRUE(app->Start(error)) << error;
        // Instances are held by pointer, so references returned earlier stay valid as more are
        // started.
        return *m_Instances.emplace_back(std::move(app));
    }

    TestServer::Player SignUp(uint16_t port) {
        const HttpAnswer a = Identity(port, "signUp", {{"returnSecureToken", true}});
        EXPECT_EQ(a.status, 200) << a.body;
        const Json j = a.json();
        return {j.value("localId", ""), j.value("idToken", ""), j.value("refreshToken", "")};
    }
    // Creates an account, makes it an operator and signs in again, so the returned token is issued
    // after the grant.
    TestServer::Player Operator(ServerApp& app) {
        const std::string email = "operator@example.org";
        const Json credentials = {
            {"email", email}, {"password", "correct horse"}, {"returnSecureToken", true}};
        EXPECT_EQ(Identity(app.Port(), "signUp", credentials).status, 200);
        // A copy, so the running instance's own settings stay untouched.
        ServerConfig config = app.Context().config;
        config.grantOperatorEmail = email;
        std::string message;
        EXPECT_TRUE(ServerApp::GrantOperator(config, message)) << message;
        const Json j = Identity(app.Port(), "signInWithPassword", credentials).json();
        return {j.value("localId", ""), j.value("idToken", ""), j.value("refreshToken", "")};
    }
    // Runs `request(i)` for kClients clients at once, each on its own thread.
    static std::vector<HttpAnswer> AtOnce(const std::function<HttpAnswer(int)>& request) {
        std::vector<std::future<HttpAnswer>> running;
        // The start signal. Without it the first threads could be finished before the last are
        // created, and the requests would hardly overlap.
        std::promise<void> go;
        std::shared_future<void> start = go.get_future().share();
        for (int i = 0; i < kClients; ++i) {
            // The async policy forces a thread per request; a deferred one would run inside get(),
            // one after another.
            running.push_back(std::async(std::launch::async, [&, i] {
                start.wait();
                return request(i);
            }));
        }
        go.set_value();
        std::vector<HttpAnswer> out;
        // Collected in client order. Waiting for all of them also keeps the captured locals alive
        // for as long as the threads need them.
        for (auto& r : running)
            out.push_back(r.get());
        return out;
    }

    std::string m_Conninfo;
    std::string m_Shared;
    std::vector<std::string> m_Dirs;
    std::vector<std::unique_ptr<ServerApp>> m_Instances;
};

TEST_F(ScaleOutTest, OnePlayerWrittenByManyClientsThroughTwoInstancesAtOnce) {
    ServerApp& a = StartInstance();
    ServerApp& b = StartInstance();
    const uint16_t ports[2] = {a.Port(), b.Port()};
    const TestServer::Player p = SignUp(ports[0]);
    // The account was made on the first instance and signs in on the second, so its token must be
    // valid on both from the start.
    const Json first = Call(ports[1], "user", TestServer::Node(p, 1), p.idToken).result();
    ASSERT_TRUE(first.is_object());
    // The counter: the starting item the player holds most of.
    std::string item;
    int64_t held = 0;
    for (const auto& [code, entry] : first["ITEM"].items()) {
        const int64_t qty = entry.is_object() ? entry.value("QTY", int64_t(0)) : 0;
        // Takes the largest quantity, to leave room for several spends.
        if (qty > held) item = code, held = qty;
    }
    ASSERT_GT(held, 0) << first.dump();

    // Sign-ins: every one succeeds and starts its own session, stamps strictly increasing.
    const auto signIns =
        AtOnce([&](int i) { return Call(ports[i % 2], "user", TestServer::Node(p, 1), p.idToken); });
    std::set<int64_t> stamps;
    for (const HttpAnswer& r : signIns) {
        ASSERT_EQ(r.status, 200) << r.body;
        stamps.insert(r.result()["DT"].get<int64_t>());
    }
    // The set drops duplicates, so 32 entries mean that no two sign-ins got the same stamp.
    EXPECT_EQ(stamps.size(), size_t(kClients));
    const int64_t last = *stamps.rbegin();

    // Activity stamps: all succeed, one of them writes, every answer names the stamp written.
    const auto activity = AtOnce([&](int i) {
        return Call(ports[i % 2], "onUpdateActiveDT", {{"UUID", p.uid}, {"PACKET", "1798800000000"}},
                    p.idToken);
    });
    std::set<int64_t> active;
    for (const HttpAnswer& r : activity) {
        ASSERT_EQ(r.status, 200) << r.body;
        active.insert(r.result()["ACTIVE_DT"].get<int64_t>());
    }
    EXPECT_EQ(active.size(), 1u);

    // Spends: exactly as many succeed as the counter allows; the rest are refused, none fails.
    const int64_t cost = std::max<int64_t>(1, held / 10);
    const int64_t allowed = held / cost;
    ASSERT_LT(allowed, kClients);
    const auto spends = AtOnce([&](int i) {
        return Call(ports[i % 2], "testSpend", {{"UUID", p.uid}, {"ITEM", item}, {"COST", cost}}, p.idToken);
    });
    int spent = 0, refused = 0;
    std::set<int64_t> remaining;
    for (const HttpAnswer& r : spends) {
        ASSERT_EQ(r.status, 200) << r.body;
        const Json j = r.result();
        if (j.contains("ERROR")) {
            EXPECT_EQ(j["ERROR"]["CODE"], int(RefusalCode::NotEnough));
            refused++;
        } else {
            spent++;
            remaining.insert(j["QTY"].get<int64_t>());
        }
    }
    EXPECT_EQ(spent, allowed);
    EXPECT_EQ(refused, kClients - allowed);
    // With 30 held and a cost of 3 the answers are 27, 24 and so on down to 0, all different; two
    // spends from the same total would repeat a number.
    EXPECT_EQ(remaining.size(), size_t(allowed));  // each spend saw the one before it

    // The stored state and the ledger agree with the answers.
    const Json after = Call(ports[0], "user", TestServer::Node(p, 1), p.idToken).result();
    // One more sign-in, so its stamp must be later than the highest of the burst.
    EXPECT_GT(after["DT"].get<int64_t>(), last);
    EXPECT_EQ(after["ACTIVE_DT"], *active.begin());
    // What is left can be more than 0 when the cost does not divide the holding evenly.
    EXPECT_EQ(after["ITEM"][item]["QTY"], held - allowed * cost);
    // A separate store on the same schema, used to read the ledger without going through either
    // instance.
    PostgresStore reader({m_Conninfo, 1, true, 1});
    std::string error;
    ASSERT_TRUE(reader.Open(error)) << error;
    std::promise<std::vector<LedgerRow>> rows;
    reader.Transact(
        p.uid,
        [&](StoreTxn& txn) {
            // The rows leave through the promise, so the outcome can be a plain refusal and the
            // callback has nothing to do.
            rows.set_value(txn.LedgerOf(p.uid));
            return TxnOutcome::Refuse(nullptr);
        },
        [](TxnOutcome&&) {});
    int64_t sum = 0, spendRows = 0;
    for (const LedgerRow& row : rows.get_future().get()) {
        if (std::to_string(row.itemCode) != item) continue;
        sum += row.delta;
        spendRows += row.request == "testSpend";
    }
    // The sum includes the starting grant: 30 granted less 10 spends of 3 gives 0, the same as the
    // stored quantity.
    EXPECT_EQ(sum, held - allowed * cost);
    // Refused requests must not have left a row.
    EXPECT_EQ(spendRows, allowed);
}

TEST_F(ScaleOutTest, AOnceOnlyRewardClaimedThroughTwoInstancesAtOnceIsGrantedOnce) {
    ServerApp& a = StartInstance();
    ServerApp& b = StartInstance();
    const uint16_t ports[2] = {a.Port(), b.Port()};
    const TestServer::Player p = SignUp(ports[0]);
    const int64_t stamp =
        Call(ports[1], "user", TestServer::Node(p, 1), p.idToken).result().value("DT", int64_t(0));
    ASSERT_NE(stamp, 0);
    EditPlayer(a.Context(), p.uid, [](Json& state) {
        // Four of each of three pieces make 12. One of each is needed for the set, which leaves
        // the 9 duplicates.
        for (int code : {5001, 5002, 5003})
            state["ITEM"][std::to_string(code)] = {{"ITEM_CODE", code}, {"QTY", 4}, {"DT", 1}};
    });
    // The puzzle reward once; the exchange (5 of the 9 duplicates each) once.
    for (const auto& [type, refusal] :
         {std::pair{3, RefusalCode::AlreadyDone}, std::pair{7, RefusalCode::NotEnough}}) {
        SCOPED_TRACE(type);
        // The binding is captured under its own name with an initialiser, since plain capture of a
        // structured binding is not accepted by every compiler.
        const auto claims = AtOnce([&, type = type](int i) {
            // All claims carry the same session stamp, so they differ only in the instance they go
            // to.
            return Call(ports[i % 2], "user", TestServer::Node(p, type, stamp), p.idToken);
        });
        int granted = 0, refused = 0;
        for (const HttpAnswer& r : claims) {
            ASSERT_EQ(r.status, 200) << r.body;
            const Json j = r.result();
            if (j.contains("ERROR")) {
                // The reward is refused as already done. The exchange is refused for want of
                // pieces: 9 duplicates less 5 leaves 4, too few for another.
                EXPECT_EQ(j["ERROR"]["CODE"], int(refusal));
                refused++;
            } else {
                granted++;
            }
        }
        EXPECT_EQ(granted, 1);
        EXPECT_EQ(refused, kClients - 1);
    }
    const StoredPlayer stored = ReadPlayer(b.Context(), p.uid);
    // One mail in all after both rounds; a repeated grant that mails its reward would add another.
    EXPECT_EQ(stored.mails.size(), 1u);
    const Json state = Json::parse(stored.row.doc);
    int64_t pieces = 0;
    for (int code : {5001, 5002, 5003})
        pieces += state["ITEM"][std::to_string(code)]["QTY"].get<int64_t>();
    // The reward takes no pieces and one exchange takes 5, so 7 remain. A second exchange would
    // leave 2.
    EXPECT_EQ(pieces, 12 - 5);
    ExpectLedgerMatches(a.Context(), p.uid);
}

// 32 paid choices at once through two instances, each costing the 30 gems the player holds: one is
// bought, the rest are refused for the price; the ledger agrees with the totals.
TEST_F(ScaleOutTest, PaidChoicesThroughTwoInstancesAtOnceSpendTheLastGemsOnce) {
    // Adds the story tables to the sample ones. Both instances get them, since the choices go to
    // both.
    const auto story = [](ServerConfig& c) {
        c.tableDirs.push_back(std::string(QM_SOURCE_DIR) + "/tests/server/data/story_tables");
    };
    ServerApp& a = StartInstance(story);
    ServerApp& b = StartInstance(story);
    const uint16_t ports[2] = {a.Port(), b.Port()};
    const TestServer::Player p = SignUp(ports[0]);
    const int64_t stamp =
        Call(ports[1], "user", TestServer::Node(p, 1), p.idToken).result().value("DT", int64_t(0));
    ASSERT_NE(stamp, 0);
    Json start = TestServer::Node(p, 5, stamp);
    start["INDEX"] = 101;
    // The whole answer is compared: starting the story returns only the unchanged stamp, so the
    // same stamp serves for the purchases below.
    ASSERT_EQ(Call(ports[0], "story", start, p.idToken).result(), (Json{{"DT", stamp}}));
    const auto buys = AtOnce([&](int i) {
        Json buy = TestServer::Node(p, 3, stamp);
        // Each client buys a different choice, 9001 to 9032, so a refusal can only come from the
        // price and not from buying the same one twice.
        buy["INDEX"] = 9001 + i;
        return Call(ports[i % 2], "story", buy, p.idToken);
    });
    int bought = 0, refused = 0;
    for (const HttpAnswer& r : buys) {
        ASSERT_EQ(r.status, 200) << r.body;
        const Json j = r.result();
        if (j.contains("ERROR")) {
            EXPECT_EQ(j["ERROR"]["CODE"], int(RefusalCode::NotEnough));
            refused++;
        } else {
            bought++;
        }
    }
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(refused, kClients - 1);
    const Json state = Json::parse(ReadPlayer(b.Context(), p.uid).row.doc);
    // 30 held less one price of 30; a second purchase would take it below zero.
    EXPECT_EQ(state["ITEM"]["200"]["QTY"], 0);
    // Refused purchases must not be recorded as bought.
    EXPECT_EQ(state["STORY"]["PURCHASE_SELECT"].size(), 1u);
    ExpectLedgerMatches(a.Context(), p.uid);
}

TEST_F(ScaleOutTest, AnUploadOnOneInstanceIsServedByTheOtherWithinASecond) {
    ServerApp& a = StartInstance();
    ServerApp& b = StartInstance();
    const TestServer::Player op = Operator(a);
    const TestServer::Player p = SignUp(b.Port());
    Json node = TestServer::Node(p, 1);
    // Asks for table set 2 by number; the same request is repeated after the upload.
    node["SERVER_VERSION"] = 2;
    ASSERT_EQ(Call(b.Port(), "user", node, p.idToken).status, 400);  // no table set 2 yet

    using Clock = std::chrono::steady_clock;
    // Polls every 10 ms and returns the time taken. It gives up after 3 seconds, so a change that
    // never arrives fails the 1 second check instead of hanging the test.
    const auto servedWithin = [](const std::function<bool()>& served) {
        const auto start = Clock::now();
        while (!served() && Clock::now() - start < std::chrono::seconds(3)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Clock::now() - start;
    };
    // The tables go up as an object of texts, while the platform record further down is sent as
    // one JSON text.
    const HttpAnswer upload =
        Call(a.Port(), "uploadServerData", {{"SERVER_VERSION", 2}, {"TABLE", SampleTable()}}, op.idToken);
    ASSERT_EQ(upload.status, 200) << upload.body;
    // The request that got 400 before now has to get 200 from the instance that did not receive
    // the upload.
    const auto tables = servedWithin([&] { return Call(b.Port(), "user", node, p.idToken).status == 200; });
    EXPECT_LT(tables, std::chrono::seconds(1));

    Json versions = {
        {"1.71", {{"VERSION_CODE", 71}, {"SERVER_VERSION", 2}, {"BUNDLE_VERSION", 3}, {"STATE", "Release"}}}};
    const Json record = {{"ESSENTIAL_VERSION", 71},
                         {"REVIEW_VERSION", 0},
                         {"URL", "https://example.org/app"},
                         {"VERSION", versions}};
    // The other direction: uploaded on the second instance with a token from the first, and read
    // back on the first.
    const HttpAnswer platform = Call(b.Port(), "uploadServerPlatformData",
                                     {{"PLATFORM", "AOS"}, {"DATA", record.dump()}}, op.idToken);
    ASSERT_EQ(platform.status, 200) << platform.body;
    const auto served = servedWithin([&] {
        const Json j =
            Request(a.Port(), "POST", "/" + std::string(TestServer::kProject) + "/local/onGetServerData",
                    R"({"data":""})", {{"Content-Type", "application/json"}})
                .result();
        // Checks each level before reading it, because j is const and reading a missing key of a
        // const object is undefined. Until the record arrives, this is simply false.
        return j.is_object() && j.contains("PLATFORM") && j["PLATFORM"].contains("AOS") &&
               j["PLATFORM"]["AOS"].value("ESSENTIAL_VERSION", 0) == 71;
    });
    EXPECT_LT(served, std::chrono::seconds(1));
}

TEST_F(ScaleOutTest, KeyRotationAddsTheNewKeyEverywhereBeforeItSigns) {
    std::string error;
    ASSERT_TRUE(TokenKey::CreateOrLoad(m_Shared + "/token-key-2", error)) << error;
    // Builds a config change that names the signing key and the keys that only verify. Names are
    // captured by value, as the returned function is used after this call has ended.
    const auto signingWith = [&](const char* key, std::vector<std::string> previous) {
        return [this, key, previous](ServerConfig& c) {
            c.tokenKeyFile = m_Shared + "/" + key;
            // Starts from an empty list, so an instance knows just the keys named by the test.
            c.previousTokenKeyFiles.clear();
            for (const std::string& p : previous)
                c.previousTokenKeyFiles.push_back(m_Shared + "/" + p);
        };
    };
    // Step one: every instance knows the new key, the old one still signs.
    ServerApp& old = StartInstance(signingWith("token-key", {"token-key-2"}));
    // Step two, one instance at a time: the new key signs, the old one only verifies.
    ServerApp& rotated = StartInstance(signingWith("token-key-2", {"token-key"}));
    // Both instances are running by now, as they would be halfway through a rotation: this token
    // is signed with the old key and the next with the new one.
    const TestServer::Player early = SignUp(old.Port());
    const TestServer::Player late = SignUp(rotated.Port());
    struct Case {
        const char* what;
        // A reference, so both players must outlive the list of cases.
        const TestServer::Player& player;
        uint16_t port;
    };
    for (const Case& c : {Case{"old key, rotated instance", early, rotated.Port()},
                          Case{"new key, instance not yet rotated", late, old.Port()},
                          Case{"new key, rotated instance", late, rotated.Port()}}) {
        const HttpAnswer a = Call(c.port, "user", TestServer::Node(c.player, 1), c.player.idToken);
        EXPECT_EQ(a.status, 200) << c.what << ": " << a.body;
    }
    // An instance that never learnt the new key refuses what it signs: why step one comes first.
    ServerApp& stale = StartInstance(signingWith("token-key", {}));
    // Same player and same database as the accepted requests above; only the missing key makes the
    // difference between 200 and 401.
    EXPECT_EQ(Call(stale.Port(), "user", TestServer::Node(late, 1), late.idToken).status, 401);
}

}  // namespace
}  // namespace Quillmoth::Test
