/*
 * Turns a type's runtime name into its class name without enclosing namespaces, or works on the
 * raw name when demangling fails.
 */
#include "platform/SingletonGameObject.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Quillmoth {

std::string SimpleClassName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    // The buffer comes from malloc, and name already holds a copy.
    std::free(demangled);
    // Drop namespaces and template arguments' namespaces up to the last "::" outside <>.
    int angle = 0;
    // "a::B<c::D>" gives start 3 and so "B<c::D>": the "::" inside the angle brackets is passed
    // over.
    size_t start = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<')
            ++angle;
        else if (name[i] == '>')
            --angle;
        else if (angle == 0 && name[i] == ':' && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

}  // namespace Quillmoth
