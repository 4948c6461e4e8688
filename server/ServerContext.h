// ServerContext.h: the services every route of the server shares, built once by ServerApp.
//
// Routes get the context by reference; it outlives every request. Storage is reached only through
// Transact, which runs the work on the store's thread and resumes the calling coroutine on its own
// executor once the transaction is durable.
// Thread rule: the members are safe on any thread (each says so in its own header).
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <boost/asio.hpp>

#include "Metrics.h"
#include "RateLimiter.h"
#include "ServerConfig.h"
#include "ServerDataCache.h"
#include "TableRegistry.h"
#include "identity/IdTokenService.h"
#include "identity/ProviderVerifier.h"
#include "state/PlayerStateModel.h"
#include "store/Store.h"
#include "tables/TableSetParser.h"

namespace Quillmoth {

struct ServerContext {
    ServerConfig config;
    std::unique_ptr<Store> store;
    std::unique_ptr<IdTokenService> tokens;
    std::unique_ptr<ProviderVerifier> providers;
    std::unique_ptr<TableSetParser> tableParser;
    std::unique_ptr<PlayerStateModel> playerModel;
    TableRegistry tables;
    ServerDataCache serverData;
    Metrics metrics;
    std::unique_ptr<RateLimiter> signUpLimiter;
    // Server time in UTC epoch milliseconds (tests may replace it).
    std::function<int64_t()> nowMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };

    int64_t NowSeconds() const { return nowMs() / 1000; }

    // Runs `work` in one store transaction under `lockKey` and resumes with its outcome.
    boost::asio::awaitable<TxnOutcome> Transact(std::string lockKey, Store::Work work);
};

}  // namespace Quillmoth
