/*
 * Guards the JSON library with a linear scan for nesting depth, then reads integers out of parsed
 * values without silent rounding or wrapping. Int32 narrows what Int64 accepts, while
 * DecimalString handles numbers sent as text.
 */
#include "JsonLimits.h"

#include <charconv>
#include <cmath>

namespace Quillmoth {

bool JsonLimits::DepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            // Bracket kinds are not matched here; the parser rejects unbalanced text.
            --depth;
        }
    }
    return true;
}

Json JsonLimits::Parse(std::string_view text, int maxDepth) {
    if (!DepthWithin(text, maxDepth)) return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

std::optional<int32_t> JsonLimits::Int32(const Json& value) {
    const auto v = Int64(value);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return int32_t(*v);
}

std::optional<int64_t> JsonLimits::Int64(const Json& value) {
    if (value.is_number_integer()) {
        // The library also reports unsigned values as integers, so those above INT64_MAX must be
        // refused before the cast.
        if (value.is_number_unsigned()) {
            const uint64_t u = value.get<uint64_t>();
            if (u > uint64_t(INT64_MAX)) return std::nullopt;
            return int64_t(u);
        }
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Accepts 3.0 but not 2.5. The limit is 2^53, beyond which a double cannot hold every
        // integer.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0) return std::nullopt;
        return int64_t(d);
    }
    return std::nullopt;
}

std::optional<int64_t> JsonLimits::DecimalString(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    // The longest valid text is "-9223372036854775808", with 20 characters.
    if (text.empty() || text.size() > 20) return std::nullopt;
    const size_t digits = text[0] == '-' ? 1 : 0;
    if (digits == text.size() || (text[digits] == '0' && text.size() > digits + 1)) return std::nullopt;
    int64_t out = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Checking the end refuses trailing text such as "12a".
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return out;
}

}  // namespace Quillmoth
