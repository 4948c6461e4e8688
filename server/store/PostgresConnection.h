// PostgresConnection.h: one libpq connection in pipeline mode, with the store's statements prepared.
//
// Statements are queued with Send and travel together: nothing waits for the database until Sync,
// which sends one synchronisation point and reads the result of every statement queued since the last
// one. A transaction that needs no answer until its COMMIT therefore costs one round trip for all its
// writes. The first failing statement sets the fault; the database skips the statements queued after
// it up to the synchronisation point, so a fault is reported once and nothing after it runs.
// Faults are classified for the caller: a serialisation failure or deadlock (the transaction may be run
// again), a lost connection (the connection must be replaced), or a failing statement.
// Thread rule: one thread at a time (each store worker owns one).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace Quillmoth {

enum class PgFault { None, Conflict, Connection, Statement };

// One parameter as text; a null value is sent as SQL NULL.
struct PgParam {
    PgParam(const std::string& text) : value(text) {}           // NOLINT: implicit by design
    PgParam(std::string_view text) : value(text) {}             // NOLINT
    PgParam(int64_t number) : value(std::to_string(number)) {}  // NOLINT
    static PgParam Null() {
        PgParam p{std::string_view()};
        p.null = true;
        return p;
    }
    std::string value;
    bool null = false;
};

class PostgresConnection {
public:
    // `statements` are prepared on every connect as "q0", "q1", ...; Send names them by index.
    PostgresConnection(std::string conninfo, std::vector<std::string> sessionSettings,
                       std::span<const char* const> statements);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Connects (closing any old connection), applies the session settings, prepares the statements
    // and enters pipeline mode.
    bool Connect(std::string& error);
    bool Connected() const;
    // Connected, and the server has not closed the connection while it was idle (checked without
    // waiting: a terminated backend leaves its farewell and the end of the stream to read).
    bool Alive();
    void Close();
    // The raw handle while not in a pipeline (migrations, tests).
    PGconn* Raw() { return m_Conn; }

    // Queues a prepared statement; returns its slot for Result after the next Sync. Does nothing once
    // a fault is set.
    int Send(int statement, std::initializer_list<PgParam> params);
    // Sends a synchronisation point and reads every queued result; false when a fault is set.
    bool Sync();
    bool HasPending() const { return !m_Pending.empty(); }
    // The result of a slot of the last Sync (null when the statement did not run).
    PGresult* Result(int slot) const;
    PgFault Fault() const { return m_Fault; }
    const std::string& FaultMessage() const { return m_FaultMessage; }
    // Forgets the fault and the results (a new transaction begins).
    void ClearFault();

    // A notice processor that drops the server's notices (they are not errors, and the log is ours).
    static void IgnoreNotice(void* arg, const char* message);

private:
    void SetFault(PgFault fault, std::string message);
    void ClassifyResult(PGresult* result);
    void Release();

    std::string m_Conninfo;
    std::vector<std::string> m_SessionSettings;
    std::vector<std::string> m_Statements;
    PGconn* m_Conn = nullptr;
    PgFault m_Fault = PgFault::None;
    std::string m_FaultMessage;
    std::vector<int> m_Pending;  // slots queued since the last Sync
    std::vector<PGresult*> m_Results;
};

}  // namespace Quillmoth
