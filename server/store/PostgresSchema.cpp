/*
 * Brings a database schema up to the version this server knows, by running the SQL of kMigrations
 * in order and recording each step in schema_migrations. Apply handles one migration per
 * transaction and loops until none is left; CurrentVersion only reports the recorded version,
 * though it creates the record table if that is absent. Both take the migration lock before they
 * touch the table, and the lock goes with the transaction. The connection must be outside pipeline
 * mode and outside a transaction, since these functions use PQexec and send their own BEGIN.
 */
#include "store/PostgresSchema.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <iterator>
#include <memory>

namespace Quillmoth {

namespace {

// Entries must stand in ascending version order: Apply takes the first one above the current
// version, and LatestVersion reads the last. The second SQL text undoes the first, dropping tables
// before those they refer to, and the trigger function after the table whose triggers use it. The
// ledger's uid deliberately has no foreign key: a cascade from a deleted account would be a
// DELETE, which the ledger's trigger refuses.
constexpr PostgresMigration kMigrations[] = {
    {1, "identity_and_players",
     R"SQL(
CREATE TABLE accounts (
    uid TEXT PRIMARY KEY,
    created_ms BIGINT NOT NULL,
    last_login_ms BIGINT NOT NULL,
    last_refresh_ms BIGINT NOT NULL,
    disabled BIGINT NOT NULL DEFAULT 0,
    valid_since BIGINT NOT NULL DEFAULT 0,
    operator BIGINT NOT NULL DEFAULT 0,
    anonymous BIGINT NOT NULL,
    email TEXT UNIQUE,
    password_hash TEXT,
    display_name TEXT NOT NULL DEFAULT ''
);
CREATE TABLE provider_links (
    provider_id TEXT NOT NULL,
    federated_id TEXT NOT NULL,
    uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
    email TEXT NOT NULL DEFAULT '',
    display_name TEXT NOT NULL DEFAULT '',
    linked_ms BIGINT NOT NULL,
    PRIMARY KEY (provider_id, federated_id)
);
CREATE INDEX provider_links_uid ON provider_links(uid);
CREATE TABLE refresh_tokens (
    hash TEXT PRIMARY KEY,
    uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
    issued_ms BIGINT NOT NULL
);
CREATE INDEX refresh_tokens_uid ON refresh_tokens(uid);
CREATE TABLE players (
    uid TEXT PRIMARY KEY REFERENCES accounts(uid) ON DELETE CASCADE,
    version BIGINT NOT NULL,
    doc TEXT NOT NULL,
    session_dt BIGINT NOT NULL,
    active_dt BIGINT NOT NULL,
    tz_offset_min BIGINT NOT NULL,
    tz_pinned_until BIGINT NOT NULL,
    mail_seq BIGINT NOT NULL
);
CREATE TABLE mails (
    uid TEXT NOT NULL REFERENCES players(uid) ON DELETE CASCADE,
    mail_id BIGINT NOT NULL,
    record TEXT NOT NULL,
    stdt BIGINT NOT NULL,
    eddt BIGINT NOT NULL,
    PRIMARY KEY (uid, mail_id)
);
CREATE TABLE ledger (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    uid TEXT NOT NULL,
    request TEXT NOT NULL,
    item_code BIGINT NOT NULL,
    delta BIGINT NOT NULL,
    total BIGINT NOT NULL,
    dt BIGINT NOT NULL
);
CREATE INDEX ledger_uid ON ledger(uid);
CREATE FUNCTION ledger_append_only() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'the ledger is append-only';
END
$$;
CREATE TRIGGER ledger_no_change BEFORE UPDATE OR DELETE ON ledger
    FOR EACH ROW EXECUTE FUNCTION ledger_append_only();
CREATE TRIGGER ledger_no_truncate BEFORE TRUNCATE ON ledger
    FOR EACH STATEMENT EXECUTE FUNCTION ledger_append_only();
CREATE TABLE table_sets (
    server_version BIGINT NOT NULL,
    name TEXT NOT NULL,
    body TEXT NOT NULL,
    sha256 TEXT NOT NULL,
    rows BIGINT NOT NULL,
    uploaded_ms BIGINT NOT NULL,
    uploaded_by TEXT NOT NULL,
    PRIMARY KEY (server_version, name)
);
CREATE TABLE table_set_revisions (
    server_version BIGINT PRIMARY KEY,
    revision BIGINT NOT NULL
);
CREATE TABLE platforms (
    platform TEXT PRIMARY KEY,
    record TEXT NOT NULL,
    uploaded_ms BIGINT NOT NULL,
    uploaded_by TEXT NOT NULL
);
)SQL",
     R"SQL(
DROP TABLE platforms; DROP TABLE table_set_revisions; DROP TABLE table_sets; DROP TABLE ledger;
DROP FUNCTION ledger_append_only(); DROP TABLE mails; DROP TABLE players; DROP TABLE refresh_tokens;
DROP TABLE provider_links; DROP TABLE accounts;
)SQL"},
};

// Migrations of one schema take this transaction-scoped lock, so instances starting together apply
// each migration once; other schemas of the cluster are not held up.
constexpr const char* kMigrationLock =
    "SELECT pg_advisory_xact_lock(hashtextextended('quillmoth-migrations:' || current_schema(), 0))";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The text may hold several statements, as the migrations do. PostgreSQL stops at the first that
// fails, and PQexec returns the last result it received, so one status check covers the whole
// text.
Result Run(PGconn* conn, const char* sql) {
    return Result(PQexec(conn, sql), &PQclear);
}

// Two statuses count as success because the lock is taken with a SELECT, which returns a row,
// while BEGIN and the CREATE statements return none. A null result reads as a fatal error.
bool Ok(const Result& r) {
    const ExecStatusType s = PQresultStatus(r.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// Writes `error` only on failure, so a caller can chain calls with && and keep the message of the
// one that failed.
bool Exec(PGconn* conn, const char* sql, std::string& error) {
    Result r = Run(conn, sql);
    if (Ok(r)) return true;
    error = PQerrorMessage(conn);
    while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
        error.pop_back();
    return false;
}

// Run only while the migration lock is held: two sessions creating the same table at once can
// collide in the catalogue in spite of IF NOT EXISTS.
constexpr const char* kCreateMigrations =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, name TEXT NOT NULL, "
    "applied_ms BIGINT NOT NULL)";

// An empty table gives 0 through COALESCE, which means that no migration has run. A failed query
// gives -1, so the two cases stay apart.
int ReadVersion(PGconn* conn) {
    Result r = Run(conn, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) return -1;
    return std::atoi(PQgetvalue(r.get(), 0, 0));
}

}  // namespace

std::span<const PostgresMigration> PostgresSchema::Migrations() {
    return kMigrations;
}

// Relies on the table having at least one entry.
int PostgresSchema::LatestVersion() {
    return kMigrations[std::size(kMigrations) - 1].version;
}

// Returns -1 when the version cannot be read. The explicit transaction is needed because the lock
// lasts only as long as its transaction; without BEGIN it would be gone before the next statement.
int PostgresSchema::CurrentVersion(PGconn* conn) {
    std::string error;
    if (!Exec(conn, "BEGIN", error)) return -1;
    const bool made = Exec(conn, kMigrationLock, error) && Exec(conn, kCreateMigrations, error);
    const int version = made ? ReadVersion(conn) : -1;
    Exec(conn, version >= 0 ? "COMMIT" : "ROLLBACK", error);
    return version;
}

// On an empty database with version 1 as the latest, the first pass reads 0, applies migration 1
// and commits; the second reads 1, finds nothing to do and returns true. An instance that started
// at the same moment waits at the lock, then reads 1 and applies nothing.
bool PostgresSchema::Apply(PGconn* conn, std::string& error) {
    for (;;) {
        if (!Exec(conn, "BEGIN", error)) return false;
        // The lock is held until this transaction ends, so the version read below is the one to follow.
        if (!Exec(conn, kMigrationLock, error) || !Exec(conn, kCreateMigrations, error)) {
            std::string ignored;
            Exec(conn, "ROLLBACK", ignored);
            error = "cannot read the schema version: " + error;
            return false;
        }
        const int current = ReadVersion(conn);
        const PostgresMigration* next = nullptr;
        for (const PostgresMigration& m : kMigrations) {
            if (m.version > current) {
                next = &m;
                break;
            }
        }
        // The test for a negative version is needed beside !next: with -1 every migration would
        // look newer, and the first would be run on a database whose version is unknown.
        if (current < 0 || current > LatestVersion() || !next) {
            std::string ignored;
            // COMMIT is used even when there is nothing to apply or the schema is too new: it
            // releases the lock and keeps a schema_migrations table that was just created.
            Exec(conn, current < 0 ? "ROLLBACK" : "COMMIT", ignored);
            if (current < 0) {
                error = "cannot read the schema version: " + std::string(PQerrorMessage(conn));
                return false;
            }
            if (current > LatestVersion()) {
                error = "the database schema is version " + std::to_string(current) +
                        ", newer than this server's " + std::to_string(LatestVersion());
                return false;
            }
            return true;
        }
        // The name is placed between quotes as it stands, so a migration name must not contain a
        // single quote. The time is stored in milliseconds since the epoch.
        const std::string record = "INSERT INTO schema_migrations(version, name, applied_ms) VALUES(" +
                                   std::to_string(next->version) + ", '" + next->name +
                                   "', (extract(epoch from clock_timestamp()) * 1000)::bigint)";
        // The schema change and its record commit together. PostgreSQL can roll back CREATE TABLE,
        // so a migration that fails halfway leaves no tables behind and is tried from its start on
        // the next call.
        if (!Exec(conn, next->up, error) || !Exec(conn, record.c_str(), error) ||
            !Exec(conn, "COMMIT", error)) {
            // A separate string keeps the rollback from overwriting the message of the real
            // failure.
            std::string ignored;
            Exec(conn, "ROLLBACK", ignored);
            error = "migration " + std::to_string(next->version) + " (" + next->name + ") failed: " + error;
            return false;
        }
    }
}

}  // namespace Quillmoth
