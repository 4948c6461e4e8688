// CallStatus.h: the canonical status codes of the callable-function protocol and their HTTP codes.
//
// One enumeration for every protocol-level failure the server answers (shared with the game's
// client), its public name ("INVALID_ARGUMENT") and the HTTP status it is answered with (400). Game-level
// refusals are not statuses: they are answered with HTTP 200 and an "ERROR" object (RefusalCode.h). Thread
// rule: pure functions; any thread.
#pragma once

#include <string_view>

#include "platform/functions.h"

namespace Quillmoth {

// The same codes as the game's callable client uses (platform/functions.h).
using CallStatus = CallableCode;

// The public name of a status ("PERMISSION_DENIED").
std::string_view CallStatusName(CallStatus status);
// The HTTP status code a status is answered with (PERMISSION_DENIED → 403).
int CallStatusHttp(CallStatus status);

// Refusal codes of the game protocol, answered as {"ERROR": {"CODE": n}} inside a successful result.
enum class RefusalCode {
    DuplicateAccess = 9000,  // stale or missing session stamp: another device signed in since
    BadParameter = 1001,     // malformed or missing parameter
    UnknownId = 1002,
    NotEnough = 1003,
    AlreadyDone = 1004,
    NotYet = 1005,
    LimitReached = 1006,
    WrongState = 1007,
    Unsupported = 1008,
    Maintenance = 1009,
};

}  // namespace Quillmoth
