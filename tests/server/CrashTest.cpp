// A server killed with SIGKILL right after answering keeps everything it answered.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ServerTestSupport.h"

namespace Quillmoth::Test {
namespace {

// Starts the real server program on a free port; returns its pid and port.
std::pair<pid_t, uint16_t> StartProcess(const std::string& dataDir) {
    const ServerProcess p = StartServerProcess(
        QM_SERVER_BINARY,
        {"--listen", "127.0.0.1:0", "--data-dir", dataDir, "--project-id", TestServer::kProject, "--api-key",
         TestServer::kApiKey, "--tables", SampleTableDirs()[0], "--sync", "full"});
    return {p.pid, p.port};
}

void Kill(pid_t pid) {
    KillServerProcess(pid);
}

Json Post(uint16_t port, const std::string& target, const Json& body, const std::string& token = {}) {
    std::map<std::string, std::string> headers = {{"Content-Type", "application/json"}};
    if (!token.empty()) headers["Authorization"] = "Bearer " + token;
    return Request(port, "POST", target, body.dump(), headers).json();
}

TEST(CrashTest, AnsweredRequestsSurviveSigkill) {
    const std::string dir = MakeTempDir();
    auto [pid, port] = StartProcess(dir);
    ASSERT_GT(pid, 0);
    ASSERT_NE(port, 0);
    const std::string signUp =
        "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=" + std::string(TestServer::kApiKey);
    const std::string user = std::string("/").append(TestServer::kProject).append("/local/user");
    struct Answered {
        std::string uid, token;
        int64_t crdt, dt;
    };
    std::vector<Answered> answered;
    for (int i = 0; i < 20; ++i) {
        const Json up = Post(port, signUp, {{"returnSecureToken", true}});
        ASSERT_TRUE(up.contains("idToken")) << up.dump();
        const TestServer::Player p{up["localId"], up["idToken"], up["refreshToken"]};
        const Json in = Post(port, user, {{"data", TestServer::Node(p, 1).dump()}}, p.idToken);
        const Json state = Json::parse(in["result"].get<std::string>());
        answered.push_back({p.uid, p.idToken, state["CRDT"], state["DT"]});
    }
    Kill(pid);  // right after the last answer arrived

    auto [pid2, port2] = StartProcess(dir);
    ASSERT_NE(port2, 0);
    for (const Answered& a : answered) {
        const Json in =
            Post(port2, user, {{"data", TestServer::Node({a.uid, a.token, ""}, 1).dump()}}, a.token);
        ASSERT_TRUE(in.contains("result")) << in.dump();
        const Json state = Json::parse(in["result"].get<std::string>());
        EXPECT_EQ(state["CRDT"], a.crdt);             // the same player, not a new one
        EXPECT_GT(state["DT"].get<int64_t>(), a.dt);  // the answered session stamp was kept
    }
    Kill(pid2);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Quillmoth::Test
