// label.h: a widget that shows text (UTF-8, with inline markup: markup.h).
//
// Settings: font name and size (design units, = pixels at 1:1), alignment, overflow mode, line limit,
// character and line spacing, markup on or off, and an effect (shadow or outline) with its colour and
// distance. The widget colour is the tint: it multiplies every run's markup colour, except runs
// inside [c] which keep their RGB and take only the tint's alpha.
//
// Caching: the laid-out glyph quads are kept with the text and settings they were made from. Every
// setter compares first, so setting the same value again costs a comparison and changes nothing (no
// new revision, no allocation). A change marks the widget changed; the layout itself is rebuilt on
// demand (OnFill, PrintedSize, Layout, UpdateLayout), once however many settings changed, and a
// rebuild marks the widget changed again. A size or pivot change is noticed at that point too.
// Resizing modes (ResizeFreely, ResizeHeight) set the widget size when the layout is rebuilt: code
// that needs the new size at once calls UpdateLayout() (or PrintedSize()) first.
// Typewriters: SetText with the whole line once, then SetVisibleCodePoints with a growing count:
// the line is laid out once, whole (so a centred or wrapped line never moves while it types), and
// only its first code points are drawn, without a new layout.
// Thread rule: main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/markup.h"
#include "platform/textlayout.h"
#include "platform/widget.h"

namespace Quillmoth {

class Label : public Widget {
public:
    const char* ClassName() const override { return "Label"; }
    QM_CLONEABLE(Label)

    // ---- text
    const std::string& Text() const { return m_Text; }
    void SetText(std::string_view text);
    // How many code points of the text are drawn, counted as CountVisibleCodePoints counts them
    // (markup left out, '\n' counted); negative: all (the default). The layout is of the whole text.
    int VisibleCodePoints() const { return m_VisibleCodePoints; }
    void SetVisibleCodePoints(int count);
    // Whether [..] symbols are read as markup (otherwise the text is shown as written).
    bool SupportMarkup() const { return m_Markup; }
    void SetSupportMarkup(bool markup);

    // ---- font and layout
    const std::string& FontName() const { return m_Settings.font; }
    void SetFontName(std::string_view name);
    int FontSize() const { return m_Settings.fontSize; }
    // Clamped to 1 to FontLibrary::kMaxPixelSize.
    void SetFontSize(int size);
    TextAlignment Alignment() const { return m_Settings.alignment; }
    void SetAlignment(TextAlignment alignment);
    TextOverflow Overflow() const { return m_Settings.overflow; }
    void SetOverflow(TextOverflow overflow);
    // 0: no limit (negative values count as 0).
    int MaxLineCount() const { return m_Settings.maxLines; }
    void SetMaxLineCount(int lines);
    // Extra design units between characters (x) and between lines (y).
    Vec2 Spacing() const { return m_Settings.spacing; }
    void SetSpacing(Vec2 spacing);
    void SetSpacingX(float x) { SetSpacing({x, m_Settings.spacing.y}); }
    void SetSpacingY(float y) { SetSpacing({m_Settings.spacing.x, y}); }
    const TextSettings& Settings() const { return m_Settings; }

    // ---- effect (drawn under the text; no new layout)
    TextEffect Effect() const { return m_Effect.effect; }
    void SetEffect(TextEffect effect);
    Color EffectColor() const { return m_Effect.color; }
    void SetEffectColor(Color color);
    Vec2 EffectDistance() const { return m_Effect.distance; }
    void SetEffectDistance(Vec2 distance);

    // ---- fonts: FontLibrary::Shared() unless another library is given
    const std::shared_ptr<FontLibrary>& Fonts();
    void SetFonts(std::shared_ptr<FontLibrary> fonts);

    // ---- results (each rebuilds the layout first when something changed)
    // Size of the printed text block, design units.
    Vec2 PrintedSize();
    // The printed size `text` would have with the current settings and size, without setting it.
    Vec2 CalculatePrintedSize(std::string_view text);
    // The current layout: quads and lines in local design units.
    const TextLayoutResult& Layout();
    // Rebuilds the layout now when something changed (resizing labels then have their new size).
    void UpdateLayout() { EnsureLayout(); }
    // How many times the layout was built (a rebuild happens only when something changed).
    uint64_t LayoutBuildCount() const { return m_LayoutBuilds; }

    void OnFill(Geometry& out) override;

private:
    bool IsLayoutCurrent() const;
    void EnsureLayout();

    // Settings.
    std::string m_Text;                    // UTF-8, as set
    bool m_Markup = true;                  // read markup symbols
    TextSettings m_Settings;               // font, size, alignment, overflow, limit, spacing
    TextEffectSettings m_Effect;           // shadow or outline
    std::shared_ptr<FontLibrary> m_Fonts;  // fonts; none until first use (then the shared one)
    int m_VisibleCodePoints = -1;          // code points drawn; negative: all

    // The cached layout and what it was made from.
    bool m_Built = false;                       // m_Result holds a layout
    std::string m_BuiltText;                    // text of m_Result
    bool m_BuiltMarkup = true;                  // markup flag of m_Result
    TextSettings m_BuiltSettings;               // settings of m_Result
    Vec2 m_BuiltSize;                           // widget size after the layout (its boxSize)
    Pivot m_BuiltPivot = Pivot::Center;         // pivot of m_Result
    const FontLibrary* m_BuiltFonts = nullptr;  // library of m_Result
    uint64_t m_LayoutBuilds = 0;                // layouts built so far
    std::vector<MarkupRun> m_Runs;              // scratch: parsed runs
    TextLayout m_Layout;                        // scratch buffers of the layout
    TextLayoutResult m_Result;                  // the cached layout
};

}  // namespace Quillmoth
