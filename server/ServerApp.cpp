#include "ServerApp.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "ContentFolder.h"
#include "Crypto.h"
#include "JsonLimits.h"
#include "ServerLog.h"
#include "functions/CallableApi.h"
#include "functions/OperatorFunctions.h"
#include "http/HttpServer.h"
#include "identity/IdentityApi.h"
#include "state/WirePlayerState.h"
#include "store/StoreFactory.h"
#include "tables/PlatformRecordCheck.h"
#include "tables/SheetTableSetParser.h"

namespace Quillmoth {

namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {

http::message_generator ToMessage(ApiReply&& reply, bool keepAlive, bool head) {
    http::response<http::string_body> res{reply.status, 11};
    res.set(http::field::content_type, reply.contentType);
    res.set(http::field::cache_control, "no-store");
    res.keep_alive(keepAlive);
    if (!head) res.body() = std::move(reply.body);
    res.prepare_payload();
    return res;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Runs a coroutine to completion on `io` from a thread that is not one of its runners.
template <class T>
T RunOn(asio::io_context& io, asio::awaitable<T> task) {
    std::promise<T> promise;
    auto future = promise.get_future();
    asio::co_spawn(io, std::move(task), [&promise](std::exception_ptr e, T value) {
        if (e) {
            promise.set_exception(e);
        } else {
            promise.set_value(std::move(value));
        }
    });
    return future.get();
}

}  // namespace

ServerApp::ServerApp(ServerConfig config) : m_Context(std::make_unique<ServerContext>()) {
    m_Context->config = std::move(config);
}

ServerApp::~ServerApp() {
    Stop();
}

uint16_t ServerApp::Port() const {
    return m_Http ? m_Http->Port() : 0;
}

bool ServerApp::LoadKeys(std::string& error) {
    const ServerConfig& c = m_Context->config;
    std::shared_ptr<TokenKey> signing;
    if (c.tokenKeyFile == c.dataDir + "/token-key") {
        signing = TokenKey::CreateOrLoad(c.tokenKeyFile, error);
    } else {
        signing = TokenKey::FromFile(c.tokenKeyFile, true, true, error);
    }
    if (!signing) return false;
    TokenKeyRing ring;
    ring.SetSigningKey(signing);
    for (const std::string& file : c.previousTokenKeyFiles) {
        auto key = TokenKey::FromFile(file, false, true, error);
        if (!key) return false;
        ring.AddVerifyKey(std::move(key));
    }
    m_Context->tokens = std::make_unique<IdTokenService>(std::move(ring), c.projectId, c.issuer);
    m_Context->providers = std::make_unique<ProviderVerifier>(c.projectId);
    if (c.providerMode == "local") {
        auto key = c.providerKeyFile == c.dataDir + "/local-provider-key"
                       ? TokenKey::CreateOrLoad(c.providerKeyFile, error)
                       : TokenKey::FromFile(c.providerKeyFile, false, true, error);
        if (!key) return false;
        m_Context->providers->SetLocalKey(std::move(key));
        ServerLog::Warn(
            "providers.local",
            {{"note", "local provider mode: provider tokens of the desktop stand-in are trusted"}});
    }
    for (const auto& [provider, file] : c.providerKeySets) {
        if (!m_Context->providers->AddProviderKeys(provider, file, c.providerAudiences.at(provider), error))
            return false;
    }
    ServerLog::Info("keys.loaded", {{"kid", signing->Kid()},
                                    {"alg", signing->AlgorithmName()},
                                    {"verifyKeys", int64_t(c.previousTokenKeyFiles.size())}});
    return true;
}

bool ServerApp::LoadStored(std::string& error) {
    std::lock_guard lock(m_ReloadMutex);
    TxnOutcome stored = RunOn(m_Io, m_Context->Transact("#tables", [](StoreTxn& txn) {
        Json sets = Json::object();
        for (int32_t version : txn.TableSetVersions()) {
            Json sheets = Json::object();
            for (const TableRow& row : txn.ServerTables(version))
                sheets[row.name] = row.body;
            sets[std::to_string(version)] = {{"REVISION", txn.TableSetRevision(version)}, {"SHEETS", sheets}};
        }
        Json platforms = Json::object();
        for (const PlatformRow& p : txn.Platforms())
            platforms[p.platform] = JsonLimits::Parse(p.record, 16);
        TxnOutcome out;
        out.commit = false;
        out.answer = {{"SETS", sets}, {"PLATFORMS", platforms}};
        return out;
    }));
    if (stored.status != CallStatus::Ok) {
        error = "cannot read the stored table sets: " + stored.message;
        return false;
    }
    for (const auto& [version, entry] : stored.answer["SETS"].items()) {
        // A set already served at this revision stays (a reload after a change made by this instance).
        const auto current = m_Context->tables.Get(std::stoi(version));
        if (current && current->Revision() >= entry["REVISION"].get<int64_t>()) continue;
        std::map<std::string, std::string> sheets;
        for (const auto& [name, text] : entry["SHEETS"].items())
            sheets[name] = text.get<std::string>();
        std::vector<std::string> problems;
        auto set = m_Context->tableParser->Parse(std::stoi(version), sheets, problems);
        if (!set) {
            ServerLog::Error("tables.unreadable", {{"serverVersion", version}, {"problems", problems}});
            continue;
        }
        set->SetRevision(entry["REVISION"].get<int64_t>());
        m_Context->tables.Put(set);
    }
    m_Context->serverData.Rebuild(stored.answer["PLATFORMS"], Json::object());
    return true;
}

void ServerApp::OnChange(const Change& change) {
    // Accounts need nothing: every request reads its account row in its own transaction.
    if (change.kind == ChangeKind::Account) return;
    std::string error;
    if (!LoadStored(error)) {
        ServerLog::Error("feed.reload_failed", {{"why", error}});
        return;
    }
    ServerLog::Info("feed.reloaded", {{"kind", change.kind == ChangeKind::Tables ? "tables" : "server data"},
                                      {"serverVersion", change.key}});
}

bool ServerApp::LoadTableFolders(std::string& error) {
    const ServerConfig& c = m_Context->config;
    if (c.tableDirs.empty()) return true;
    std::map<std::string, std::string> sheets;
    for (const std::string& dir : c.tableDirs) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            sheets[entry.path().stem().string()] = text.str();
        }
        if (ec) {
            error = "cannot read the table folder " + dir + ": " + ec.message();
            return false;
        }
    }
    std::vector<std::string> problems;
    auto set = m_Context->tableParser->Parse(c.tablesVersion, sheets, problems);
    if (!set) {
        error = "the tables of --tables were refused:";
        for (const auto& p : problems)
            error += "\n  " + p;
        return false;
    }
    TxnOutcome outcome = RunOn(m_Io, OperatorFunctions::Install(*m_Context, set, "--tables"));
    if (outcome.status != CallStatus::Ok) {
        error = "cannot store the tables of --tables: " + outcome.message;
        return false;
    }
    return true;
}

