// CallableEnvelope.h: the body of a callable-function request, checked before anything else reads it.
//
// The body is a JSON object with exactly one field, "data". The game sends the request object as a
// JSON string inside it (the empty string: no parameters); the activity stamp sends the object itself.
// Both forms are accepted for every function; null and "" mean no parameters. Anything else (another
// top-level field, a body that is not an object, a "data" string that does not parse to an object,
// a content type other than application/json) is refused whole as INVALID_ARGUMENT.
// Thread rule: pure; any thread.
#pragma once

#include <string_view>

#include "platform/record.h"

namespace Quillmoth {

enum class EnvelopeFault { None, ContentType, NotAnObject, MissingData, ExtraField, DataNotAnObject };

class CallableEnvelope {
public:
    static constexpr int kMaxDepth = 32;

    // Fills `params` with the request object, or null when there are no parameters.
    static EnvelopeFault Parse(std::string_view contentType, std::string_view body, Json& params);
    static const char* FaultMessage(EnvelopeFault fault);
};

}  // namespace Quillmoth
