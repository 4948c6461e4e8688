/*
 * Translates callable status codes to and from their wire names, and derives a code from an HTTP
 * status. Both name functions scan one table, so the two directions cannot disagree; the HTTP
 * mapping is a separate switch.
 */
#include "platform/functions.h"

#include <array>
#include <utility>

namespace Quillmoth {

namespace {

// A new enumerator needs a row here and a larger count. A count above the number of rows would
// leave entries with a null name, which CallableCodeFromName must not compare with.
constexpr std::array<std::pair<CallableCode, const char*>, 17> kNames{{
    {CallableCode::Ok, "OK"},
    {CallableCode::Cancelled, "CANCELLED"},
    {CallableCode::Unknown, "UNKNOWN"},
    {CallableCode::InvalidArgument, "INVALID_ARGUMENT"},
    {CallableCode::DeadlineExceeded, "DEADLINE_EXCEEDED"},
    {CallableCode::NotFound, "NOT_FOUND"},
    {CallableCode::AlreadyExists, "ALREADY_EXISTS"},
    {CallableCode::PermissionDenied, "PERMISSION_DENIED"},
    {CallableCode::ResourceExhausted, "RESOURCE_EXHAUSTED"},
    {CallableCode::FailedPrecondition, "FAILED_PRECONDITION"},
    {CallableCode::Aborted, "ABORTED"},
    {CallableCode::OutOfRange, "OUT_OF_RANGE"},
    {CallableCode::Unimplemented, "UNIMPLEMENTED"},
    {CallableCode::Internal, "INTERNAL"},
    {CallableCode::Unavailable, "UNAVAILABLE"},
    {CallableCode::DataLoss, "DATA_LOSS"},
    {CallableCode::Unauthenticated, "UNAUTHENTICATED"},
}};

}  // namespace

// The result is a string literal, valid for the whole program; a value outside the table gives
// "UNKNOWN".
const char* CallableCodeName(CallableCode code) {
    for (const auto& [c, name] : kNames) {
        if (c == code) return name;
    }
    return "UNKNOWN";
}

// The match is exact and case-sensitive, so "ok" is not found. On failure `code` keeps its
// previous value.
bool CallableCodeFromName(std::string_view name, CallableCode& code) {
    for (const auto& [c, n] : kNames) {
        if (name == n) {
            code = c;
            return true;
        }
    }
    return false;
}

// Several codes can share one HTTP status, so this picks a single one, such as Aborted for 409. A
// status not listed, for example 502 or 0, gives Unknown.
CallableCode CallableCodeFromHttpStatus(int status) {
    switch (status) {
        case 200:
            return CallableCode::Ok;
        case 400:
            return CallableCode::InvalidArgument;
        case 401:
            return CallableCode::Unauthenticated;
        case 403:
            return CallableCode::PermissionDenied;
        case 404:
            return CallableCode::NotFound;
        case 409:
            return CallableCode::Aborted;
        case 429:
            return CallableCode::ResourceExhausted;
        case 499:
            return CallableCode::Cancelled;
        case 500:
            return CallableCode::Internal;
        case 501:
            return CallableCode::Unimplemented;
        case 503:
            return CallableCode::Unavailable;
        case 504:
            return CallableCode::DeadlineExceeded;
        default:
            break;
    }
    return CallableCode::Unknown;
}

}  // namespace Quillmoth
