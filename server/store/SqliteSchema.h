// SqliteSchema.h: the versioned schema of the SQLite store, as numbered migrations.
//
// Each migration has a number, a name, and its up and down SQL, embedded in the program. Applying
// brings a database to the newest version one migration per transaction, recording each in
// "schema_migrations". A database whose schema is newer than this program knows is refused (an older
// server must not write a newer schema's rows).
// Thread rule: called by the store's thread while it opens the database.
#pragma once

#include <span>
#include <string>

struct sqlite3;

namespace Quillmoth {

struct SqliteMigration {
    int version;
    const char* name;
    const char* up;
    const char* down;
};

class SqliteSchema {
public:
    static std::span<const SqliteMigration> Migrations();
    static int LatestVersion();
    // Brings `db` to the latest version; false with `error` on failure or a newer schema.
    static bool Apply(sqlite3* db, std::string& error);
    // The version recorded in `db` (0 for a new database), or −1 on failure.
    static int CurrentVersion(sqlite3* db);
};

}  // namespace Quillmoth
