// quillmoth-soak: simulated players against one or more running quillmoth-server instances for a fixed
// time, then a check that nothing they were answered was lost and no stored player is half written.
//
//   quillmoth-soak --ports 8401,8402 --project-id ID --api-key KEY --pg CONNINFO
//       [--players 200] [--seconds 600] [--think-ms 100]
//       [--upload-at S --operator-email E --operator-password-file F --tables DIR...]
// Each player is a thread with a keep-alive connection to one instance (players are spread over the
// ports): it signs up, then repeats sign-in, activity stamp and server data with a random pause of about
// --think-ms. A request that fails (a refused connection, an instance restarting) is counted and the
// player goes on. At --upload-at seconds an operator uploads the table set of --tables (SERVER_VERSION
// 1). Afterwards every player signs in once more: its session stamp must be past the last one it was
// answered, its creation time the same; and in the database every player row's items must equal the
// sum of its ledger. Prints the counts and latencies; exits 1 when any check fails.
#include <libpq-fe.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Options {
    std::vector<uint16_t> ports;
    std::string project, apiKey, pg, region = "local";
    int players = 200;
    double seconds = 600;
    int thinkMs = 100;
    double uploadAt = -1;
    std::string operatorEmail, operatorPasswordFile;
    std::vector<std::string> tables;
};

// One keep-alive connection; reconnects after any failure.
class Client {
public:
    explicit Client(uint16_t port) : m_Port(port) {}

    // The HTTP status (0: no answer) and body.
    std::pair<int, std::string> Post(const std::string& target, const std::string& body,
                                     const std::string& token = {}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (!m_Stream) {
                    m_Stream = std::make_unique<beast::tcp_stream>(m_Io);
                    m_Stream->connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_Port));
                    // Blocking reads and writes ignore the stream's timers: the socket itself gives up.
                    const timeval limit{30, 0};
                    const int fd = m_Stream->socket().native_handle();
                    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
                    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
                }
                http::request<http::string_body> req{http::verb::post, target, 11};
                req.set(http::field::host, "127.0.0.1");
                req.set(http::field::content_type, "application/json");
                if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
                req.keep_alive(true);
                req.body() = body;
                req.prepare_payload();
                http::write(*m_Stream, req);
                beast::flat_buffer buffer;
                http::response_parser<http::string_body> parser;
                parser.body_limit(16 * 1024 * 1024);
                http::read(*m_Stream, buffer, parser);
                const bool keep = parser.get().keep_alive();
                std::pair<int, std::string> out{int(parser.get().result_int()), parser.get().body()};
                if (!keep) m_Stream.reset();
                return out;
            } catch (const std::exception&) {
                m_Stream.reset();
                // A stale keep-alive connection is tried once more on a new one; nothing was answered.
            }
        }
        return {0, {}};
    }

private:
    uint16_t m_Port;
    asio::io_context m_Io;
    std::unique_ptr<beast::tcp_stream> m_Stream;
};

Json Parse(const std::string& text) {
    return Json::parse(text, nullptr, false);
}

Json Result(const std::string& body) {
    const Json j = Parse(body);
    if (!j.is_object() || !j.contains("result") || !j["result"].is_string())
        return Json(Json::value_t::discarded);
    return Parse(j["result"].get<std::string>());
}

std::string Node(const std::string& uid) {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return Json{
        {"data",
         Json{{"UUID", uid}, {"LOCAL_DT", std::to_string(now)}, {"API_TYPE", 1}, {"SERVER_VERSION", 1}}
             .dump()}}
        .dump();
}

struct Stats {
    std::mutex mutex;
    std::map<std::string, int64_t> answered, failed;  // by request kind
    std::map<int, int64_t> statuses;                  // failures by HTTP status (0: no answer)
    std::vector<int64_t> micros;

    void Add(const std::string& kind, int status, bool ok, int64_t us) {
        std::lock_guard lock(mutex);
        (ok ? answered : failed)[kind]++;
        if (!ok) statuses[status]++;
        if (ok) micros.push_back(us);
    }
};

struct Player {
    std::string uid, token;
    int64_t crdt = 0;
    int64_t lastDt = 0;  // the last session stamp it was answered
    int64_t signIns = 0;
};

