// GameBackend.h: the game's connection to its backend, for the whole run (it outlives restarts).
//
// With no server address set (BackendSetting.h, `--server URL`), the game starts the backend inside
// its own process: the server library on its own threads, listening on a free loopback port, its
// database and keys in "backend" under the game's data folder, the sample game's tables and platform
// record (gamedata/platform/AOS.json) loaded, and
// the local provider mode on, trusting the desktop sign-in stand-in's key in that folder. Either way
// the client talks to it over HTTP exactly as to a remote one: one libcurl transport, the identity
// client, the signed-in account's session (the callable functions' token source) and the
// callable-function client. The frame loop pumps the transport every frame (BackendPump.h).
// The saved account is "account" in the data folder (owner-only).
// Current() is the backend made last and not yet destroyed; GameSeams hands it to the managers.
// Thread rule: main thread only (the embedded server runs on its own threads).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/BackendSetting.h"
#include "platform/auth.h"
#include "platform/authsession.h"
#include "platform/functions.h"
#include "platform/http.h"

namespace Quillmoth {

class ServerApp;
struct ServerConfig;

class GameBackend {
public:
    struct Options {
        BackendSetting setting;              // SERVER_URL empty: the embedded backend
        std::string dataFolder;              // the game's data folder
        std::vector<std::string> tableDirs;  // embedded: the tables loaded (default: the sample game's)
        std::map<std::string, std::string>
            platformFiles;  // embedded: platform records (default: the sample's)
        std::function<void(ServerConfig&)> adjustServer;    // embedded: a last change of its settings
        std::function<void(ServerApp&)> beforeServerStart;  // embedded: e.g. a test's server clock
        AuthSession::Clock sessionClock;                    // the session's clock (default: steady)
    };

    explicit GameBackend(Options options);
    ~GameBackend();
    GameBackend(const GameBackend&) = delete;
    GameBackend& operator=(const GameBackend&) = delete;

    static GameBackend* Current();

    // Starts the embedded backend (when no address is set) and the clients; false with `error`.
    bool Start(std::string& error);
    bool IsStarted() const { return m_Started; }
    bool IsEmbedded() const { return m_Setting.SERVER_URL.empty(); }
    // The embedded backend (none for a remote one, or before Start).
    ServerApp* Embedded() const { return m_Server.get(); }
    // The address the client talks to.
    const std::string& ServerUrl() const { return m_Url; }
    const BackendSetting& Setting() const { return m_Setting; }
    const std::string& DataFolder() const { return m_DataFolder; }
    std::string AccountFile() const;
    std::string ProviderKeyFile() const;

    HttpClient* Http() const { return m_Http.get(); }
    AuthClient* Auth() const { return m_Auth.get(); }
    AuthSession* Session() const { return m_Session.get(); }
    FunctionsClient* Functions() const { return m_Functions.get(); }

    // The frame loop's turn: hands the transport's answers to their completions; true while
    // requests are in flight (the loop must not rest then).
    bool Pump();

private:
    BackendSetting m_Setting;
    std::string m_DataFolder;
    std::vector<std::string> m_TableDirs;
    std::map<std::string, std::string> m_PlatformFiles;
    std::function<void(ServerConfig&)> m_AdjustServer;
    std::function<void(ServerApp&)> m_BeforeServerStart;
    AuthSession::Clock m_SessionClock;
    std::string m_Url;
    bool m_Started = false;
    std::unique_ptr<ServerApp> m_Server;
    std::unique_ptr<HttpClient> m_Http;
    std::unique_ptr<AuthClient> m_Auth;
    std::unique_ptr<AuthSession> m_Session;
    std::unique_ptr<FunctionsClient> m_Functions;
    GameBackend* m_Previous = nullptr;  // Current() before this one
};

}  // namespace Quillmoth
