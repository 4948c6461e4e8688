// CallStatus.h: the canonical status codes of the callable-function protocol and their HTTP codes.
//
// One enumeration for every protocol-level failure the server answers, one table from a status to its
// public name ("INVALID_ARGUMENT") and HTTP status (400). Game-level refusals are not statuses: they are
// answered with HTTP 200 and an "ERROR" object (RefusalCode.h).
// Thread rule: pure functions; any thread.
#pragma once

#include <string_view>

namespace Quillmoth {

enum class CallStatus {
    Ok = 0,
    Cancelled = 1,
    Unknown = 2,
    InvalidArgument = 3,
    DeadlineExceeded = 4,
    NotFound = 5,
    AlreadyExists = 6,
    PermissionDenied = 7,
    ResourceExhausted = 8,
    FailedPrecondition = 9,
    Aborted = 10,
    OutOfRange = 11,
    Unimplemented = 12,
    Internal = 13,
    Unavailable = 14,
    DataLoss = 15,
    Unauthenticated = 16,
};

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