// The platform records of --platform, checked as an upload is, stored and put in force.
bool ServerApp::LoadPlatformFiles(std::string& error) {
    const ServerConfig& c = m_Context->config;
    if (c.platformFiles.empty()) return true;
    for (const auto& [platform, file] : c.platformFiles) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            error = "cannot read the platform record " + file;
            return false;
        }
        std::vector<std::string> problems;
        const Json record = PlatformRecordCheck::Check(platform, text.str(), m_Context->tables.Versions(),
                                                       c.buildVersion, problems);
        if (record.is_discarded()) {
            error = "the platform record " + file + " was refused:";
            for (const auto& p : problems)
                error += "\n  " + p;
            return false;
        }
        const PlatformRow row{platform, record.dump(), m_Context->nowMs(), "--platform"};
        std::lock_guard lock(m_ReloadMutex);
        TxnOutcome outcome = RunOn(m_Io, m_Context->Transact("#platforms", [&](StoreTxn& txn) {
            txn.PutPlatform(row);
            Json all = Json::object();
            for (const PlatformRow& p : txn.Platforms())
                all[p.platform] = JsonLimits::Parse(p.record, 16);
            TxnOutcome out;
            out.answer = all;
            return out;
        }));
        if (outcome.status != CallStatus::Ok) {
            error = "cannot store the platform record " + file + ": " + outcome.message;
            return false;
        }
        m_Context->serverData.Rebuild(outcome.answer, Json::object());
    }
    return true;
}

