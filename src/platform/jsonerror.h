// jsonerror.h: where a text stops being JSON, in the parser's own terms.
//
// The readers that must say more than "not JSON" (the preference store repairing one bad number, the
// content check reporting a line and column) ask here instead of each walking the text themselves.
// Thread rule: pure; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoth {

struct JsonParseError {
    size_t position = 0;  // the byte just past the token the parser stopped at
    std::string token;    // the token it stopped at (may be empty at the end of the text)
    int id = 0;           // the parser's error number (101 syntax error, 406 number out of range)
    std::string message;  // its words, with line and column, without its "[json.exception...]" tag

    static constexpr int kNumberOutOfRange = 406;
};

// The first error of `text`; nullopt when the text is JSON.
std::optional<JsonParseError> FindJsonError(std::string_view text);

}  // namespace Quillmoth
