#include "CallStatus.h"

namespace Quillmoth {

namespace {

struct StatusRow {
    std::string_view name;
    int http;
};

// Indexed by the numeric code of the status.
constexpr StatusRow kStatusRows[] = {
    {"OK", 200},
    {"CANCELLED", 499},
    {"UNKNOWN", 500},
    {"INVALID_ARGUMENT", 400},
    {"DEADLINE_EXCEEDED", 504},
    {"NOT_FOUND", 404},
    {"ALREADY_EXISTS", 409},
    {"PERMISSION_DENIED", 403},
    {"RESOURCE_EXHAUSTED", 429},
    {"FAILED_PRECONDITION", 400},
    {"ABORTED", 409},
    {"OUT_OF_RANGE", 400},
    {"UNIMPLEMENTED", 501},
    {"INTERNAL", 500},
    {"UNAVAILABLE", 503},
    {"DATA_LOSS", 500},
    {"UNAUTHENTICATED", 401},
};

const StatusRow& RowOf(CallStatus status) {
    const auto index = static_cast<unsigned>(status);
    return index < std::size(kStatusRows) ? kStatusRows[index]
                                          : kStatusRows[static_cast<int>(CallStatus::Internal)];
}

}  // namespace

std::string_view CallStatusName(CallStatus status) {
    return RowOf(status).name;
}

int CallStatusHttp(CallStatus status) {
    return RowOf(status).http;
}

}  // namespace Quillmoth
