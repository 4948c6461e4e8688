// GameBackend: the embedded backend on a free loopback port with its data in the game's folder,
// the same client pointed at a running server instead, and the frame loop kept awake while the
// backend's answers are owed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ServerApp.h"
#include "game/BackendPump.h"
#include "game/GameBackend.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/resources.h"

namespace Quillmoth {
namespace {

// Starts backends on a headless engine and checks what the game's side sees of them: an address, a
// sign-up result, a function's answer or the text of a failed start. Options builds the settings:
// an empty server address gives an embedded backend, a filled one a client of a running server.
// Answers arrive while frames are stepped, so a test that awaits one puts the pump in the scene
// first and steps until the callback sets its flag. The backends are locals of the test bodies,
// gone before TearDown drops the engine.
class GameBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfig c;
        c.resourceFolder = Resources::DefaultResourceFolder();
        m_Headless = std::make_unique<HeadlessEngine>(c, Vec2{720, 1280});
    }
    void TearDown() override { m_Headless.reset(); }

    GameBackend::Options Options(std::string serverUrl = {}) {
        GameBackend::Options o;
        o.setting.SERVER_URL = std::move(serverUrl);
        // Every call names the same folder, so two embedded backends in one test need one of the
        // paths changed.
        o.dataFolder = m_Headless->GetDevice().DataFolder();
        o.tableDirs = {std::string(QM_SOURCE_DIR) + "/tests/server/data/tables"};
        o.adjustServer = [](ServerConfig& config) { config.durable = false; };
        return o;
    }
    // A guest sign-up through `backend`'s identity client, pumped by the frame loop.
    AuthSignInResult SignUp(GameBackend& backend) {
        AuthSignInResult out;
        bool done = false;
        backend.Auth()->SignUpAnonymous([&](const AuthSignInResult& r) {
            out = r;
            done = true;
        });
        // The limit is in real time, since the answer crosses a socket. A frame advances the game
        // by about 16.7 ms but may take little more than the 1 ms sleep, so counting frames would
        // say little about the time the server had.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < guard) {
            m_Headless->Step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Not fatal: after a timeout the caller still gets the result as it was first made.
        EXPECT_TRUE(done);
        return out;
    }

    std::unique_ptr<HeadlessEngine> m_Headless;
};

TEST_F(GameBackendTest, TheEmbeddedBackendListensOnLoopbackWithItsDataInTheGamesFolder) {
    BackendPump::Ensure(m_Headless->GetScene());
    GameBackend backend(Options());
    std::string error;
    ASSERT_TRUE(backend.Start(error)) << error;
    ASSERT_TRUE(backend.Embedded());
    EXPECT_EQ(GameBackend::Current(), &backend);
    EXPECT_EQ(backend.ServerUrl(), "http://127.0.0.1:" + std::to_string(backend.Embedded()->Port()));
    // Port 0 is only the request for a free port, so the number reported must be the one really
    // bound.
    EXPECT_NE(backend.Embedded()->Port(), 0);
    const AuthSignInResult r = SignUp(backend);
    EXPECT_TRUE(r.Ok()) << r.error.message;
    EXPECT_FALSE(r.tokens.localId.empty());
    // The keys the backend made, the stand-in's among them, belong to the owner alone.
    const std::string dir = m_Headless->GetDevice().DataFolder() + "/backend";
    for (const std::string& file : {dir + "/token-key", backend.ProviderKeyFile()}) {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
        // The mask keeps the group and other bits: 0600 & 077 is 0 and passes, 0640 & 077 is 040
        // and fails.
        EXPECT_EQ(st.st_mode & 077, 0u) << file;
    }
    // A prefix test: rfind limited to position 0 returns 0 only when the path begins with dir.
    EXPECT_EQ(backend.ProviderKeyFile().rfind(dir, 0), 0u);
}

TEST_F(GameBackendTest, TheEmbeddedBackendServesTheSampleGamesTablesAndPlatformRecord) {
    BackendPump::Ensure(m_Headless->GetScene());
    GameBackend::Options o = Options();
    o.tableDirs.clear();  // the defaults: the sample game's
    GameBackend backend(std::move(o));
    std::string error;
    ASSERT_TRUE(backend.Start(error)) << error;
    CallableOutcome out;
    bool done = false;
    backend.Functions()->Call("onGetServerData", CallableData::Text(""), [&](const CallableOutcome& r) {
        out = r;
        done = true;
    });
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < guard) {
        m_Headless->Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(out.Ok()) << out.message;
    const Json record = ParseJson(out.result);
    ASSERT_TRUE(record.contains("PLATFORM")) << out.result;
    const Json& versions = record["PLATFORM"]["AOS"]["VERSION"];
    // Ends the test here on an empty list, before versions[0] is read.
    ASSERT_TRUE(versions.is_array() && !versions.empty()) << out.result;
    EXPECT_EQ(versions[0]["VERSION_CODE"], 71);
    EXPECT_EQ(versions[0]["SERVER_VERSION"], 1);
}

