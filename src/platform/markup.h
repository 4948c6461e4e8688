// markup.h: the inline markup of game texts, and the UTF-8 helpers the text code shares.
//
// Markup symbols, each in square brackets:
//   [RRGGBB]  pushes a colour (six hex digits, either case); [-] pops the last pushed colour
//             ([-] with nothing pushed does nothing)
//   [b] [i] [u] [s] [c] and [/b] [/i] [/u] [/s] [/c]: bold, italic, underline, strike and
//             "ignore tint" ([c]: the text keeps its own markup colour; the label's tint colour does
//             not multiply its RGB, only its alpha)
// Style symbols are matched before colours. The parser is tolerant because typewriters hand it a
// partial text every frame: a '[' that starts an unfinished symbol at the very end of the text
// ("[ff00", "[b", "[") is hidden; any other bracket sequence that is no symbol ("[zzzzzz]", "[x]")
// is shown as it is written.
//
// Text is UTF-8, counted in code points (utf8.h): malformed bytes decode to U+FFFD, so the parser's
// output is always valid UTF-8.
// Thread rule: pure functions, usable from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace Quillmoth {

// ---- markup ---------------------------------------------------------------------------------

// A stretch of visible text with one set of attributes.
struct MarkupRun {
    std::string text;         // UTF-8, valid; may hold '\n'
    Color color;              // markup colour (white when none is pushed), straight alpha
    bool bold = false;        // [b]
    bool italic = false;      // [i]
    bool underline = false;   // [u]
    bool strike = false;      // [s]
    bool ignoreTint = false;  // [c]: drawn without the label's tint RGB
};

// Splits a marked-up text into runs. `out` is overwritten; its runs and their strings are reused,
// so parsing into the same vector again does not allocate once it has grown. Adjacent text with the
// same attributes forms one run; no run is empty. `baseColor` is the colour outside every [RRGGBB].
void ParseMarkup(std::string_view text, std::vector<MarkupRun>& out, Color baseColor = Color());
std::vector<MarkupRun> ParseMarkup(std::string_view text);
// One run holding the text as it is (no markup), with invalid UTF-8 replaced; `out` reused as above.
void PlainRuns(std::string_view text, std::vector<MarkupRun>& out, Color baseColor = Color());

// The visible text without markup.
std::string StripMarkup(std::string_view text);
// Code points of the visible text ('\n' counts).
int CountVisibleCodePoints(std::string_view text);
// The length in bytes of the shortest prefix of `text` that shows `visibleCount` code points
// (the whole text when it shows fewer): what a typewriter passes to the label.
size_t VisiblePrefixBytes(std::string_view text, int visibleCount);

}  // namespace Quillmoth