bool ServerApp::Start(std::string& error) {
    if (m_Started) return true;
    ServerConfig& c = m_Context->config;
    std::error_code ec;
    std::filesystem::create_directories(c.dataDir, ec);
    if (ec || !std::filesystem::is_directory(c.dataDir)) {
        error = "cannot create the data folder " + c.dataDir;
        return false;
    }
    if (!LoadKeys(error)) return false;
    m_Context->tableParser = std::make_unique<SheetTableSetParser>();
    m_Context->playerModel = std::make_unique<WirePlayerState>();
    m_Context->signUpLimiter = std::make_unique<RateLimiter>(c.signUpPerMinute, c.signUpBurst);
    m_Context->store = StoreFactory::Make(c);
    if (!m_Context->store->Open(error)) return false;

    m_Identity = std::make_unique<IdentityApi>(*m_Context);
    m_Callables = std::make_unique<CallableApi>(*m_Context);
    for (CallableApi::Row& row : m_ExtraFunctions)
        m_Callables->Add(std::move(row));
    m_ExtraFunctions.clear();
    m_Content = std::make_unique<ContentFolder>(c.contentDir);
    if (!c.contentDir.empty() && !m_Content->Enabled()) {
        error = "the content folder " + c.contentDir + " does not exist";
        return false;
    }
    HttpLimits limits;
    limits.bodyBytes = c.bodyBytes;
    limits.largeBodyBytes = c.uploadBytes;
    const std::string uploadPrefix = "/" + c.projectId + "/" + c.region + "/upload";
    m_Http = std::make_unique<HttpServer>(
        m_Io, limits, [this](InboundRequest request) { return Handle(std::move(request)); },
        [uploadPrefix](std::string_view target) { return StartsWith(target, uploadPrefix); });
    if (!m_Http->Listen(c.listenAddress, c.listenPort, error)) return false;

    m_Work =
        std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(m_Io.get_executor());
    for (int i = 0; i < c.threads; ++i)
        m_Threads.emplace_back([this] { m_Io.run(); });
    m_Started = true;
    // The feed starts before the stored records are read, so no change of another instance falls between.
    m_Feed = StoreFactory::MakeFeed(c);
    if (m_Feed && !m_Feed->Start([this](const Change& change) { OnChange(change); }, error)) {
        Stop();
        return false;
    }
    if (!LoadStored(error) || !LoadTableFolders(error) || !LoadPlatformFiles(error)) {
        Stop();
        return false;
    }
    m_Http->Start();
    if (!c.pidFile.empty()) {
        std::ofstream(c.pidFile) << getpid() << "\n";
    }
    ServerLog::Info("server.started", {{"address", c.listenAddress},
                                       {"port", Port()},
                                       {"threads", c.threads},
                                       {"durable", c.durable},
                                       {"project", c.projectId}});
    return true;
}

