#include "store/SqliteSchema.h"

#include <sqlite3.h>

namespace Quillmoth {

namespace {

constexpr SqliteMigration kMigrations[] = {
    {1, "identity_and_players",
     R"SQL(
CREATE TABLE accounts (
    uid TEXT PRIMARY KEY,
    created_ms INTEGER NOT NULL,
    last_login_ms INTEGER NOT NULL,
    last_refresh_ms INTEGER NOT NULL,
    disabled INTEGER NOT NULL DEFAULT 0,
    valid_since INTEGER NOT NULL DEFAULT 0,
    operator INTEGER NOT NULL DEFAULT 0,
    anonymous INTEGER NOT NULL,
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
    linked_ms INTEGER NOT NULL,
    PRIMARY KEY (provider_id, federated_id)
);
CREATE INDEX provider_links_uid ON provider_links(uid);
CREATE TABLE refresh_tokens (
    hash TEXT PRIMARY KEY,
    uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
    issued_ms INTEGER NOT NULL
);
CREATE INDEX refresh_tokens_uid ON refresh_tokens(uid);
CREATE TABLE players (
    uid TEXT PRIMARY KEY REFERENCES accounts(uid) ON DELETE CASCADE,
    version INTEGER NOT NULL,
    doc TEXT NOT NULL,
    session_dt INTEGER NOT NULL,
    active_dt INTEGER NOT NULL,
    tz_offset_min INTEGER NOT NULL,
    tz_pinned_until INTEGER NOT NULL,
    mail_seq INTEGER NOT NULL
);
CREATE TABLE mails (
    uid TEXT NOT NULL REFERENCES players(uid) ON DELETE CASCADE,
    mail_id INTEGER NOT NULL,
    record TEXT NOT NULL,
    stdt INTEGER NOT NULL,
    eddt INTEGER NOT NULL,
    PRIMARY KEY (uid, mail_id)
);
CREATE TABLE ledger (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uid TEXT NOT NULL,
    request TEXT NOT NULL,
    item_code INTEGER NOT NULL,
    delta INTEGER NOT NULL,
    total INTEGER NOT NULL,
    dt INTEGER NOT NULL
);
CREATE INDEX ledger_uid ON ledger(uid);
CREATE TRIGGER ledger_no_update BEFORE UPDATE ON ledger BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END;
CREATE TRIGGER ledger_no_delete BEFORE DELETE ON ledger BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END;
CREATE TABLE table_sets (
    server_version INTEGER NOT NULL,
    name TEXT NOT NULL,
    body TEXT NOT NULL,
    sha256 TEXT NOT NULL,
    rows INTEGER NOT NULL,
    uploaded_ms INTEGER NOT NULL,
    uploaded_by TEXT NOT NULL,
    PRIMARY KEY (server_version, name)
);
CREATE TABLE table_set_revisions (
    server_version INTEGER PRIMARY KEY,
    revision INTEGER NOT NULL
);
CREATE TABLE platforms (
    platform TEXT PRIMARY KEY,
    record TEXT NOT NULL,
    uploaded_ms INTEGER NOT NULL,
    uploaded_by TEXT NOT NULL
);
)SQL",
     R"SQL(
DROP TABLE platforms; DROP TABLE table_set_revisions; DROP TABLE table_sets; DROP TABLE ledger;
DROP TABLE mails; DROP TABLE players; DROP TABLE refresh_tokens; DROP TABLE provider_links; DROP TABLE accounts;
)SQL"},
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace

std::span<const SqliteMigration> SqliteSchema::Migrations() {
    return kMigrations;
}

int SqliteSchema::LatestVersion() {
    return kMigrations[std::size(kMigrations) - 1].version;
}

int SqliteSchema::CurrentVersion(sqlite3* db) {
    std::string error;
    if (!Exec(
            db,
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
            "applied_ms INTEGER NOT NULL)",
            error)) {
        return -1;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        return -1;
    }
    int version = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW) version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

bool SqliteSchema::Apply(sqlite3* db, std::string& error) {
    const int current = CurrentVersion(db);
    if (current < 0) {
        error = "cannot read the schema version: " + std::string(sqlite3_errmsg(db));
        return false;
    }
    if (current > LatestVersion()) {
        error = "the database schema is version " + std::to_string(current) + ", newer than this server's " +
                std::to_string(LatestVersion());
        return false;
    }
    for (const SqliteMigration& m : kMigrations) {
        if (m.version <= current) continue;
        const std::string record = "INSERT INTO schema_migrations(version, name, applied_ms) VALUES(" +
                                   std::to_string(m.version) + ", '" + m.name +
                                   "', CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER));";
        if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
        if (!Exec(db, m.up, error) || !Exec(db, record.c_str(), error) || !Exec(db, "COMMIT", error)) {
            std::string ignored;
            Exec(db, "ROLLBACK", ignored);
            error = "migration " + std::to_string(m.version) + " (" + m.name + ") failed: " + error;
            return false;
        }
    }
    return true;
}

}  // namespace Quillmoth
