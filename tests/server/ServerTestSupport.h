// ServerTestSupport.h: a backend started in the test process on a free loopback port, and a small
// blocking HTTP client to talk to it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ServerApp.h"

namespace Quillmoth::Test {

struct HttpAnswer {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;
    Json json() const;  // the body as JSON (discarded when it is not)
    // The "result" of a callable answer parsed from its text (discarded when absent).
    Json result() const;
};

// One keep-alive connection per call (simple and enough for tests).
HttpAnswer Request(uint16_t port, const std::string& method, const std::string& target,
                   const std::string& body = {}, const std::map<std::string, std::string>& headers = {});

std::string MakeTempDir();

// The server program started in a process of its own with `args` (after the program's name), its
// output read up to the first line, which names the port it listens on. pid -1 when it could not
// start; port 0 when it did not say where it listens.
struct ServerProcess {
    int pid = -1;
    uint16_t port = 0;
};
ServerProcess StartServerProcess(const std::string& binary, const std::vector<std::string>& args);
// Ends a process started above (SIGKILL) and reaps it.
void KillServerProcess(int pid);

// The server tests' own table set (small, and independent of the sample content's changes).
std::vector<std::string> SampleTableDirs();

class TestServer {
public:
    static constexpr const char* kApiKey = "test-api-key";
    static constexpr const char* kProject = "quillmoth-test";

    // Starts a server with a fresh data folder (or `dataDir`), the sample tables and the local provider mode;
    // `functions` are test-only rows added to the dispatch table.
    explicit TestServer(std::function<void(ServerConfig&)> adjust = {}, std::string dataDir = {},
                        std::vector<CallableApi::Row> functions = {});
    ~TestServer();

    uint16_t Port() const { return m_App->Port(); }
    ServerApp& App() { return *m_App; }
    ServerContext& Context() { return m_App->Context(); }
    const std::string& DataDir() const { return m_DataDir; }

    HttpAnswer Identity(const std::string& op, const Json& body, const std::string& key = kApiKey);
    HttpAnswer RefreshToken(const std::string& body, const std::string& contentType);
    // POST /<project>/local/<function> with {"data": <data text>} (or the raw envelope when `raw`).
    HttpAnswer Call(const std::string& function, const Json& data, const std::string& idToken,
                    bool dataAsString = true);
    HttpAnswer Raw(const std::string& function, const std::string& body,
                   const std::map<std::string, std::string>& headers, const std::string& method = "POST");

    struct Player {
        std::string uid;
        std::string idToken;
        std::string refreshToken;
    };
    Player SignUp();
    // The default node for `apiType`, with "DT" when given.
    static Json Node(const Player& p, int apiType, std::optional<int64_t> dt = std::nullopt);
    // "user"/1; the answer's result.
    Json SignIn(const Player& p, const std::string& name = {});

    // A provider token signed by the desktop stand-in's key.
    std::string ProviderToken(const std::string& providerId, const std::string& federatedId,
                              int64_t issuedAt = 0);
    // An operator account with its ID token.
    Player Operator();

private:
    std::string m_DataDir;
    std::unique_ptr<ServerApp> m_App;
};

}  // namespace Quillmoth::Test
