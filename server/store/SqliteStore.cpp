#include "store/SqliteStore.h"

#include <sqlite3.h>

#include <unordered_map>

#include "platform/log.h"
#include "store/SqliteSchema.h"

namespace Quillmoth {

namespace {

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

// The column lists the account and link readers share.
#define kAccountSelect                                                                                     \
    "SELECT uid, created_ms, last_login_ms, last_refresh_ms, disabled, valid_since, operator, anonymous, " \
    "email, "                                                                                              \
    "password_hash, display_name FROM accounts"
#define kLinkSelect \
    "SELECT provider_id, federated_id, uid, email, display_name, linked_ms FROM provider_links"

// The StoreTxn of the writer's connection: cached prepared statements, bound and stepped one at a time.
class SqliteStore::Txn final : public StoreTxn {
public:
    explicit Txn(sqlite3* db) : m_Db(db) {}
    ~Txn() override {
        for (auto& [sql, stmt] : m_Statements)
            sqlite3_finalize(stmt);
    }

    void Reset() { m_Failed = false; }
    bool Failed() const override { return m_Failed; }

    std::optional<AccountRow> FindAccount(const std::string& uid) override {
        Q q = Query(kAccountSelect " WHERE uid = ?1");
        Bind(q, 1, uid);
        return ReadAccount(q);
    }
    std::optional<AccountRow> FindAccountByEmail(const std::string& email) override {
        Q q = Query(kAccountSelect " WHERE email = ?1");
        Bind(q, 1, email);
        return ReadAccount(q);
    }
    void InsertAccount(const AccountRow& a) override {
        Q q = Query(
            "INSERT INTO accounts(uid, created_ms, last_login_ms, last_refresh_ms, disabled, valid_since, "
            "operator, "
            "anonymous, email, password_hash, display_name) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
            "?11)");
        BindAccount(q, a);
        Done(q);
    }
    void UpdateAccount(const AccountRow& a) override {
        Q q = Query(
            "UPDATE accounts SET created_ms = ?2, last_login_ms = ?3, last_refresh_ms = ?4, disabled = ?5, "
            "valid_since = ?6, operator = ?7, anonymous = ?8, email = ?9, password_hash = ?10, display_name "
            "= ?11 "
            "WHERE uid = ?1");
        BindAccount(q, a);
        Done(q);
    }
    void DeleteAccount(const std::string& uid) override {
        Q q = Query("DELETE FROM accounts WHERE uid = ?1");
        Bind(q, 1, uid);
        Done(q);
    }

