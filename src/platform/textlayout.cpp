/*
 * Turns styled text runs into positioned glyph and bar quads, then copies such quads into drawable
 * geometry. Build drives the layout: Collect flattens the runs into m_Items, Wrap cuts those items
 * into m_Lines, and Place turns the kept lines into quads. Both scratch vectors are shared state,
 * so Wrap needs a finished Collect, and Place needs m_Lines as left by the last Wrap and the
 * trimming after it. Widths stay in scale-1 units until Place and the printed size apply the
 * scale. AppendTextGeometry works later from the result and the font atlas pages alone.
 */
#include "platform/textlayout.h"

#include <climits>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/utf8.h"

namespace Quillmoth {

namespace {

// Without this slack, rounding in the summed advances could wrap a line whose box was set to
// exactly its own printed width.
constexpr float kFitSlack = 0.01f;      // units a line may exceed the box by and still fit
constexpr float kItalicShear = 0.2f;    // x shift per unit of height above the baseline
constexpr float kUnderlineDrop = 0.1f;  // underline top below the baseline, in ems
constexpr float kStrikeRise = 0.32f;    // strike line centre above the baseline, in ems
// The searched range is 0.3 to 1, so ten halvings leave the result within about 0.7 / 1024, or
// 0.0007, of the largest scale that fits.
constexpr int kShrinkSteps = 10;        // halvings of the shrink search (1/1000 of the range)

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Closing punctuation: never the first character of a wrapped line.
constexpr std::u32string_view kNoLineStart =
    U")]},.!?:;%'\"\u2019\u201D\u2025\u2026\u00B7\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017"
    U"\u3019\u301C\u30FB\u30FC\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF5E\uFF63";
// Opening punctuation: never the last character of a wrapped line.
constexpr std::u32string_view kNoLineEnd =
    U"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\uFF08\uFF3B\uFF5B\uFF62";

bool NoLineStart(char32_t c) {
    return kNoLineStart.find(c) != std::u32string_view::npos;
}
bool NoLineEnd(char32_t c) {
    return kNoLineEnd.find(c) != std::u32string_view::npos;
}

// Returns the share of the free width that goes to the left of a line: with a box of 100, a line
// of 60 and a factor of 0.5, the line starts 20 from the left edge.
float AlignFactor(TextAlignment a, Vec2 pivot) {
    switch (a) {
        case TextAlignment::Left:
            return 0.0f;
        case TextAlignment::Center:
            return 0.5f;
        case TextAlignment::Right:
            return 1.0f;
        case TextAlignment::Automatic:
            break;
    }
    return pivot.x;
}

}  // namespace

// The ranges also take in the ideographic space and CJK punctuation, so a caller deciding on
// breaks has to test spaces and the two punctuation lists first, as canBreakBefore in Wrap does.
bool IsWideScript(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||  // Hangul Jamo
           (c >= 0x2E80 && c <= 0x2FDF) ||  // CJK radicals
           (c >= 0x3000 && c <= 0x30FF) ||  // CJK punctuation, Hiragana, Katakana
           (c >= 0x3130 && c <= 0x318F) ||  // Hangul compatibility Jamo
           (c >= 0x3190 && c <= 0x9FFF) ||  // CJK strokes, enclosed, compatibility, ideographs
           (c >= 0xA960 && c <= 0xA97F) ||  // Hangul Jamo extended A
           (c >= 0xAC00 && c <= 0xD7FF) ||  // Hangul syllables, Jamo extended B
           (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // ideograph extensions
}

// An item's index in m_Items is the code point number that quads and lines report later, so
// skipping or adding an item here shifts what a typewriter reveals.
void TextLayout::Collect(const std::vector<MarkupRun>& runs, const TextSettings& s, FontLibrary& fonts) {
    m_Items.clear();
    const FontHandle regular = fonts.Get(s.font, s.fontSize, false);
    FontHandle bold = -1;
    for (size_t r = 0; r < runs.size(); ++r) {
        const MarkupRun& run = runs[r];
        // The bold face is requested at the first bold run only, so text without bold never asks
        // the font library for it.
        if (run.bold && bold < 0) bold = fonts.Get(s.font, s.fontSize, true);
        const FontHandle font = run.bold ? bold : regular;
        const std::string_view text = run.text;
        for (size_t p = 0; p < text.size();) {
            const char32_t cp = Utf8::DecodeNext(text, p);
            // Dropping the carriage return makes "\r\n" count as one line break and one code
            // point.
            if (cp == '\r') continue;
            Item item;
            item.cp = cp;
            item.run = static_cast<int>(r);
            if (cp != '\n') {
                // A tab borrows the glyph and advance of a space, while item.cp keeps the tab so
                // IsSpace still recognises it. The glyph pointer is read again in Place, so it has
                // to stay valid while later glyphs are fetched.
                item.glyph = &fonts.GetGlyph(font, cp == '\t' ? U' ' : cp);
                item.advance = item.glyph->advance;
            }
            m_Items.push_back(item);
        }
    }
}

// Spacing goes between items, not after the last: three items of 10 with spacing 2 measure 34. An
// empty range returns early, since the gap count would otherwise be -1.
float TextLayout::RangeWidth(int begin, int end, float spacingX) const {
    if (end <= begin) return 0.0f;
    float w = spacingX * static_cast<float>(end - begin - 1);
    for (int i = begin; i < end; ++i)
        w += m_Items[static_cast<size_t>(i)].advance;
    return w;
}

// Greedy single pass: items join the current line until one does not fit, then the line ends at
// the latest allowed break or, lacking one, right before that item. It reads m_Items without
// changing them, so Build can call it repeatedly with different widths.
bool TextLayout::Wrap(float maxWidth, float spacingX) {
    m_Lines.clear();
    // Set only when a forced split falls between two characters that are both outside the wide
    // scripts. A forced split beside a CJK character, held together by the punctuation rules, does
    // not count, so Shrink may still accept that scale.
    bool splitWord = false;
    const int n = static_cast<int>(m_Items.size());
    const auto cpAt = [&](int i) { return m_Items[static_cast<size_t>(i)].cp; };
    const auto push = [&](int b, int e) {
        // A line holding only spaces shrinks to an empty range but is still pushed, so it keeps
        // its height.
        while (e > b && IsSpace(cpAt(e - 1)))
            --e;  // spaces at a break are not printed
        m_Lines.push_back({b, e, RangeWidth(b, e, spacingX)});
    };
    // Reads item i - 1, so i must be at least 1; the caller's i > lineStart test ensures that.
    const auto canBreakBefore = [&](int i) {
        const char32_t prev = cpAt(i - 1), cur = cpAt(i);
        if (IsSpace(cur)) return false;  // the break goes before the next word, after the spaces
        // Tested before the punctuation lists: after a space a break is allowed even in front of
        // closing punctuation.
        if (IsSpace(prev)) return true;
        if (NoLineStart(cur) || NoLineEnd(prev)) return false;
        return IsWideScript(prev) || IsWideScript(cur);
    };
    int lineStart = 0;
    int breakAt = -1;    // the last item a line may start with, or -1
    float width = 0.0f;  // printed width of [lineStart, i)
    for (int i = 0; i < n; ++i) {
        const char32_t cp = cpAt(i);
        if (cp == '\n') {
            push(lineStart, i);
            // The newline item belongs to neither line. "a\n\nb" gives three lines, the middle one
            // empty.
            lineStart = i + 1, breakAt = -1, width = 0.0f;
            continue;
        }
        // Recorded before the overflow test, so the item that overflows can itself begin the next
        // line.
        if (i > lineStart && canBreakBefore(i)) breakAt = i;
        const float advance = m_Items[static_cast<size_t>(i)].advance;
        // The first item of a line carries no spacing before it, so the step must be worked out
        // again whenever lineStart moves. The loop below may break twice for one item: once at
        // breakAt, and again if the carried-over part still leaves no room.
        float step = advance + (i > lineStart ? spacingX : 0.0f);
        // Spaces never start a new line: they hang past the edge and are dropped at the break.
        while (!IsSpace(cp) && i > lineStart && width + step > maxWidth + kFitSlack) {
            if (breakAt > lineStart) {
                // With advances of 10, no spacing and a width of 50, "ab cdefgh" overflows at "e":
                // the line "ab" is pushed, and "cd" carries over with width 20. At "h" no break is
                // left, so "cdefg" is split off and "h" starts a third line.
                push(lineStart, breakAt);
                lineStart = breakAt;
                width = RangeWidth(lineStart, i, spacingX);
            } else {
                // No place to break: the word is longer than the line and is split here.
                if (!IsWideScript(cp) && !IsWideScript(cpAt(i - 1))) splitWord = true;
                // The loop condition i > lineStart leaves at least one item on the pushed line, so
                // even a width of 0 makes progress.
                push(lineStart, i);
                lineStart = i;
                width = 0.0f;
            }
            breakAt = -1;
            step = advance + (i > lineStart ? spacingX : 0.0f);
        }
        width += step;
    }
    // Text ending in a newline gets a final empty line here, while empty text gets no line at all.
    if (n > 0) push(lineStart, n);
    return splitWord;
}

void TextLayout::Build(const std::vector<MarkupRun>& runs, const TextSettings& s, Vec2 box, Pivot pivot,
                       FontLibrary& fonts, TextLayoutResult& out) {
    out.quads.clear();
    out.lines.clear();
    out.droppedLines = 0;
    Collect(runs, s, fonts);

    // Line metrics come from the regular face even for bold runs, so one line keeps one baseline.
    const FontHandle regular = fonts.Get(s.font, s.fontSize, false);
    const FontMetrics& metrics = fonts.Metrics(regular);
    const float em = static_cast<float>(fonts.PixelSize(regular));
    // The 0.8 stands in when the face reports no height, which would otherwise divide by zero. An
    // ascent of 15 with a descent of 5 gives 0.75.
    const float ascentShare =
        metrics.ascent + metrics.descent > 0.0f ? metrics.ascent / (metrics.ascent + metrics.descent) : 0.8f;
    const float spacingX = s.spacing.x, spacingY = s.spacing.y;
    // Three lines at em 24 with spacing 4 are 80 high. Zero lines is a separate case because lines
    // - 1 would wrap around as an unsigned number.
    const auto heightOf = [&](size_t lines) {
        return lines == 0 ? 0.0f : static_cast<float>(lines) * em + static_cast<float>(lines - 1) * spacingY;
    };
    const float wrapWidth = std::max(box.x, 0.0f);
    constexpr float kNoLimit = std::numeric_limits<float>::infinity();

    float scale = 1.0f;
    switch (s.overflow) {
        case TextOverflow::ResizeFreely:
            Wrap(kNoLimit, spacingX);
            break;
        case TextOverflow::ResizeHeight:
        case TextOverflow::ClampContent:
            Wrap(wrapWidth, spacingX);
            break;
        case TextOverflow::Shrink: {
            // Instead of scaling each item, the box is divided by k: a box 100 wide at scale 0.5
            // wraps at 200 scale-1 units. Each call leaves m_Lines wrapped for the scale it tried.
            const auto fits = [&](float k) {
                const bool split = Wrap(wrapWidth / k, spacingX);
                const size_t n = m_Lines.size();
                return !split && (s.maxLines <= 0 || n <= static_cast<size_t>(s.maxLines)) &&
                       heightOf(n) * k <= box.y + kFitSlack;
            };
            if (!fits(1.0f)) {
                float lo = kMinShrinkScale, hi = 1.0f;
                // From here lo is a scale that fits and hi one that does not. The first probe is
                // 0.65; if it fits, the next is 0.825. When even the smallest scale fails, the
                // search is skipped and that scale is used anyway.
                if (fits(lo)) {
                    for (int step = 0; step < kShrinkSteps; ++step) {
                        const float mid = 0.5f * (lo + hi);
                        (fits(mid) ? lo : hi) = mid;
                    }
                }
                scale = lo;
                // The last probe may have been a scale that failed, so m_Lines has to be wrapped
                // again for the one chosen.
                Wrap(wrapWidth / scale, spacingX);
            }
            break;
        }
    }

    // The lines kept: the line limit, then (clamped boxes) the box height.
    size_t kept = m_Lines.size();
    // This can cut lines in Shrink mode too, when the smallest scale still leaves too many.
    if (s.maxLines > 0) kept = std::min(kept, static_cast<size_t>(s.maxLines));
    if (s.overflow == TextOverflow::ClampContent) {
        while (kept > 0 && heightOf(kept) > box.y + kFitSlack)
            --kept;
    }
    out.droppedLines = static_cast<int>(m_Lines.size() - kept);
    // Done before the widest line is sought, so a dropped line does not widen the printed size.
    m_Lines.resize(kept);

    float widest = 0.0f;
    for (const Range& r : m_Lines)
        widest = std::max(widest, r.width);
    out.scale = scale;
    out.printedSize = {widest * scale, heightOf(kept) * scale};
    switch (s.overflow) {
        case TextOverflow::ResizeFreely:
            out.boxSize = out.printedSize;
            break;
        case TextOverflow::ResizeHeight:
            out.boxSize = {box.x, out.printedSize.y};
            break;
        default:
            out.boxSize = box;
            break;
    }
    // Takes out.boxSize rather than box, because the pivot has to act on the size after the
    // overflow rule.
    Place(runs, s, out.boxSize, pivot, scale, ascentShare, fonts, out);
}

void TextLayout::Place(const std::vector<MarkupRun>& runs, const TextSettings& s, Vec2 box, Pivot pivot,
                       float scale, float ascentShare, FontLibrary& fonts, TextLayoutResult& out) const {
    const Vec2 o = PivotOffset(pivot);
    // Build measured the block with fonts.PixelSize, so both values must agree or the baselines
    // drift away from the printed height.
    const float em = static_cast<float>(std::clamp(s.fontSize, 1, FontLibrary::kMaxPixelSize));
    const float rectX = -o.x * box.x, rectTop = -o.y * box.y + box.y;
    // The free height is shared out by the pivot row. For a box 100 high, text 40 high and a
    // centred pivot, rectTop is 50 and blockTop is 50 - 0.5 * 60 = 20, so the text spans 20 to
    // -20.
    const float blockTop = rectTop - (1.0f - o.y) * (box.y - out.printedSize.y);
    const float align = AlignFactor(s.alignment, o);
    const bool snap = scale == 1.0f;
    const float spacingX = s.spacing.x * scale;
    const Rect solid = fonts.SolidUV();
    // Rounded at scale 1 and then scaled: em 24 gives 2, em 6 rounds to 0 and is raised to 1.
    const float barHeight = std::max(1.0f, std::round(em / 14.0f)) * scale;

    for (size_t k = 0; k < m_Lines.size(); ++k) {
        const Range& r = m_Lines[k];
        TextLine line;
        line.width = r.width * scale;
        line.firstCodePoint = r.begin;
        line.codePoints = r.end - r.begin;
        line.firstQuad = static_cast<int>(out.quads.size());
        // With em 20, line spacing 4, an ascent share of 0.8 and blockTop 0, the first baselines
        // are -16 and -40.
        line.baseline =
            blockTop - static_cast<float>(k) * (em + s.spacing.y) * scale - ascentShare * em * scale;
        line.left = rectX + align * (box.x - line.width);
        // Only the line origin is rounded. Glyphs stay on whole units as long as advances, offsets
        // and spacing are whole too.
        if (snap) line.baseline = std::round(line.baseline), line.left = std::round(line.left);

        float pen = line.left;
        for (int i = r.begin; i < r.end; ++i) {
            const Item& it = m_Items[static_cast<size_t>(i)];
            const MarkupRun& run = runs[static_cast<size_t>(it.run)];
            const Glyph* g = it.glyph;
            // An item without a quad still moves the pen below, which keeps the gap of a space.
            if (g && g->page >= 0 && !IsSpace(it.cp)) {
                const float x0 = pen + g->left * scale, x1 = x0 + g->width * scale;
                const float y1 = line.baseline + g->top * scale, y0 = y1 - g->height * scale;
                // The shear is measured from the baseline: a corner 10 above it moves 2 to the
                // right, one 2 below it moves 0.4 to the left. Advances are not affected.
                const float k0 = run.italic ? (y0 - line.baseline) * kItalicShear : 0.0f;
                const float k1 = run.italic ? (y1 - line.baseline) * kItalicShear : 0.0f;
                TextQuad q;
                q.bl = {x0 + k0, y0}, q.tl = {x0 + k1, y1}, q.tr = {x1 + k1, y1}, q.br = {x1 + k0, y0};
                q.uv = g->uv;
                q.page = g->page;
                q.color = run.color;
                q.ignoreTint = run.ignoreTint;
                q.codePoint = i;
                out.quads.push_back(q);
            }
            pen += it.advance * scale + spacingX;
        }

        // Underline and strike bars: one per stretch of items of one run.
        pen = line.left;
        // Walks the line a second time with the same pen arithmetic as the glyph loop, so the bars
        // meet the glyphs; a change to one loop must be made in both.
        for (int i = r.begin; i < r.end;) {
            const int runIndex = m_Items[static_cast<size_t>(i)].run;
            const MarkupRun& run = runs[static_cast<size_t>(runIndex)];
            const float start = pen;
            float end = pen;
            int last = i;
            for (; i < r.end && m_Items[static_cast<size_t>(i)].run == runIndex; ++i) {
                last = i;
                // The bar ends at the last advance, without the spacing after it: two items of 10
                // with spacing 2 give an end of 22 and a pen of 24.
                end = pen + m_Items[static_cast<size_t>(i)].advance * scale;
                pen = end + spacingX;
            }
            for (int bar = 0; bar < 2; ++bar) {
                if (!(bar == 0 ? run.underline : run.strike) || end <= start) continue;
                // The underline hangs below its top edge, while the strike bar is centred, hence
                // the added half height. At em 24 and scale 1 the strike centre is 7.68 above the
                // baseline and its top 8.68.
                const float top = bar == 0 ? line.baseline - kUnderlineDrop * em * scale
                                           : line.baseline + kStrikeRise * em * scale + barHeight * 0.5f;
                TextQuad q;
                q.bl = {start, top - barHeight}, q.tl = {start, top}, q.tr = {end, top},
                q.br = {end, top - barHeight};
                q.uv = solid;
                q.page = 0;
                q.color = run.color;
                q.ignoreTint = run.ignoreTint;
                // Using the last item means a partly revealed stretch shows no bar until its final
                // character is visible.
                q.codePoint = last;
                out.quads.push_back(q);
            }
        }
        line.quadCount = static_cast<int>(out.quads.size()) - line.firstQuad;
        out.lines.push_back(line);
    }
}

void AppendTextGeometry(const TextLayoutResult& layout, const FontLibrary& fonts, Color tint,
                        const TextEffectSettings& effect, Geometry& out, int visibleCodePoints) {
    if (tint.a <= 0.0f || layout.quads.empty() || visibleCodePoints == 0) return;
    const int visible = visibleCodePoints < 0 ? INT_MAX : visibleCodePoints;
    const float dx = effect.distance.x, dy = effect.distance.y;
    // Eight slots match Outline, the largest case: four straight offsets plus the four diagonal
    // ones it falls through to. An effect with more copies needs a larger array.
    Vec2 offsets[8];
    int count = 0;
    switch (effect.effect) {
        case TextEffect::None:
            break;
        case TextEffect::Shadow:
            // Y points up, so a positive distance is negated to drop the shadow downwards.
            offsets[count++] = {dx, -dy};
            break;
        case TextEffect::Outline:
            offsets[count++] = {-dx, 0.0f}, offsets[count++] = {dx, 0.0f};
            offsets[count++] = {0.0f, -dy}, offsets[count++] = {0.0f, dy};
            [[fallthrough]];
        case TextEffect::Outline4:
            offsets[count++] = {-dx, -dy}, offsets[count++] = {dx, -dy};
            offsets[count++] = {-dx, dy}, offsets[count++] = {dx, dy};
            break;
    }
    // Effect copies first, then the text; within each, quads grouped by atlas page, so a second page
    // adds one batch rather than one per change of page.
    const int pages = std::max(fonts.PageCount(), 1);
    for (int page = 0; page < pages && count > 0; ++page) {
        const TexturePtr& texture = fonts.Page(page);
        for (int e = 0; e < count; ++e) {
            const Vec2 d = offsets[e];
            for (const TextQuad& q : layout.quads) {
                if (q.page != page || q.codePoint >= visible) continue;
                Color c = effect.color;
                // An effect copy fades with both the tint and the glyph: alphas of 0.5, 0.5 and 1
                // give 0.25. Its RGB ignores the markup colour.
                c.a *= tint.a * q.color.a;
                out.AddQuad(texture, q.bl + d, q.tl + d, q.tr + d, q.br + d, q.uv, c);
            }
        }
    }
    for (int page = 0; page < pages; ++page) {
        const TexturePtr& texture = fonts.Page(page);
        for (const TextQuad& q : layout.quads) {
            if (q.page != page || q.codePoint >= visible) continue;
            const Color c =
                q.ignoreTint ? Color(q.color.r, q.color.g, q.color.b, q.color.a * tint.a) : q.color * tint;
            out.AddQuad(texture, q.bl, q.tl, q.tr, q.br, q.uv, c);
        }
    }
}

}  // namespace Quillmoth
