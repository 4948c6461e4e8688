/*
 * Runs prepared statements in batches over one libpq connection and keeps their results and the
 * first fault for the caller. Connect must succeed first; then Send queues statements and hands
 * out slots, Sync reads the answers in the order of queueing, and Result looks them up by slot.
 * Results pile up over several Syncs until ClearFault or Close releases them. A fault stops
 * further sends until ClearFault, and a broken stream closes the connection, so that Connect has
 * to be called again.
 */
#include "store/PostgresConnection.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cstring>

namespace Quillmoth {

namespace {

std::string Trimmed(const char* text) {
    std::string out = text ? text : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The name a prepared statement goes by: "q" and its number. Appended, not a literal added to a
// temporary (GCC 12 warns about that, -Wrestrict, in Release).
std::string StatementName(size_t i) {
    std::string name = "q";
    name += std::to_string(i);
    return name;
}

}  // namespace

PostgresConnection::PostgresConnection(std::string conninfo, std::vector<std::string> sessionSettings,
                                       std::span<const char* const> statements)
    : m_Conninfo(std::move(conninfo)), m_SessionSettings(std::move(sessionSettings)) {
    // The texts are copied because each Connect prepares them anew on the new session.
    for (const char* sql : statements)
        m_Statements.emplace_back(sql);
}

PostgresConnection::~PostgresConnection() {
    Close();
}

bool PostgresConnection::Connected() const {
    return m_Conn && PQstatus(m_Conn) == CONNECTION_OK;
}

void PostgresConnection::IgnoreNotice(void*, const char*) {}

// Polls with a zero timeout, so an idle healthy connection returns at once. Reading is what makes
// libpq notice the end of the stream: the first read may bring just the server's last message, and
// a later one the closed socket.
bool PostgresConnection::Alive() {
    if (!Connected()) return false;
    // A farewell message and the end of the stream may take two reads to see.
    for (int reads = 0; reads < 3; ++reads) {
        pollfd fd{PQsocket(m_Conn), POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0) break;
        if (PQconsumeInput(m_Conn) != 1 || PQstatus(m_Conn) != CONNECTION_OK) {
            Close();
            return false;
        }
        while (PGnotify* n = PQnotifies(m_Conn))
            PQfreemem(n);
    }
    return true;
}

void PostgresConnection::Release() {
    for (PGresult* r : m_Results)
        PQclear(r);
    m_Results.clear();
}

void PostgresConnection::Close() {
    Release();
    m_Pending.clear();
    if (m_Conn) PQfinish(m_Conn);
    m_Conn = nullptr;
}

// Results obtained from Result are freed here and must not be used afterwards. Queued statements
// are not touched, so this belongs after a Sync: Send numbers its slots from the results and the
// queue together.
void PostgresConnection::ClearFault() {
    m_Fault = PgFault::None;
    m_FaultMessage.clear();
    Release();
}

bool PostgresConnection::Connect(std::string& error) {
    Close();
    ClearFault();
    // Earlier keywords are defaults: the connection string given by the operator overrides them.
    const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
    const char* values[] = {"5", "quillmoth-server", m_Conninfo.c_str(), nullptr};
    m_Conn = PQconnectdbParams(keywords, values, 1);
    if (!m_Conn || PQstatus(m_Conn) != CONNECTION_OK) {
        error = "cannot connect to PostgreSQL: " + Trimmed(m_Conn ? PQerrorMessage(m_Conn) : "out of memory");
        Close();
        return false;
    }
    PQsetNoticeProcessor(m_Conn, &PostgresConnection::IgnoreNotice, nullptr);
    // The settings must run before pipeline mode is entered, because libpq refuses PQexec inside a
    // pipeline.
    for (const std::string& setting : m_SessionSettings) {
        PGresult* r = PQexec(m_Conn, setting.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) {
            error = "PostgreSQL refused \"" + setting + "\": " + Trimmed(PQerrorMessage(m_Conn));
            Close();
            return false;
        }
    }
    if (PQenterPipelineMode(m_Conn) != 1) {
        error = "cannot enter pipeline mode: " + Trimmed(PQerrorMessage(m_Conn));
        Close();
        return false;
    }
    for (size_t i = 0; i < m_Statements.size(); ++i) {
        const std::string name = StatementName(i);
        if (PQsendPrepare(m_Conn, name.c_str(), m_Statements[i].c_str(), 0, nullptr) != 1) {
            error = "cannot prepare the statements: " + Trimmed(PQerrorMessage(m_Conn));
            Close();
            return false;
        }
        // Slot -1 marks an answer that Sync must read to stay in step but then discards.
        m_Pending.push_back(-1);
    }
    if (!Sync()) {
        error = "cannot prepare the statements: " + m_FaultMessage;
        Close();
        return false;
    }
    ClearFault();
    return true;
}

int PostgresConnection::Send(int statement, std::initializer_list<PgParam> params) {
    // The -1 can be passed on to Result, which answers null for it, so a caller may queue a whole
    // transaction and look at the fault once, after Sync.
    if (m_Fault != PgFault::None) return -1;
    if (!m_Conn) {
        SetFault(PgFault::Connection, "not connected");
        return -1;
    }
    const char* values[16];
    int count = 0;
    for (const PgParam& p : params) {
        if (count == 16) break;
        // The pointers need to last only for this call, since libpq copies the parameters into its
        // own buffer. An empty string stays an empty string; only a null pointer becomes SQL NULL.
        values[count++] = p.null ? nullptr : p.value.c_str();
    }
    const std::string name = StatementName(static_cast<size_t>(statement));
    if (PQsendQueryPrepared(m_Conn, name.c_str(), count, values, nullptr, nullptr, 0) != 1) {
        SetFault(PgFault::Connection, Trimmed(PQerrorMessage(m_Conn)));
        return -1;
    }
    // Counts results kept from earlier Syncs too: with two results held and one statement queued,
    // the next slot is 3.
    const int slot = int(m_Results.size() + m_Pending.size());
    m_Pending.push_back(slot);
    return slot;
}

PGresult* PostgresConnection::Result(int slot) const {
    if (slot < 0 || size_t(slot) >= m_Results.size()) return nullptr;
    return m_Results[size_t(slot)];
}

// The first fault is kept, because the later ones are usually its consequences and would hide the
// cause.
void PostgresConnection::SetFault(PgFault fault, std::string message) {
    if (m_Fault != PgFault::None) return;
    m_Fault = fault;
    m_FaultMessage = std::move(message);
}

// An error raised by libpq itself has no SQLSTATE and counts as a lost connection. 40001 is a
// serialisation failure and 40P01 a deadlock, both worth running again. The prefix test takes
// 57P01, an administrator's shutdown, as a connection fault, while 57014, a cancelled query, stays
// a statement fault.
void PostgresConnection::ClassifyResult(PGresult* result) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    std::string message = Trimmed(PQresultErrorMessage(result));
    if (PQstatus(m_Conn) != CONNECTION_OK || !state) {
        SetFault(PgFault::Connection, std::move(message));
    } else if (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0) {
        SetFault(PgFault::Conflict, std::move(message));
    } else if (std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P", 3) == 0) {
        // Connection exceptions and operator intervention (the server shutting down or restarting).
        SetFault(PgFault::Connection, std::move(message));
    } else {
        SetFault(PgFault::Statement, std::string(state) + " " + message);
    }
}

bool PostgresConnection::Sync() {
    // With nothing queued there is no round trip; the answer just repeats whether a fault is set.
    if (m_Pending.empty()) return m_Fault == PgFault::None;
    std::vector<int> pending = std::move(m_Pending);
    m_Pending.clear();
    if (!m_Conn || PQpipelineSync(m_Conn) != 1) {
        SetFault(PgFault::Connection, m_Conn ? Trimmed(PQerrorMessage(m_Conn)) : "not connected");
        for (int slot : pending) {
            // The slots already handed out must exist as null entries, or later slots would be
            // numbered over them.
            if (slot >= 0) m_Results.resize(std::max(m_Results.size(), size_t(slot) + 1), nullptr);
        }
        return false;
    }
    bool broken = false;
    for (int slot : pending) {
        // Once the stream is broken nothing more is read, and the remaining slots become null.
        PGresult* r = broken ? nullptr : PQgetResult(m_Conn);
        if (!r && !broken) {
            SetFault(PgFault::Connection, Trimmed(PQerrorMessage(m_Conn)));
            broken = true;
        }
        if (r) {
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_FATAL_ERROR) {
                ClassifyResult(r);
            } else if (status == PGRES_PIPELINE_ABORTED) {
                // Normally the failed statement before this one has already set the fault, so this
                // message is dropped by SetFault.
                SetFault(PgFault::Statement, "skipped after a failed statement");
            } else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                SetFault(PgFault::Statement, Trimmed(PQresultErrorMessage(r)));
            }
            // The statement's results end with a null result.
            while (PGresult* extra = PQgetResult(m_Conn))
                PQclear(extra);
            if (PQstatus(m_Conn) != CONNECTION_OK) {
                SetFault(PgFault::Connection, Trimmed(PQerrorMessage(m_Conn)));
                broken = true;
            }
        }
        if (slot >= 0) {
            if (m_Results.size() <= size_t(slot)) m_Results.resize(size_t(slot) + 1, nullptr);
            m_Results[size_t(slot)] = r;
        } else if (r) {
            PQclear(r);
        }
    }
    if (!broken) {
        // The synchronisation point arrives as a result of its own. Left unread, it would be taken
        // for the answer to the first statement of the next batch.
        PGresult* sync = PQgetResult(m_Conn);
        if (!sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC) {
            SetFault(PgFault::Connection, "the pipeline lost its synchronisation point");
            broken = true;
        }
        PQclear(sync);
    }
    // Close also frees the results, so Result gives null for every slot, but the fault stays for
    // the caller to read.
    if (broken) Close();
    return m_Fault == PgFault::None;
}

}  // namespace Quillmoth
