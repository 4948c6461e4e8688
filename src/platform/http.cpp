/*
 * Holds the small text helpers of the HTTP layer: error names, header lookup, and shortening or
 * encoding text for logs and forms.
 */
#include "platform/http.h"

#include <cctype>

namespace Quillmoth {

const char* HttpErrorName(HttpError error) {
    switch (error) {
        case HttpError::None:
            return "None";
        case HttpError::InvalidRequest:
            return "InvalidRequest";
        case HttpError::CannotResolve:
            return "CannotResolve";
        case HttpError::ConnectFailed:
            return "ConnectFailed";
        case HttpError::Tls:
            return "Tls";
        case HttpError::Timeout:
            return "Timeout";
        case HttpError::ConnectionLost:
            return "ConnectionLost";
        case HttpError::TooLarge:
            return "TooLarge";
        case HttpError::Other:
            return "Other";
    }
    // The switch has no default; a value outside the enum ends here.
    return "Other";
}

std::string_view HttpResponse::Header(std::string_view lowerName) const {
    for (const HttpHeader& h : headers) {
        // The comparison is exact, so a name with capitals finds nothing. The view points into
        // this response and must not outlive it.
        if (h.name == lowerName) return h.value;
    }
    return {};
}

std::string HttpLowerName(std::string_view name) {
    std::string out(name);
    // The unsigned cast matters: std::tolower is undefined for negative char values.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string HttpUrlForLog(std::string_view url) {
    // With neither mark present, cut is npos and substr keeps the whole address.
    const size_t cut = url.find_first_of("?#");
    return std::string(url.substr(0, cut));
}

std::string HttpFormEncode(std::string_view value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // High four bits first, then the low four: a space (0x20) becomes %20, a slash (0x2F)
            // %2F.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace Quillmoth
