// EnumExtension.h: conversions between enumerations by member name or number.
//
// The layer messages and the story layers' effect checks convert a generic enumeration value to the
// receiver's own enumeration by member name. A conversion that finds no member gives none.
// Thread rule: any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/enum.h"

namespace Quillmoth {

class EnumExtension {
public:
    template <NamedEnum T>
    static std::optional<T> Parse(const Enum& e) {
        return EnumCast<T>(e);
    }
    template <NamedEnum T>
    static std::optional<T> Parse(int value) {
        return EnumCast<T>(value);
    }
    template <NamedEnum T>
    static std::optional<T> Parse(const std::string& name) {
        return EnumCast<T>(std::string_view(name));
    }
    template <NamedEnum T>
    static bool IsDefined(int value) {
        return EnumInfoOf<T>().IsDefined(value);
    }
    template <NamedEnum T>
    static bool IsDefined(const Enum& e) {
        return EnumCast<T>(e).has_value();
    }
};

}  // namespace Quillmoth
