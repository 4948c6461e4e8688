// TextFormat.h: the one formatter of content texts: "{n}" placeholders, tolerant of stray braces.
//
// Every "{n}" (n a decimal index below the number of arguments) is replaced by argument n. Anything
// else between or around braces ("{", "}", "{x}", "{99}" without that many arguments, a brace
// left open at the end) stays as written: a translation with a stray brace never fails and never
// loses text.
// Thread rule: pure function; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quillmoth {

std::string FormatText(std::string_view pattern, const std::vector<std::string>& args);

}  // namespace Quillmoth
