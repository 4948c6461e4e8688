/*
 * Brings up a PostgreSQL server in a temporary folder, hands out schemas on it and takes it down
 * again. Start prepares the folder and runs initdb to its end, then Launch starts the server and
 * waits until it answers; Attach fills the same fields from a state file instead. m_Pid is shared
 * by them all, and zero means no server. m_Child decides how the end of the process is noticed,
 * m_Owned whether the destructor acts. The SQL helpers open a connection of their own per call,
 * built from Conninfo.
 */
#include "TestPostgres.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

namespace Quillmoth::Test {

namespace {

namespace fs = std::filesystem;

// Picks the highest major version by number, so 16 beats 9, which a text comparison would get
// wrong. Names that are not numbers give 0 and are passed over. With `ec`, a missing folder yields
// no entries instead of an exception, and the answer is empty.
std::string FindBinDir() {
    if (const char* dir = std::getenv("QM_PG_BINDIR"); dir && *dir) return dir;
    std::string best;
    int bestMajor = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const int major = std::atoi(entry.path().filename().c_str());
        if (major > bestMajor && fs::exists(entry.path() / "bin" / "initdb")) {
            bestMajor = major;
            best = (entry.path() / "bin").string();
        }
    }
    return best;
}

// Binding to port 0 lets the kernel choose, and getsockname tells which port it was. The port is
// free again after close, so another process can take it before the server binds; Start therefore
// tries several. Answers 0 on failure.
uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}

struct SpawnOptions {
    std::string logFile;
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
    bool dieWithParent = true;
};

pid_t Spawn(const std::vector<std::string>& args, const SpawnOptions& o) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: its own process group, output to the log, the unprivileged user, then the program.
    if (o.dieWithParent) {
        setpgid(0, 0);
    } else {
        setsid();
    }
    // Opened before the user change, so the log belongs to the invoking user and the program
    // writes through the inherited descriptor. Appending keeps the output of earlier launches.
    const int log = open(o.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int null = open("/dev/null", O_RDONLY);
    if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
    }
    if (null >= 0) dup2(null, 0);
    // Groups go first and the user last: after setuid the process no longer has the right to
    // change its groups.
    if (o.switchUser && (setgroups(0, nullptr) != 0 || setgid(o.gid) != 0 || setuid(o.uid) != 0)) _exit(126);
    // Set after the user change, which would clear it.
    if (o.dieWithParent) prctl(PR_SET_PDEATHSIG, SIGKILL);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, which would otherwise run or be written twice.
    _exit(127);
}

// A child that has ended stays a zombie, for which kill(pid, 0) still succeeds, so a child is
// asked about with waitpid, which also reaps it. A second call after that gets ECHILD and still
// answers true. For another process only ESRCH counts, as EPERM means it exists.
bool ProcessGone(pid_t pid, bool child) {
    if (child) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD && kill(pid, 0) != 0);
    }
    return kill(pid, 0) != 0 && errno == ESRCH;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tells apart the schemas of one process; NewSchema adds the pid to tell processes apart.
std::atomic<int> g_SchemaCounter{0};

}  // namespace

std::unique_ptr<TestPostgres> TestPostgres::Start(std::string& error, bool detached) {
    std::unique_ptr<TestPostgres> pg(new TestPostgres());
    pg->m_Detached = detached;
    pg->m_BinDir = FindBinDir();
    if (pg->m_BinDir.empty()) {
        error = "no PostgreSQL server binaries (install postgresql, or set QM_PG_BINDIR)";
        return nullptr;
    }
    char pattern[] = "/tmp/qm-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "cannot make a temporary folder";
        return nullptr;
    }
    // From here on an early return also removes the folder, through the destructor of `pg`.
    pg->m_Dir = pattern;
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (!user) {
            error = "running as root, and there is no unprivileged \"postgres\" user to run the server";
            return nullptr;
        }
        pg->m_SwitchUser = true;
        pg->m_Uid = user->pw_uid;
        pg->m_Gid = user->pw_gid;
        // mkdtemp makes the folder with mode 0700, so without the new owner the postgres user
        // could not enter it.
        if (chown(pg->m_Dir.c_str(), pg->m_Uid, pg->m_Gid) != 0) {
            error = "cannot hand the temporary folder to the postgres user";
            return nullptr;
        }
    }
    SpawnOptions o{pg->m_Dir + "/initdb.log", pg->m_SwitchUser, pg->m_Uid, pg->m_Gid, true};
    const pid_t init = Spawn({pg->m_BinDir + "/initdb", "-D", pg->m_Dir + "/data", "-A", "trust", "-U",
                              "postgres", "-N", "-E", "UTF8", "--locale=C", "--no-instructions"},
                             o);
    int status = 0;
    if (init < 0 || waitpid(init, &status, 0) != init || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The log is read into the message before the return deletes the folder that holds it.
        error = "initdb failed: " + ReadFile(pg->m_Dir + "/initdb.log");
        return nullptr;
    }
    // Each attempt takes a new port, in case the last one was taken meanwhile. The data folder is
    // reused, and `error` keeps the message of the last failure.
    for (int attempt = 0; attempt < 5; ++attempt) {
        pg->m_Port = FreePort();
        if (pg->Launch(error)) return pg;
    }
    return nullptr;
}

