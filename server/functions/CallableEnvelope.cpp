/*
 * Unwraps a request body into its parameter object. Parse checks the content type, then the outer
 * object and its single field, then the form of "data", and returns the first fault it meets. The
 * caller turns that fault into text with FaultMessage.
 */
#include "functions/CallableEnvelope.h"

#include "JsonLimits.h"

namespace Quillmoth {

namespace {

bool JsonContentType(std::string_view type) {
    // For "application/json; charset=utf-8" the semicolon is at 16, leaving the bare type. Without
    // one, find gives npos and substr keeps the whole text.
    const size_t semicolon = type.find(';');
    std::string_view media = type.substr(0, semicolon);
    while (!media.empty() && media.back() == ' ')
        media.remove_suffix(1);
    // 16 is the length of "application/json"; testing it first keeps the index below inside the
    // literal.
    if (media.size() != 16) return false;
    for (size_t i = 0; i < media.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(media[i])) != "application/json"[i]) return false;
    }
    return true;
}

}  // namespace

EnvelopeFault CallableEnvelope::Parse(std::string_view contentType, std::string_view body, Json& params) {
    // Set first, so a fault or an empty request leaves null and not the caller's old value.
    params = nullptr;
    if (!JsonContentType(contentType)) return EnvelopeFault::ContentType;
    Json envelope = JsonLimits::Parse(body, kMaxDepth);
    if (!envelope.is_object()) return EnvelopeFault::NotAnObject;
    const auto data = envelope.find("data");
    if (data == envelope.end()) return EnvelopeFault::MissingData;
    // "data" is known to exist by now, so a size other than 1 means another field is present.
    if (envelope.size() != 1) return EnvelopeFault::ExtraField;
    if (data->is_null()) return EnvelopeFault::None;
    if (data->is_object()) {
        params = std::move(*data);
        return EnvelopeFault::None;
    }
    if (!data->is_string()) return EnvelopeFault::DataNotAnObject;
    const std::string& text = data->get_ref<const std::string&>();
    if (text.empty()) return EnvelopeFault::None;
    // The inner text is parsed separately, so its nesting is limited afresh and does not add to
    // the envelope's.
    Json inner = JsonLimits::Parse(text, kMaxDepth);
    // The text "null" counts as no parameters, like a bare null.
    if (inner.is_null()) return EnvelopeFault::None;
    if (!inner.is_object()) return EnvelopeFault::DataNotAnObject;
    params = std::move(inner);
    return EnvelopeFault::None;
}

const char* CallableEnvelope::FaultMessage(EnvelopeFault fault) {
    switch (fault) {
        case EnvelopeFault::None:
            return "";
        case EnvelopeFault::ContentType:
            return "the content type must be application/json";
        case EnvelopeFault::NotAnObject:
            return "the body is not a JSON object";
        case EnvelopeFault::MissingData:
            return "the body has no \"data\" field";
        case EnvelopeFault::ExtraField:
            return "the body may hold only the \"data\" field";
        case EnvelopeFault::DataNotAnObject:
            return "\"data\" is neither a request object nor the text of one";
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return "bad request";
}

}  // namespace Quillmoth
