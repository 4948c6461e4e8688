// utf8.h: small UTF-8 helpers: decode to code points, encode, count, cut at a code-point boundary.
//
// Text in the game is UTF-8 everywhere. Decoding follows the usual replacement rule: a byte
// sequence that is not well-formed UTF-8 (a stray continuation byte, an overlong form, a surrogate,
// a value above U+10FFFF, a sequence cut short) becomes one U+FFFD for its longest well-formed-looking
// prefix, and decoding goes on after it, so no input is ever refused.
// Thread rule: pure functions, usable from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoth::Utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;  // stands for every malformed sequence

// Decodes the code point starting at byte `index` and moves `index` past it. At or past the end
// it returns 0 and leaves `index` unchanged.
char32_t DecodeNext(std::string_view text, size_t& index);
// Every code point of `text`, appended to `out`.
void Decode(std::string_view text, std::vector<char32_t>& out);
std::u32string Decode(std::string_view text);

// Appends the UTF-8 form of `cp`; a surrogate or a value above U+10FFFF is written as U+FFFD.
void Append(std::string& out, char32_t cp);
std::string Encode(std::u32string_view codePoints);

// Number of code points (each malformed sequence counts as one, like its U+FFFD).
size_t Count(std::string_view text);
// Byte offset where code point number `n` starts (the text's size when it has n or fewer).
size_t ByteOffset(std::string_view text, size_t n);
// The first `n` code points of `text` (the bytes are kept as they are).
std::string_view Truncate(std::string_view text, size_t n);
// Removes the last code point (one malformed byte when the tail is not well formed); false when
// the text was empty.
bool PopBack(std::string& text);
// `text` with every malformed sequence replaced by U+FFFD.
std::string Sanitize(std::string_view text);
// `text` fit for a one-line message: every byte of a malformed sequence and every control
// character (below U+0020, and U+007F) written as \xNN; well-formed text, a real U+FFFD included,
// kept as it is.
std::string Escape(std::string_view text);

}  // namespace Quillmoth::Utf8
