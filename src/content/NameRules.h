// NameRules.h: what a player may call themselves.
//
// A name is the typed text with the spaces at both ends trimmed (every Unicode space separator,
// so the wide space of an East Asian input method goes too). It is valid when it is not empty, has
// at most kMAX_NAME_LENGTH code points, and every code point is an ASCII digit or a name letter: an
// upper-case, lower-case or other letter of Unicode (Latin, Cyrillic, Hangul, kana, CJK ideographs,
// ...). Spaces inside, punctuation, symbols, emoji, combining marks, title-case letters (U+01C5) and
// modifier letters (U+02B0, and the kana length mark U+30FC) are refused, and so is text that is
// not well-formed UTF-8.
// The letter table is generated (UnicodeLetters.inc, by tools/text/make_letter_table.py); its
// opening comment names the Unicode version.
// Thread rule: pure functions, usable from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoth::NameRules {

// The longest name, in code points. The name popup's input field stops typing there as well, and a
// longer text that reaches the check another way (pasted, set by code) is refused.
inline constexpr size_t kMAX_NAME_LENGTH = 12;

// True for a code point of the Unicode categories Lu, Ll or Lo.
bool IsNameLetter(char32_t cp);
// True for an ASCII digit or a name letter: what a name may be made of.
bool IsNameCharacter(char32_t cp);
// True for a Unicode space separator (category Zs), trimmed from both ends of a name.
bool IsNameSpace(char32_t cp);

// The trimmed name when `text` makes a valid name (see the top of this file), else none.
std::optional<std::string> ValidName(std::string_view text);
// True when nothing is left of `text` once the spaces are trimmed: no name was typed.
bool IsBlank(std::string_view text);

}  // namespace Quillmoth::NameRules
