#include "store/PostgresStore.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <unordered_map>

#include "ServerLog.h"
#include "store/PostgresConnection.h"
#include "store/PostgresSchema.h"

namespace Quillmoth {

namespace {

enum Statement : int {
    kBegin,
    kLock,
    kCommit,
    kRollback,
    kAccountById,
    kAccountByEmail,
    kAccountInsert,
    kAccountUpdate,
    kAccountDelete,
    kLinkFind,
    kLinksOf,
    kLinkInsert,
    kLinkDelete,
    kTokenInsert,
    kTokenOwner,
    kTokensDelete,
    kPlayerFind,
    kPlayerInsert,
    kPlayerUpdate,
    kPlayerStampsUpdate,
    kMailsOf,
    kMailInsert,
    kMailDelete,
    kLedgerAppend,
    kLedgerOf,
    kTableSetRows,
    kTableSetVersions,
    kTableSetRevision,
    kTableSetDelete,
    kTableInsert,
    kTableRevisionBump,
    kPlatforms,
    kPlatformPut,
    kNotify,
    kStatementCount
};

#define QM_ACCOUNT_COLUMNS                                                                                 \
    "uid, created_ms, last_login_ms, last_refresh_ms, disabled, valid_since, operator, anonymous, email, " \
    "password_hash, display_name"
#define QM_LINK_COLUMNS "provider_id, federated_id, uid, email, display_name, linked_ms"
#define QM_PLAYER_COLUMNS "uid, version, doc, session_dt, active_dt, tz_offset_min, tz_pinned_until, mail_seq"

// In the order of Statement. Rows a request reads under its lock key are locked FOR NO KEY UPDATE:
// writers of the same row wait, foreign-key checks of other tables (a mail inserted for the player)
// do not.
constexpr const char* kStatements[kStatementCount] = {
    "BEGIN ISOLATION LEVEL READ COMMITTED",
    "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))",
    "COMMIT",
    "ROLLBACK",
    "SELECT " QM_ACCOUNT_COLUMNS " FROM accounts WHERE uid = $1 FOR NO KEY UPDATE",
    "SELECT " QM_ACCOUNT_COLUMNS " FROM accounts WHERE email = $1 FOR NO KEY UPDATE",
    "INSERT INTO accounts(" QM_ACCOUNT_COLUMNS ") VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
    "UPDATE accounts SET created_ms = $2, last_login_ms = $3, last_refresh_ms = $4, disabled = $5, "
    "valid_since = $6, operator = $7, anonymous = $8, email = $9, password_hash = $10, display_name = $11 "
    "WHERE uid = $1",
    "DELETE FROM accounts WHERE uid = $1",
    "SELECT " QM_LINK_COLUMNS " FROM provider_links WHERE provider_id = $1 AND federated_id = $2",
    "SELECT " QM_LINK_COLUMNS " FROM provider_links WHERE uid = $1 ORDER BY linked_ms, provider_id",
    "INSERT INTO provider_links(" QM_LINK_COLUMNS ") VALUES($1, $2, $3, $4, $5, $6)",
    "DELETE FROM provider_links WHERE uid = $1 AND provider_id = $2",
    "INSERT INTO refresh_tokens(hash, uid, issued_ms) VALUES($1, $2, $3)",
    "SELECT uid FROM refresh_tokens WHERE hash = $1",
    "DELETE FROM refresh_tokens WHERE uid = $1",
    "SELECT " QM_PLAYER_COLUMNS " FROM players WHERE uid = $1 FOR NO KEY UPDATE",
    "INSERT INTO players(" QM_PLAYER_COLUMNS ") VALUES($1, $2, $3, $4, $5, $6, $7, $8)",
    "UPDATE players SET version = $2, doc = $3, session_dt = $4, active_dt = $5, tz_offset_min = $6, "
    "tz_pinned_until = $7, mail_seq = $8 WHERE uid = $1 AND version = $9",
    "UPDATE players SET version = $2, session_dt = $3, active_dt = $4, tz_offset_min = $5, tz_pinned_until = "
    "$6 "
    "WHERE uid = $1 AND version = $7",
    "SELECT uid, mail_id, record, stdt, eddt FROM mails WHERE uid = $1 ORDER BY mail_id",
    "INSERT INTO mails(uid, mail_id, record, stdt, eddt) VALUES($1, $2, $3, $4, $5)",
    "DELETE FROM mails WHERE uid = $1 AND mail_id = $2",
    "INSERT INTO ledger(uid, request, item_code, delta, total, dt) VALUES($1, $2, $3, $4, $5, $6)",
    "SELECT uid, request, item_code, delta, total, dt FROM ledger WHERE uid = $1 ORDER BY id",
    "SELECT server_version, name, body, sha256, rows, uploaded_ms, uploaded_by FROM table_sets "
    "WHERE server_version = $1 ORDER BY name",
    "SELECT server_version FROM table_set_revisions ORDER BY server_version",
    "SELECT revision FROM table_set_revisions WHERE server_version = $1",
    "DELETE FROM table_sets WHERE server_version = $1",
    "INSERT INTO table_sets(server_version, name, body, sha256, rows, uploaded_ms, uploaded_by) "
    "VALUES($1, $2, $3, $4, $5, $6, $7)",
    "INSERT INTO table_set_revisions(server_version, revision) VALUES($1, 1) ON CONFLICT (server_version) "
    "DO UPDATE SET revision = table_set_revisions.revision + 1 RETURNING revision",
    "SELECT platform, record, uploaded_ms, uploaded_by FROM platforms ORDER BY platform",
    "INSERT INTO platforms(platform, record, uploaded_ms, uploaded_by) VALUES($1, $2, $3, $4) "
    "ON CONFLICT (platform) DO UPDATE SET record = excluded.record, uploaded_ms = excluded.uploaded_ms, "
    "uploaded_by = excluded.uploaded_by",
    "SELECT pg_notify('quillmoth_changes', $1)",
};

#undef QM_ACCOUNT_COLUMNS
#undef QM_LINK_COLUMNS
#undef QM_PLAYER_COLUMNS

std::string Text(PGresult* r, int row, int col) {
    return std::string(PQgetvalue(r, row, col), size_t(PQgetlength(r, row, col)));
}

int64_t Int(PGresult* r, int row, int col) {
    return std::strtoll(PQgetvalue(r, row, col), nullptr, 10);
}

PgParam Optional(const std::string& text) {
    return text.empty() ? PgParam::Null() : PgParam(text);
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The StoreTxn of one worker's connection. Reads send what is queued and wait for their rows; writes
// only queue. Once the connection reports a fault every further statement is skipped.
class PostgresStore::Txn final : public StoreTxn {
public:
    explicit Txn(PostgresConnection& conn) : m_Conn(conn) {}

    void Begin(const std::string& lockKey) {
        m_Conn.ClearFault();
        m_SeenAccounts.clear();
        m_Conn.Send(kBegin, {});
        m_Conn.Send(kLock, {lockKey});
    }
    // Sends COMMIT with whatever is still queued; true when it committed.
    bool Commit() {
        const int slot = m_Conn.Send(kCommit, {});
        return m_Conn.Sync() && PQresultStatus(m_Conn.Result(slot)) == PGRES_COMMAND_OK &&
               std::string_view(PQcmdStatus(m_Conn.Result(slot))) == "COMMIT";
    }
    // Ends the transaction without committing, also after a statement failed.
    void Rollback() {
        const PgFault fault = m_Conn.Fault();
        const std::string message = m_Conn.FaultMessage();
        m_Conn.ClearFault();
        m_Conn.Send(kRollback, {});
        const bool ok = m_Conn.Sync();
        if (!ok) m_Conn.Close();  // the server ends the transaction when the connection goes
        m_Conn.ClearFault();
        (void)fault;
        (void)message;
    }

    bool Failed() const override {
        if (m_Conn.HasPending()) m_Conn.Sync();
        return m_Conn.Fault() != PgFault::None;
    }

    std::optional<AccountRow> FindAccount(const std::string& uid) override {
        return ReadAccount(Read(kAccountById, {uid}));
    }
    std::optional<AccountRow> FindAccountByEmail(const std::string& email) override {
        return ReadAccount(Read(kAccountByEmail, {email}));
    }
    void InsertAccount(const AccountRow& a) override {
        SendAccount(kAccountInsert, a);
        m_SeenAccounts[a.uid] = {a.disabled, a.validSince};
    }
    void UpdateAccount(const AccountRow& a) override {
        SendAccount(kAccountUpdate, a);
        const auto seen = m_SeenAccounts.find(a.uid);
        if (seen == m_SeenAccounts.end() || seen->second.disabled != a.disabled ||
            seen->second.validSince != a.validSince) {
            Notify("account:" + a.uid);
        }
        m_SeenAccounts[a.uid] = {a.disabled, a.validSince};
    }
    void DeleteAccount(const std::string& uid) override {
        m_Conn.Send(kAccountDelete, {uid});
        Notify("account:" + uid);
    }

    std::optional<ProviderLinkRow> FindProviderLink(const std::string& providerId,
                                                    const std::string& federatedId) override {
        auto rows = ReadLinks(Read(kLinkFind, {providerId, federatedId}));
        if (rows.empty()) return std::nullopt;
        return rows.front();
    }
    std::vector<ProviderLinkRow> ProviderLinksOf(const std::string& uid) override {
        return ReadLinks(Read(kLinksOf, {uid}));
    }
    void InsertProviderLink(const ProviderLinkRow& l) override {
        m_Conn.Send(kLinkInsert, {l.providerId, l.federatedId, l.uid, l.email, l.displayName, l.linkedMs});
    }
    void DeleteProviderLink(const std::string& uid, const std::string& providerId) override {
        m_Conn.Send(kLinkDelete, {uid, providerId});
    }

    void InsertRefreshToken(const std::string& hash, const std::string& uid, int64_t issuedMs) override {
        m_Conn.Send(kTokenInsert, {hash, uid, issuedMs});
    }
    std::optional<std::string> RefreshTokenOwner(const std::string& hash) override {
        PGresult* r = Read(kTokenOwner, {hash});
        if (!r || PQntuples(r) == 0) return std::nullopt;
        return Text(r, 0, 0);
    }
    void DeleteRefreshTokens(const std::string& uid) override {
        m_Conn.Send(kTokensDelete, {uid});
        Notify("account:" + uid);
    }

    std::optional<PlayerRow> FindPlayer(const std::string& uid) override {
        PGresult* r = Read(kPlayerFind, {uid});
        if (!r || PQntuples(r) == 0) return std::nullopt;
        PlayerRow p;
        p.uid = Text(r, 0, 0);
        p.version = Int(r, 0, 1);
        p.doc = Text(r, 0, 2);
        p.sessionDt = Int(r, 0, 3);
        p.activeDt = Int(r, 0, 4);
        p.tzOffsetMin = int32_t(Int(r, 0, 5));
        p.tzPinnedUntil = Int(r, 0, 6);
        p.mailSeq = Int(r, 0, 7);
        return p;
    }
    void InsertPlayer(const PlayerRow& p) override {
        m_Conn.Send(kPlayerInsert, {p.uid, p.version, p.doc, p.sessionDt, p.activeDt, int64_t(p.tzOffsetMin),
                                    p.tzPinnedUntil, p.mailSeq});
    }
    bool UpdatePlayer(const PlayerRow& p, int64_t expectedVersion) override {
        PGresult* r =
            Read(kPlayerUpdate, {p.uid, p.version, p.doc, p.sessionDt, p.activeDt, int64_t(p.tzOffsetMin),
                                 p.tzPinnedUntil, p.mailSeq, expectedVersion});
        return r && std::string_view(PQcmdTuples(r)) == "1";
    }

    bool UpdatePlayerStamps(const PlayerRow& p, int64_t expectedVersion) override {
        PGresult* r = Read(kPlayerStampsUpdate, {p.uid, p.version, p.sessionDt, p.activeDt,
                                                 int64_t(p.tzOffsetMin), p.tzPinnedUntil, expectedVersion});
        return r && std::string_view(PQcmdTuples(r)) == "1";
    }

    std::vector<MailRow> MailsOf(const std::string& uid) override {
        std::vector<MailRow> out;
        PGresult* r = Read(kMailsOf, {uid});
        for (int i = 0; r && i < PQntuples(r); ++i) {
            out.push_back({Text(r, i, 0), Int(r, i, 1), Text(r, i, 2), Int(r, i, 3), Int(r, i, 4)});
        }
        return out;
    }
    void InsertMail(const MailRow& m) override {
        m_Conn.Send(kMailInsert, {m.uid, m.mailId, m.record, m.stdt, m.eddt});
    }
    void DeleteMail(const std::string& uid, int64_t mailId) override {
        m_Conn.Send(kMailDelete, {uid, mailId});
    }

    void AppendLedger(const LedgerRow& l) override {
        m_Conn.Send(kLedgerAppend, {l.uid, l.request, int64_t(l.itemCode), l.delta, l.total, l.dt});
    }
    std::vector<LedgerRow> LedgerOf(const std::string& uid) override {
        std::vector<LedgerRow> out;
        PGresult* r = Read(kLedgerOf, {uid});
        for (int i = 0; r && i < PQntuples(r); ++i) {
            out.push_back({Text(r, i, 0), Text(r, i, 1), int32_t(Int(r, i, 2)), Int(r, i, 3), Int(r, i, 4),
                           Int(r, i, 5)});
        }
        return out;
    }

    std::vector<TableRow> ServerTables(int32_t serverVersion) override {
        std::vector<TableRow> out;
        PGresult* r = Read(kTableSetRows, {int64_t(serverVersion)});
        for (int i = 0; r && i < PQntuples(r); ++i) {
            out.push_back({int32_t(Int(r, i, 0)), Text(r, i, 1), Text(r, i, 2), Text(r, i, 3), Int(r, i, 4),
                           Int(r, i, 5), Text(r, i, 6)});
        }
        return out;
    }
    std::vector<int32_t> TableSetVersions() override {
        std::vector<int32_t> out;
        PGresult* r = Read(kTableSetVersions, {});
        for (int i = 0; r && i < PQntuples(r); ++i)
            out.push_back(int32_t(Int(r, i, 0)));
        return out;
    }
    int64_t TableSetRevision(int32_t serverVersion) override {
        PGresult* r = Read(kTableSetRevision, {int64_t(serverVersion)});
        if (!r || PQntuples(r) == 0) return 0;
        return Int(r, 0, 0);
    }
    int64_t ReplaceTableSet(int32_t serverVersion, const std::vector<TableRow>& rows) override {
        m_Conn.Send(kTableSetDelete, {int64_t(serverVersion)});
        for (const TableRow& t : rows) {
            m_Conn.Send(kTableInsert, {int64_t(serverVersion), t.name, t.body, t.sha256, t.rows, t.uploadedMs,
                                       t.uploadedBy});
        }
        Notify("tables:" + std::to_string(serverVersion));
        PGresult* r = Read(kTableRevisionBump, {int64_t(serverVersion)});
        if (!r || PQntuples(r) == 0) return 0;
        return Int(r, 0, 0);
    }

    std::vector<PlatformRow> Platforms() override {
        std::vector<PlatformRow> out;
        PGresult* r = Read(kPlatforms, {});
        for (int i = 0; r && i < PQntuples(r); ++i) {
            out.push_back({Text(r, i, 0), Text(r, i, 1), Int(r, i, 2), Text(r, i, 3)});
        }
        return out;
    }
    void PutPlatform(const PlatformRow& p) override {
        m_Conn.Send(kPlatformPut, {p.platform, p.record, p.uploadedMs, p.uploadedBy});
        Notify("platforms");
    }

private:
    struct AccountFlags {
        bool disabled = false;
        int64_t validSince = 0;
    };

    PGresult* Read(int statement, std::initializer_list<PgParam> params) {
        const int slot = m_Conn.Send(statement, params);
        if (slot < 0 || !m_Conn.Sync()) return nullptr;
        return m_Conn.Result(slot);
    }
    void Notify(const std::string& payload) { m_Conn.Send(kNotify, {payload}); }

    void SendAccount(int statement, const AccountRow& a) {
        m_Conn.Send(statement, {a.uid, a.createdMs, a.lastLoginMs, a.lastRefreshMs, int64_t(a.disabled),
                                a.validSince, int64_t(a.op), int64_t(a.anonymous), Optional(a.email),
                                Optional(a.passwordHash), a.displayName});
    }
    std::optional<AccountRow> ReadAccount(PGresult* r) {
        if (!r || PQntuples(r) == 0) return std::nullopt;
        AccountRow a;
        a.uid = Text(r, 0, 0);
        a.createdMs = Int(r, 0, 1);
        a.lastLoginMs = Int(r, 0, 2);
        a.lastRefreshMs = Int(r, 0, 3);
        a.disabled = Int(r, 0, 4) != 0;
        a.validSince = Int(r, 0, 5);
        a.op = Int(r, 0, 6) != 0;
        a.anonymous = Int(r, 0, 7) != 0;
        a.email = Text(r, 0, 8);
        a.passwordHash = Text(r, 0, 9);
        a.displayName = Text(r, 0, 10);
        m_SeenAccounts[a.uid] = {a.disabled, a.validSince};
        return a;
    }
    static std::vector<ProviderLinkRow> ReadLinks(PGresult* r) {
        std::vector<ProviderLinkRow> out;
        for (int i = 0; r && i < PQntuples(r); ++i) {
            out.push_back(
                {Text(r, i, 0), Text(r, i, 1), Text(r, i, 2), Text(r, i, 3), Text(r, i, 4), Int(r, i, 5)});
        }
        return out;
    }

    PostgresConnection& m_Conn;
    std::unordered_map<std::string, AccountFlags> m_SeenAccounts;  // as read or written in this transaction
};

PostgresStore::PostgresStore(PostgresStoreOptions options) : m_Options(std::move(options)) {
    if (m_Options.connections < 1) m_Options.connections = 1;
    if (m_Options.maxAttempts < 1) m_Options.maxAttempts = 1;
}

PostgresStore::~PostgresStore() {
    Close();
}

bool PostgresStore::Open(std::string& error) {
    if (m_Open) return true;
    {
        PostgresConnection setup(m_Options.conninfo, {}, {});
        if (!setup.Connect(error)) return false;
        // The schema is brought up to date outside pipeline mode.
        PQexitPipelineMode(setup.Raw());
        if (!PostgresSchema::Apply(setup.Raw(), error)) return false;
    }
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = false;
    }
    for (int i = 0; i < m_Options.connections; ++i)
        m_Workers.emplace_back([this, i] { WorkerLoop(i); });
    m_Open = true;
    return true;
}

void PostgresStore::Transact(std::string lockKey, Work work, Done done) {
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Stopping && m_Open) {
            m_Queue.push_back({std::move(lockKey), std::move(work), std::move(done)});
            m_Wake.notify_one();
            return;
        }
    }
    done(TxnOutcome::Fail(CallStatus::Unavailable, "the store is closed"));
}

