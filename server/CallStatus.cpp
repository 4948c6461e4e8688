#include "CallStatus.h"

namespace Quillmoth {

namespace {

// The HTTP status of each code, indexed by the code's number.
constexpr int kHttpOf[] = {200, 499, 500, 400, 504, 404, 409, 403, 429,
                           400, 409, 400, 501, 500, 503, 500, 401};

bool Known(CallStatus status) {
    return static_cast<unsigned>(status) < std::size(kHttpOf);
}

}  // namespace

std::string_view CallStatusName(CallStatus status) {
    return CallableCodeName(Known(status) ? status : CallStatus::Internal);
}

int CallStatusHttp(CallStatus status) {
    return kHttpOf[static_cast<unsigned>(Known(status) ? status : CallStatus::Internal)];
}

}  // namespace Quillmoth
