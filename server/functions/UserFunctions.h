// UserFunctions.h: the "user" function's sign-in (API type 1, GET_ALL).
//
// Sign-in, in one transaction on the player: the account must exist and be enabled; a player without
// a state row gets one (the model's new state: the starting inventory, costume 0, a server-drawn
// mission), each starting grant written to the ledger; a valid prologue name ("NAME") is stored when
// the player has none yet; the player-local offset is updated from "LOCAL_DT" when its pin ran out; a
// new session starts: DT := max(now, previous DT + 1). The answer is the whole state in its wire form.
// Failures are callable errors, never an "ERROR" object (the client would install it as its state).
// Thread rule: io threads; the work on the store thread.
#pragma once

#include "functions/CallContext.h"

namespace Quillmoth {

class UserFunctions {
public:
    static boost::asio::awaitable<ApiReply> SignIn(CallContext& call);
};

}  // namespace Quillmoth
