/*
 * Reads QM_TEST_STORE on each call and prepares either a server config or a store for that engine.
 * In the PostgreSQL pass both helpers go through TestPostgres::Shared and then NewSchema, so two
 * calls within one test get separate schemas.
 */
#include "TestStore.h"

#include <cstdlib>
#include <string_view>

#include "TestPostgres.h"
#include "store/PostgresStore.h"
#include "store/SqliteStore.h"

namespace Quillmoth::Test {

bool TestingPostgres() {
    const char* engine = std::getenv("QM_TEST_STORE");
    return engine && std::string_view(engine) == "postgres";
}

bool UseTestStore(ServerConfig& config, std::string& error) {
    // The SQLite pass leaves `config` as the caller made it.
    if (!TestingPostgres()) return true;
    TestPostgres* pg = TestPostgres::Shared(error);
    if (!pg) return false;
    config.store = "postgres";
    config.pgConninfo = pg->NewSchema(error);
    config.pgConnections = 4;
    if (config.tokenKeyFile.empty()) config.tokenKeyFile = config.dataDir + "/token-key";
    // An empty string means NewSchema failed and has set `error`.
    return !config.pgConninfo.empty();
}

std::unique_ptr<Store> MakeTestStore(const std::string& dir, std::string& error) {
    if (!TestingPostgres()) return std::make_unique<SqliteStore>(SqliteStoreOptions{dir + "/db", false, 64});
    TestPostgres* pg = TestPostgres::Shared(error);
    if (!pg) return nullptr;
    const std::string conninfo = pg->NewSchema(error);
    if (conninfo.empty()) return nullptr;
    return std::make_unique<PostgresStore>(PostgresStoreOptions{conninfo, 4, false, 5});
}

}  // namespace Quillmoth::Test
