// JsonLimits.h: parsing JSON text from outside the program, bounded and without exceptions.
//
// Parse refuses text nested deeper than a limit before handing it to the JSON library (deep nesting is
// the one shape whose cost grows with the tree's depth when it is written back or destroyed), and turns
// every parse failure into a discarded value. The integer helpers read the "number or decimal string"
// forms of the protocol with exact range checks.
// Thread rule: pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/record.h"

namespace Quillmoth {

class JsonLimits {
public:
    // The parsed value, or a discarded value (is_discarded()) when the text is not JSON or is nested
    // deeper than `maxDepth` arrays and objects.
    static Json Parse(std::string_view text, int maxDepth = 32);
    // Whether arrays and objects in `text` nest at most `maxDepth` deep (strings are skipped).
    static bool DepthWithin(std::string_view text, int maxDepth);

    // An integral JSON number within int32; none for fractions, other types or out-of-range values.
    static std::optional<int32_t> Int32(const Json& value);
    // An integral JSON number within int64.
    static std::optional<int64_t> Int64(const Json& value);
    // A decimal string ("-12") within int64; no sign "+", no spaces, no leading zeros beyond "0".
    static std::optional<int64_t> DecimalString(const Json& value);
};

}  // namespace Quillmoth
