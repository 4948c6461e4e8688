// PostgresSchema.h: the versioned schema of the PostgreSQL store, as numbered migrations.
//
// The same tables, columns and migration numbers as the SQLite schema, written in PostgreSQL's
// dialect (integers as bigint, the ledger's id an identity column, the append-only rule a trigger).
// Applying runs each missing migration in its own transaction while holding an advisory lock on the
// schema's name, so several instances starting at once apply each migration exactly once; the tables go to
// the first schema of the connection's search path. A database whose schema is newer than this program knows
// is refused. Thread rule: called on the connection's own thread while the store opens.
#pragma once

#include <span>
#include <string>

typedef struct pg_conn PGconn;

namespace Quillmoth {

struct PostgresMigration {
    int version;
    const char* name;
    const char* up;
    const char* down;
};

class PostgresSchema {
public:
    static std::span<const PostgresMigration> Migrations();
    static int LatestVersion();
    // Brings the database to the latest version; false with `error` on failure or a newer schema.
    static bool Apply(PGconn* conn, std::string& error);
    // The version recorded (0 for a new database), or −1 on failure.
    static int CurrentVersion(PGconn* conn);
};

}  // namespace Quillmoth