void PostgresStore::Close() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
        m_Wake.notify_all();
    }
    for (auto& t : m_Workers) {
        if (t.joinable()) t.join();
    }
    m_Workers.clear();
    m_Open = false;
}

StoreStats PostgresStore::Stats() const {
    StoreStats s;
    s.transactions = m_Transactions.load();
    s.rolledBack = m_RolledBack.load();
    s.commits = m_Commits.load();
    s.failedCommits = m_FailedCommits.load();
    std::lock_guard lock(m_Mutex);
    s.queued = int64_t(m_Queue.size());
    return s;
}

void PostgresStore::LogConnectFailure(const std::string& error) {
    const int64_t now = NowMs();
    int64_t last = m_LastConnectLogMs.load();
    if (now - last < 5000 || !m_LastConnectLogMs.compare_exchange_strong(last, now)) return;
    ServerLog::Error("store.unavailable", {{"engine", "postgres"}, {"why", error}});
}

void PostgresStore::WorkerLoop(int index) {
    std::vector<std::string> settings = {"SET idle_in_transaction_session_timeout = '60s'"};
    if (!m_Options.durable) settings.emplace_back("SET synchronous_commit = off");
    PostgresConnection conn(m_Options.conninfo, std::move(settings), kStatements);
    Txn txn(conn);
    std::string error;
    if (!conn.Connect(error)) LogConnectFailure(error);
    (void)index;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [&] { return m_Stopping || !m_Queue.empty(); });
            if (m_Queue.empty()) return;  // stopping, and everything queued has run
            job = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        TxnOutcome outcome = Run(conn, txn, job);
        job.done(std::move(outcome));
    }
}

