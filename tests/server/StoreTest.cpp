// The store's promises: a request is all or nothing, a failing neighbour in a group commit undoes only
// itself, a failed commit is never answered as success, the schema is versioned, the ledger append-only.
#include <future>
#include <latch>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "TestStore.h"
#include "store/SqliteSchema.h"
#include "store/SqliteStore.h"

namespace Quillmoth::Test {
namespace {

// The fixture opens a new store in its own temporary directory for a test and removes both
// afterwards. Tests hand work to Transact, which reports through a completion callback, and Run
// turns that into a blocking call that returns the outcome. Exists then looks for an account in a
// later transaction, so a test sees what was kept rather than what the earlier work believed it
// wrote. Tests that open the database file themselves or need SqliteStore's own hooks skip when
// the suite runs against PostgreSQL.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Dir = MakeTempDir();
        std::string error;
        m_Store = MakeTestStore(m_Dir, error);
        ASSERT_TRUE(m_Store && m_Store->Open(error)) << error;
    }
    void TearDown() override {
        // The store goes first, so its destructor has run before the files under it are deleted.
        m_Store.reset();
        std::filesystem::remove_all(m_Dir);
    }

    // Blocks until the completion callback fills the promise. The callback may capture the local
    // promise by reference because get() keeps this frame alive until the value is there.
    TxnOutcome Run(const std::string& key, Store::Work work) {
        std::promise<TxnOutcome> done;
        m_Store->Transact(key, std::move(work), [&](TxnOutcome&& o) { done.set_value(std::move(o)); });
        return done.get_future().get();
    }
    static AccountRow Account(const std::string& uid) {
        AccountRow a;
        a.uid = uid;
        return a;
    }
    bool Exists(const std::string& uid) {
        return Run(uid, [&](StoreTxn& txn) {
                   TxnOutcome out;
                   // The probe asks for no commit, since it only reads. An answer other than JSON
                   // true counts as absent.
                   out.commit = false;
                   out.answer = txn.FindAccount(uid).has_value();
                   return out;
               }).answer == true;
    }

    std::string m_Dir;
    std::unique_ptr<Store> m_Store;
};

TEST_F(StoreTest, AHandlerThatFailsAfterWritingLeavesNoTrace) {
    const TxnOutcome refused = Run("a", [](StoreTxn& txn) {
        txn.InsertAccount(Account("a"));
        txn.AppendLedger({"a", "test", 200, 5, 5, 1});
        // The refusal comes after two writes, so there is something to undo.
        return TxnOutcome::Fail(CallStatus::FailedPrecondition, "changed its mind");
    });
    EXPECT_EQ(refused.status, CallStatus::FailedPrecondition);
    EXPECT_FALSE(Exists("a"));
    // A failing statement rolls back whatever the work says.
    const TxnOutcome broken = Run("b", [](StoreTxn& txn) {
        txn.InsertAccount(Account("b"));
        txn.InsertAccount(Account("b"));  // the same key twice
        // The work itself reports no failure here. The Internal status below must come from the
        // store noticing the failed insert.
        return TxnOutcome{};
    });
    EXPECT_EQ(broken.status, CallStatus::Internal);
    EXPECT_FALSE(Exists("b"));
}