void ServerApp::Stop() {
    if (!m_Started) {
        if (m_Context->store) m_Context->store->Close();
        return;
    }
    m_Started = false;
    if (m_Feed) m_Feed->Stop();
    if (m_Http) {
        m_Http->Stop();
        // Connections inside a request finish it (storage still runs) before the io threads stop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_Http->OpenConnections() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Storage first: queued transactions finish and post their answers, then the io threads stop.
    m_Context->store->Close();
    m_Work.reset();
    m_Io.stop();
    for (auto& t : m_Threads) {
        if (t.joinable()) t.join();
    }
    m_Threads.clear();
}

void ServerApp::Wait() {
    for (auto& t : m_Threads) {
        if (t.joinable()) t.join();
    }
}

asio::awaitable<http::message_generator> ServerApp::Handle(InboundRequest request) {
    const auto start = std::chrono::steady_clock::now();
    const auto& msg = request.message;
    const std::string_view target = msg.target();
    const std::string_view path = target.substr(0, target.find('?'));
    const bool keepAlive = msg.keep_alive();
    const bool head = msg.method() == http::verb::head;
    ApiReply reply;
    const auto finish = [&](ApiReply&& r) {
        const int64_t micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count();
        m_Context->metrics.Record(r.route, int(r.status), micros);
        if (r.refusal != 0) m_Context->metrics.Refusal(r.refusal);
        if (int(r.status) >= 400 || (r.refusal != 0 && r.refusal != int(RefusalCode::DuplicateAccess))) {
            ServerLog::Info("request.failed", {{"id", m_RequestIds.fetch_add(1)},
                                               {"route", r.route},
                                               {"status", int(r.status)},
                                               {"refusal", r.refusal},
                                               {"uid", r.uid},
                                               {"why", r.note},
                                               {"micros", micros}});
        }
        return ToMessage(std::move(r), keepAlive, head);
    };

    if (path == "/_echo") {
        reply.body = "{}";
        reply.route = "echo";
        co_return finish(std::move(reply));
    }
    if (path == "/healthz") {
        const StoreStats stats = m_Context->store->Stats();
        reply = ApiReply::JsonBody(http::status::ok, {{"status", "ok"}, {"storeQueue", stats.queued}});
        reply.route = "healthz";
        co_return finish(std::move(reply));
    }
    if (path == "/metrics") {
        reply.body = m_Context->metrics.Text(m_Context->store->Stats(), m_Http->OpenConnections());
        reply.contentType = "text/plain; version=0.0.4";
        reply.route = "metrics";
        co_return finish(std::move(reply));
    }
    if (StartsWith(path, "/content/")) {
        const int64_t micros = 0;
        if (msg.method() != http::verb::get && !head) {
            reply = ApiReply::JsonBody(http::status::method_not_allowed, {{"error", "GET or HEAD"}});
            reply.route = "content";
            co_return finish(std::move(reply));
        }
        const auto file = m_Content->Resolve(target.substr(9));
        m_Context->metrics.Record("content", file ? 200 : 404, micros);
        co_return m_Content->Answer(target.substr(9), head, keepAlive);
    }
    for (std::string_view base :
         {"/identitytoolkit.googleapis.com/v1/accounts:", "/identitytoolkit/v1/accounts:"}) {
        if (StartsWith(path, base)) {
            const std::string_view op = path.substr(base.size());
            reply = co_await m_Identity->Handle(op, request);
            reply.route = "identity:" + std::string(op.size() <= 24 ? op : "other");
            co_return finish(std::move(reply));
        }
    }
    for (std::string_view token : {"/securetoken.googleapis.com/v1/token", "/securetoken/v1/token"}) {
        if (path == token) {
            reply = co_await m_Identity->Handle("token", request);
            reply.route = "identity:token";
            co_return finish(std::move(reply));
        }
    }
    const std::string prefix = "/" + m_Context->config.projectId + "/" + m_Context->config.region + "/";
    if (StartsWith(path, prefix)) {
        const std::string_view function = path.substr(prefix.size());
        reply = co_await m_Callables->Handle(function, request);
        if (reply.route.empty()) {
            reply.route = m_Callables->KnownFunction(function) ? "fn:" + std::string(function) : "fn:unknown";
        }
        co_return finish(std::move(reply));
    }
    reply = ApiReply::CallError(CallStatus::NotFound, "no such route");
    reply.route = "unknown";
    co_return finish(std::move(reply));
}

bool ServerApp::GrantOperator(const ServerConfig& config, std::string& message) {
    ServerConfig settings = config;
    settings.durable = true;
    settings.maxBatch = 1;
    settings.pgConnections = 1;
    auto store = StoreFactory::Make(settings);
    if (!store->Open(message)) return false;
    std::promise<TxnOutcome> done;
    store->Transact(
        "email:" + config.grantOperatorEmail,
        [&](StoreTxn& txn) {
            auto account = txn.FindAccountByEmail(config.grantOperatorEmail);
            if (!account) return TxnOutcome::Fail(CallStatus::NotFound, "no account has that e-mail");
            account->op = true;
            account->disabled = false;
            account->validSince = 0;
            txn.UpdateAccount(*account);
            TxnOutcome out;
            out.answer = account->uid;
            return out;
        },
        [&](TxnOutcome&& o) { done.set_value(std::move(o)); });
    TxnOutcome outcome = done.get_future().get();
    store->Close();
    if (outcome.status != CallStatus::Ok) {
        message = outcome.message;
        return false;
    }
    message = "account " + outcome.answer.get<std::string>() +
              " is an operator; its next sign-in carries the claim";
    return true;
}

}  // namespace Quillmoth