TxnOutcome PostgresStore::Run(PostgresConnection& conn, Txn& txn, Job& job) {
    m_Transactions.fetch_add(1);
    thread_local std::minstd_rand jitter{std::random_device{}()};
    for (int attempt = 1;; ++attempt) {
        if (!conn.Alive()) {
            std::string error;
            if (!conn.Connect(error)) {
                LogConnectFailure(error);
                m_RolledBack.fetch_add(1);
                return TxnOutcome::Fail(CallStatus::Unavailable, "the database is unavailable");
            }
        }
        txn.Begin(job.lockKey);
        TxnOutcome outcome = job.work(txn);
        // Still-queued writes travel with the COMMIT; a fault among them makes the COMMIT fail too.
        const bool commit = outcome.commit && conn.Fault() == PgFault::None;
        bool committed = false;
        if (commit) committed = txn.Commit();
        const PgFault fault = conn.Fault();
        if (fault == PgFault::None && committed) {
            m_Commits.fetch_add(1);
            return outcome;
        }
        const std::string why = conn.FaultMessage();
        if (fault == PgFault::Connection) {
            conn.Close();
        } else {
            txn.Rollback();
        }
        if (fault == PgFault::None && !commit) {  // the work asked for no commit
            m_RolledBack.fetch_add(1);
            return outcome;
        }
        if (attempt < m_Options.maxAttempts) {
            if (fault == PgFault::Conflict) {
                std::this_thread::sleep_for(std::chrono::microseconds(500 * attempt + int(jitter() % 2000)));
                continue;
            }
            // Nothing committed before COMMIT was sent: the work runs again on a new connection.
            if (fault == PgFault::Connection && !commit) continue;
        }
        m_RolledBack.fetch_add(1);
        if (commit) m_FailedCommits.fetch_add(1);
        switch (fault) {
            case PgFault::Conflict:
                return TxnOutcome::Fail(CallStatus::Aborted, "the request met a conflicting one; try again");
            case PgFault::Connection:
                ServerLog::Warn("store.connection_lost",
                                {{"engine", "postgres"}, {"committing", commit}, {"why", why}});
                return TxnOutcome::Fail(CallStatus::Unavailable,
                                        commit ? "the database connection was lost while committing"
                                               : "the database connection was lost");
            default:
                ServerLog::Error("store.statement_failed", {{"engine", "postgres"}, {"why", why}});
                return TxnOutcome::Fail(CallStatus::Internal, "storage failure");
        }
    }
}

}  // namespace Quillmoth
