// ServerDataFunctions.h: "onGetServerData", the server record every client reads before sign-in.
//
// No credential: it runs before anyone signs in. The answer comes from ServerDataCache (the platform
// records and notices as stored), so a client that asks in a loop costs a string copy.
// Thread rule: io threads.
#pragma once

#include "functions/CallContext.h"

namespace Quillmoth {

class ServerDataFunctions {
public:
    static boost::asio::awaitable<ApiReply> GetServerData(CallContext& call);
};

}  // namespace Quillmoth
