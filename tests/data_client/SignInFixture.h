// SignInFixture.h: the game's sign-in against a real backend: a headless engine, the backend
// started inside the test process on a free loopback port (its data in the engine's data folder,
// its clock movable), the game's seams installed, and the desktop provider stand-in with scripts
// the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServerApp.h"
#include "data/client/FirebaseManager.h"
#include "game/BackendPump.h"
#include "game/GameBackend.h"
#include "game/GameSeams.h"
#include "platform/Seam.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/local/LocalProviderSignIn.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace Quillmoth::Testing {

// Every log line, from any thread (the backend logs from its own).
class ThreadSafeLog {
public:
    ThreadSafeLog() {
        m_Old = Log::SetSink([this](LogLevel, std::string_view text) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Text.append(text).push_back('\n');
        });
    }
    ~ThreadSafeLog() { Log::SetSink(m_Old); }
    bool Contains(const std::string& s) const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return !s.empty() && m_Text.find(s) != std::string::npos;
    }

private:
    mutable std::mutex m_Mutex;
    std::string m_Text;
    Log::Sink m_Old;
};

class SignInFixture : public ::testing::Test {
protected:
    using kAUTH_STATE = FirebaseManager::kAUTH_STATE;
    static constexpr double kDT = 1.0 / 60.0;

    std::unique_ptr<ThreadSafeLog> m_Log = std::make_unique<ThreadSafeLog>();
    std::unique_ptr<HeadlessEngine> m_Headless;
    std::unique_ptr<GameBackend> m_Backend;
    std::shared_ptr<std::atomic<int64_t>> m_ServerClockShift = std::make_shared<std::atomic<int64_t>>(0);
    LocalProviderSignIn* m_Providers = nullptr;
    std::vector<bool> m_Connect;  // every OnConnect raised, in order
    int m_ConnectListener = 0;

    void SetUp() override {
        EngineConfig c;
        c.resourceFolder = Resources::DefaultResourceFolder();
        m_Headless = std::make_unique<HeadlessEngine>(c, Vec2{720, 1280});
        GameBackend::Options options;
        options.dataFolder = m_Headless->GetDevice().DataFolder();
        options.tableDirs = {std::string(QM_SOURCE_DIR) + "/tests/server/data/tables"};
        options.adjustServer = [](ServerConfig& config) { config.durable = false; };
        auto shift = m_ServerClockShift;
        options.beforeServerStart = [shift](ServerApp& app) {
            app.Context().nowMs = [shift] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count() +
                       shift->load();
            };
        };
        m_Backend = std::make_unique<GameBackend>(std::move(options));
        std::string error;
        ASSERT_TRUE(m_Backend->Start(error)) << error;
        GameSeams::Install();
        BackendPump::Ensure(m_Headless->GetScene());
        SetScripts({});
        m_ConnectListener = FirebaseManager::OnConnect.Add([this](bool c) { m_Connect.push_back(c); });
    }

    void TearDown() override {
        FirebaseManager::OnConnect.Remove(m_ConnectListener);
        FirebaseManager::DisposeInstance();
        GameSeams::Reinstall();
        m_Backend.reset();
        m_Headless.reset();
        m_Log.reset();
    }

    // A new stand-in with this setting (its key: the embedded backend's).
    void SetScripts(LocalSignInSetting setting) {
        auto local = std::make_unique<LocalProviderSignIn>(m_Backend->ProviderKeyFile(),
                                                           m_Backend->Setting().PROJECT_ID, setting);
        m_Providers = local.get();
        Seam<ProviderSignIn>::Install(std::move(local));
    }
    static LocalSignInSetting Scripted(kLOCAL_SIGN_IN_SCRIPT google, kLOCAL_SIGN_IN_SCRIPT facebook,
                                       int pick = 0, bool gameServices = true) {
        LocalSignInSetting s;
        s.GOOGLE = google;
        s.FACEBOOK = facebook;
        s.APPLE = facebook;
        s.PICK_ACCOUNT = pick;
        s.GAME_SERVICES = gameServices;
        return s;
    }

    // Runs frames of kDT until `done` holds; frames spent waiting on the backend are real waits.
    // False when it does not hold within `maxFrames` frames (or a generous real-time guard).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000, double dt = kDT) {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int f = 0; f < maxFrames && std::chrono::steady_clock::now() < guard;) {
            if (done()) return true;
            m_Headless->Step(dt);
            if (m_Backend->Http()->InFlight() > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                ++f;
            }
        }
        return done();
    }

    FirebaseManager* Ready() {
        FirebaseManager* f = FirebaseManager::Instance();
        bool ready = false;
        f->CheckAndFixDependenciesAsync([&](bool ok) { ready = ok; });
        EXPECT_TRUE(RunUntil([&] { return ready; }, 5));
        f->Initialization();
        return f;
    }

    using SignInCall = void (FirebaseManager::*)(std::function<void(kAUTH_STATE)>);
    // Signs in and waits for the outcome (Failure when none came).
    kAUTH_STATE SignIn(SignInCall call) {
        bool answered = false;
        kAUTH_STATE state = kAUTH_STATE::Failure;
        (FirebaseManager::Instance()->*call)([&](kAUTH_STATE s) {
            state = s;
            answered = true;
        });
        EXPECT_TRUE(RunUntil([&] { return answered; })) << "the sign-in never answered";
        return state;
    }

    using LinkCall = void (FirebaseManager::*)(std::function<void(bool)>);
    bool Link(LinkCall call) {
        bool answered = false, ok = false;
        (FirebaseManager::Instance()->*call)([&](bool r) {
            ok = r;
            answered = true;
        });
        EXPECT_TRUE(RunUntil([&] { return answered; })) << "the link never answered";
        return ok;
    }

    // Calls a function of the backend through the game's callable client and waits.
    CallableOutcome Call(const std::string& function, const Json& node) {
        bool answered = false;
        CallableOutcome out;
        m_Backend->Functions()->Call(function, CallableData::Text(node.dump()),
                                     [&](const CallableOutcome& o) {
                                         out = o;
                                         answered = true;
                                     });
        EXPECT_TRUE(RunUntil([&] { return answered; })) << function << " never answered";
        return out;
    }
    // "user"/1, the sign-in request, for the signed-in account; its answer.
    Json UserSignIn(const std::string& name = {}) {
        Json node = {{"UUID", FirebaseManager::Instance()->GetUUID()},
                     {"LOCAL_DT", "0"},
                     {"API_TYPE", 1},
                     {"SERVER_VERSION", 1}};
        if (!name.empty()) node["NAME"] = name;
        const CallableOutcome o = Call("user", node);
        EXPECT_TRUE(o.Ok()) << o.message;
        return ParseJson(o.result);
    }

    // A new run of the game on the same data folder: the manager and the session start empty, and
    // only the saved account remains.
    void RestartRun() {
        FirebaseManager::DisposeInstance();  // its session watch ends: the sign-out below keeps the file
        m_Backend->Session()->SignOut();
        // (disposing the manager dropped the listeners of its connection event)
        m_ConnectListener = FirebaseManager::OnConnect.Add([this](bool c) { m_Connect.push_back(c); });
        Ready();
    }
};

}  // namespace Quillmoth::Testing
