// The PostgreSQL store's own promises, beyond the suites every engine runs: requests of one player are
// serialised across instances, a conflict is run again, a dropped connection is replaced, a database
// that goes away answers UNAVAILABLE and is used again when it is back, the ledger is append-only and
// a newer schema is refused.
#include <unistd.h>

#include <chrono>
#include <future>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

#include "TestPostgres.h"
#include "TestStore.h"
#include "store/PostgresSchema.h"
#include "store/PostgresStore.h"

namespace Quillmoth::Test {
namespace {

// Exercises PostgresStore directly, without a server in front of it. RunOn turns the
// callback-style Transact into a blocking call, so a test can set up, act and read back in strict
// order; where requests must overlap, the tests call Transact themselves and collect futures. The
// fixture gives each test a fresh schema on a shared cluster, and several stores opened on that
// schema stand for several instances. The outage test starts its own cluster and uses no fixture.
TxnOutcome RunOn(Store& store, const std::string& key, Store::Work work) {
    std::promise<TxnOutcome> done;
    store.Transact(key, std::move(work), [&](TxnOutcome&& o) { done.set_value(std::move(o)); });
    return done.get_future().get();
}

AccountRow Account(const std::string& uid) {
    AccountRow a;
    a.uid = uid;
    return a;
}

class PostgresStoreTest : public ::testing::Test {
protected:
    // Skips unless the run is the PostgreSQL pass. The connection string must be filled in before
    // Open is called, since Open passes it to the store as it stands.
    void SetUp() override {
        if (!TestingPostgres()) GTEST_SKIP() << "runs in the PostgreSQL pass (QM_TEST_STORE=postgres)";
        std::string error;
        m_Pg = TestPostgres::Shared(error);
        ASSERT_NE(m_Pg, nullptr) << error;
        m_Conninfo = m_Pg->NewSchema(error);
        ASSERT_FALSE(m_Conninfo.empty()) << error;
    }
    std::unique_ptr<PostgresStore> Open(int connections = 4) {
        auto store = std::make_unique<PostgresStore>(PostgresStoreOptions{m_Conninfo, connections, true, 5});
        std::string error;
        EXPECT_TRUE(store->Open(error)) << error;
        return store;
    }
    // Reads mailSeq, the number Spend counts down, or -1 when there is no player; Spend stops at
    // zero, so -1 cannot be mistaken for a real count.
    static int64_t Counter(Store& store, const std::string& uid) {
        return RunOn(store, uid,
                     [&](StoreTxn& txn) {
                         // A refusal can carry an answer and still has status Ok, which suits a
                         // transaction that only reads.
                         TxnOutcome out = TxnOutcome::Refuse(nullptr);
                         auto p = txn.FindPlayer(uid);
                         out.answer = p ? p->mailSeq : -1;
                         return out;
                     })
            .answer.get<int64_t>();
    }