bool Upload(const Options& o, Stats& stats) {
    std::ifstream pw(o.operatorPasswordFile);
    std::string password;
    std::getline(pw, password);
    Client client(o.ports.front());
    const auto [status, body] = client.Post(
        "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=" + o.apiKey,
        Json{{"email", o.operatorEmail}, {"password", password}, {"returnSecureToken", true}}.dump());
    const Json signedIn = Parse(body);
    if (status != 200 || !signedIn.is_object() || !signedIn.contains("idToken")) {
        std::fprintf(stderr, "quillmoth-soak: the operator cannot sign in (%d)\n", status);
        return false;
    }
    Json table = Json::object();
    for (const std::string& dir : o.tables) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            table[entry.path().stem().string()] = text.str();
        }
    }
    const auto start = Clock::now();
    const auto [upStatus, upBody] =
        client.Post("/" + o.project + "/" + o.region + "/uploadServerData",
                    Json{{"data", Json{{"SERVER_VERSION", 1}, {"TABLE", table}}.dump()}}.dump(),
                    signedIn["idToken"].get<std::string>());
    const Json r = Result(upBody);
    const bool ok = upStatus == 200 && r.is_object() && r.contains("REVISION");
    stats.Add("upload", upStatus, ok,
              std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    std::printf("  upload at %.0f s: HTTP %d, revision %s\n", o.uploadAt, upStatus,
                ok ? r["REVISION"].dump().c_str() : "none");
    return ok;
}

