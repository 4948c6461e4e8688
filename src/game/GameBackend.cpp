/*
 * Brings up the game's connection to its backend: Start optionally launches a server inside the
 * process, then stacks the HTTP client, identity client, session and functions client on the
 * resulting URL. Pump then has to be called repeatedly, since it is what moves the HTTP client's
 * work along. The constructor only stores options and makes the object the current one.
 */
#include "game/GameBackend.h"

#include <filesystem>

#include "ServerApp.h"
#include "platform/local/LocalProviderKey.h"
#include "platform/log.h"
#include "platform/net/CallableFunctionsClient.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/IdentityClient.h"
#include "platform/resources.h"

namespace Quillmoth {

namespace {

// Returned by reference so that the constructor and destructor can assign the slot.
GameBackend*& CurrentSlot() {
    static GameBackend* current = nullptr;
    return current;
}

}  // namespace

GameBackend::GameBackend(Options options)
    : m_Setting(std::move(options.setting)),
      m_DataFolder(std::move(options.dataFolder)),
      m_TableDirs(std::move(options.tableDirs)),
      m_PlatformFiles(std::move(options.platformFiles)),
      m_AdjustServer(std::move(options.adjustServer)),
      m_BeforeServerStart(std::move(options.beforeServerStart)),
      m_SessionClock(std::move(options.sessionClock)) {
    // The AOS default applies only when the table folders were defaulted too; a caller naming its
    // own folders must also name its platform files.
    if (m_TableDirs.empty()) {
        const std::string gamedata = Resources::DefaultGameDataFolder();
        m_TableDirs = {gamedata + "/Scripts", gamedata + "/server"};
        if (m_PlatformFiles.empty()) m_PlatformFiles["AOS"] = gamedata + "/platform/AOS.json";
    }
    // Backends nest like a stack: the newest is current, and its destructor puts the remembered
    // one back. The remembered pointer is not owned, so it must outlive this object.
    m_Previous = CurrentSlot();
    CurrentSlot() = this;
}

// Teardown reverses the build order in Start, because each client was handed the ones beneath it
// by reference or pointer.
GameBackend::~GameBackend() {
    // The clients first (their completions are dropped), then the server they talked to.
    m_Functions.reset();
    m_Session.reset();
    m_Auth.reset();
    m_Http.reset();
    if (m_Server) m_Server->Stop();
    m_Server.reset();
    if (CurrentSlot() == this) CurrentSlot() = m_Previous;
}

GameBackend* GameBackend::Current() {
    return CurrentSlot();
}

std::string GameBackend::AccountFile() const {
    return m_DataFolder.empty() ? std::string() : m_DataFolder + "/account";
}

std::string GameBackend::ProviderKeyFile() const {
    if (!m_Setting.PROVIDER_KEY_FILE.empty()) return m_Setting.PROVIDER_KEY_FILE;
    if (IsEmbedded()) return m_DataFolder + "/backend/local-provider-key";
    return m_DataFolder + "/local-provider-key";
}

bool GameBackend::Start(std::string& error) {
    // Set only at the very end, so a repeated call after success builds nothing new, while a
    // failed start can be tried again.
    if (m_Started) return true;
    if (m_DataFolder.empty()) {
        error = "the game has no data folder for its backend";
        return false;
    }
    m_Url = m_Setting.SERVER_URL;
    if (IsEmbedded()) {
        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.listenPort = 0;  // a free port
        config.dataDir = m_DataFolder + "/backend";
        config.projectId = m_Setting.PROJECT_ID;
        config.apiKey = m_Setting.API_KEY;
        config.region = m_Setting.REGION;
        config.providerMode = "local";
        config.providerKeyFile = ProviderKeyFile();
        config.tableDirs = m_TableDirs;
        config.platformFiles = m_PlatformFiles;
        config.threads = 1;
        // Runs after the defaults are filled in and before Finish, so a caller's changes override
        // them and still go through Finish.
        if (m_AdjustServer) m_AdjustServer(config);
        if (!config.Finish(error)) return false;
        // The server makes the stand-in's key only at its default place; elsewhere it is made here.
        if (!m_Setting.PROVIDER_KEY_FILE.empty() &&
            !LocalProviderKey::LoadOrCreate(config.providerKeyFile, error))
            return false;
        // Held locally until it has started; a failure destroys it and leaves m_Server empty.
        auto server = std::make_unique<ServerApp>(config);
        if (m_BeforeServerStart) m_BeforeServerStart(*server);
        if (!server->Start(error)) {
            error = "the embedded backend did not start: " + error;
            return false;
        }
        m_Url = "http://127.0.0.1:" + std::to_string(server->Port());
        m_Server = std::move(server);
        Log::Message("Backend: the embedded backend listens on " + m_Url);
    }
    // The clients are built from the bottom up, and m_Url must be final by now because two of them
    // take their settings from it.
    m_Http = std::make_unique<CurlHttpClient>();
    m_Auth = std::make_unique<IdentityClient>(
        *m_Http, IdentitySettings::ForServer(m_Url, m_Setting.API_KEY, m_Setting.PROJECT_ID));
    m_Session = std::make_unique<AuthSession>(*m_Auth, m_SessionClock);
    m_Functions = std::make_unique<CallableFunctionsClient>(
        *m_Http, FunctionsSettings::ForServer(m_Url, m_Setting.PROJECT_ID, m_Setting.REGION),
        m_Session.get());
    m_Started = true;
    return true;
}

bool GameBackend::Pump() {
    // There is no HTTP client before a successful Start, so pumping early is harmless and reports
    // nothing in flight.
    if (!m_Http) return false;
    m_Http->Pump();
    return m_Http->InFlight() > 0;
}

}  // namespace Quillmoth
