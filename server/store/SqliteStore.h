// SqliteStore.h: the Store on one SQLite database file in WAL mode, with group commit.
//
// One writer thread owns the connection. It takes every transaction waiting in its queue (up to a
// batch limit), opens one engine transaction, runs each request's work inside its own SAVEPOINT
// (released when the work commits, rolled back to when it refuses or a statement fails), then COMMITs
// the batch once and only then runs the completions. With synchronous=FULL the commit is durable
// before any answer leaves (Store invariant 3); a batch costs one fsync however many requests it holds.
// When the COMMIT itself fails, the whole batch is rolled back and every request in it that meant to
// commit is answered UNAVAILABLE, so a failure is never reported as success.
// Invariants beyond Store's:
//  (S1) Only the writer thread touches the connection and the prepared statements.
//  (S2) A savepoint is open exactly while one request's work runs.
// Thread rule: Transact from any thread; Open and Close from the owning thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "store/Store.h"

struct sqlite3;

namespace Quillmoth {

struct SqliteStoreOptions {
    std::string path;     // the database file
    bool durable = true;  // synchronous=FULL (else NORMAL: a power loss may lose the last commits)
    int maxBatch = 128;   // transactions per engine commit
};

class SqliteStore final : public Store {
public:
    explicit SqliteStore(SqliteStoreOptions options);
    ~SqliteStore() override;

    bool Open(std::string& error) override;
    void Transact(std::string lockKey, Work work, Done done) override;
    void Close() override;
    StoreStats Stats() const override;

    // Test hook: the next `count` engine commits fail as if the disk refused them.
    void FailNextCommits(int count) { m_FailCommits.store(count); }

private:
    struct Job {
        std::string lockKey;
        Work work;
        Done done;
    };

    void WriterLoop();
    void RunBatch(std::deque<Job>& batch);

    SqliteStoreOptions m_Options;
    sqlite3* m_Db = nullptr;
    std::thread m_Writer;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Job> m_Queue;
    bool m_Stopping = false;
    std::atomic<int> m_FailCommits{0};

    std::atomic<int64_t> m_Transactions{0};
    std::atomic<int64_t> m_RolledBack{0};
    std::atomic<int64_t> m_Commits{0};
    std::atomic<int64_t> m_FailedCommits{0};

    class Txn;
    std::unique_ptr<Txn> m_Txn;  // statements of the writer's connection
};

}  // namespace Quillmoth
