#include "ServerTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <gtest/gtest.h>

#include "JsonLimits.h"
#include "TestStore.h"
#include "identity/ProviderVerifier.h"
#include "identity/TokenKey.h"

namespace Quillmoth::Test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

Json HttpAnswer::json() const {
    return JsonLimits::Parse(body, 64);
}

Json HttpAnswer::result() const {
    const Json j = json();
    if (!j.is_object() || !j.contains("result") || !j["result"].is_string())
        return Json(Json::value_t::discarded);
    return JsonLimits::Parse(j["result"].get<std::string>(), 64);
}

HttpAnswer Request(uint16_t port, const std::string& method, const std::string& target,
                   const std::string& body, const std::map<std::string, std::string>& headers) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host, "127.0.0.1");
    for (const auto& [k, v] : headers)
        req.set(k, v);
    req.body() = body;
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    if (method == "HEAD") parser.skip(true);
    http::read(stream, buffer, parser);
    HttpAnswer out;
    out.status = int(parser.get().result_int());
    out.body = parser.get().body();
    for (const auto& field : parser.get())
        out.headers[std::string(field.name_string())] = std::string(field.value());
    beast::error_code ec;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    return out;
}

ServerProcess StartServerProcess(const std::string& binary, const std::vector<std::string>& args) {
    std::vector<std::string> all = {binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    ServerProcess started{pid, 0};
    const size_t colon = line.rfind(':');
    if (colon == std::string::npos) return started;
    const int port = std::atoi(line.c_str() + colon + 1);
    if (port > 0 && port < 65536) started.port = uint16_t(port);
    return started;
}

void KillServerProcess(int pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-server-XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    return dir ? std::string(dir) : std::string();
}

std::vector<std::string> SampleTableDirs() {
    return {std::string(QM_SOURCE_DIR) + "/tests/server/data/tables"};
}

TestServer::TestServer(std::function<void(ServerConfig&)> adjust, std::string dataDir,
                       std::vector<CallableApi::Row> functions) {
    m_DataDir = dataDir.empty() ? MakeTempDir() : dataDir;
    ServerConfig config;
    config.listenAddress = "127.0.0.1";
    config.listenPort = 0;
    config.dataDir = m_DataDir;
    config.projectId = kProject;
    config.apiKey = kApiKey;
    config.providerMode = "local";
    config.tableDirs = SampleTableDirs();
    config.durable = false;  // test speed; durability has its own test with the real process
    std::string error;
    EXPECT_TRUE(UseTestStore(config, error)) << error;
    if (adjust) adjust(config);
    EXPECT_TRUE(config.Finish(error)) << error;
    m_App = std::make_unique<ServerApp>(config);
    for (CallableApi::Row& row : functions)
        m_App->AddFunction(std::move(row));
    EXPECT_TRUE(m_App->Start(error)) << error;
}

TestServer::~TestServer() {
    m_App.reset();
    if (!m_DataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_DataDir, ec);
    }
}

HttpAnswer TestServer::Identity(const std::string& op, const Json& body, const std::string& key) {
    const std::string target = op == "token"
                                   ? "/securetoken.googleapis.com/v1/token?key=" + key
                                   : "/identitytoolkit.googleapis.com/v1/accounts:" + op + "?key=" + key;
    return Request(Port(), "POST", target, body.dump(), {{"Content-Type", "application/json"}});
}

HttpAnswer TestServer::RefreshToken(const std::string& body, const std::string& contentType) {
    return Request(Port(), "POST", "/securetoken.googleapis.com/v1/token?key=" + std::string(kApiKey), body,
                   {{"Content-Type", contentType}});
}

HttpAnswer TestServer::Call(const std::string& function, const Json& data, const std::string& idToken,
                            bool dataAsString) {
    Json envelope = {{"data", dataAsString ? Json(data.dump()) : data}};
    std::map<std::string, std::string> headers = {{"Content-Type", "application/json"}};
    if (!idToken.empty()) headers["Authorization"] = "Bearer " + idToken;
    return Raw(function, envelope.dump(), headers);
}

HttpAnswer TestServer::Raw(const std::string& function, const std::string& body,
                           const std::map<std::string, std::string>& headers, const std::string& method) {
    return Request(Port(), method, "/" + std::string(kProject) + "/local/" + function, body, headers);
}

TestServer::Player TestServer::SignUp() {
    const HttpAnswer a = Identity("signUp", {{"returnSecureToken", true}});
    EXPECT_EQ(a.status, 200) << a.body;
    const Json j = a.json();
    return {j.value("localId", ""), j.value("idToken", ""), j.value("refreshToken", "")};
}

Json TestServer::Node(const Player& p, int apiType, std::optional<int64_t> dt) {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    Json node = {
        {"UUID", p.uid}, {"LOCAL_DT", std::to_string(now)}, {"API_TYPE", apiType}, {"SERVER_VERSION", 1}};
    if (dt) node["DT"] = std::to_string(*dt);
    return node;
}

Json TestServer::SignIn(const Player& p, const std::string& name) {
    Json node = Node(p, 1);
    if (!name.empty()) node["NAME"] = name;
    const HttpAnswer a = Call("user", node, p.idToken);
    EXPECT_EQ(a.status, 200) << a.body;
    return a.result();
}

std::string TestServer::ProviderToken(const std::string& providerId, const std::string& federatedId,
                                      int64_t issuedAt) {
    std::string error;
    auto key = TokenKey::FromFile(m_DataDir + "/local-provider-key", true, true, error);
    EXPECT_TRUE(key) << error;
    if (!key) return {};
    return ProviderVerifier::MintLocalToken(*key, kProject, providerId, federatedId,
                                            issuedAt ? issuedAt : Context().NowSeconds());
}

TestServer::Player TestServer::Operator() {
    const std::string email = "operator-" + std::to_string(Context().nowMs()) + "@example.org";
    const HttpAnswer up =
        Identity("signUp", {{"email", email}, {"password", "correct horse"}, {"returnSecureToken", true}});
    EXPECT_EQ(up.status, 200) << up.body;
    ServerConfig config = Context().config;
    config.grantOperatorEmail = email;
    std::string message;
    // The running server shares the database file; the grant is one short transaction of its own.
    EXPECT_TRUE(ServerApp::GrantOperator(config, message)) << message;
    const HttpAnswer in = Identity(
        "signInWithPassword", {{"email", email}, {"password", "correct horse"}, {"returnSecureToken", true}});
    EXPECT_EQ(in.status, 200) << in.body;
    const Json j = in.json();
    return {j.value("localId", ""), j.value("idToken", ""), j.value("refreshToken", "")};
}

}  // namespace Quillmoth::Test