    std::optional<ProviderLinkRow> FindProviderLink(const std::string& providerId,
                                                    const std::string& federatedId) override {
        Q q = Query(kLinkSelect " WHERE provider_id = ?1 AND federated_id = ?2");
        Bind(q, 1, providerId);
        Bind(q, 2, federatedId);
        auto rows = ReadLinks(q);
        if (rows.empty()) return std::nullopt;
        return rows.front();
    }
    std::vector<ProviderLinkRow> ProviderLinksOf(const std::string& uid) override {
        Q q = Query(kLinkSelect " WHERE uid = ?1 ORDER BY linked_ms, provider_id");
        Bind(q, 1, uid);
        return ReadLinks(q);
    }
    void InsertProviderLink(const ProviderLinkRow& l) override {
        Q q = Query(
            "INSERT INTO provider_links(provider_id, federated_id, uid, email, display_name, linked_ms) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        Bind(q, 1, l.providerId);
        Bind(q, 2, l.federatedId);
        Bind(q, 3, l.uid);
        Bind(q, 4, l.email);
        Bind(q, 5, l.displayName);
        Bind(q, 6, l.linkedMs);
        Done(q);
    }
    void DeleteProviderLink(const std::string& uid, const std::string& providerId) override {
        Q q = Query("DELETE FROM provider_links WHERE uid = ?1 AND provider_id = ?2");
        Bind(q, 1, uid);
        Bind(q, 2, providerId);
        Done(q);
    }

    void InsertRefreshToken(const std::string& hash, const std::string& uid, int64_t issuedMs) override {
        Q q = Query("INSERT INTO refresh_tokens(hash, uid, issued_ms) VALUES(?1, ?2, ?3)");
        Bind(q, 1, hash);
        Bind(q, 2, uid);
        Bind(q, 3, issuedMs);
        Done(q);
    }
    std::optional<std::string> RefreshTokenOwner(const std::string& hash) override {
        Q q = Query("SELECT uid FROM refresh_tokens WHERE hash = ?1");
        Bind(q, 1, hash);
        std::optional<std::string> out;
        if (Row(q)) out = Text(q, 0);
        Finish(q);
        return out;
    }
    void DeleteRefreshTokens(const std::string& uid) override {
        Q q = Query("DELETE FROM refresh_tokens WHERE uid = ?1");
        Bind(q, 1, uid);
        Done(q);
    }

    std::optional<PlayerRow> FindPlayer(const std::string& uid) override {
        Q q = Query(
            "SELECT uid, version, doc, session_dt, active_dt, tz_offset_min, tz_pinned_until, mail_seq FROM "
            "players "
            "WHERE uid = ?1");
        Bind(q, 1, uid);
        std::optional<PlayerRow> out;
        if (Row(q)) {
            PlayerRow p;
            p.uid = Text(q, 0);
            p.version = Int(q, 1);
            p.doc = Text(q, 2);
            p.sessionDt = Int(q, 3);
            p.activeDt = Int(q, 4);
            p.tzOffsetMin = int32_t(Int(q, 5));
            p.tzPinnedUntil = Int(q, 6);
            p.mailSeq = Int(q, 7);
            out = std::move(p);
        }
        Finish(q);
        return out;
    }
    void InsertPlayer(const PlayerRow& p) override {
        Q q = Query(
            "INSERT INTO players(uid, version, doc, session_dt, active_dt, tz_offset_min, tz_pinned_until, "
            "mail_seq) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        BindPlayer(q, p);
        Done(q);
    }
    bool UpdatePlayer(const PlayerRow& p, int64_t expectedVersion) override {
        Q q = Query(
            "UPDATE players SET version = ?2, doc = ?3, session_dt = ?4, active_dt = ?5, tz_offset_min = ?6, "
            "tz_pinned_until = ?7, mail_seq = ?8 WHERE uid = ?1 AND version = ?9");
        BindPlayer(q, p);
        Bind(q, 9, expectedVersion);
        Done(q);
        return !m_Failed && sqlite3_changes(m_Db) == 1;
    }

    bool UpdatePlayerStamps(const PlayerRow& p, int64_t expectedVersion) override {
        Q q = Query(
            "UPDATE players SET version = ?2, session_dt = ?3, active_dt = ?4, tz_offset_min = ?5, "
            "tz_pinned_until = ?6 "
            "WHERE uid = ?1 AND version = ?7");
        Bind(q, 1, p.uid);
        Bind(q, 2, p.version);
        Bind(q, 3, p.sessionDt);
        Bind(q, 4, p.activeDt);
        Bind(q, 5, int64_t(p.tzOffsetMin));
        Bind(q, 6, p.tzPinnedUntil);
        Bind(q, 7, expectedVersion);
        Done(q);
        return !m_Failed && sqlite3_changes(m_Db) == 1;
    }

    std::vector<MailRow> MailsOf(const std::string& uid) override {
        Q q = Query("SELECT uid, mail_id, record, stdt, eddt FROM mails WHERE uid = ?1 ORDER BY mail_id");
        Bind(q, 1, uid);
        std::vector<MailRow> out;
        while (Row(q))
            out.push_back({Text(q, 0), Int(q, 1), Text(q, 2), Int(q, 3), Int(q, 4)});
        Finish(q);
        return out;
    }
    void InsertMail(const MailRow& m) override {
        Q q = Query("INSERT INTO mails(uid, mail_id, record, stdt, eddt) VALUES(?1, ?2, ?3, ?4, ?5)");
        Bind(q, 1, m.uid);
        Bind(q, 2, m.mailId);
        Bind(q, 3, m.record);
        Bind(q, 4, m.stdt);
        Bind(q, 5, m.eddt);
        Done(q);
    }
    void DeleteMail(const std::string& uid, int64_t mailId) override {
        Q q = Query("DELETE FROM mails WHERE uid = ?1 AND mail_id = ?2");
        Bind(q, 1, uid);
        Bind(q, 2, mailId);
        Done(q);
    }

    void AppendLedger(const LedgerRow& l) override {
        Q q = Query(
            "INSERT INTO ledger(uid, request, item_code, delta, total, dt) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        Bind(q, 1, l.uid);
        Bind(q, 2, l.request);
        Bind(q, 3, l.itemCode);
        Bind(q, 4, l.delta);
        Bind(q, 5, l.total);
        Bind(q, 6, l.dt);
        Done(q);
    }
    std::vector<LedgerRow> LedgerOf(const std::string& uid) override {
        Q q =
            Query("SELECT uid, request, item_code, delta, total, dt FROM ledger WHERE uid = ?1 ORDER BY id");
        Bind(q, 1, uid);
        std::vector<LedgerRow> out;
        while (Row(q))
            out.push_back({Text(q, 0), Text(q, 1), int32_t(Int(q, 2)), Int(q, 3), Int(q, 4), Int(q, 5)});
        Finish(q);
        return out;
    }

    std::vector<TableRow> ServerTables(int32_t serverVersion) override {
        Q q = Query(
            "SELECT server_version, name, body, sha256, rows, uploaded_ms, uploaded_by FROM table_sets "
            "WHERE server_version = ?1 ORDER BY name");
        Bind(q, 1, serverVersion);
        std::vector<TableRow> out;
        while (Row(q)) {
            out.push_back(
                {int32_t(Int(q, 0)), Text(q, 1), Text(q, 2), Text(q, 3), Int(q, 4), Int(q, 5), Text(q, 6)});
        }
        Finish(q);
        return out;
    }
    std::vector<int32_t> TableSetVersions() override {
        Q q = Query("SELECT server_version FROM table_set_revisions ORDER BY server_version");
        std::vector<int32_t> out;
        while (Row(q))
            out.push_back(int32_t(Int(q, 0)));
        Finish(q);
        return out;
    }
    int64_t TableSetRevision(int32_t serverVersion) override {
        Q q = Query("SELECT revision FROM table_set_revisions WHERE server_version = ?1");
        Bind(q, 1, serverVersion);
        int64_t out = 0;
        if (Row(q)) out = Int(q, 0);
        Finish(q);
        return out;
    }
    int64_t ReplaceTableSet(int32_t serverVersion, const std::vector<TableRow>& rows) override {
        {
            Q q = Query("DELETE FROM table_sets WHERE server_version = ?1");
            Bind(q, 1, serverVersion);
            Done(q);
        }
        for (const TableRow& t : rows) {
            Q q = Query(
                "INSERT INTO table_sets(server_version, name, body, sha256, rows, uploaded_ms, uploaded_by) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
            Bind(q, 1, serverVersion);
            Bind(q, 2, t.name);
            Bind(q, 3, t.body);
            Bind(q, 4, t.sha256);
            Bind(q, 5, t.rows);
            Bind(q, 6, t.uploadedMs);
            Bind(q, 7, t.uploadedBy);
            Done(q);
        }
        const int64_t revision = TableSetRevision(serverVersion) + 1;
        Q q = Query(
            "INSERT INTO table_set_revisions(server_version, revision) VALUES(?1, ?2) "
            "ON CONFLICT(server_version) DO UPDATE SET revision = excluded.revision");
        Bind(q, 1, serverVersion);
        Bind(q, 2, revision);
        Done(q);
        return revision;
    }

    std::vector<PlatformRow> Platforms() override {
        Q q = Query("SELECT platform, record, uploaded_ms, uploaded_by FROM platforms ORDER BY platform");
        std::vector<PlatformRow> out;
        while (Row(q))
            out.push_back({Text(q, 0), Text(q, 1), Int(q, 2), Text(q, 3)});
        Finish(q);
        return out;
    }
    void PutPlatform(const PlatformRow& p) override {
        Q q = Query(
            "INSERT INTO platforms(platform, record, uploaded_ms, uploaded_by) VALUES(?1, ?2, ?3, ?4) "
            "ON CONFLICT(platform) DO UPDATE SET record = excluded.record, uploaded_ms = "
            "excluded.uploaded_ms, "
            "uploaded_by = excluded.uploaded_by");
        Bind(q, 1, p.platform);
        Bind(q, 2, p.record);
        Bind(q, 3, p.uploadedMs);
        Bind(q, 4, p.uploadedBy);
        Done(q);
    }

private:
    using Q = sqlite3_stmt*;

    Q Query(const char* sql) {
        auto it = m_Statements.find(sql);
        if (it != m_Statements.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_Db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            Fail("prepare");
            return nullptr;
        }
        m_Statements.emplace(sql, stmt);
        return stmt;
    }
    void Fail(const char* what) {
        if (!m_Failed) Log::Error(std::string("store: ") + what + " failed: " + sqlite3_errmsg(m_Db));
        m_Failed = true;
    }
    void Bind(Q q, int i, const std::string& v) {
        if (q && sqlite3_bind_text(q, i, v.data(), int(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            Fail("bind");
    }
    void Bind(Q q, int i, int64_t v) {
        if (q && sqlite3_bind_int64(q, i, v) != SQLITE_OK) Fail("bind");
    }
    void BindOptional(Q q, int i, const std::string& v) {
        if (v.empty()) {
            if (q) sqlite3_bind_null(q, i);
        } else {
            Bind(q, i, v);
        }
    }
    bool Row(Q q) {
        if (!q || m_Failed) return false;
        const int rc = sqlite3_step(q);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail("step");
        return false;
    }
    void Finish(Q q) {
        if (!q) return;
        sqlite3_reset(q);
        sqlite3_clear_bindings(q);
    }
    void Done(Q q) {
        if (q && !m_Failed) {
            const int rc = sqlite3_step(q);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail("write");
        }
        Finish(q);
    }
    static std::string Text(Q q, int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q, i));
        return p ? std::string(p, size_t(sqlite3_column_bytes(q, i))) : std::string();
    }
    static int64_t Int(Q q, int i) { return sqlite3_column_int64(q, i); }

    void BindAccount(Q q, const AccountRow& a) {
        Bind(q, 1, a.uid);
        Bind(q, 2, a.createdMs);
        Bind(q, 3, a.lastLoginMs);
        Bind(q, 4, a.lastRefreshMs);
        Bind(q, 5, int64_t(a.disabled));
        Bind(q, 6, a.validSince);
        Bind(q, 7, int64_t(a.op));
        Bind(q, 8, int64_t(a.anonymous));
        BindOptional(q, 9, a.email);
        BindOptional(q, 10, a.passwordHash);
        Bind(q, 11, a.displayName);
    }
    std::optional<AccountRow> ReadAccount(Q q) {
        std::optional<AccountRow> out;
        if (Row(q)) {
            AccountRow a;
            a.uid = Text(q, 0);
            a.createdMs = Int(q, 1);
            a.lastLoginMs = Int(q, 2);
            a.lastRefreshMs = Int(q, 3);
            a.disabled = Int(q, 4) != 0;
            a.validSince = Int(q, 5);
            a.op = Int(q, 6) != 0;
            a.anonymous = Int(q, 7) != 0;
            a.email = Text(q, 8);
            a.passwordHash = Text(q, 9);
            a.displayName = Text(q, 10);
            out = std::move(a);
        }
        Finish(q);
        return out;
    }
    std::vector<ProviderLinkRow> ReadLinks(Q q) {
        std::vector<ProviderLinkRow> out;
        while (Row(q))
            out.push_back({Text(q, 0), Text(q, 1), Text(q, 2), Text(q, 3), Text(q, 4), Int(q, 5)});
        Finish(q);
        return out;
    }
    void BindPlayer(Q q, const PlayerRow& p) {
        Bind(q, 1, p.uid);
        Bind(q, 2, p.version);
        Bind(q, 3, p.doc);
        Bind(q, 4, p.sessionDt);
        Bind(q, 5, p.activeDt);
        Bind(q, 6, int64_t(p.tzOffsetMin));
        Bind(q, 7, p.tzPinnedUntil);
        Bind(q, 8, p.mailSeq);
    }

#undef kAccountSelect
#undef kLinkSelect

    sqlite3* m_Db;
    bool m_Failed = false;
    std::unordered_map<const char*, sqlite3_stmt*> m_Statements;  // keyed by the literal's address
};

SqliteStore::SqliteStore(SqliteStoreOptions options) : m_Options(std::move(options)) {}

SqliteStore::~SqliteStore() {
    Close();
}

bool SqliteStore::Open(std::string& error) {
    if (sqlite3_open_v2(m_Options.path.c_str(), &m_Db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + m_Options.path + ": " + (m_Db ? sqlite3_errmsg(m_Db) : "out of memory");
        sqlite3_close(m_Db);
        m_Db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_Db, 5000);
    const std::string sync = m_Options.durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
    sqlite3_stmt* stmt = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(m_Db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    if (mode != "wal" || !Exec(m_Db, sync.c_str()) || !Exec(m_Db, "PRAGMA foreign_keys=ON")) {
        error = "cannot set WAL mode on " + m_Options.path + ": " + sqlite3_errmsg(m_Db);
        sqlite3_close(m_Db);
        m_Db = nullptr;
        return false;
    }
    if (!SqliteSchema::Apply(m_Db, error)) {
        sqlite3_close(m_Db);
        m_Db = nullptr;
        return false;
    }
    m_Txn = std::make_unique<Txn>(m_Db);
    m_Stopping = false;
    m_Writer = std::thread([this] { WriterLoop(); });
    return true;
}

void SqliteStore::Transact(std::string lockKey, Work work, Done done) {
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Stopping && m_Db) {
            m_Queue.push_back({std::move(lockKey), std::move(work), std::move(done)});
            m_Wake.notify_one();
            return;
        }
    }
    done(TxnOutcome::Fail(CallStatus::Unavailable, "the store is closed"));
}

void SqliteStore::Close() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
        m_Wake.notify_all();
    }
    if (m_Writer.joinable()) m_Writer.join();
    m_Txn.reset();
    if (m_Db) {
        sqlite3_close(m_Db);
        m_Db = nullptr;
    }
}

StoreStats SqliteStore::Stats() const {
    StoreStats s;
    s.transactions = m_Transactions.load();
    s.rolledBack = m_RolledBack.load();
    s.commits = m_Commits.load();
    s.failedCommits = m_FailedCommits.load();
    std::lock_guard lock(m_Mutex);
    s.queued = int64_t(m_Queue.size());
    return s;
}

void SqliteStore::WriterLoop() {
    std::deque<Job> batch;
    for (;;) {
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [&] { return m_Stopping || !m_Queue.empty(); });
            if (m_Queue.empty()) return;  // stopping, and everything queued has run
            while (!m_Queue.empty() && int(batch.size()) < m_Options.maxBatch) {
                batch.push_back(std::move(m_Queue.front()));
                m_Queue.pop_front();
            }
        }
        RunBatch(batch);
        batch.clear();
    }
}

void SqliteStore::RunBatch(std::deque<Job>& batch) {
    std::vector<TxnOutcome> outcomes(batch.size());
    bool begun = Exec(m_Db, "BEGIN IMMEDIATE");
    for (size_t i = 0; i < batch.size(); ++i) {
        m_Transactions.fetch_add(1);
        if (!begun) {
            outcomes[i] = TxnOutcome::Fail(CallStatus::Unavailable, "the store cannot begin a transaction");
            continue;
        }
        Exec(m_Db, "SAVEPOINT request");
        m_Txn->Reset();
        TxnOutcome outcome = batch[i].work(*m_Txn);
        if (m_Txn->Failed()) outcome = TxnOutcome::Fail(CallStatus::Internal, "storage failure");
        if (!outcome.commit) {
            m_RolledBack.fetch_add(1);
            Exec(m_Db, "ROLLBACK TO request");
        }
        Exec(m_Db, "RELEASE request");
        outcomes[i] = std::move(outcome);
        if (sqlite3_get_autocommit(m_Db)) {
            // The engine rolled the whole batch back (an I/O error, a full disk): nothing of it remains.
            for (size_t j = 0; j <= i; ++j) {
                if (outcomes[j].commit)
                    outcomes[j] = TxnOutcome::Fail(CallStatus::Unavailable, "storage failure");
            }
            begun = Exec(m_Db, "BEGIN IMMEDIATE");
        }
    }
    if (begun) {
        bool committed = false;
        if (m_FailCommits.load() > 0) {
            m_FailCommits.fetch_sub(1);
        } else {
            committed = Exec(m_Db, "COMMIT");
        }
        if (committed) {
            m_Commits.fetch_add(1);
        } else {
            m_FailedCommits.fetch_add(1);
            Log::Error(std::string("store: commit failed: ") + sqlite3_errmsg(m_Db));
            Exec(m_Db, "ROLLBACK");
            for (TxnOutcome& o : outcomes) {
                if (o.commit) o = TxnOutcome::Fail(CallStatus::Unavailable, "the store could not commit");
            }
        }
    }
    for (size_t i = 0; i < batch.size(); ++i)
        batch[i].done(std::move(outcomes[i]));
}

}  // namespace Quillmoth
