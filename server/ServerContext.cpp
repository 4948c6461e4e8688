/*
 * Turns the store's callback interface into something a coroutine can await. Transact passes the
 * key and the work to AsyncTransact, whose completion posts the outcome to the waiting handler's
 * executor, so the coroutine does not resume on whichever thread the store calls back from.
 */
#include "ServerContext.h"

namespace Quillmoth {

namespace asio = boost::asio;

namespace {

template <class Token>
auto AsyncTransact(Store& store, std::string lockKey, Store::Work work, Token&& token) {
    return asio::async_initiate<Token, void(TxnOutcome)>(
        [&store](auto handler, std::string key, Store::Work w) {
            // The handler is move-only; the store's completion is a std::function, so it is shared.
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            auto executor = asio::get_associated_executor(*shared);
            // Counts as outstanding work while the store holds the transaction; without it an
            // io_context with nothing else to do could leave run() before the handler is posted.
            auto guard = std::make_shared<asio::executor_work_guard<decltype(executor)>>(executor);
            store.Transact(std::move(key), std::move(w), [shared, executor, guard](TxnOutcome&& outcome) {
                asio::post(executor,
                           [shared, guard, o = std::move(outcome)]() mutable { (*shared)(std::move(o)); });
            });
        },
        token, std::move(lockKey), std::move(work));
}

}  // namespace

asio::awaitable<TxnOutcome> ServerContext::Transact(std::string lockKey, Store::Work work) {
    co_return co_await AsyncTransact(*store, std::move(lockKey), std::move(work), asio::use_awaitable);
}

}  // namespace Quillmoth
