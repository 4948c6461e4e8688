/*
 * Replies with the body the server-data cache gives for the call's time.
 */
#include "functions/ServerDataFunctions.h"

namespace Quillmoth {

boost::asio::awaitable<ApiReply> ServerDataFunctions::GetServerData(CallContext& call) {
    ApiReply r;
    r.body = call.server.serverData.ResultBody(call.nowMs);
    co_return r;
}

}  // namespace Quillmoth
