#include "content/NameRules.h"

#include <algorithm>

#include "platform/utf8.h"

namespace Quillmoth::NameRules {

namespace {

// One inclusive range of code points of the generated tables.
struct LetterRange {
    char32_t first;  // first code point of the range
    char32_t last;   // last code point of the range, inclusive
};

#include "content/UnicodeLetters.inc"

// A binary search needs sorted ranges that do not touch or overlap; a hand edit that breaks this
// stops the build instead of refusing names at random.
template <size_t N>
constexpr bool IsSortedTable(const LetterRange (&table)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (table[i].first > table[i].last) return false;
        if (i > 0 && table[i - 1].last >= table[i].first) return false;
    }
    return true;
}
static_assert(IsSortedTable(kNAME_LETTER_RANGES), "the name letter table must be sorted and disjoint");
static_assert(IsSortedTable(kSPACE_RANGES), "the space table must be sorted and disjoint");

template <size_t N>
bool InTable(const LetterRange (&table)[N], char32_t cp) {
    // The first range whose last code point is not below cp holds cp when it starts at or before it.
    const LetterRange* end = table + N;
    const LetterRange* it =
        std::lower_bound(table, end, cp, [](const LetterRange& r, char32_t value) { return r.last < value; });
    return it != end && it->first <= cp;
}

}  // namespace

bool IsNameLetter(char32_t cp) {
    if (cp < 0x80) return (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z');
    return InTable(kNAME_LETTER_RANGES, cp);
}

bool IsNameCharacter(char32_t cp) {
    return (cp >= U'0' && cp <= U'9') || IsNameLetter(cp);
}

bool IsNameSpace(char32_t cp) {
    return InTable(kSPACE_RANGES, cp);
}

std::optional<std::string> ValidName(std::string_view text) {
    // Decode once, refusing malformed UTF-8: the decoder turns it into U+FFFD, which is a symbol and
    // never a letter, so a literal U+FFFD is refused the same way.
    std::u32string cps;
    cps.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = Utf8::DecodeNext(text, i);
        if (cp == Utf8::kReplacement) return std::nullopt;
        cps.push_back(cp);
    }
    size_t first = 0;
    size_t last = cps.size();
    while (first < last && IsNameSpace(cps[first]))
        ++first;
    while (last > first && IsNameSpace(cps[last - 1]))
        --last;
    if (first == last || last - first > kMAX_NAME_LENGTH) return std::nullopt;
    if (!std::all_of(cps.begin() + static_cast<std::ptrdiff_t>(first),
                     cps.begin() + static_cast<std::ptrdiff_t>(last), IsNameCharacter)) {
        return std::nullopt;
    }
    // The input was well formed, so the bytes between the trimmed ends are kept as typed.
    const size_t from = Utf8::ByteOffset(text, first);
    const size_t to = Utf8::ByteOffset(text, last);
    return std::string(text.substr(from, to - from));
}

bool IsBlank(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (!IsNameSpace(Utf8::DecodeNext(text, i))) return false;
    }
    return true;
}

}  // namespace Quillmoth::NameRules
