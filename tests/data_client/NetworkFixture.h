// The request layer's fixture: the headless engine with the busy indicator and the popups, the real
// transport (libcurl, the callable-function and identity clients, a token session) against a
// backend started in this process on a free loopback port, a recorder in front of the transport
// that can answer a function with a recorded answer instead, and an account that signs in through
// the backend's identity service.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "app/AppDataObserver.h"
#include "app/GameTickSource.h"
#include "app/OverlayFixture.h"
#include "app/UINetworkProgress.h"
#include "data/DataManager.h"
#include "data/TableManager.h"
#include "data/client/NetworkManager.h"
#include "platform/authsession.h"
#include "platform/net/CallableFunctionsClient.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/IdentityClient.h"

namespace Quillmoth::Testing {

namespace ServerTest = Quillmoth::Test;

// A functions client in front of another: records every call (function and data text) and, for the
// functions given recorded answers, answers them itself on its next Pump instead of sending them.
class RecordingFunctions final : public FunctionsClient {
public:
    struct Sent {
        std::string function;
        std::string data;
    };

    explicit RecordingFunctions(FunctionsClient* inner) : m_Inner(inner) {}

    // The next call of `function` gets this answer (a callable result text), in the order given.
    void Answer(const std::string& function, std::string resultText) {
        m_Recorded[function].push_back(Outcome(CallableCode::Ok, std::move(resultText)));
    }
    // The next call of `function` fails in the transport.
    void Fail(const std::string& function) {
        m_Recorded[function].push_back(Outcome(CallableCode::Unavailable, {}));
    }
    const std::vector<Sent>& Calls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }

    std::function<void()> onCall;  // runs as each call is made

    CallableCallId Call(const std::string& function, CallableData data, Completion completion) override {
        m_Calls.push_back({function, data.text});
        if (onCall) onCall();
        auto it = m_Recorded.find(function);
        if (it != m_Recorded.end() && !it->second.empty()) {
            const CallableCallId id = m_NextId++;
            m_Due.push_back({id, it->second.front(), std::move(completion)});
            it->second.pop_front();
            return id;
        }
        if (!m_Inner) {
            const CallableCallId id = m_NextId++;
            m_Due.push_back({id, Outcome(CallableCode::Unavailable, {}), std::move(completion)});
            return id;
        }
        return m_Inner->Call(function, std::move(data), std::move(completion)) | kFORWARDED;
    }
    void Cancel(CallableCallId id) override {
        if (id & kFORWARDED) {
            if (m_Inner) m_Inner->Cancel(id & ~kFORWARDED);
            return;
        }
        std::erase_if(m_Due, [id](const Due& d) { return d.id == id; });
    }
    size_t InFlight() const override { return m_Due.size() + (m_Inner ? m_Inner->InFlight() : 0); }

    // Delivers the recorded answers of the calls made before this Pump.
    void Pump() {
        std::deque<Due> due;
        due.swap(m_Due);
        for (Due& d : due)
            d.completion(d.outcome);
    }

private:
    static constexpr CallableCallId kFORWARDED = CallableCallId(1) << 62;
    struct Due {
        CallableCallId id;
        CallableOutcome outcome;
        Completion completion;
    };
    static CallableOutcome Outcome(CallableCode code, std::string result) {
        CallableOutcome o;
        o.code = code;
        o.result = std::move(result);
        o.httpStatus = code == CallableCode::Ok ? 200 : 0;
        return o;
    }

    FunctionsClient* m_Inner;                                       // the real transport, or none
    std::map<std::string, std::deque<CallableOutcome>> m_Recorded;  // answers by function
    std::deque<Due> m_Due;                                          // recorded answers to deliver
    std::vector<Sent> m_Calls;                                      // every call, in order
    CallableCallId m_NextId = 1;
};

// An account on the backend's identity service: guests sign up, Google and Facebook sign in with a
// provider token signed by the test server's local provider key. `nextState` scripts an outcome
// other than Success (no identity request is made then).
class TestAccount final : public NetworkAccount {
public:
    TestAccount(IdentityClient& identity, AuthSession& session, ServerTest::TestServer* server)
        : m_Identity(identity), m_Session(session), m_Server(server) {}