TEST_F(StoreTest, AFailingRequestInsideAGroupCommitDoesNotUndoItsNeighbours) {
    if (TestingPostgres()) GTEST_SKIP() << "SQLite's own (PostgresStoreTest has the PostgreSQL form)";
    // Hold the writer inside one transaction so that the next ones queue up and share one commit.
    std::latch holding(1), release(1);
    std::promise<void> first;
    m_Store->Transact(
        "hold",
        [&](StoreTxn& txn) {
            holding.count_down();
            release.wait();
            txn.InsertAccount(Account("hold"));
            return TxnOutcome{};
        },
        [&](TxnOutcome&&) { first.set_value(); });
    // Without this wait the held work might not have begun yet, and it could share a commit with
    // the five queued below.
    holding.wait();
    const int64_t commitsBefore = m_Store->Stats().commits;
    std::vector<std::future<TxnOutcome>> outcomes;
    std::vector<std::shared_ptr<std::promise<TxnOutcome>>> promises;
    for (int i = 0; i < 5; ++i) {
        // The callback runs after this loop pass has ended, so its copy of the shared pointer
        // keeps the promise alive.
        auto p = std::make_shared<std::promise<TxnOutcome>>();
        outcomes.push_back(p->get_future());
        const std::string uid = std::string("n").append(std::to_string(i));
        m_Store->Transact(
            uid,
            [uid, i](StoreTxn& txn) {
                txn.InsertAccount(Account(uid));
                // Number 2 fails after its insert, with 0 and 1 queued before it and 3 and 4
                // after, so both sides of the undo are covered.
                if (i == 2) return TxnOutcome::Fail(CallStatus::Aborted, "the middle one fails");
                return TxnOutcome{};
            },
            [p](TxnOutcome&& o) { p->set_value(std::move(o)); });
    }
    // Released only once all five are queued, otherwise they could be spread over several commits.
    release.count_down();
    first.get_future().get();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(outcomes[size_t(i)].get().status, i == 2 ? CallStatus::Aborted : CallStatus::Ok);
    EXPECT_EQ(m_Store->Stats().commits, commitsBefore + 2);  // the held one, then the five together
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Exists(std::string("n").append(std::to_string(i))), i != 2) << i;
}

TEST_F(StoreTest, AFailedCommitIsNeverAnsweredAsSuccess) {
    if (TestingPostgres()) GTEST_SKIP() << "SQLite's own (PostgresStoreTest has the PostgreSQL form)";
    // The cast holds only because the PostgreSQL run was skipped above.
    static_cast<SqliteStore&>(*m_Store).FailNextCommits(1);
    const TxnOutcome lost = Run("c", [](StoreTxn& txn) {
        txn.InsertAccount(Account("c"));
        return TxnOutcome{};
    });
    EXPECT_EQ(lost.status, CallStatus::Unavailable);
    EXPECT_FALSE(Exists("c"));
    EXPECT_EQ(m_Store->Stats().failedCommits, 1);
}

TEST_F(StoreTest, PlayerWritesCheckTheVersionTheyRead) {
    const TxnOutcome out = Run("p", [](StoreTxn& txn) {
        txn.InsertAccount(Account("p"));
        txn.InsertPlayer({"p", 1, "{}", 0, 0, 0, 0, 0});
        PlayerRow row{"p", 2, "{\"A\":1}", 0, 0, 0, 0, 0};
        TxnOutcome o;
        // Braced initializers run left to right: the first update expects version 1, finds it and
        // stores 2; the second expects 1 again, finds 2 and returns false.
        o.answer = {txn.UpdatePlayer(row, 1), txn.UpdatePlayer(row, 1)};
        return o;
    });
    EXPECT_EQ(out.answer, (Json{true, false}));
}

TEST_F(StoreTest, TheLedgerIsAppendOnly) {
    if (TestingPostgres()) GTEST_SKIP() << "SQLite's own (PostgresStoreTest has the PostgreSQL form)";
    // The table needs a row, because an UPDATE or DELETE that matches nothing would have nothing
    // to refuse.
    Run("l", [](StoreTxn& txn) {
        txn.AppendLedger({"l", "test", 200, 5, 5, 1});
        return TxnOutcome{};
    });
    m_Store->Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((m_Dir + "/db").c_str(), &db), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, "UPDATE ledger SET delta = 500", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, "DELETE FROM ledger", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(StoreTest, ASchemaNewerThanTheServerIsRefused) {
    if (TestingPostgres()) GTEST_SKIP() << "SQLite's own (PostgresStoreTest has the PostgreSQL form)";
    m_Store->Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((m_Dir + "/db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(SqliteSchema::CurrentVersion(db), SqliteSchema::LatestVersion());
    // Records a version far above LatestVersion, as if a later server had already migrated this
    // file.
    ASSERT_EQ(
        sqlite3_exec(db, "INSERT INTO schema_migrations VALUES(999, 'future', 0)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    SqliteStore again({m_Dir + "/db", false, 8});
    std::string error;
    EXPECT_FALSE(again.Open(error));
    EXPECT_NE(error.find("newer than this server"), std::string::npos) << error;
}

}  // namespace
}  // namespace Quillmoth::Test