TEST_F(GameBackendTest, ServerPointsTheClientAtARunningServer) {
    GameBackend::Options serverOptions = Options();
    // The server keeps its data one level down, apart from the folder the client below is given.
    serverOptions.dataFolder += "/other";
    BackendPump::Ensure(m_Headless->GetScene());
    GameBackend server(std::move(serverOptions));
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    {
        // The inner scope matters: the client's destruction at its end is what makes the server
        // current again.
        GameBackend client(Options(server.ServerUrl()));
        ASSERT_TRUE(client.Start(error)) << error;
        EXPECT_FALSE(client.Embedded()) << "no second backend";
        EXPECT_EQ(client.ServerUrl(), server.ServerUrl());
        // With no embedded backend the key file lies directly in the data folder, not under its
        // "backend" part.
        EXPECT_EQ(client.ProviderKeyFile(), m_Headless->GetDevice().DataFolder() + "/local-provider-key");
        const AuthSignInResult r = SignUp(client);
        EXPECT_TRUE(r.Ok()) << r.error.message;
    }
    EXPECT_EQ(GameBackend::Current(), &server) << "the one before comes back";
    // Nothing listens there: the client says so instead of hanging.
    GameBackend nowhere(Options("http://127.0.0.1:1"));
    // Starting succeeds although nothing listens, so for a given address success does not prove
    // that the server can be reached; the first request shows it.
    ASSERT_TRUE(nowhere.Start(error));
    const AuthSignInResult r = SignUp(nowhere);
    // SignUp also expects the callback to have run, so the error has to be delivered, not just
    // left unset.
    EXPECT_EQ(r.error.kind, AuthErrorKind::Transport);
}

TEST_F(GameBackendTest, TheFrameLoopStaysAwakeWhileAnswersAreOwed) {
    BackendPump::Ensure(m_Headless->GetScene());
    GameBackend backend(Options());
    std::string error;
    ASSERT_TRUE(backend.Start(error)) << error;
    Scene& scene = m_Headless->GetScene();
    m_Headless->Step(1.0 / 60.0);
    m_Headless->Step(1.0 / 60.0);
    EXPECT_GT(scene.SecondsToNextFrame(), 0.0) << "idle: the loop may rest";
    bool done = false;
    backend.Auth()->SignUpAnonymous([&](const AuthSignInResult&) { done = true; });
    m_Headless->Step(1.0 / 60.0);
    // (an answer that came within that one frame leaves nothing owed)
    if (!done) {
        EXPECT_EQ(scene.SecondsToNextFrame(), 0.0) << "an answer is owed: no rest";
    }
    // The sign-up is waited out because its callback writes to the local flag.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < guard) {
        m_Headless->Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done);
}

TEST_F(GameBackendTest, ABackendThatCannotStartSaysWhy) {
    GameBackend::Options o = Options();
    o.dataFolder.clear();
    GameBackend noFolder(std::move(o));
    std::string error;
    EXPECT_FALSE(noFolder.Start(error));
    EXPECT_NE(error.find("data folder"), std::string::npos) << error;
    // A provider key file others can read is refused before the server starts.
    GameBackend::Options loose = Options();
    loose.setting.PROVIDER_KEY_FILE = m_Headless->GetDevice().DataFolder() + "/loose-key";
    {
        std::FILE* f = std::fopen(loose.setting.PROVIDER_KEY_FILE.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("0123456789abcdef0123456789abcdef", f);
        std::fclose(f);
        ::chmod(loose.setting.PROVIDER_KEY_FILE.c_str(), 0644);
    }
    GameBackend withLooseKey(std::move(loose));
    // Cleared so that the text checked next can only come from the second start.
    error.clear();
    EXPECT_FALSE(withLooseKey.Start(error));
    EXPECT_NE(error.find("read by others"), std::string::npos) << error;
    // A refused start leaves no embedded server behind.
    EXPECT_FALSE(withLooseKey.Embedded());
}

}  // namespace
}  // namespace Quillmoth