    std::optional<kAUTH_STATE> nextState;  // scripted outcome of the next sign-in
    int signIns = 0;                       // sign-ins asked for

    std::string GetUUID() const override {
        return m_Session.IsSignedIn() ? m_Session.LocalId() : std::string();
    }
    bool IsAnonymous() const override { return m_Providers.empty(); }
    std::vector<std::string> GetProviderIds() const override { return m_Providers; }
    void SignIn(SettingData::kLOGIN_TYPE type, SignInDone done) override {
        ++signIns;
        if (nextState) {
            const kAUTH_STATE state = *nextState;
            nextState.reset();
            m_Deferred.push_back([done, state] { done(state); });
            return;
        }
        const auto finish = [this, done](const AuthSignInResult& r, std::vector<std::string> providers) {
            if (!r.Ok()) {
                done(kAUTH_STATE::Failure);
                return;
            }
            m_Session.SignIn(r.tokens);
            m_Providers = std::move(providers);
            done(kAUTH_STATE::Success);
        };
        using T = SettingData::kLOGIN_TYPE;
        if ((type == T::Google || type == T::Facebook) && m_Server) {
            const std::string provider = type == T::Google ? "google.com" : "facebook.com";
            const std::string token = m_Server->ProviderToken(provider, "fed-" + provider);
            const ProviderCredential credential =
                type == T::Google ? ProviderCredential::Google(token) : ProviderCredential::Facebook(token);
            m_Identity.SignInWithCredential(
                credential, [finish, provider](const AuthSignInResult& r) { finish(r, {provider}); });
            return;
        }
        m_Identity.SignUpAnonymous([finish](const AuthSignInResult& r) { finish(r, {}); });
    }
    // Delivers scripted outcomes (a frame after the call).
    void Pump() {
        auto due = std::move(m_Deferred);
        m_Deferred.clear();
        for (auto& f : due)
            f();
    }

private:
    IdentityClient& m_Identity;
    AuthSession& m_Session;
    ServerTest::TestServer* m_Server;
    std::vector<std::string> m_Providers;           // of the signed-in account
    std::vector<std::function<void()>> m_Deferred;  // scripted outcomes
};

// A platform record whose entry for this build names table set 1 (the test server's).
inline Json TestPlatformRecord() {
    return {{"ESSENTIAL_VERSION", 71},
            {"REVIEW_VERSION", 0},
            {"URL", "https://example.org/app"},
            {"VERSION",
             {{"1.71",
               {{"VERSION_CODE", 71}, {"SERVER_VERSION", 1}, {"BUNDLE_VERSION", 3}, {"STATE", "Release"}}}}}};
}

class NetworkFixture : public OverlayFixture {
public:
    // Starts the backend (with `live` true) and wires the game's request layer to it.
    void StartNetwork(bool live = true) {
        titleNotes.clear();
        if (live) {
            m_Server = std::make_unique<ServerTest::TestServer>();
            const std::atomic<int64_t>* offset = &m_ClockOffsetMs;
            m_Server->Context().nowMs = [offset] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count() +
                       offset->load();
            };
            const auto op = m_Server->Operator();
            const ServerTest::HttpAnswer up =
                m_Server->Call("uploadServerPlatformData",
                               {{"PLATFORM", "AOS"}, {"DATA", TestPlatformRecord().dump()}}, op.idToken);
            EXPECT_EQ(up.status, 200) << up.body;
        }
        const std::string url = m_Server ? "http://127.0.0.1:" + std::to_string(m_Server->Port())
                                         : "http://127.0.0.1:" + std::to_string(m_DeadPort);
        m_Http = std::make_unique<CurlHttpClient>();
        m_Identity = std::make_unique<IdentityClient>(
            *m_Http, IdentitySettings::ForServer(url, ServerTest::TestServer::kApiKey,
                                                 ServerTest::TestServer::kProject));
        m_Session = std::make_unique<AuthSession>(*m_Identity);
        m_Session->SetChangedHandler([this] { ++m_SessionChanges; });
        m_Functions = std::make_unique<CallableFunctionsClient>(
            *m_Http, FunctionsSettings::ForServer(url, ServerTest::TestServer::kProject, "local"),
            m_Session.get());
        m_Recorder = std::make_unique<RecordingFunctions>(m_Functions.get());
        m_Account = std::make_unique<TestAccount>(*m_Identity, *m_Session, m_Server.get());

