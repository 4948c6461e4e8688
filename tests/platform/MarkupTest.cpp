/*
 * Checks that bracket markup such as [ff0000] or [b] is split into runs of text with one colour
 * and one set of styles. A table of inputs goes through ParseMarkup, and Describe turns the runs
 * into a short string that is compared with the expected one. The later tests reuse a run vector,
 * pass a base colour, feed broken UTF-8 and cut texts at code-point borders. They also hold
 * StripMarkup, CountVisibleCodePoints and VisiblePrefixBytes to the same idea of what is visible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/markup.h"
#include "platform/utf8.h"

using namespace Quillmoth;

namespace {

// Rounds to the nearest byte, so 0.5 gives 127.5, then 128 and "80". Channels must lie in 0 to 1
// because b / 16 indexes a table of 16 digits. Alpha is left out of the result.
std::string Hex(Color c) {
    static const char* kDigits = "0123456789abcdef";
    std::string s;
    for (float v : {c.r, c.g, c.b}) {
        const int b = static_cast<int>(std::lround(v * 255.0f));
        s += kDigits[b / 16];
        s += kDigits[b % 16];
    }
    return s;
}

// "text|rrggbb|flags" per run, joined by " / "; flags from "biusc".
std::string Describe(const std::vector<MarkupRun>& runs) {
    std::string out;
    for (const MarkupRun& r : runs) {
        if (!out.empty()) out += " / ";
        out += r.text + "|" + Hex(r.color) + "|";
        if (r.bold) out += 'b';
        if (r.italic) out += 'i';
        if (r.underline) out += 'u';
        if (r.strike) out += 's';
        if (r.ignoreTint) out += 'c';
    }
    return out;
}

struct MarkupCase {
    const char* name;      // what the case shows
    const char* input;     // marked-up text
    const char* expected;  // Describe() of the runs
};

// An empty expected string means no runs at all. A tail that could still grow into a symbol is
// dropped, so "abc[ff00" shows abc, while one that no longer can stays as text, as in "a[zz".
const MarkupCase kCases[] = {
    {"plain text is one white run", "plain", "plain|ffffff|"},
    {"closed colour", "[ff0000]red[-]white", "red|ff0000| / white|ffffff|"},
    {"unclosed colour lasts to the end", "[00ff00]green", "green|00ff00|"},
    {"nested colours pop back in order", "[ff0000]a[00ff00]b[-]c[-]d",
     "a|ff0000| / b|00ff00| / c|ff0000| / d|ffffff|"},
    {"pop with nothing pushed does nothing", "[-]x[-]", "x|ffffff|"},
    {"extra pops stop at the base colour", "[ff0000]a[-][-]b", "a|ff0000| / b|ffffff|"},
    {"hex digits in either case", "[FfA0b1]x", "x|ffa0b1|"},
    {"[b] is bold, not a colour", "[b]x[/b]y", "x|ffffff|b / y|ffffff|"},
    {"six hex letters are a colour", "[bbbbbb]x", "x|bbbbbb|"},
    {"styles combine and close separately", "[i][u]a[/u][s]b[/s][/i][c][ff0000]c",
     "a|ffffff|iu / b|ffffff|is / c|ff0000|c"},
    {"style letters in either case", "[B]x[/B]", "x|ffffff|b"},
    {"a closer without an opener is consumed", "[/b]x", "x|ffffff|"},
    {"Hangul inside colours", "[FF8800]안녕[-]하세요", "안녕|ff8800| / 하세요|ffffff|"},
    {"same attributes across symbols merge", "a[b][/b]b[ffffff]c", "abc|ffffff|"},
    {"a lone bracket", "[", ""},
    {"an unfinished colour at the end", "[f", ""},
    {"an unfinished colour after text", "abc[ff00", "abc|ffffff|"},
    {"an unfinished colour with all digits", "x[ff0000", "x|ffffff|"},
    {"an unfinished closer", "[b]hi[/b", "hi|ffffff|b"},
    {"an unfinished pop", "[ff0000]hi[-", "hi|ff0000|"},
    {"a typewriter cut inside a style", "[b]hel", "hel|ffffff|b"},
    {"malformed colour is literal", "[zzzzzz]", "[zzzzzz]|ffffff|"},
    {"half-hex colour is literal", "[ff00zz]x", "[ff00zz]x|ffffff|"},
    {"unknown symbol is literal", "[x]y", "[x]y|ffffff|"},
    {"a bracket that cannot become a symbol stays at the end", "a[zz", "a[zz|ffffff|"},
    {"seven digits are no colour", "[ff00001]", "[ff00001]|ffffff|"},
    {"a literal bracket before a symbol", "[[ff0000]x", "[|ffffff| / x|ff0000|"},
    {"newlines are kept in runs", "[b]a\nb", "a\nb|ffffff|b"},
};

TEST(Markup, ParsesTheTableOfCases) {
    for (const MarkupCase& c : kCases) {
        EXPECT_EQ(Describe(ParseMarkup(c.input)), c.expected) << c.name << ": " << c.input;
    }
}

TEST(Markup, ReusedRunsCarryNoStaleAttributes) {
    std::vector<MarkupRun> runs;
    // Leaves run 0 red with all five flags set, so the single run of the next parse shows up a
    // field that is not reset.
    ParseMarkup("[ff0000][b][i][u][s][c]one[-][/b]two[/i]three", runs);
    ASSERT_EQ(runs.size(), 3u);
    ParseMarkup("x", runs);
    EXPECT_EQ(Describe(runs), "x|ffffff|");
    PlainRuns("[b]y", runs);
    EXPECT_EQ(Describe(runs), "[b]y|ffffff|");
    PlainRuns("", runs);
    EXPECT_TRUE(runs.empty());
}

TEST(Markup, BaseColourIsUsedOutsideColours) {
    const Color base{0.0f, 0.0f, 1.0f, 0.5f};
    std::vector<MarkupRun> runs;
    ParseMarkup("a[ff0000]b[-]c", runs, base);
    ASSERT_EQ(runs.size(), 3u);
    // Compared as Color because Hex would not show the alpha of 0.5.
    EXPECT_EQ(runs[0].color, base);
    EXPECT_EQ(runs[2].color, base);
    EXPECT_EQ(Hex(runs[1].color), "ff0000");
}

TEST(Markup, StripsAndCountsVisibleText) {
    struct Case {
        const char* input;
        const char* plain;
        int codePoints;
    };
    // Counts are code points, not bytes: the first case is 5 although its plain text has 9 bytes.
    const Case cases[] = {
        {"[ff0000]안녕[-] [b]hi[/b]", "안녕 hi", 5},
        {"a\nb", "a\nb", 3},
        {"ab[ff", "ab", 2},
        {"[zzzzzz]", "[zzzzzz]", 8},
        {"Съешь [i]же[/i]", "Съешь же", 8},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripMarkup(c.input), c.plain) << c.input;
        EXPECT_EQ(CountVisibleCodePoints(c.input), c.codePoints) << c.input;
    }
}

TEST(Markup, InvalidUtf8BecomesReplacementCharacters) {
    const std::string bad = "a\xff[b]\xc3(\xed\xa0\x80z\xe2\x82";  // stray, cut, surrogate, cut at the end
    std::vector<MarkupRun> runs;
    ParseMarkup(bad, runs);
    std::string all;
    for (const MarkupRun& r : runs) {
        EXPECT_EQ(Utf8::Sanitize(r.text), r.text) << "run text is valid UTF-8";
        all += r.text;
    }
    // U+FFFD takes three bytes, EF BF BD, so together with the a before it the first four bytes
    // are fixed.
    EXPECT_EQ(all.substr(0, 4), "a\xEF\xBF\xBD") << "the stray byte became U+FFFD";
    // The lead byte C3 wants a continuation byte, and the parenthesis after it must not be
    // swallowed in its place.
    EXPECT_NE(all.find('('), std::string::npos);
    EXPECT_EQ(all.back(), '\xBD') << "the cut-off sequence at the end became U+FFFD";
    EXPECT_TRUE(runs.back().bold);
    EXPECT_EQ(StripMarkup(bad), all);
    EXPECT_EQ(CountVisibleCodePoints(bad), Utf8::Count(all));
}

// A typewriter shows every code-point prefix of a text: none may show markup characters, and the
// visible text must grow one code point at a time.
TEST(Markup, EveryPrefixShowsAPrefixOfTheVisibleText) {
    const std::string text = "[ff0000]붉은[-] [b]bold[/b] [00ff00][i]초록[/i][-]!";
    const std::string plain = StripMarkup(text);
    int previous = 0;
    // No loop condition, because the uncut text must be checked too; the break at the end leaves
    // after that pass.
    for (size_t cut = 0;; ++cut) {
        // Moves past UTF-8 continuation bytes, 10xxxxxx, to the next code-point border: after the
        // 8 bytes of [ff0000], cut 9 becomes 11.
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            ++cut;
        const std::string_view prefix = std::string_view(text).substr(0, cut);
        const std::string shown = StripMarkup(prefix);
        EXPECT_EQ(plain.compare(0, shown.size(), shown), 0)
            << "cut at " << cut << " shows \"" << shown << "\"";
        const int count = CountVisibleCodePoints(prefix);
        // A character of a symbol adds nothing and a visible one adds exactly one, so the count
        // neither jumps nor falls back.
        EXPECT_TRUE(count == previous || count == previous + 1) << "cut at " << cut;
        previous = count;
        if (cut >= text.size()) break;
    }
    EXPECT_EQ(previous, Utf8::Count(plain));
}

TEST(Markup, VisiblePrefixBytesShowsExactlyThatManyCodePoints) {
    const std::string text = "[ff0000]안녕[-]ab[b]c";
    const int total = CountVisibleCodePoints(text);
    ASSERT_EQ(total, 5);
    EXPECT_EQ(VisiblePrefixBytes(text, 0), 0u);
    // The symbol before the first visible character is part of the prefix: 8 bytes of [ff0000] and
    // 3 of the syllable make 11.
    EXPECT_EQ(VisiblePrefixBytes(text, 1), std::string("[ff0000]안").size());
    for (int n = 0; n <= total; ++n) {
        EXPECT_EQ(CountVisibleCodePoints(std::string_view(text).substr(0, VisiblePrefixBytes(text, n))), n)
            << n;
    }
    // Asking for more than there is, 8 of 5, gives the whole text.
    EXPECT_EQ(VisiblePrefixBytes(text, total + 3), text.size());
}

}  // namespace
