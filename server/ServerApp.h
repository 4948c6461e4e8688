// ServerApp.h: the whole backend in one object: settings, keys, store, table sets, routes, io threads.
//
// Start, in order: the data folder; the token keys (the signing key from its file, created with mode
// 0600 in the data folder when the setting names none and it is missing; previous keys verify only);
// the provider key sets; the store (migrations applied, a newer schema refused); the stored table sets
// and platform records; the development table folders; the listener; the io threads. Any failure stops
// the start with a message naming the setting or file.
// Routes (one port):
//   /identitytoolkit.googleapis.com/v1/accounts:<op>, /identitytoolkit/v1/accounts:<op>   identity
//   /securetoken.googleapis.com/v1/token, /securetoken/v1/token                           refresh
//   /<project id>/<region>/<function>                                                     callables
//   GET|HEAD /content/<path>                                                              content folder
//   /healthz, /metrics, /_echo (the bare route the load tool compares against)
// Thread rule: Start and Stop from one thread; everything else runs on the io and store threads.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServerConfig.h"
#include "ServerContext.h"
#include "functions/CallableApi.h"
#include "http/HttpServer.h"
#include "store/ChangeFeed.h"

namespace Quillmoth {

class ContentFolder;
class IdentityApi;

class ServerApp {
public:
    explicit ServerApp(ServerConfig config);
    ~ServerApp();
    ServerApp(const ServerApp&) = delete;
    ServerApp& operator=(const ServerApp&) = delete;

    bool Start(std::string& error);
    void Stop();
    uint16_t Port() const;
    // Blocks until Stop is called from another thread or a signal handler's Stop.
    void Wait();

    ServerContext& Context() { return *m_Context; }
    // A callable function beside the built-in ones; only before Start (test programs use it).
    void AddFunction(CallableApi::Row row) { m_ExtraFunctions.push_back(std::move(row)); }

    // The administrative action --grant-operator: flags the account with that e-mail as an operator.
    static bool GrantOperator(const ServerConfig& config, std::string& message);

private:
    bool LoadKeys(std::string& error);
    bool LoadStored(std::string& error);
    bool LoadTableFolders(std::string& error);
    bool LoadPlatformFiles(std::string& error);
    // Another instance changed a shared record: reload it from the store (on the feed's thread).
    void OnChange(const Change& change);
    boost::asio::awaitable<boost::beast::http::message_generator> Handle(InboundRequest request);

    std::unique_ptr<ServerContext> m_Context;
    boost::asio::io_context m_Io;
    std::unique_ptr<HttpServer> m_Http;
    std::unique_ptr<IdentityApi> m_Identity;
    std::unique_ptr<CallableApi> m_Callables;
    std::vector<CallableApi::Row> m_ExtraFunctions;
    std::unique_ptr<ChangeFeed> m_Feed;
    std::unique_ptr<ContentFolder> m_Content;
    std::vector<std::thread> m_Threads;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_Work;
    std::atomic<int64_t> m_RequestIds{0};
    // Held from reading the stored tables and platform records to putting them in force, so that a
    // reload started by another instance's change never puts older records over newer ones.
    std::mutex m_ReloadMutex;
    bool m_Started = false;
};

}  // namespace Quillmoth