bool TestPostgres::Launch(std::string& error) {
    SpawnOptions o{m_Dir + "/server.log", m_SwitchUser, m_Uid, m_Gid, !m_Detached};
    const std::string port = std::to_string(m_Port);
    // Benchmarks ask for a durable cluster (QM_TEST_PG_DURABLE=1): every commit reaches the disk.
    const char* durableSetting = std::getenv("QM_TEST_PG_DURABLE");
    const bool durable = durableSetting && std::string_view(durableSetting) == "1";
    std::vector<std::string> args = {m_BinDir + "/postgres", "-D", m_Dir + "/data", "-p", port};
    // These hold for both modes. With deadlock_timeout=50ms a deadlock is looked for after 50 ms
    // of waiting instead of the default second.
    for (const char* setting : {"listen_addresses=127.0.0.1", "unix_socket_directories=",
                                "max_connections=400", "deadlock_timeout=50ms", "max_wal_size=1GB"}) {
        args.insert(args.end(), {"-c", setting});
    }
    if (durable) {
        args.insert(args.end(), {"-c", "shared_buffers=256MB"});
    } else {
        args.insert(args.end(),
                    {"-c", "fsync=off", "-c", "full_page_writes=off", "-c", "shared_buffers=32MB"});
    }
    m_Pid = Spawn(args, o);
    // True for a detached server too: it outlives this process but is still its child until then,
    // and must be reaped.
    m_Child = m_Pid > 0;
    if (m_Pid <= 0) {
        m_Pid = 0;
        error = "cannot start postgres";
        return false;
    }
    const std::string ping =
        "host=127.0.0.1 port=" + port + " user=postgres dbname=postgres connect_timeout=2";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // PQping needs no login and answers OK once the server accepts connections. A server that
        // has already exited, for example on a taken port, ends the wait early.
        if (PQping(ping.c_str()) == PQPING_OK) return true;
        if (ProcessGone(m_Pid, true)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "postgres did not start: " + ReadFile(m_Dir + "/server.log");
    if (!ProcessGone(m_Pid, true)) {
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
    }
    // Running then answers false, and the destructor sends no signal to a pid that may be reused.
    m_Pid = 0;
    return false;
}

std::unique_ptr<TestPostgres> TestPostgres::Attach(const std::string& stateFile, std::string& error) {
    std::ifstream in(stateFile);
    std::unique_ptr<TestPostgres> pg(new TestPostgres());
    long pid = 0;
    unsigned port = 0;
    // Reads the three fields in the order WriteState puts them, such as "4242 40123
    // /tmp/qm-pg-abc123". The folder ends at the first blank. The port is checked while still
    // wide, since the cast below would turn 70000 into 4464.
    if (!(in >> pid >> port >> pg->m_Dir) || pid <= 0 || port == 0 || port > 65535) {
        error = "cannot read the PostgreSQL state file " + stateFile;
        return nullptr;
    }
    pg->m_Pid = pid_t(pid);
    pg->m_Port = uint16_t(port);
    // The destructor now leaves the server and folder alone. m_Child stays false, so Stop checks
    // the lock file first.
    pg->m_Owned = false;
    pg->m_Detached = true;
    return pg;
}

TestPostgres* TestPostgres::Shared(std::string& error) {
    static std::unique_ptr<TestPostgres> shared;
    static std::string sharedError;
    // One attempt per process: a failure is kept in sharedError and given to later callers without
    // another slow start. A cluster started here is stopped when the static is destroyed at exit.
    if (!shared && sharedError.empty()) {
        const char* state = std::getenv("QM_TEST_PG_STATE");
        shared = state && *state ? Attach(state, sharedError) : Start(sharedError);
    }
    if (!shared) error = sharedError;
    return shared.get();
}

bool TestPostgres::WriteState(const std::string& stateFile, std::string& error) const {
    std::ofstream out(stateFile, std::ios::trunc);
    out << m_Pid << " " << m_Port << " " << m_Dir << "\n";
    if (!out) error = "cannot write " + stateFile;
    return bool(out);
}

TestPostgres::~TestPostgres() {
    if (!m_Owned) return;
    // The server must be gone before the folder is removed, or it could still write into it.
    Stop();
    std::error_code ec;
    if (!m_Dir.empty()) fs::remove_all(m_Dir, ec);
}

bool TestPostgres::Stop() {
    if (m_Pid <= 0) return true;
    const bool child = m_Child;
    if (!child) {
        // A server of another process: only the one this folder's lock file names (a pid may be reused).
        const std::string lock = ReadFile(m_Dir + "/data/postmaster.pid");
        // The lock file's first line is the server's pid, and atol stops at its end. A missing
        // file reads as 0, so nothing is signalled.
        if (std::atol(lock.c_str()) != long(m_Pid)) {
            m_Pid = 0;
            return true;
        }
    }
    kill(m_Pid, SIGINT);  // fast shutdown
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool gone = false;
    while (!(gone = ProcessGone(m_Pid, child)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After 30 seconds the server is killed, and the answer is false although m_Pid is cleared.
    if (!gone) {
        kill(m_Pid, SIGKILL);
        if (child) waitpid(m_Pid, nullptr, 0);
    }
    m_Pid = 0;
    return gone;
}

bool TestPostgres::Restart(std::string& error) {
    // Stop leaves m_Port and m_Dir as they are, so connection strings handed out earlier fit the
    // new server as well.
    Stop();
    return Launch(error);
}

std::string TestPostgres::Conninfo(const std::string& schema) const {
    std::string out = "host=127.0.0.1 port=" + std::to_string(m_Port) + " user=postgres dbname=postgres";
    // The schema replaces the default search path, so unqualified names do not fall through to
    // "public". The name is inserted as it stands and must hold no blank, quote or backslash.
    if (!schema.empty()) out += " options='-csearch_path=" + schema + "'";
    return out;
}

bool TestPostgres::Exec(const std::string& sql, std::string& error, std::string* firstValue) const {
    PGconn* conn = PQconnectdb(Conninfo().c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(conn, sql.c_str());
        const ExecStatusType s = PQresultStatus(r);
        ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
        // Copied before PQclear frees the result. Without rows, firstValue keeps its old content.
        // If `sql` holds several statements, PQexec gives the result of the last one.
        if (ok && firstValue && PQntuples(r) > 0) *firstValue = PQgetvalue(r, 0, 0);
        PQclear(r);
    }
    // The message belongs to the connection, so it is read before PQfinish, which is needed even
    // when connecting failed.
    if (!ok) error = PQerrorMessage(conn);
    PQfinish(conn);
    return ok;
}

std::string TestPostgres::NewSchema(std::string& error) {
    // Gives names such as t4242_0, then t4242_1. The leading letter makes them valid without
    // quotes.
    const std::string name = std::string("t")
                                 .append(std::to_string(getpid()))
                                 .append("_")
                                 .append(std::to_string(g_SchemaCounter.fetch_add(1)));
    if (!Exec("CREATE SCHEMA " + name, error)) return {};
    return Conninfo(name);
}

// Answers how many sessions matched, 0 when there were none, and -1 when the connection or the
// query failed. The session running the query leaves itself out.
int TestPostgres::TerminateSessions(const std::string& applicationName) const {
    PGconn* conn = PQconnectdb(Conninfo().c_str());
    int count = -1;
    if (PQstatus(conn) == CONNECTION_OK) {
        const char* values[] = {applicationName.c_str()};
        PGresult* r = PQexecParams(conn,
                                   "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                   "WHERE pid <> pg_backend_pid() AND application_name = $1",
                                   1, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) count = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    PQfinish(conn);
    return count;
}

}  // namespace Quillmoth::Test
