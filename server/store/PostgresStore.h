// PostgresStore.h: the Store on PostgreSQL, for several stateless server instances over one database.
//
// A pool of workers, each owning one connection in pipeline mode with every statement prepared, takes
// transactions from one queue. A transaction is BEGIN (READ COMMITTED); a transaction-scoped advisory
// lock on the hash of its lock key; the work, whose reads of the account and player rows lock them
// (FOR NO KEY UPDATE, so foreign-key checks of other rows never wait); COMMIT. Writes travel in the
// pipeline with the next read or the COMMIT, so a request costs one round trip per read plus one.
// Notifications of a new table set, platform record or revoked account are sent inside the transaction
// that makes the change (pg_notify), so they are delivered exactly when it commits.
// Faults:
//  - a serialisation failure or deadlock rolls back and runs the work again (Store invariant 4), a few
//    times with a growing, jittered pause, then answers ABORTED;
//  - a connection lost before COMMIT was sent is replaced and the work run again on the new one; a
//    connection lost while COMMIT was in flight answers UNAVAILABLE (the outcome is unknown, so the
//    work is not run again);
//  - no database at all answers UNAVAILABLE at once, and each later transaction tries to connect
//    again, so the instance recovers by itself when the database is back;
//  - a failing statement rolls back and answers INTERNAL (Store's rule).
// Invariants beyond Store's:
//  (P1) A connection is used by its own worker only; a transaction never spans two connections.
//  (P2) The advisory lock is taken before the work's first statement, so transactions of one lock key
//       run one after another in every instance.
// Thread rule: Transact from any thread; Open and Close from the owning thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/Store.h"

namespace Quillmoth {

class PostgresConnection;

struct PostgresStoreOptions {
    std::string conninfo;  // libpq connection string ("host=127.0.0.1 port=5432 dbname=quillmoth")
    int connections = 8;   // workers, each with its own connection
    bool durable = true;   // synchronous_commit on (else off: a database crash may lose the last commits)
    int maxAttempts = 5;   // runs of a transaction that meets serialisation failures or deadlocks
};

class PostgresStore final : public Store {
public:
    explicit PostgresStore(PostgresStoreOptions options);
    ~PostgresStore() override;

    bool Open(std::string& error) override;
    void Transact(std::string lockKey, Work work, Done done) override;
    void Close() override;
    StoreStats Stats() const override;

    // The channel the store's notifications are sent on; payloads are "tables:<server version>",
    // "platforms", "notices" and "account:<uid>".
    static constexpr const char* kChannel = "quillmoth_changes";

private:
    struct Job {
        std::string lockKey;
        Work work;
        Done done;
    };
    class Txn;

    void WorkerLoop(int index);
    TxnOutcome Run(PostgresConnection& conn, Txn& txn, Job& job);
    void LogConnectFailure(const std::string& error);

    PostgresStoreOptions m_Options;
    std::vector<std::thread> m_Workers;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Job> m_Queue;
    bool m_Stopping = false;
    bool m_Open = false;

    std::atomic<int64_t> m_Transactions{0};
    std::atomic<int64_t> m_RolledBack{0};
    std::atomic<int64_t> m_Commits{0};
    std::atomic<int64_t> m_FailedCommits{0};
    std::atomic<int64_t> m_LastConnectLogMs{0};
};

}  // namespace Quillmoth
