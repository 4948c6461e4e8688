/*
 * Turns database notifications, and differences between successive reads of the database, into
 * Change reports for one listener. Start connects, subscribes and takes a silent baseline, then
 * hands the connection to a thread running Loop, which alone uses m_Conn and m_Seen until Stop has
 * joined it. Loop reconnects when needed, delivers queued notifications and runs Check at
 * intervals. Both routes build their reports with ParsePayload, so the keys of the digest query
 * must keep the spelling of the payloads.
 */
#include "store/PostgresChangeFeed.h"

#include <libpq-fe.h>
#include <poll.h>

#include <chrono>

#include "ServerLog.h"
#include "store/PostgresConnection.h"
#include "store/PostgresStore.h"

namespace Quillmoth {

namespace {

// Gives one row per table set, keyed like a payload ("tables:3"), and one row for all platform
// records together. ORDER BY keeps the digest the same for the same records, and coalesce turns
// the null that string_agg gives for an empty table into an empty text.
constexpr const char* kDigest =
    "SELECT 'tables:' || server_version, revision::text FROM table_set_revisions "
    "UNION ALL SELECT 'platforms', coalesce(md5(string_agg(platform || ':' || uploaded_ms || ':' || "
    "md5(record), ',' "
    "ORDER BY platform)), '') FROM platforms";

std::string Trimmed(const char* text) {
    std::string out = text ? text : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

}  // namespace

PostgresChangeFeed::PostgresChangeFeed(std::string conninfo, double checkSeconds)
    : m_Conninfo(std::move(conninfo)), m_CheckSeconds(checkSeconds > 0 ? checkSeconds : 5.0) {}

PostgresChangeFeed::~PostgresChangeFeed() {
    Stop();
}

// Splits at the first colon only, so an account key may itself contain colons. "tables:3" gives
// Tables with key "3"; "tables:" and "tables:3a" are refused, and so is "platforms:", because the
// kinds without a key must have no colon. When false is returned, `out` is unchanged.
bool PostgresChangeFeed::ParsePayload(std::string_view payload, Change& out) {
    const size_t colon = payload.find(':');
    const std::string_view kind = payload.substr(0, colon);
    const std::string_view key =
        colon == std::string_view::npos ? std::string_view() : payload.substr(colon + 1);
    if (kind == "tables" && !key.empty() && key.size() <= 10 &&
        key.find_first_not_of("0123456789") == std::string_view::npos) {
        out = {ChangeKind::Tables, std::string(key)};
    } else if (kind == "account" && !key.empty() && key.size() <= 128) {
        out = {ChangeKind::Account, std::string(key)};
    } else if (kind == "platforms" && colon == std::string_view::npos) {
        out = {ChangeKind::Platforms, {}};
    } else if (kind == "notices" && colon == std::string_view::npos) {
        out = {ChangeKind::Notices, {}};
    } else {
        return false;
    }
    return true;
}

bool PostgresChangeFeed::Connect(std::string& error) {
    if (m_Conn) PQfinish(m_Conn);
    const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
    const char* values[] = {"5", "quillmoth-server-feed", m_Conninfo.c_str(), nullptr};
    // The last argument lets dbname hold a whole connection string, whose settings override the
    // defaults listed before it.
    m_Conn = PQconnectdbParams(keywords, values, 1);
    if (!m_Conn || PQstatus(m_Conn) != CONNECTION_OK) {
        error = "cannot connect to PostgreSQL: " + Trimmed(m_Conn ? PQerrorMessage(m_Conn) : "out of memory");
        PQfinish(m_Conn);
        m_Conn = nullptr;
        return false;
    }
    PQsetNoticeProcessor(m_Conn, &PostgresConnection::IgnoreNotice, nullptr);
    const std::string listen = std::string("LISTEN ") + PostgresStore::kChannel;
    PGresult* r = PQexec(m_Conn, listen.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) {
        error = "cannot listen for changes: " + Trimmed(PQerrorMessage(m_Conn));
        PQfinish(m_Conn);
        m_Conn = nullptr;
    }
    return ok;
}

// Compares each row with m_Seen: if "tables:3" went from revision 7 to 8, the listener gets Tables
// with key "3". A key not seen before counts as changed. A failed read leaves m_Seen as it was, so
// the next successful check still finds the difference.
bool PostgresChangeFeed::Check(bool report) {
    PGresult* r = PQexec(m_Conn, kDigest);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PQclear(r);
        return false;
    }
    std::map<std::string, std::string> now;
    for (int i = 0; i < PQntuples(r); ++i)
        now[PQgetvalue(r, i, 0)] = PQgetvalue(r, i, 1);
    PQclear(r);
    if (report) {
        for (const auto& [key, value] : now) {
            const auto old = m_Seen.find(key);
            if (old != m_Seen.end() && old->second == value) continue;
            Change change;
            if (ParsePayload(key == "platforms" ? std::string_view("platforms") : std::string_view(key),
                             change)) {
                m_Listener(change);
            }
        }
    }
    m_Seen = std::move(now);
    return true;
}

bool PostgresChangeFeed::Start(Listener listener, std::string& error) {
    Stop();
    m_Listener = std::move(listener);
    if (!Connect(error)) return false;
    // Connect has already subscribed, so a change made while this baseline is read still arrives
    // as a notification.
    if (!Check(false)) {
        error = "cannot read the table-set revisions: " + Trimmed(PQerrorMessage(m_Conn));
        return false;
    }
    m_Stopping = false;
    m_Thread = std::thread([this] { Loop(); });
    return true;
}

void PostgresChangeFeed::Stop() {
    // The flag must be set before the join, and the join must come before PQfinish, because Loop
    // uses the connection until it returns. Calling this from the listener would make the thread
    // join itself.
    m_Stopping = true;
    if (m_Thread.joinable()) m_Thread.join();
    if (m_Conn) PQfinish(m_Conn);
    m_Conn = nullptr;
}

void PostgresChangeFeed::Loop() {
    using Clock = std::chrono::steady_clock;
    auto nextCheck = Clock::now() + std::chrono::duration<double>(m_CheckSeconds);
    auto nextConnect = Clock::now();
    bool lostLogged = false;
    while (!m_Stopping) {
        if (!m_Conn || PQstatus(m_Conn) != CONNECTION_OK) {
            if (Clock::now() < nextConnect) {
                // Short sleeps between attempts, rather than one long wait, let Stop take effect
                // quickly.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            std::string error;
            if (!Connect(error) || !Check(true)) {
                if (!lostLogged)
                    ServerLog::Warn("feed.unavailable", {{"engine", "postgres"}, {"why", error}});
                lostLogged = true;
                nextConnect = Clock::now() + std::chrono::milliseconds(500);
                continue;
            }
            if (lostLogged) ServerLog::Info("feed.reconnected", {{"engine", "postgres"}});
            lostLogged = false;
        }
        pollfd fd{PQsocket(m_Conn), POLLIN, 0};
        // The 100 ms limit bounds how long an idle loop takes to notice m_Stopping or a due check.
        if (poll(&fd, 1, 100) > 0 && PQconsumeInput(m_Conn) != 1) {
            PQfinish(m_Conn);
            m_Conn = nullptr;
            continue;
        }
        // Runs even when poll saw nothing, since the PQexec inside Check may already have read
        // notifications into libpq's queue. They do not update m_Seen, so a later check can report
        // the same change again.
        while (PGnotify* n = PQnotifies(m_Conn)) {
            Change change;
            if (ParsePayload(n->extra ? n->extra : "", change)) m_Listener(change);
            PQfreemem(n);
        }
        if (Clock::now() >= nextCheck) {
            nextCheck = Clock::now() + std::chrono::duration<double>(m_CheckSeconds);
            if (!Check(true)) {
                PQfinish(m_Conn);
                m_Conn = nullptr;
            }
        }
    }
}

}  // namespace Quillmoth