        gm()->Push<UINetworkProgress>(Constants::kPREFAB_UI_COMMON_NETWORK_PROGRESS);
        DataManager::Instance()->SetTickSource(&m_Tick);
        DataManager::Instance()->SetObserver(&m_Observer);
        net = NetworkManager::Instance();
        net->SetFunctionsClient(m_Recorder.get());
        net->SetAccount(m_Account.get());
        m_TitleListener = NetworkManager::OnNotifyTitle.Add(
            [this](Enum e) { titleNotes.push_back(std::string(e.Name())); });
        LoadTexts(false, {{NetworkManager::kTEXT_DUPLICATE_ACCESS, "Signed in on another device"}});
    }
    void TearDown() override {
        NetworkManager::OnNotifyTitle.Remove(m_TitleListener);
        if (NetworkManager::HasInstance()) NetworkManager::Instance()->SetFunctionsClient(nullptr);
        NetworkManager::DisposeInstance();
        DataManager::DisposeInstance();
        TableManager::DisposeInstance();
        m_Account.reset();
        m_Recorder.reset();
        m_Functions.reset();
        m_Session.reset();
        m_Identity.reset();
        m_Http.reset();
        m_Server.reset();
        OverlayFixture::TearDown();
    }

    GameManager* gm() { return GameManager::Instance(); }
    DataManager* data() { return DataManager::Instance(); }
    UINetworkProgress* busy() { return gm()->GetObject<UINetworkProgress>(); }

    // One frame: the transport's and the recorder's outcomes, then the engine's frame.
    void Frame() {
        m_Http->Pump();
        m_Recorder->Pump();
        m_Account->Pump();
        m_Headless->Step();
    }
    // Frames until `done` holds (false when it still does not after `maxMs`, the bound that keeps a
    // broken transport from hanging the test).
    bool FramesUntil(const std::function<bool()>& done, int maxMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames until no request is in flight, and two more.
    bool Settle(int maxMs = 5000) {
        const bool ok =
            FramesUntil([this] { return net->InFlight() == 0 && m_Recorder->InFlight() == 0; }, maxMs);
        Frame();
        Frame();
        return ok;
    }
    // Server record and a guest's sign-in over the backend.
    void SignInGuest() {
        bool error = true;
        net->ReqGetServerData([&error](bool isError) { error = isError; });
        ASSERT_TRUE(Settle());
        ASSERT_FALSE(error);
        net->ReqSignIn(SettingData::kLOGIN_TYPE::Guest);
        ASSERT_TRUE(FramesUntil([this] { return !titleNotes.empty(); }));
        ASSERT_EQ(titleNotes.back(), "SignInSuccess");
        ASSERT_TRUE(Settle());
    }
    const RecordingFunctions::Sent& LastCall() const { return m_Recorder->Calls().back(); }

    NetworkManager* net = nullptr;
    std::vector<std::string> titleNotes;      // what the title screen was told
    std::atomic<int64_t> m_ClockOffsetMs{0};  // the backend's clock offset
    int m_SessionChanges = 0;                 // tokens taken up by the session
    uint16_t m_DeadPort = 0;                  // the address of a backend that is down (StartNetwork(false))
    GameTickSource m_Tick;
    AppDataObserver m_Observer;
    std::unique_ptr<ServerTest::TestServer> m_Server;
    std::unique_ptr<CurlHttpClient> m_Http;
    std::unique_ptr<IdentityClient> m_Identity;
    std::unique_ptr<AuthSession> m_Session;
    std::unique_ptr<CallableFunctionsClient> m_Functions;
    std::unique_ptr<RecordingFunctions> m_Recorder;
    std::unique_ptr<TestAccount> m_Account;
    int m_TitleListener = 0;
};

}  // namespace Quillmoth::Testing