bool CheckDatabase(const Options& o, size_t players) {
    PGconn* conn = PQconnectdb(o.pg.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "quillmoth-soak: cannot connect to the database: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return false;
    }
    PGresult* rows = PQexec(
        conn, "SELECT p.uid, p.doc, a.uid IS NOT NULL FROM players p LEFT JOIN accounts a USING (uid)");
    PGresult* ledger = PQexec(conn, "SELECT uid, item_code, sum(delta) FROM ledger GROUP BY uid, item_code");
    bool ok = PQresultStatus(rows) == PGRES_TUPLES_OK && PQresultStatus(ledger) == PGRES_TUPLES_OK;
    std::map<std::pair<std::string, std::string>, int64_t> sums;
    for (int i = 0; ok && i < PQntuples(ledger); ++i) {
        sums[{PQgetvalue(ledger, i, 0), PQgetvalue(ledger, i, 1)}] = std::atoll(PQgetvalue(ledger, i, 2));
    }
    int64_t broken = 0;
    for (int i = 0; ok && i < PQntuples(rows); ++i) {
        const std::string uid = PQgetvalue(rows, i, 0);
        const Json state = Parse(PQgetvalue(rows, i, 1));
        bool intact =
            std::string_view(PQgetvalue(rows, i, 2)) == "t" && state.is_object() && state.contains("ITEM");
        if (intact) {
            for (const auto& [code, item] : state["ITEM"].items()) {
                const int64_t qty = item.is_object() ? item.value("QTY", int64_t(0)) : 0;
                if (qty != 0 && sums[{uid, code}] != qty) intact = false;
            }
        }
        broken += !intact;
    }
    std::printf("  database: %d player rows (%zu soak players), %lld not intact\n", ok ? PQntuples(rows) : -1,
                players, static_cast<long long>(broken));
    ok = ok && broken == 0 && PQntuples(rows) >= int(players);
    PQclear(rows);
    PQclear(ledger);
    PQfinish(conn);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        try {
            if (k == "--ports") {
                std::stringstream list(v);
                for (std::string p; std::getline(list, p, ',');)
                    o.ports.push_back(uint16_t(std::stoi(p)));
            } else if (k == "--project-id") {
                o.project = v;
            } else if (k == "--api-key") {
                o.apiKey = v;
            } else if (k == "--pg") {
                o.pg = v;
            } else if (k == "--region") {
                o.region = v;
            } else if (k == "--players") {
                o.players = std::stoi(v);
            } else if (k == "--seconds") {
                o.seconds = std::stod(v);
            } else if (k == "--think-ms") {
                o.thinkMs = std::stoi(v);
            } else if (k == "--upload-at") {
                o.uploadAt = std::stod(v);
            } else if (k == "--operator-email") {
                o.operatorEmail = v;
            } else if (k == "--operator-password-file") {
                o.operatorPasswordFile = v;
            } else if (k == "--tables") {
                o.tables.push_back(v);
            } else {
                std::fprintf(stderr, "quillmoth-soak: unknown option %s\n", k.c_str());
                return 2;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "quillmoth-soak: bad value for %s\n", k.c_str());
            return 2;
        }
    }
    if (o.ports.empty() || o.project.empty() || o.apiKey.empty() || o.pg.empty() || o.players < 1 ||
        o.seconds <= 0 || o.seconds > 7200 ||
        (o.uploadAt >= 0 && (o.operatorEmail.empty() || o.tables.empty()))) {
        std::fprintf(
            stderr,
            "quillmoth-soak: --ports, --project-id, --api-key and --pg are required; --seconds in (0, 7200]; "
            "--upload-at needs --operator-email, --operator-password-file and --tables\n");
        return 2;
    }
    const std::string fn = "/" + o.project + "/" + o.region + "/";
    const std::string signUp = "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=" + o.apiKey;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("quillmoth-soak: %d players on %zu instances for %.0f s\n", o.players, o.ports.size(),
                o.seconds);

    Stats stats;
    std::vector<Player> players(size_t(o.players));
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(o.seconds);
    std::vector<std::thread> threads;
    for (int n = 0; n < o.players; ++n) {
        threads.emplace_back([&, n] {
            Player& p = players[size_t(n)];
            Client client(o.ports[size_t(n) % o.ports.size()]);
            std::minstd_rand random(uint32_t(n) * 7919u + 1);
            const auto timed = [&](const std::string& kind, const std::string& target,
                                   const std::string& body, const std::string& token) {
                const auto t0 = Clock::now();
                auto answer = client.Post(target, body, token);
                const int64_t us =
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
                return std::make_tuple(std::move(answer), us, kind);
            };
            while (Clock::now() < end) {
                if (p.token.empty()) {
                    auto [answer, us, kind] = timed("signUp", signUp, R"({"returnSecureToken":true})", "");
                    const Json j = Parse(answer.second);
                    const bool ok = answer.first == 200 && j.is_object() && j.contains("idToken");
                    stats.Add(kind, answer.first, ok, us);
                    if (ok) {
                        p.uid = j["localId"];
                        p.token = j["idToken"];
                    }
                } else {
                    const int step = int(random() % 3);
                    if (step == 0) {
                        auto [answer, us, kind] = timed("signIn", fn + "user", Node(p.uid), p.token);
                        const Json r = answer.first == 200 ? Result(answer.second) : Json();
                        const bool ok = r.is_object() && r.contains("DT") && !r.contains("ERROR");
                        stats.Add(kind, answer.first, ok, us);
                        if (ok) {
                            p.lastDt = r["DT"].get<int64_t>();
                            if (p.crdt == 0) p.crdt = r.value("CRDT", int64_t(0));
                            p.signIns++;
                        }
                    } else if (step == 1 && p.signIns > 0) {
                        auto [answer, us, kind] =
                            timed("activity", fn + "onUpdateActiveDT",
                                  Json{{"data", Json{{"UUID", p.uid}}.dump()}}.dump(), p.token);
                        const Json r = answer.first == 200 ? Result(answer.second) : Json();
                        stats.Add(kind, answer.first, r.is_object() && r.contains("ACTIVE_DT"), us);
                    } else {
                        auto [answer, us, kind] =
                            timed("serverData", fn + "onGetServerData", R"({"data":""})", "");
                        const Json r = answer.first == 200 ? Result(answer.second) : Json();
                        stats.Add(kind, answer.first, r.is_object() && r.contains("PLATFORM"), us);
                    }
                }
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(o.thinkMs / 2 + int(random() % (o.thinkMs + 1))));
            }
        });
    }
    bool uploaded = o.uploadAt < 0;
    if (!uploaded) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(o.uploadAt));
        uploaded = Upload(o, stats);
    }
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // Nothing answered was lost: every player's next sign-in follows the last one it was answered.
    int64_t lost = 0, checked = 0;
    size_t signedIn = 0;
    for (size_t n = 0; n < players.size(); ++n) {
        const Player& p = players[n];
        if (p.signIns == 0) continue;
        signedIn++;
        Client client(o.ports[(n + 1) % o.ports.size()]);
        const auto [status, body] = client.Post(fn + "user", Node(p.uid), p.token);
        const Json r = status == 200 ? Result(body) : Json();
        checked++;
        if (!r.is_object() || !r.contains("DT") || r["DT"].get<int64_t>() <= p.lastDt ||
            r.value("CRDT", int64_t(0)) != p.crdt) {
            lost++;
        }
    }
    std::lock_guard lock(stats.mutex);
    std::sort(stats.micros.begin(), stats.micros.end());
    const auto pct = [&](double q) {
        return stats.micros.empty()
                   ? 0.0
                   : double(stats.micros[size_t(q * double(stats.micros.size() - 1))]) / 1000.0;
    };
    int64_t answered = 0, failed = 0;
    for (const auto& [kind, count] : stats.answered)
        answered += count;
    for (const auto& [kind, count] : stats.failed)
        failed += count;
    std::printf("  %.0f s: %lld answered (%.0f/s), %lld failed; p50 %.2f ms, p99 %.2f ms, p99.9 %.2f ms\n",
                seconds, static_cast<long long>(answered), double(answered) / seconds,
                static_cast<long long>(failed), pct(0.5), pct(0.99), pct(0.999));
    for (const auto& [kind, count] : stats.answered) {
        std::printf("    %-10s answered %lld, failed %lld\n", kind.c_str(), static_cast<long long>(count),
                    static_cast<long long>(stats.failed[kind]));
    }
    for (const auto& [status, count] : stats.statuses) {
        std::printf("    failures with HTTP %d: %lld\n", status, static_cast<long long>(count));
    }
    std::printf("  answered sign-ins kept: %lld of %lld players checked, %lld lost\n",
                static_cast<long long>(checked - lost), static_cast<long long>(checked),
                static_cast<long long>(lost));
    const bool database = CheckDatabase(o, signedIn);
    const bool ok = lost == 0 && database && uploaded && failed == 0;
    std::printf("  soak %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
