/*
 * Turns the server settings into a storage engine and, for Postgres, a change feed. Check has to
 * pass before Make and MakeFeed, because those two compare the engine name with "postgres" only
 * and treat every other text as SQLite.
 */
#include "store/StoreFactory.h"

#include <libpq-fe.h>

#include "store/PostgresChangeFeed.h"
#include "store/PostgresStore.h"
#include "store/SqliteStore.h"

namespace Quillmoth {

std::unique_ptr<Store> StoreFactory::Make(const ServerConfig& c) {
    if (c.store == "postgres") {
        return std::make_unique<PostgresStore>(
            PostgresStoreOptions{c.pgConninfo, c.pgConnections, c.durable, 5});
    }
    return std::make_unique<SqliteStore>(
        SqliteStoreOptions{c.dataDir + "/quillmoth.db", c.durable, c.maxBatch});
}

std::unique_ptr<ChangeFeed> StoreFactory::MakeFeed(const ServerConfig& c) {
    if (c.store == "postgres")
        return std::make_unique<PostgresChangeFeed>(c.pgConninfo, c.changeCheckSeconds);
    return nullptr;
}

bool StoreFactory::Check(const ServerConfig& c, std::string& error) {
    if (c.store == "sqlite") return true;
    if (c.store != "postgres") {
        error = "--store takes \"sqlite\" or \"postgres\"";
        return false;
    }
    if (c.pgConninfo.empty()) {
        error =
            "--store postgres needs --pg CONNINFO (for example \"host=127.0.0.1 dbname=quillmoth "
            "user=quillmoth\")";
        return false;
    }
    // On failure libpq returns null and may leave a message it allocated, or null when memory ran
    // out. The text is copied into `error` before PQfreemem releases it.
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(c.pgConninfo.c_str(), &parseError);
    if (!options) {
        error = "--pg is not a connection string: " + std::string(parseError ? parseError : "out of memory");
        PQfreemem(parseError);
        return false;
    }
    bool password = false;
    // The array ends at a null keyword and lists the options libpq knows, set or not. A "password"
    // entry therefore proves nothing until its value is non-null and non-empty.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (std::string_view(o->keyword) == "password" && o->val && *o->val) password = true;
    }
    PQconninfoFree(options);
    if (password) {
        // The command line is visible to every user of the machine.
        error = "--pg must not hold a password: put it in a password file (PGPASSFILE, ~/.pgpass)";
        return false;
    }
    if (c.pgConnections < 1 || c.pgConnections > 256) {
        error = "--pg-pool takes 1 to 256 connections";
        return false;
    }
    return true;
}

}  // namespace Quillmoth
