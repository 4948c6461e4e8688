// UserDataFunctions.h: "onUpdateUserData" (API type 0), which removes expired mail and nothing else.
//
// Not a general state update: the only parameter beyond the default node is "MAIL", an object whose
// keys are mail ids (decimal texts) and whose values are all null. A mail is deleted only when it is
// the player's and lies outside its window by the server's clock in the player-local frame; other ids
// (still valid, unknown, someone else's) are left out of the answer, so the client keeps them. Any
// other shape ("MAIL": null, other keys, non-null values) is refused with 1001; a stale session stamp
// with 9000. The answer: {"DT": stamp, "MAIL": {id: null, ...}}.
// Thread rule: io threads; the work on the store thread.
#pragma once

#include "functions/CallContext.h"

namespace Quillmoth {

class UserDataFunctions {
public:
    static constexpr size_t kMaxMailIds = 1000;

    static boost::asio::awaitable<ApiReply> ClearExpiredMail(CallContext& call);
};

}  // namespace Quillmoth
