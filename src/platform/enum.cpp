/*
 * Turns the text of an enumeration's member list into a table of names and values, then searches
 * it linearly in either direction. Parse fills the table in declaration order, and the lookups
 * only read it, so the first of two members sharing a value supplies the name.
 */
#include "platform/enum.h"

#include <cctype>
#include <cstdlib>

#include "platform/log.h"

namespace Quillmoth {

namespace {
std::string_view Trim(std::string_view s) {
    // The cast matters because isspace is undefined for negative char values.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}
}  // namespace

EnumInfo EnumInfo::Parse(const char* typeName, const char* membersText) {
    EnumInfo info;
    info.m_TypeName = typeName;
    std::string_view rest = membersText;
    int next = 0;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view item = Trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (item.empty()) continue;  // a trailing comma
        int value = next;
        const size_t eq = item.find('=');
        std::string_view name = item;
        if (eq != std::string_view::npos) {
            name = Trim(item.substr(0, eq));
            const std::string number(Trim(item.substr(eq + 1)));
            char* end = nullptr;
            // Base 0 honours prefixes, so "0x10" gives 16; text left after the number is refused
            // and the implicit value stays.
            const long parsed = std::strtol(number.c_str(), &end, 0);
            if (end == number.c_str() || *end != '\0') {
                Log::Error(std::string("enumeration ") + typeName + ": member " + std::string(name) +
                           " needs an integer literal, got \"" + number + "\"");
            } else {
                value = static_cast<int>(parsed);
            }
        }
        info.m_Members.emplace_back(std::string(name), value);
        // "A, B = 3, C" yields 0, 3, 4.
        next = value + 1;
    }
    return info;
}

// The returned view points into m_Members, so it must not outlive this EnumInfo.
std::string_view EnumInfo::NameOf(int value) const {
    for (const auto& [name, v] : m_Members) {
        if (v == value) return name;
    }
    return {};
}

std::optional<int> EnumInfo::ValueOf(std::string_view name) const {
    for (const auto& [n, v] : m_Members) {
        if (n == name) return v;
    }
    return std::nullopt;
}

}  // namespace Quillmoth
