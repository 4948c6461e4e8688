// TestPostgres.h: a throwaway PostgreSQL cluster for tests, on a free loopback port in a temporary folder.
//
// Start runs initdb and the postgres server from Debian's binaries (/usr/lib/postgresql/<major>/bin, or
// QM_PG_BINDIR) as the invoking user, or as the unprivileged "postgres" user when the tests run as root
// (the server refuses root), in a folder owned by that user. The server is a child of the test process
// and dies with it; the destructor stops it by its pid and removes the folder. The cluster trusts local
// connections and listens on 127.0.0.1 only; fsync is off (the tests kill instances, not the cluster) unless
// QM_TEST_PG_DURABLE=1. The test programs of one ctest run share one cluster: a fixture starts it with
// qm-test-postgres and names its state file in QM_TEST_PG_STATE; each test takes a fresh schema of its own
// (NewSchema). Thread rule: one thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Quillmoth::Test {

class TestPostgres {
public:
    // A new cluster; `detached` makes it outlive this process (for the shared cluster of a ctest run).
    static std::unique_ptr<TestPostgres> Start(std::string& error, bool detached = false);
    // The cluster described by a state file written by WriteState.
    static std::unique_ptr<TestPostgres> Attach(const std::string& stateFile, std::string& error);
    // The cluster of this test run: the one named by QM_TEST_PG_STATE, else one started on first use.
    static TestPostgres* Shared(std::string& error);
    ~TestPostgres();

    bool WriteState(const std::string& stateFile, std::string& error) const;
    // This object stops the cluster and removes its folder when destroyed (Adopt) or not (Release).
    void Adopt() { m_Owned = true; }
    void Release() { m_Owned = false; }
    // Stops the server (fast shutdown: sessions are ended) and waits until it is gone.
    bool Stop();
    // Starts the server again on the same port and folder.
    bool Restart(std::string& error);
    bool Running() const { return m_Pid > 0; }

    uint16_t Port() const { return m_Port; }
    // A connection string for the cluster's database, with `schema` first in the search path when given.
    std::string Conninfo(const std::string& schema = {}) const;
    // Creates a new, empty schema and answers the connection string that puts it first.
    std::string NewSchema(std::string& error);
    // Runs SQL on a connection of its own; false with `error` when it fails.
    bool Exec(const std::string& sql, std::string& error, std::string* firstValue = nullptr) const;
    // Ends the client sessions of one application name (a conninfo's "application_name"), so that the
    // pooled connections of one store drop while the other tests sharing the cluster go on.
    int TerminateSessions(const std::string& applicationName) const;

private:
    TestPostgres() = default;
    bool Launch(std::string& error);

    std::string m_Dir;
    std::string m_BinDir;
    uint16_t m_Port = 0;
    pid_t m_Pid = 0;
    bool m_Owned = true;      // the destructor stops the server and removes the folder
    bool m_Child = false;     // the server is a child of this process
    bool m_Detached = false;  // the server outlives this process
    uid_t m_Uid = 0;
    gid_t m_Gid = 0;
    bool m_SwitchUser = false;
};

}  // namespace Quillmoth::Test
