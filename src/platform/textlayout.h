// textlayout.h: lays out styled text (markup runs) into positioned glyph quads.
//
// Lines: a line is one em (the font size) tall plus the line spacing; its baseline sits below the
// line's top by the face's ascent share of that em. Explicit '\n' starts a new line. Word wrap at a
// width breaks at spaces (which are dropped at the break); next to Korean, Chinese or Japanese
// characters a line may break between any two characters (but not before closing punctuation such
// as ".", ")", "」" nor after opening punctuation); a word longer than the width breaks between its
// characters.
// Overflow modes decide the box:
//   ResizeFreely  no wrap; the box becomes the printed size
//   ResizeHeight  wrap at the box width; the height follows the text
//   Shrink        wrap at the box width; the font scale goes down (never below kMinShrinkScale) until
//                 the lines fit the box height and the line limit without breaking any word
//   ClampContent  fixed box; lines that do not fit its height are dropped
// A line limit (maxLines, 0: none) drops the lines beyond it in every mode but Shrink, which shrinks
// to meet it first.
// Placement: the box is the widget rectangle for its pivot (LocalRect); lines are aligned left,
// centre or right inside it (Automatic: by the pivot's column) and the block of lines sits at the
// top, middle or bottom of the box by the pivot's row. Positions are local design units, y up; at
// scale 1 glyphs sit on whole units, so text at a whole position is pixel-sharp at 1:1.
// Effects (shadow, outline) are drawn by AppendTextGeometry as offset copies under the text.
// Thread rule: main thread only (it rasterises through the font library).
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/markup.h"
#include "platform/widget.h"

namespace Quillmoth {

enum class TextAlignment { Automatic, Left, Center, Right };
enum class TextOverflow { ResizeFreely, ResizeHeight, Shrink, ClampContent };
// Outline: eight copies around the text; Outline4: four diagonal copies (cheaper).
enum class TextEffect { None, Shadow, Outline, Outline4 };

inline constexpr float kMinShrinkScale = 0.3f;

// Everything that shapes the layout.
struct TextSettings {
    std::string font = "Default";                        // font name (font.h)
    int fontSize = 24;                                   // pixels per em at 1:1 = design units
    TextAlignment alignment = TextAlignment::Automatic;  // line alignment
    TextOverflow overflow = TextOverflow::ResizeFreely;  // how the box follows the text
    int maxLines = 0;                                    // 0: no limit
    Vec2 spacing;                                        // extra units between characters (x), lines (y)
    bool operator==(const TextSettings&) const = default;
};

// How the effect copies are drawn.
struct TextEffectSettings {
    TextEffect effect = TextEffect::None;  // kind
    Color color{0.0f, 0.0f, 0.0f, 1.0f};   // effect colour (the tint's alpha multiplies it)
    Vec2 distance{1.0f, 1.0f};             // offset, design units (shadow: right and down)
    bool operator==(const TextEffectSettings&) const = default;
};

// One textured quad: a glyph, or a solid underline/strike bar (page 0, SolidUV).
struct TextQuad {
    Vec2 bl, tl, tr, br;      // corners, local design units (italic quads are sheared)
    Rect uv;                  // atlas UV (u0, v0 top edge, width, height)
    int page = 0;             // atlas page
    Color color;              // markup colour
    bool ignoreTint = false;  // keep the colour's RGB under the tint
    int codePoint = 0;        // the code point it draws (a bar: the last one it runs under), as
                              // TextLine::firstCodePoint counts them
};

struct TextLine {
    float width = 0.0f;      // printed width, design units (scaled)
    float baseline = 0.0f;   // y of the baseline, local units
    float left = 0.0f;       // x where the line starts, local units
    int firstQuad = 0;       // its quads in TextLayoutResult::quads
    int quadCount = 0;       // (underline and strike bars included)
    int firstCodePoint = 0;  // index of its first code point in the laid-out text ('\r' left out)
    int codePoints = 0;      // code points printed on the line (spaces at a break dropped)
};

struct TextLayoutResult {
    std::vector<TextQuad> quads;  // in reading order
    std::vector<TextLine> lines;  // the lines kept
    Vec2 printedSize;             // size of the text block, design units
    Vec2 boxSize;                 // the widget size after the overflow rule
    float scale = 1.0f;           // font scale (below 1 only with Shrink)
    int droppedLines = 0;         // lines left out by the line limit or a clamped box
};

class TextLayout {
public:
    // Lays out `runs` in a box of `boxSize` placed by `pivot`. `out` is overwritten; its buffers and
    // this object's scratch buffers are reused, so repeated layouts do not allocate once grown.
    void Build(const std::vector<MarkupRun>& runs, const TextSettings& settings, Vec2 boxSize, Pivot pivot,
               FontLibrary& fonts, TextLayoutResult& out);

private:
    // One code point to place.
    struct Item {
        char32_t cp = 0;               // the code point ('\n' for a line break)
        int run = 0;                   // index of its run
        float advance = 0.0f;          // pen advance at scale 1
        const Glyph* glyph = nullptr;  // its glyph (none for '\n')
    };
    // A line as a range of items.
    struct Range {
        int begin = 0;       // first item
        int end = 0;         // one past the last item (trailing spaces excluded)
        float width = 0.0f;  // at scale 1
    };

    void Collect(const std::vector<MarkupRun>& runs, const TextSettings& s, FontLibrary& fonts);
    // Breaks the items into m_Lines at `maxWidth` (scale-1 units); true when a word had to be split.
    bool Wrap(float maxWidth, float spacingX);
    float RangeWidth(int begin, int end, float spacingX) const;
    void Place(const std::vector<MarkupRun>& runs, const TextSettings& s, Vec2 box, Pivot pivot, float scale,
               float ascentShare, FontLibrary& fonts, TextLayoutResult& out) const;

    std::vector<Item> m_Items;   // scratch: the text as items
    std::vector<Range> m_Lines;  // scratch: the wrapped lines
};

// Appends a layout's quads to `out` (effect copies first, then the text). Vertex colours: markup
// colour times `tint`; runs that ignore the tint keep their RGB and take only its alpha. Only the
// quads of the first `visibleCodePoints` code points are drawn (a typewriter reveals a line laid
// out whole, so nothing moves as it types); negative: all.
void AppendTextGeometry(const TextLayoutResult& layout, const FontLibrary& fonts, Color tint,
                        const TextEffectSettings& effect, Geometry& out, int visibleCodePoints = -1);

// Whether a line may break between any two of these characters (Hangul, kana, CJK ideographs).
bool IsWideScript(char32_t cp);

}  // namespace Quillmoth
