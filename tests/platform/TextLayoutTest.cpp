/*
 * Checks how marked-up text becomes wrapped, placed lines and textured quads, and how glyphs are
 * packed into atlas pages. Text goes through Lay, which parses it into runs and has
 * TextLayout::Build turn these into lines and quads with glyphs from a FontLibrary;
 * AppendTextGeometry then sorts the quads into batches by page. The TextLayoutTtf cases share one
 * library with real faces, so they compare widths with measured advances. The other layout cases
 * use fake fonts with round advances and can state exact positions. Glyphs enter the atlas when
 * first requested, so cases that count pages or rasteriser calls build a library of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FakeGlyphs.h"
#include "TestSupport.h"
#include "platform/font.h"
#include "platform/markup.h"
#include "platform/sdl/SdlFontRasterizer.h"
#include "platform/textlayout.h"
#include "platform/utf8.h"

using namespace Quillmoth;
using Testing::MakeFakeFonts;

namespace {

// Stands for "no width limit" in the wrapping table, where std::isinf turns it into ResizeFreely;
// only newlines break such a line.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The text is read as markup, so square brackets in a sample can act as tags. With the default
// TopLeft pivot the box extends right and down from the origin, which makes baselines negative. A
// box side that the overflow mode works out itself can be passed as 0.
TextLayoutResult Lay(FontLibrary& fonts, std::string_view text, TextSettings s, Vec2 box,
                     Pivot pivot = Pivot::TopLeft) {
    std::vector<MarkupRun> runs;
    ParseMarkup(text, runs);
    TextLayout layout;
    TextLayoutResult out;
    layout.Build(runs, s, box, pivot, fonts, out);
    return out;
}

// The text of each line, from the visible code points.
std::vector<std::string> LineTexts(const TextLayoutResult& r, std::string_view markedUp) {
    // Lines are recorded as code point ranges, not bytes, so the text is decoded before it is cut:
    // a Hangul syllable is one code point but three bytes in UTF-8. Markup must be stripped first,
    // or the tags would shift the indexes.
    std::u32string cps = Utf8::Decode(StripMarkup(markedUp));
    // Carriage returns are removed because the line indexes are taken to count without them.
    // Newlines stay in and do count: in "ab\ncd" the second line starts at index 3.
    cps.erase(std::remove(cps.begin(), cps.end(), U'\r'), cps.end());
    std::vector<std::string> lines;
    for (const TextLine& l : r.lines) {
        lines.push_back(Utf8::Encode(std::u32string_view(cps).substr(static_cast<size_t>(l.firstCodePoint),
                                                                     static_cast<size_t>(l.codePoints))));
    }
    return lines;
}

// An empty line still gets its separator, so "a", "" and "b" give "a||b" and a lost blank line
// shows up in the comparison.
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "|" : "") + parts[i];
    return out;
}

// Splits at spaces and skips the empty pieces between neighbouring ones. For "a  b" the first find
// gives "a", the second an empty piece at index 2, and the third finds no space and takes the
// rest, "b".
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t p = 0;
    while (p < text.size()) {
        const size_t q = text.find(' ', p);
        const std::string w = text.substr(p, q == std::string::npos ? std::string::npos : q - p);
        if (!w.empty()) words.push_back(w);
        if (q == std::string::npos) break;
        p = q + 1;
    }
    return words;
}

// Leaves the other settings at their defaults; callers change alignment, spacing or maxLines on
// the returned copy.
TextSettings Sized(int size, TextOverflow overflow) {
    TextSettings s;
    s.fontSize = size;
    s.overflow = overflow;
    return s;
}

// ---- wrapping with the installed fonts ----------------------------------------------------------

class TextLayoutTtf : public ::testing::Test {
protected:
    // One library serves the whole suite, so the faces are not set up again for each case. Its
    // glyphs and its record of warnings therefore carry over from one case to the next.
    static void SetUpTestSuite() { s_Fonts = std::make_shared<FontLibrary>(CreateTtfRasterizer()); }
    // Releases the library when the suite ends instead of leaving it to the destruction of statics
    // at program exit.
    static void TearDownTestSuite() { s_Fonts.reset(); }
    // Sums the plain advances at the regular weight, without character spacing. The loop has no
    // increment because DecodeNext moves p past the code point it reads.
    float Advance(std::string_view text, int size) {
        const FontHandle f = s_Fonts->Get("Default", size, false);
        float w = 0.0f;
        for (size_t p = 0; p < text.size();)
            w += s_Fonts->GetGlyph(f, Utf8::DecodeNext(text, p)).advance;
        return w;
    }
    static std::shared_ptr<FontLibrary> s_Fonts;
};
std::shared_ptr<FontLibrary> TextLayoutTtf::s_Fonts;

TEST_F(TextLayoutTtf, WrapsKoreanEnglishAndRussianWithinTheWidth) {
    struct Case {
        const char* name;
        const char* text;
        float width;
        bool wordsIntact;  // breaks only at spaces (no wide script)
    };
    const Case cases[] = {
        {"English", "The quick brown fox jumps over the lazy dog and keeps running far away", 220.0f, true},
        {"Russian", "Съешь же ещё этих мягких французских булок да выпей же чаю", 220.0f, true},
        {"Korean", "옛날 옛적에 깊은 산속 작은 마을에 마음씨 고운 소녀가 살았습니다", 200.0f, false},
    };
    constexpr int kSize = 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayoutResult r =
            Lay(*s_Fonts, c.text, Sized(kSize, TextOverflow::ResizeHeight), {c.width, 0.0f});
        const std::vector<std::string> lines = LineTexts(r, c.text);
        // With fewer than three lines the sample would hardly exercise wrapping, so a face with
        // much narrower glyphs fails here instead of passing unnoticed.
        ASSERT_GE(lines.size(), 3u) << Join(lines);
        // The 0.01 allows for rounding in sums of fractional advances.
        for (const TextLine& l : r.lines)
            EXPECT_LE(l.width, c.width + 0.01f) << Join(lines);
        EXPECT_LE(r.printedSize.x, c.width + 0.01f);
        // The height is expected to be exactly 24 units a line, whatever lineSkip the face
        // reports.
        EXPECT_FLOAT_EQ(r.printedSize.y, static_cast<float>(lines.size() * kSize));
        EXPECT_EQ(r.boxSize, Vec2(c.width, r.printedSize.y)) << "the height follows the text";
        // Every word survives (split or not), in order, with nothing added.
        std::string joined, original = c.text;
        for (const std::string& l : lines)
            joined += l;
        // Spaces at a break are dropped by the layout, so they are taken out of both strings
        // before comparing; otherwise each wrapped line would appear to have lost a character.
        original.erase(std::remove(original.begin(), original.end(), ' '), original.end());
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        EXPECT_EQ(joined, original);
        // Greedy: what starts the next line would not have fitted on this one.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            // The smallest piece that could have moved up is the first word for English and
            // Russian, but a single syllable for Korean. A space is added in both cases, so after
            // a break inside a Korean word, where no space was dropped, the bound is looser by
            // that space.
            const std::string& next = lines[i + 1];
            const std::string firstPiece = c.wordsIntact ? next.substr(0, next.find(' '))
                                                         : Utf8::Encode(Utf8::Decode(next).substr(0, 1));
            EXPECT_GT(r.lines[i].width + Advance(" ", kSize) + Advance(firstPiece, kSize), c.width)
                << "line " << i << " could have taken \"" << firstPiece << "\"";
        }
        if (c.wordsIntact) {
            std::vector<std::string> fromLines;
            for (const std::string& l : lines) {
                for (const std::string& w : Words(l))
                    fromLines.push_back(w);
            }
            // Compares word lists, which catches a split that the joined text above cannot: "qu"
            // and "ick" on two lines would join correctly but give two words here.
            EXPECT_EQ(fromLines, Words(c.text)) << "no word was split: " << Join(lines);
        }
    }
}

TEST_F(TextLayoutTtf, KoreanBreaksBetweenSyllables) {
    // "마음씨" does not fit after "옛날옛적에 " at this width, but its first syllable does.
    const std::string text = "옛날옛적에 마음씨";
    // The width is measured from the face in use, not written as a number, so the case holds for
    // other fonts. The extra unit absorbs rounding and is too little to admit a second syllable.
    const float width = Advance("옛날옛적에 마", 24) + 1.0f;
    const TextLayoutResult r = Lay(*s_Fonts, text, Sized(24, TextOverflow::ResizeHeight), {width, 0.0f});
    EXPECT_EQ(Join(LineTexts(r, text)), "옛날옛적에 마|음씨");
}

TEST_F(TextLayoutTtf, FacesCoverTheGameScriptsAndFallBackForMissingCodePoints) {
    const FontHandle regular = s_Fonts->Get("Default", 28, false);
    // Hangul, Latin, Cyrillic, Hiragana and Han are sampled, plus U+FFFD, the replacement
    // character. A page of 0 or more means the glyph has a picture in the atlas; -1 means it has
    // none.
    for (char32_t cp : {U'가', U'A', U'Ж', U'あ', U'漢', char32_t{0xFFFD}}) {
        const Glyph& g = s_Fonts->GetGlyph(regular, cp);
        EXPECT_GE(g.page, 0) << "U+" << std::hex << static_cast<uint32_t>(cp);
        EXPECT_GT(g.width, 0.0f);
        EXPECT_GT(g.advance, 0.0f);
    }
    const FontMetrics& m = s_Fonts->Metrics(regular);
    EXPECT_GT(m.ascent, 0.0f);
    EXPECT_GT(m.descent, 0.0f);
    // One unit of tolerance lets a face round its three metrics separately.
    EXPECT_GE(m.lineSkip, m.ascent + m.descent - 1.0f);
    // Bold is a font of its own with its own handle and atlas entries, so the same letter must
    // have a different uv rectangle there.
    const FontHandle bold = s_Fonts->Get("Default", 28, true);
    EXPECT_NE(bold, regular);
    EXPECT_GE(s_Fonts->GetGlyph(bold, U'W').advance, s_Fonts->GetGlyph(regular, U'W').advance);
    EXPECT_NE(s_Fonts->GetGlyph(bold, U'W').uv, s_Fonts->GetGlyph(regular, U'W').uv);
}

// The warning belongs to the name, not to the name and size: 20 and 30 are asked for and one line
// is expected. As the library is shared, another case that asked for "NoSuchFont" earlier could
// use up that warning and leave the count at 0.
TEST_F(TextLayoutTtf, UnknownFontNamesFallBackToDefaultWithOneWarning) {
    Testing::LogCapture log;
    const FontHandle a = s_Fonts->Get("NoSuchFont", 20, false);
    const FontHandle b = s_Fonts->Get("NoSuchFont", 30, false);
    EXPECT_GE(s_Fonts->GetGlyph(a, U'가').page, 0);
    EXPECT_GE(s_Fonts->GetGlyph(b, U'A').page, 0);
    int warnings = 0;
    // Lines of any level are counted, but only those with the name in them, so other messages
    // logged meanwhile do not matter.
    for (const auto& [level, text] : log.m_Lines)
        warnings += text.find("NoSuchFont") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// ---- exact wrapping with round-number glyphs (size 20: letters 10, wide 20, space 5) -----------

TEST(TextLayoutWrap, BreaksWhereTheRulesAllow) {
    struct Case {
        const char* name;
        const char* text;
        float width;
        const char* lines;  // joined by '|'
    };
    const Case cases[] = {
        {"wide script breaks between any characters", "가나다라마바", 50.0f, "가나|다라|마바"},
        {"closing punctuation does not start a line", "가나.", 40.0f, "가|나."},
        {"opening punctuation does not end a line", "가「나", 40.0f, "가|「나"},
        {"brackets stay with their words", "「가나」다", 40.0f, "「가|나」|다"},
        {"breaks at a space, which is dropped", "aaaa bbbb", 60.0f, "aaaa|bbbb"},
        {"several spaces at a break are dropped", "aaaa   bbbb", 60.0f, "aaaa|bbbb"},
        {"a word longer than the line is split", "Supercalifragilistic", 100.0f, "Supercalif|ragilistic"},
        {"Latin then Hangul breaks at the space", "hello 세계", 60.0f, "hello|세계"},
        {"explicit newlines", "ab\ncd", kInf, "ab|cd"},
        {"an empty line between newlines", "a\n\nb", kInf, "a||b"},
        {"leading spaces of a paragraph stay", "  ab", kInf, "  ab"},
    };
    auto fonts = MakeFakeFonts();
    for (const Case& c : cases) {
        const TextOverflow mode =
            std::isinf(c.width) ? TextOverflow::ResizeFreely : TextOverflow::ResizeHeight;
        const TextLayoutResult r = Lay(*fonts, c.text, Sized(20, mode), {c.width, 0.0f});
        EXPECT_EQ(Join(LineTexts(r, c.text)), c.lines) << c.name;
        for (const TextLine& l : r.lines)
            EXPECT_LE(l.width, c.width) << c.name;
    }
}

// The whole text needs 40 + 5 + 40 = 85 units, so it breaks at 60. The first line must report 40,
// not 45, or centred and right-aligned lines would sit off by the dropped space.
TEST(TextLayoutWrap, LineWidthLeavesOutTheDroppedSpaces) {
    auto fonts = MakeFakeFonts();
    const TextLayoutResult r = Lay(*fonts, "aaaa bbbb", Sized(20, TextOverflow::ResizeHeight), {60.0f, 0.0f});
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_FLOAT_EQ(r.lines[0].width, 40.0f);
    EXPECT_FLOAT_EQ(r.printedSize.x, 40.0f);
}

TEST(TextLayoutWrap, CharacterSpacingCountsBetweenCharacters) {
    auto fonts = MakeFakeFonts();
    TextSettings s = Sized(20, TextOverflow::ResizeFreely);
    s.spacing = {3.0f, 0.0f};
    const TextLayoutResult r = Lay(*fonts, "abc", s, {});
    EXPECT_FLOAT_EQ(r.printedSize.x, 36.0f);  // 3 * 10 + 2 * 3
    ASSERT_EQ(r.quads.size(), 3u);
    // From the first glyph to the third there are two steps of 10 + 3. The inset of the glyph box
    // cancels out, as it is the same for both.
    EXPECT_FLOAT_EQ(r.quads[2].bl.x - r.quads[0].bl.x, 26.0f);
}

// ---- placement ---------------------------------------------------------------------------------

TEST(TextLayoutPlace, AlignsLinesAndPlacesTheBlockByPivot) {
    struct Case {
        Pivot pivot;
        TextAlignment alignment;
        float left0, left1;          // x of each line's start
        float baseline0, baseline1;  // y of each baseline
    };
    // Box 100 by 100; lines of 20 and 40 units, 20 tall, baseline 16 below each line's top.
    const Case cases[] = {
        {Pivot::TopLeft, TextAlignment::Automatic, 0.0f, 0.0f, -16.0f, -36.0f},
        {Pivot::Center, TextAlignment::Center, -10.0f, -20.0f, 4.0f, -16.0f},
        {Pivot::BottomRight, TextAlignment::Automatic, -20.0f, -40.0f, 24.0f, 4.0f},
        {Pivot::Left, TextAlignment::Right, 80.0f, 60.0f, 4.0f, -16.0f},
        {Pivot::Top, TextAlignment::Left, -50.0f, -50.0f, -16.0f, -36.0f},
    };
    auto fonts = MakeFakeFonts();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pivot));
        TextSettings s = Sized(20, TextOverflow::ClampContent);
        s.alignment = c.alignment;
        const TextLayoutResult r = Lay(*fonts, "aa\nbbbb", s, {100.0f, 100.0f}, c.pivot);
        ASSERT_EQ(r.lines.size(), 2u);
        EXPECT_FLOAT_EQ(r.lines[0].left, c.left0);
        EXPECT_FLOAT_EQ(r.lines[1].left, c.left1);
        EXPECT_FLOAT_EQ(r.lines[0].baseline, c.baseline0);
        EXPECT_FLOAT_EQ(r.lines[1].baseline, c.baseline1);
        // The first glyph box: one unit in from the pen, standing on the baseline, 14 tall.
        const TextQuad& q = r.quads[0];
        // The fake glyph is 8 wide, so its box runs from 1 to 9 after the pen.
        EXPECT_EQ(q.bl, Vec2(c.left0 + 1.0f, c.baseline0));
        EXPECT_EQ(q.tr, Vec2(c.left0 + 9.0f, c.baseline0 + 14.0f));
    }
}

// ---- overflow modes ----------------------------------------------------------------------------

TEST(TextLayoutOverflow, ResizeModesFollowTheText) {
    auto fonts = MakeFakeFonts();
    // Neither side of the given box counts in this mode: 500 by 7 becomes 3 * 10 by 20.
    TextLayoutResult r = Lay(*fonts, "abc", Sized(20, TextOverflow::ResizeFreely), {500.0f, 7.0f});
    EXPECT_EQ(r.printedSize, Vec2(30.0f, 20.0f));
    EXPECT_EQ(r.boxSize, r.printedSize);

    TextSettings s = Sized(20, TextOverflow::ResizeHeight);
    s.spacing = {0.0f, 4.0f};
    // Two words need 85 units and the box has 50, so each word gets a line. The height of 999 is
    // replaced by the computed one.
    r = Lay(*fonts, "aaaa bbbb cccc", s, {50.0f, 999.0f});
    EXPECT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.boxSize, Vec2(50.0f, 68.0f));  // 3 * 20 + 2 * 4

    // Empty text makes no line at all, not one empty line, so the printed height is 0 instead of
    // 20.
    r = Lay(*fonts, "", Sized(20, TextOverflow::ResizeFreely), {50.0f, 50.0f});
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.printedSize, Vec2(0.0f, 0.0f));
}

// Wrapping and scale are searched together. "aaaa bbbb cccc" is 130 wide on one line, which fits
// 100 at about 0.77; two lines in a box 20 tall would need 0.5, so one line wins. The 20-letter
// word is 200 wide and gets 0.5, although splitting it would have kept scale 1. With a limit of
// one line, 85 units must fit 60, about 0.71.
TEST(TextLayoutOverflow, ShrinkReducesTheScaleUntilTheTextFits) {
    struct Case {
        const char* name;
        const char* text;
        Vec2 box;
        int maxLines;
        float scale;  // expected, within the search precision
        size_t lines;
    };
    const Case cases[] = {
        {"one line too wide for a one-line box", "aaaa bbbb cccc", {100.0f, 20.0f}, 0, 100.0f / 130.0f, 1},
        {"a long word shrinks rather than splits", "Supercalifragilistic", {100.0f, 100.0f}, 0, 0.5f, 1},
        {"a line limit shrinks too", "aaaa bbbb", {60.0f, 100.0f}, 1, 60.0f / 85.0f, 1},
        {"text that fits keeps scale 1", "aaaa bbbb", {60.0f, 100.0f}, 0, 1.0f, 2},
        {"never below the minimum scale",
         "aaaa bbbb cccc dddd eeee ffff",
         {10.0f, 10.0f},
         0,
         kMinShrinkScale,
         0},
    };
    auto fonts = MakeFakeFonts();
    for (const Case& c : cases) {
        TextSettings s = Sized(20, TextOverflow::Shrink);
        s.maxLines = c.maxLines;
        const TextLayoutResult r = Lay(*fonts, c.text, s, c.box);
        // The bounds are uneven on purpose. A scale above the exact value would make the text
        // overflow, so only float rounding is allowed there, while the search may stop up to 0.002
        // below it.
        EXPECT_LE(r.scale, c.scale + 1e-5f) << c.name;
        EXPECT_GT(r.scale, c.scale - 0.002f) << c.name;
        // A line count of 0 marks the case held at the minimum scale, where the text does not fit
        // the box even so; the size checks would fail for it.
        if (c.lines > 0) {
            EXPECT_EQ(r.lines.size(), c.lines) << c.name;
            EXPECT_LE(r.printedSize.x, c.box.x + 0.01f) << c.name;
            EXPECT_LE(r.printedSize.y, c.box.y + 0.01f) << c.name;
        }
        EXPECT_EQ(r.boxSize, c.box) << c.name << ": the box keeps its size";
    }
}

TEST(TextLayoutOverflow, ShrunkGlyphsAreScaled) {
    auto fonts = MakeFakeFonts();
    const TextLayoutResult r =
        Lay(*fonts, "Supercalifragilistic", Sized(20, TextOverflow::Shrink), {100.0f, 100.0f});
    ASSERT_FALSE(r.quads.empty());
    // Both glyph height and line height must follow the scale; at about 0.5 they are near 7 and
    // 10.
    EXPECT_NEAR(r.quads[0].tl.y - r.quads[0].bl.y, 14.0f * r.scale, 1e-3f);
    EXPECT_NEAR(r.printedSize.y, 20.0f * r.scale, 1e-3f);
}

TEST(TextLayoutOverflow, ClampAndLineLimitDropLines) {
    auto fonts = MakeFakeFonts();
    // Two lines take 40 of the 45 units and a third would need 60, so it is dropped whole. The
    // printed height covers the kept lines only, while the box stays as given.
    TextLayoutResult r = Lay(*fonts, "a\nb\nc", Sized(20, TextOverflow::ClampContent), {100.0f, 45.0f});
    EXPECT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.droppedLines, 1);
    EXPECT_FLOAT_EQ(r.printedSize.y, 40.0f);
    EXPECT_EQ(r.boxSize, Vec2(100.0f, 45.0f));
    EXPECT_EQ(r.quads.size(), 2u) << "no quads of the dropped line";

    TextSettings s = Sized(20, TextOverflow::ResizeHeight);
    s.maxLines = 2;
    // Here the line limit drops the third line, not the box, whose height of 0 is ignored and
    // becomes 2 * 20.
    r = Lay(*fonts, "a\nb\nc", s, {100.0f, 0.0f});
    EXPECT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.droppedLines, 1);
    EXPECT_FLOAT_EQ(r.boxSize.y, 40.0f);
}

// ---- styles and geometry -----------------------------------------------------------------------

TEST(TextLayoutGeometry, ItalicShearsAndBarsSpanTheirRun) {
    auto fonts = MakeFakeFonts();
    TextLayoutResult r = Lay(*fonts, "[i]a[/i]", Sized(20, TextOverflow::ResizeFreely), {});
    ASSERT_EQ(r.quads.size(), 1u);
    // The shear is 0.2 of the height above the baseline, so the top edge of a 14-unit glyph moves
    // 2.8 to the right. Both top corners move alike and the width is unchanged.
    EXPECT_FLOAT_EQ(r.quads[0].tl.x - r.quads[0].bl.x, 14.0f * 0.2f) << "the top leans right";
    EXPECT_FLOAT_EQ(r.quads[0].tr.x - r.quads[0].br.x, 14.0f * 0.2f);

    r = Lay(*fonts, "x[u]ab[/u][s]c[/s]", Sized(20, TextOverflow::ResizeFreely), {});
    // Bars come after the glyph quads, so they are found at indexes 4 and 5. The underline starts
    // after "x" at 10 and covers two letters to 30; the strike line covers "c" from 30 to 40. They
    // span full advances, not the narrower glyph boxes.
    ASSERT_EQ(r.quads.size(), 6u);  // four glyphs, an underline, a strike line
    const float baseline = r.lines[0].baseline, left = r.lines[0].left;
    const TextQuad& under = r.quads[4];
    EXPECT_FLOAT_EQ(under.bl.x, left + 10.0f);
    EXPECT_FLOAT_EQ(under.br.x, left + 30.0f);
    EXPECT_LT(under.tl.y, baseline);
    // Bars sample the white patch in the atlas, so they can be drawn with the same texture as
    // text.
    EXPECT_EQ(under.uv, fonts->SolidUV());
    const TextQuad& strike = r.quads[5];
    EXPECT_FLOAT_EQ(strike.bl.x, left + 30.0f);
    EXPECT_FLOAT_EQ(strike.br.x, left + 40.0f);
    EXPECT_GT(strike.bl.y, baseline);
    EXPECT_LT(strike.tl.y, baseline + 14.0f);
}

TEST(TextLayoutGeometry, EffectsDrawOffsetCopiesUnderTheText) {
    struct Case {
        TextEffect effect;
        std::vector<Vec2> offsets;
    };
    const Case cases[] = {
        {TextEffect::None, {}},
        {TextEffect::Shadow, {{2, -3}}},
        {TextEffect::Outline4, {{-2, -3}, {2, -3}, {-2, 3}, {2, 3}}},
        {TextEffect::Outline, {{-2, 0}, {2, 0}, {0, -3}, {0, 3}, {-2, -3}, {2, -3}, {-2, 3}, {2, 3}}},
    };
    auto fonts = MakeFakeFonts();
    // The colour is red for "ab", [-] ends it, and [c] makes the following green ignore the tint's
    // RGB. The last glyph thus shows both treatments next to the red ones.
    const TextLayoutResult r =
        Lay(*fonts, "[ff0000]ab[-][c][00ff00]c", Sized(20, TextOverflow::ResizeFreely), {});
    ASSERT_EQ(r.quads.size(), 3u);
    const Color tint{0.5f, 0.5f, 0.5f, 0.8f};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        TextEffectSettings fx{c.effect, Color{0.1f, 0.2f, 0.3f, 0.5f}, {2.0f, 3.0f}};
        Geometry g;
        AppendTextGeometry(r, *fonts, tint, fx, g);
        ASSERT_EQ(g.Batches().size(), 1u);
        const Geometry::Batch& b = g.Batches()[0];
        EXPECT_EQ(b.texture, fonts->Page(0));
        const size_t copies = c.offsets.size();
        // Each copy repeats all three quads at four vertices. The full outline has 8 copies, so (8
        // + 1) * 3 * 4 = 108 vertices.
        ASSERT_EQ(b.vertices.size(), (copies + 1) * 3 * 4);
        for (size_t e = 0; e < copies; ++e) {
            for (size_t q = 0; q < 3; ++q) {
                // Copies are stored one after another, each with its quads in text order, and the
                // bottom-left corner is the first of a quad's four vertices.
                const Geometry::Vertex& v = b.vertices[(e * 3 + q) * 4];  // bottom-left corner
                EXPECT_EQ(v.position, r.quads[q].bl + c.offsets[e]);
                // Copies take the effect colour, not the markup colour, and only the tint's alpha:
                // 0.5 * 0.8 = 0.4. A faded text thus fades its shadow too.
                EXPECT_EQ(v.color, Color(0.1f, 0.2f, 0.3f, 0.5f * 0.8f));
            }
        }
        const size_t main = copies * 3 * 4;
        EXPECT_EQ(b.vertices[main].position, r.quads[0].bl) << "the text itself comes last, unshifted";
        EXPECT_EQ(b.vertices[main].color, Color(0.5f, 0.0f, 0.0f, 0.8f)) << "markup colour times tint";
        // Eight vertices on is the third quad, the "c". The tint's RGB would have halved its
        // green, but its alpha of 0.8 still applies.
        EXPECT_EQ(b.vertices[main + 8].color, Color(0.0f, 1.0f, 0.0f, 0.8f)) << "[c] keeps its RGB";
    }
}

TEST(TextLayoutGeometry, GlyphsOfOnePageShareABatch) {
    auto fonts = MakeFakeFonts(nullptr, 64);  // about 18 glyphs per page
    std::string text;
    for (char c = 'A'; c <= 'Z'; ++c)
        text += c;
    // The text visits the pages in the order 0, 1, 0, 1, so starting a batch at each change of
    // page would give more than the four expected.
    text += text;  // the second half reuses glyphs of both pages
    const TextLayoutResult r = Lay(*fonts, text, Sized(20, TextOverflow::ResizeFreely), {});
    ASSERT_EQ(fonts->PageCount(), 2);
    Geometry g;
    AppendTextGeometry(r, *fonts, Color(), TextEffectSettings{TextEffect::Shadow}, g);
    // Shadows and text on one page stay apart although they share a texture. Merged, the shadows
    // of page 1 would be drawn after the text of page 0 and could cover it.
    ASSERT_EQ(g.Batches().size(), 4u) << "shadows on each page, then text on each page";
    EXPECT_EQ(g.Batches()[0].texture, fonts->Page(0));
    EXPECT_EQ(g.Batches()[1].texture, fonts->Page(1));
    EXPECT_EQ(g.Batches()[2].texture, fonts->Page(0));
    EXPECT_EQ(g.Batches()[3].texture, fonts->Page(1));
    size_t vertices = 0;
    for (const Geometry::Batch& b : g.Batches())
        vertices += b.vertices.size();
    // The 52 letters give 52 quads, drawn once as shadow and once as text: 416 vertices.
    EXPECT_EQ(vertices, r.quads.size() * 4 * 2);
}

// ---- the glyph atlas ---------------------------------------------------------------------------

TEST(FontAtlas, RasterisesOnceAndStartsNewPagesWithoutOverlap) {
    int calls = 0;
    auto fonts = MakeFakeFonts(&calls, 64);  // room for about 18 boxes of 8 by 14 per page
    const FontHandle f = fonts->Get("Default", 20, false);
    std::vector<const Glyph*> glyphs;
    for (char32_t cp = U'A'; cp < U'A' + 40; ++cp)
        glyphs.push_back(&fonts->GetGlyph(f, cp));
    // A second pass must return the very same addresses. This shows that lookups hit the cache and
    // that references handed out earlier stay valid while glyphs and pages are added.
    for (char32_t cp = U'A'; cp < U'A' + 40; ++cp)
        EXPECT_EQ(&fonts->GetGlyph(f, cp), glyphs[cp - U'A']);
    EXPECT_EQ(calls, 40) << "each glyph is rasterised once";
    EXPECT_GE(fonts->PageCount(), 2);
    const float px = 64.0f;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = *glyphs[i];
        ASSERT_GE(g.page, 0);
        const Texture& page = *fonts->Page(g.page);
        // uv values are fractions of the 64-pixel page; rounding keeps a float slightly under a
        // whole number from landing one pixel short.
        const int x = static_cast<int>(std::lround(g.uv.x * px)),
                  y = static_cast<int>(std::lround(g.uv.y * px));
        EXPECT_EQ(page.GetPixel(x, y), Color(1, 1, 1, 1)) << "white ink";
        // The ink is 8 by 14, so (7, 13) is its last pixel and column 8 is already gutter. The
        // gutter keeps filtered sampling from picking up a neighbouring glyph.
        EXPECT_EQ(page.GetPixel(x + 7, y + 13), Color(1, 1, 1, 1));
        EXPECT_EQ(page.GetPixel(x - 1, y).a, 0.0f) << "a transparent gutter";
        EXPECT_EQ(page.GetPixel(x + 8, y + 13).a, 0.0f);
        for (size_t j = 0; j < i; ++j) {
            const Glyph& h = *glyphs[j];
            // Glyphs on different pages may have the same coordinates, so only pairs on one page
            // are compared.
            if (h.page != g.page) continue;
            // Two rectangles are apart if one ends before the other begins on either axis;
            // touching edges count as apart.
            const bool apart = g.uv.x >= h.uv.x + h.uv.w || h.uv.x >= g.uv.x + g.uv.w ||
                               g.uv.y >= h.uv.y + h.uv.h || h.uv.y >= g.uv.y + g.uv.h;
            EXPECT_TRUE(apart) << "glyphs " << i << " and " << j << " overlap";
        }
    }
    const Rect solid = fonts->SolidUV();
    EXPECT_EQ(fonts->Page(0)->GetPixel(static_cast<int>(solid.x * px), static_cast<int>(solid.y * px)),
              Color(1, 1, 1, 1));
}

TEST(FontAtlas, WithoutABackendTextIsEmptyAndWarnsOnce) {
    // The capture comes before the library so that a warning from its constructor would be counted
    // too.
    Testing::LogCapture log;
    FontLibrary fonts(nullptr);
    const FontHandle f = fonts.Get("Default", 20, false);
    fonts.Get("Default", 30, false);
    // A page of -1 tells callers there is nothing to draw. The ascent stays positive all the same,
    // so layout code still gets usable metrics.
    EXPECT_EQ(fonts.GetGlyph(f, U'a').page, -1);
    EXPECT_GT(fonts.Metrics(f).ascent, 0.0f);
    // Two sizes and a glyph are requested, yet one warning is expected in total.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