    TestPostgres* m_Pg = nullptr;
    std::string m_Conninfo;
};

// Spends one unit of the counter the player holds (kept in mail_seq here), refusing at zero, with a
// ledger row per spend: the shape of every currency request.
Store::Work Spend(const std::string& uid) {
    // Captures uid by value, since the work runs later on another thread and may run more than
    // once. Each run reads the player afresh and changes a copy, so a repeated run starts from the
    // current row.
    return [uid](StoreTxn& txn) {
        auto p = txn.FindPlayer(uid);
        if (!p) return TxnOutcome::Fail(CallStatus::NotFound, "no player");
        if (p->mailSeq <= 0) return TxnOutcome::Refuse("none left");
        PlayerRow next = *p;
        next.version++;
        next.mailSeq--;
        // The update applies only if the row still has the version read above. Returning here
        // comes before the ledger call, so a lost race leaves no ledger row.
        if (!txn.UpdatePlayer(next, p->version))
            return TxnOutcome::Fail(CallStatus::Aborted, "version moved");
        // The row holds the change and the total after it: spending from 20 writes -1 and 19.
        txn.AppendLedger({uid, "test/spend", 1, -1, next.mailSeq, 0});
        TxnOutcome out;
        out.answer = "spent";
        return out;
    };
}

TEST_F(PostgresStoreTest, TwoStoresSpendingOnePlayerNeverOverspend) {
    auto a = Open(8), b = Open(8);
    const std::string uid = "spender";
    ASSERT_EQ(RunOn(*a, uid,
                    [&](StoreTxn& txn) {
                        txn.InsertAccount(Account(uid));
                        // The last value is the starting mailSeq, 20 units to spend. It gets no
                        // ledger row, which is why the ledger later sums to -20 and not to 0.
                        txn.InsertPlayer({uid, 1, "{}", 0, 0, 0, 0, 20});
                        return TxnOutcome{};
                    })
                  .status,
              CallStatus::Ok);
    std::vector<std::future<TxnOutcome>> results;
    std::vector<std::shared_ptr<std::promise<TxnOutcome>>> promises;
    for (int i = 0; i < 64; ++i) {
        // Shared, because the callback outlives this loop turn and a promise cannot be copied into
        // a std::function.
        auto p = std::make_shared<std::promise<TxnOutcome>>();
        results.push_back(p->get_future());
        (i % 2 ? *a : *b).Transact(uid, Spend(uid), [p](TxnOutcome&& o) { p->set_value(std::move(o)); });
    }
    int spent = 0, refused = 0;
    for (auto& f : results) {
        const TxnOutcome o = f.get();
        // Refused spends are Ok too, so Aborted or Internal from either store stops the test here.
        ASSERT_EQ(o.status, CallStatus::Ok) << o.message;
        (o.answer == "spent" ? spent : refused)++;
    }
    EXPECT_EQ(spent, 20);
    // 64 requests less the 20 that found a unit left.
    EXPECT_EQ(refused, 44);
    EXPECT_EQ(Counter(*a, uid), 0);
    // Read through the second store, while the counter was read through the first, so both must
    // see the same committed result.
    const TxnOutcome ledger = RunOn(*b, uid, [&](StoreTxn& txn) {
        TxnOutcome out = TxnOutcome::Refuse(nullptr);
        int64_t sum = 0;
        for (const LedgerRow& row : txn.LedgerOf(uid))
            sum += row.delta;
        out.answer = sum;
        return out;
    });
    EXPECT_EQ(ledger.answer, -20);
}

TEST_F(PostgresStoreTest, FailuresLeaveNoTraceAndConflictsRunAgain) {
    auto store = Open();
    // A statement failure (the same key twice) rolls everything back and answers INTERNAL.
    const TxnOutcome broken = RunOn(*store, "b", [](StoreTxn& txn) {
        txn.InsertAccount(Account("b"));
        txn.AppendLedger({"b", "test", 200, 5, 5, 1});
        txn.InsertAccount(Account("b"));
        return TxnOutcome{};
    });
    EXPECT_EQ(broken.status, CallStatus::Internal);
    const TxnOutcome seen = RunOn(*store, "b", [](StoreTxn& txn) {
        TxnOutcome out = TxnOutcome::Refuse(nullptr);
        out.answer = {txn.FindAccount("b").has_value(), txn.LedgerOf("b").size()};
        return out;
    });
    // Neither the first insert nor the ledger row between the two inserts survives, although both
    // statements had succeeded by themselves.
    EXPECT_EQ(seen.answer, (Json{false, 0}));
    EXPECT_FALSE(seen.status != CallStatus::Ok);

    // A deadlock detected by the database is rolled back and the work runs again: two transactions
    // under different keys update two shared rows in opposite orders.
    for (const char* uid : {"x", "y"}) {
        RunOn(*store, uid, [uid](StoreTxn& txn) {
            txn.InsertAccount(Account(uid));
            txn.InsertPlayer({uid, 1, "{}", 0, 0, 0, 0, 0});
            return TxnOutcome{};
        });
    }
    // Holds each transaction until both have read their first row; otherwise one could finish
    // before the other starts and no conflict would arise.
    std::latch bothLocked(2);
    std::atomic<int> runs{0};
    auto crossing = [&](std::string first, std::string second) {
        // The row names are copied into the work, while the latch and the counter are shared by
        // reference and outlive it, because the test waits for both results.
        return [&, first, second](StoreTxn& txn) {
            const int run = runs.fetch_add(1);
            auto p = txn.FindPlayer(first);
            // A latch can be used once: a repeated run arriving here would take its count below
            // zero, which is undefined.
            if (run < 2) bothLocked.arrive_and_wait();  // only the first runs meet
            auto q = txn.FindPlayer(second);
            if (!p || !q) return TxnOutcome::Fail(CallStatus::Internal, "missing");
            PlayerRow next = *p;
            next.version++;
            next.mailSeq++;
            txn.UpdatePlayer(next, p->version);
            return TxnOutcome{};
        };
    };
    std::promise<TxnOutcome> one, two;
    // The keys must differ. Under one key the two transactions would run one after the other, and
    // the first would wait at the latch for good.
    store->Transact("k1", crossing("x", "y"), [&](TxnOutcome&& o) { one.set_value(std::move(o)); });
    store->Transact("k2", crossing("y", "x"), [&](TxnOutcome&& o) { two.set_value(std::move(o)); });
    EXPECT_EQ(one.get_future().get().status, CallStatus::Ok);
    EXPECT_EQ(two.get_future().get().status, CallStatus::Ok);
    // Two first runs plus at least one repeat make 3.
    EXPECT_GE(runs.load(), 3);  // the loser ran again (rarely both lose once, and both run again)
    // Each transaction adds 1 to its first row. A rolled-back attempt that had left its change
    // behind would make the sum more than 2.
    EXPECT_EQ(Counter(*store, "x") + Counter(*store, "y"), 2);
}

TEST_F(PostgresStoreTest, ADroppedConnectionIsReplaced) {
    // The process id keeps the name apart from that of another test process on the same server,
    // whose sessions must not be ended.
    const std::string name = "drop-" + std::to_string(getpid());
    // Has to be added before Open, as the sessions are later found by this name.
    m_Conninfo += " application_name=" + name;
    auto store = Open(2);
    for (int i = 0; i < 4; ++i) {
        const std::string uid = std::string("d").append(std::to_string(i));
        RunOn(*store, uid, [uid](StoreTxn& txn) {
            txn.InsertAccount(Account(uid));
            return TxnOutcome{};
        });
    }
    // Each worker connects as it starts; under load the second may not be there yet, so the
    // sessions are ended as they appear until both have been.
    int terminated = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (terminated < 2 && std::chrono::steady_clock::now() < deadline) {
        const int n = m_Pg->TerminateSessions(name);
        // A negative count would mean the call itself failed, and adding it would spoil the total.
        ASSERT_GE(n, 0);
        terminated += n;
        if (terminated < 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(terminated, 2);
    // Asks for all four rows with no retry in the test, so the store has to replace its dead
    // connections within the request.
    for (int i = 0; i < 4; ++i) {
        const std::string uid = std::string("d").append(std::to_string(i));
        const TxnOutcome o = RunOn(*store, uid, [uid](StoreTxn& txn) {
            TxnOutcome out;
            out.answer = txn.FindAccount(uid).has_value();
            return out;
        });
        EXPECT_EQ(o.status, CallStatus::Ok) << o.message;
        EXPECT_EQ(o.answer, true);
    }
}

TEST_F(PostgresStoreTest, TheLedgerIsAppendOnlyAndANewerSchemaIsRefused) {
    auto store = Open();
    // Gives the statements below a row to act on; an UPDATE or DELETE that matches nothing could
    // succeed without showing anything.
    RunOn(*store, "l", [](StoreTxn& txn) {
        txn.AppendLedger({"l", "test", 200, 5, 5, 1});
        return TxnOutcome{};
    });
    store->Close();
    // Skips the 12 characters of "search_path=" and later cuts at the closing quote: from
    // search_path=abc' it gets abc' and then abc.ledger.
    const std::string schema = m_Conninfo.substr(m_Conninfo.find("search_path=") + 12);
    const std::string table = schema.substr(0, schema.find('\'')) + ".ledger";
    std::string error;
    // Goes through the cluster's own connection and not the store, so it is the database that has
    // to refuse.
    EXPECT_FALSE(m_Pg->Exec("UPDATE " + table + " SET delta = 500", error));
    EXPECT_FALSE(m_Pg->Exec("DELETE FROM " + table, error));
    EXPECT_FALSE(m_Pg->Exec("TRUNCATE " + table, error));
    // Records a migration number far above the real ones, as a later server would.
    ASSERT_TRUE(m_Pg->Exec(
        "INSERT INTO " + schema.substr(0, schema.find('\'')) + ".schema_migrations VALUES(999, 'future', 0)",
        error))
        << error;
    PostgresStore again({m_Conninfo, 1, true, 1});
    EXPECT_FALSE(again.Open(error));
    // Open could fail for other reasons, so the message is checked as well.
    EXPECT_NE(error.find("newer than this server"), std::string::npos) << error;
}

// A cluster of the test's own, so that stopping it disturbs no other test.
TEST(PostgresStoreOutageTest, ADatabaseThatGoesAwayAnswersUnavailableAndIsUsedAgainWhenBack) {
    if (!TestingPostgres()) GTEST_SKIP() << "runs in the PostgreSQL pass (QM_TEST_STORE=postgres)";
    std::string error;
    auto pg = TestPostgres::Start(error);
    ASSERT_NE(pg, nullptr) << error;
    PostgresStore store({pg->Conninfo(), 2, true, 5});
    ASSERT_TRUE(store.Open(error)) << error;
    auto insert = [&](const std::string& uid) {
        return RunOn(store, uid, [uid](StoreTxn& txn) {
            txn.InsertAccount(Account(uid));
            return TxnOutcome{};
        });
    };
    // A failed transaction has no true answer and so reads as absent. The checks for rows that do
    // exist show that the reads themselves work.
    auto exists = [&](const std::string& uid) {
        return RunOn(store, uid, [uid](StoreTxn& txn) {
                   TxnOutcome out = TxnOutcome::Refuse(nullptr);
                   out.answer = txn.FindAccount(uid).has_value();
                   return out;
               }).answer == true;
    };
    ASSERT_EQ(insert("before").status, CallStatus::Ok);
    ASSERT_TRUE(pg->Stop());
    const TxnOutcome down = insert("during");
    EXPECT_EQ(down.status, CallStatus::Unavailable) << down.message;
    // A second attempt shows that the store keeps answering while it has no database, not just
    // when the connection first breaks.
    EXPECT_EQ(insert("during2").status, CallStatus::Unavailable);
    ASSERT_TRUE(pg->Restart(error)) << error;
    // The same store object is used without being opened again.
    EXPECT_EQ(insert("after").status, CallStatus::Ok);
    EXPECT_TRUE(exists("before"));
    // The insert answered UNAVAILABLE must not be applied later, once the database is back.
    EXPECT_FALSE(exists("during"));
    EXPECT_TRUE(exists("after"));
    store.Close();
}

}  // namespace
}  // namespace Quillmoth::Test
