// ActivityFunctions.h: "onUpdateActiveDT", the activity stamp a running client sends.
//
// The request is the object {"UUID", "PACKET"} (no default node, no session stamp, never refused with
// 9000). The server writes ACTIVE_DT = its own clock ("PACKET" is the device's clock and is ignored),
// at most once per configured interval per player; a stamp inside the interval answers the stored
// value without a write. The answer is never empty: {"ACTIVE_DT": ms}.
// Thread rule: io threads; the work on the store thread.
#pragma once

#include "functions/CallContext.h"

namespace Quillmoth {

class ActivityFunctions {
public:
    static boost::asio::awaitable<ApiReply> UpdateActiveDT(CallContext& call);
};

}  // namespace Quillmoth
