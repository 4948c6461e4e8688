/*
 * Turns text with bracket symbols into runs of equal attributes, or strips, counts or cuts such
 * text. The shared walk is Scan: at a '[' it asks MatchTag for a symbol, hands a recognised one to
 * the first callback and decodes anything else as a visible code point for the second. ParseMarkup
 * feeds symbols into a State and opens a run when the next code point no longer matches the
 * current one. The stripping, counting and prefix functions ignore the symbols, so they agree with
 * the parser on what is visible. PlainRuns bypasses the walk and keeps brackets as text.
 */
#include "platform/markup.h"

#include <array>

#include "platform/utf8.h"

namespace Quillmoth {

// ---- markup symbols -------------------------------------------------------------------------

namespace {

enum class TagKind { None, Unfinished, StyleOn, StyleOff, Pop, Push };
enum StyleIndex { kBold, kItalic, kUnderline, kStrike, kIgnoreTint, kStyleCount };

// For None and Unfinished the length stays 0, so Scan must not advance by it in those cases.
struct Tag {
    TagKind kind = TagKind::None;  // what the bracket starts
    size_t length = 0;             // bytes the symbol takes
    int style = -1;                // StyleIndex for StyleOn / StyleOff
    Color color;                   // for Push
};

int StyleOf(char c) {
    switch (c) {
        case 'b':
        case 'B':
            return kBold;
        case 'i':
        case 'I':
            return kItalic;
        case 'u':
        case 'U':
            return kUnderline;
        case 's':
        case 'S':
            return kStrike;
        case 'c':
        case 'C':
            return kIgnoreTint;
        default:
            return -1;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether `rest` (a '[' and everything after it up to the end of the text) could still become a
// symbol once more text arrives.
bool IsUnfinished(std::string_view rest) {
    if (rest.size() == 1) return true;
    const char c = rest[1];
    // "[/" and "[/b" still wait for the rest of an end symbol; "[/x" can no longer become one and
    // is shown.
    if (c == '/') return rest.size() == 2 || (rest.size() == 3 && StyleOf(rest[2]) >= 0);
    if (c == '-') return rest.size() == 2;
    if (rest.size() == 2 && StyleOf(c) >= 0) return true;
    // Seven bytes are '[' and six digits, lacking just the ']'. Anything longer is past the point
    // where a colour could still be completed.
    if (rest.size() > 7) return false;
    for (size_t i = 1; i < rest.size(); ++i) {
        if (HexValue(rest[i]) < 0) return false;
    }
    return true;
}

// The symbol starting at text[p] == '['. Style symbols are tried first, then [-], then colours.
Tag MatchTag(std::string_view text, size_t p) {
    const std::string_view rest = text.substr(p);
    Tag t;
    if (rest.size() >= 3 && rest[2] == ']' && StyleOf(rest[1]) >= 0) {
        t.kind = TagKind::StyleOn, t.length = 3, t.style = StyleOf(rest[1]);
    } else if (rest.size() >= 4 && rest[1] == '/' && rest[3] == ']' && StyleOf(rest[2]) >= 0) {
        t.kind = TagKind::StyleOff, t.length = 4, t.style = StyleOf(rest[2]);
    } else if (rest.size() >= 3 && rest[1] == '-' && rest[2] == ']') {
        t.kind = TagKind::Pop, t.length = 3;
    } else if (rest.size() >= 8 && rest[7] == ']') {
        int v[6];
        for (int i = 0; i < 6; ++i) {
            v[i] = HexValue(rest[static_cast<size_t>(i) + 1]);
            // Leaves the kind at None, so "[zzzzzz]" is shown as written.
            if (v[i] < 0) return t;
        }
        t.kind = TagKind::Push, t.length = 8;
        // Two digits make one channel: "[ff8000]" gives 15 * 16 + 15 = 255, 8 * 16 + 0 = 128 and
        // 0.
        t.color = Color::FromBytes(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
    } else if (IsUnfinished(rest)) {
        t.kind = TagKind::Unfinished;
    }
    return t;
}

// Walks the text: symbols go to onTag, visible code points to onChar(cp, startByte, endByte), which
// returns false to stop. An unfinished symbol at the end stops the walk.
template <class OnTag, class OnChar>
void Scan(std::string_view text, OnTag&& onTag, OnChar&& onChar) {
    size_t p = 0;
    while (p < text.size()) {
        if (text[p] == '[') {
            const Tag t = MatchTag(text, p);
            if (t.kind == TagKind::Unfinished) return;
            if (t.kind != TagKind::None) {
                onTag(t);
                p += t.length;
                continue;
            }
        }
        // A '[' that starts no symbol arrives here too and is shown alone; the walk resumes right
        // behind it, so in "[[b]" the second bracket still switches bold on. DecodeNext moves p
        // past the code point, which is why the start is saved first.
        const size_t start = p;
        const char32_t cp = Utf8::DecodeNext(text, p);
        if (!onChar(cp, start, p)) return;
    }
}

// The attributes in force while parsing.
struct State {
    std::array<Color, 32> stack;   // pushed colours; deeper pushes overwrite the last slot
    // Counting on past the array keeps pushes and pops paired: after 33 pushes it takes 33 pops to
    // get back to the base colour.
    int depth = 0;                 // pushes not yet popped (may exceed the array)
    Color base;                    // colour with nothing pushed
    bool flags[kStyleCount] = {};  // style flags

    Color Current() const {
        if (depth == 0) return base;
        return stack[static_cast<size_t>(depth <= static_cast<int>(stack.size()) ? depth - 1
                                                                                 : stack.size() - 1)];
    }
    void Apply(const Tag& t) {
        switch (t.kind) {
            case TagKind::StyleOn:
                // Styles are plain switches and do not nest: after "[b][b]" a single "[/b]" ends
                // bold.
                flags[t.style] = true;
                break;
            case TagKind::StyleOff:
                flags[t.style] = false;
                break;
            case TagKind::Pop:
                if (depth > 0) --depth;
                break;
            case TagKind::Push: {
                const size_t slot =
                    depth < static_cast<int>(stack.size()) ? static_cast<size_t>(depth) : stack.size() - 1;
                stack[slot] = t.color;
                ++depth;
                break;
            }
            default:
                break;
        }
    }
    // Must compare the same attributes that Describe writes. One missing here would let text with
    // a different look join the current run.
    bool Matches(const MarkupRun& r) const {
        return r.color == Current() && r.bold == flags[kBold] && r.italic == flags[kItalic] &&
               r.underline == flags[kUnderline] && r.strike == flags[kStrike] &&
               r.ignoreTint == flags[kIgnoreTint];
    }
    void Describe(MarkupRun& r) const {
        r.color = Current();
        r.bold = flags[kBold];
        r.italic = flags[kItalic];
        r.underline = flags[kUnderline];
        r.strike = flags[kStrike];
        r.ignoreTint = flags[kIgnoreTint];
    }
};

}  // namespace

// ---- public functions -----------------------------------------------------------------------

void ParseMarkup(std::string_view text, std::vector<MarkupRun>& out, Color baseColor) {
    State s;
    s.base = baseColor;
    // Runs below this index belong to this parse; those above are left from an earlier call and
    // serve as spare storage until the final resize drops them.
    size_t used = 0;
    Scan(
        text, [&](const Tag& t) { s.Apply(t); },
        [&](char32_t cp, size_t, size_t) {
            // The comparison waits for a visible code point, so symbols that cancel out split
            // nothing: "a[b][/b]b" gives one run "ab", and a trailing symbol leaves no empty run.
            if (used == 0 || !s.Matches(out[used - 1])) {
                if (used == out.size()) out.emplace_back();
                MarkupRun& r = out[used++];
                // A reused run still holds its old text.
                r.text.clear();
                s.Describe(r);
            }
            Utf8::Append(out[used - 1].text, cp);
            return true;
        });
    out.resize(used);
}

std::vector<MarkupRun> ParseMarkup(std::string_view text) {
    std::vector<MarkupRun> out;
    ParseMarkup(text, out);
    return out;
}

void PlainRuns(std::string_view text, std::vector<MarkupRun>& out, Color baseColor) {
    if (text.empty()) {
        out.clear();
        return;
    }
    out.resize(1);
    MarkupRun& r = out[0];
    // The string is moved out and back in so that its buffer survives, while the style flags a
    // previous parse may have set return to their defaults.
    r = MarkupRun{std::move(r.text), baseColor};
    r.text.clear();
    for (size_t p = 0; p < text.size();)
        Utf8::Append(r.text, Utf8::DecodeNext(text, p));
}

std::string StripMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Scan(
        text, [](const Tag&) {},
        [&](char32_t cp, size_t, size_t) {
            Utf8::Append(out, cp);
            return true;
        });
    return out;
}

int CountVisibleCodePoints(std::string_view text) {
    int n = 0;
    Scan(
        text, [](const Tag&) {},
        [&](char32_t, size_t, size_t) {
            ++n;
            return true;
        });
    return n;
}

size_t VisiblePrefixBytes(std::string_view text, int visibleCount) {
    if (visibleCount <= 0) return 0;
    // Stays the result when the text runs out before the count is reached, which also keeps an
    // unfinished symbol at the end inside the prefix.
    size_t end = text.size();
    int n = 0;
    Scan(
        text, [](const Tag&) {},
        [&](char32_t, size_t, size_t after) {
            // Symbols before the last counted code point are part of the prefix, those after it
            // are not: "[b]ab" with a count of 1 gives 4 bytes, "[b]a".
            if (++n < visibleCount) return true;
            end = after;
            return false;
        });
    return end;
}

}  // namespace Quillmoth
