/*
 * Setters record what a text should look like and mark the widget changed; EnsureLayout turns that
 * into glyph quads in m_Result when they are next needed, and OnFill draws from there. Whether the
 * layout is still good is found by comparing the m_Built copies with the present values. Effect,
 * tint and visible count are applied at fill time and take no part in that comparison.
 */
#include "platform/label.h"

#include <algorithm>

namespace Quillmoth {

void Label::SetText(std::string_view text) {
    if (text == m_Text) return;
    m_Text.assign(text.data(), text.size());
    MarkAsChanged();
}

void Label::SetSupportMarkup(bool markup) {
    if (markup == m_Markup) return;
    m_Markup = markup;
    MarkAsChanged();
}

void Label::SetFontName(std::string_view name) {
    if (name == m_Settings.font) return;
    m_Settings.font.assign(name.data(), name.size());
    MarkAsChanged();
}

void Label::SetFontSize(int size) {
    // Clamped before the comparison, so asking for 0 when the size is already 1 changes nothing.
    size = std::clamp(size, 1, FontLibrary::kMaxPixelSize);
    if (size == m_Settings.fontSize) return;
    m_Settings.fontSize = size;
    MarkAsChanged();
}

void Label::SetAlignment(TextAlignment alignment) {
    if (alignment == m_Settings.alignment) return;
    m_Settings.alignment = alignment;
    MarkAsChanged();
}

void Label::SetOverflow(TextOverflow overflow) {
    if (overflow == m_Settings.overflow) return;
    m_Settings.overflow = overflow;
    MarkAsChanged();
}

void Label::SetMaxLineCount(int lines) {
    lines = std::max(lines, 0);
    if (lines == m_Settings.maxLines) return;
    m_Settings.maxLines = lines;
    MarkAsChanged();
}

void Label::SetSpacing(Vec2 spacing) {
    if (spacing == m_Settings.spacing) return;
    m_Settings.spacing = spacing;
    MarkAsChanged();
}

void Label::SetEffect(TextEffect effect) {
    if (effect == m_Effect.effect) return;
    m_Effect.effect = effect;
    MarkAsChanged();
}

void Label::SetEffectColor(Color color) {
    if (color == m_Effect.color) return;
    m_Effect.color = color;
    MarkAsChanged();
}

void Label::SetEffectDistance(Vec2 distance) {
    if (distance == m_Effect.distance) return;
    m_Effect.distance = distance;
    MarkAsChanged();
}

const std::shared_ptr<FontLibrary>& Label::Fonts() {
    if (!m_Fonts) m_Fonts = FontLibrary::Shared();
    return m_Fonts;
}

void Label::SetFonts(std::shared_ptr<FontLibrary> fonts) {
    if (fonts == m_Fonts) return;
    // Null is accepted: Fonts() then goes back to the shared library at its next call.
    m_Fonts = std::move(fonts);
    MarkAsChanged();
}

bool Label::IsLayoutCurrent() const {
    return m_Built && m_BuiltFonts == m_Fonts.get() && m_BuiltPivot == m_Pivot && m_BuiltSize == m_Size &&
           m_BuiltMarkup == m_Markup && m_BuiltSettings == m_Settings && m_BuiltText == m_Text;
}

void Label::EnsureLayout() {
    // Must come before the check: Fonts() fills an empty m_Fonts, whose address IsLayoutCurrent
    // compares with the library of the last build.
    FontLibrary& fonts = *Fonts();
    if (IsLayoutCurrent()) return;
    if (m_Markup) {
        ParseMarkup(m_Text, m_Runs);
    } else {
        PlainRuns(m_Text, m_Runs);
    }
    m_Layout.Build(m_Runs, m_Settings, m_Size, m_Pivot, fonts, m_Result);
    m_Size = m_Result.boxSize;  // the resizing modes follow the text
    m_Built = true;
    m_BuiltText = m_Text;
    m_BuiltMarkup = m_Markup;
    m_BuiltSettings = m_Settings;
    // Saved after m_Size took the box size. If a label of height 0 grows to 40, both sizes now say
    // 40; saving the earlier size would make each later check fail and rebuild.
    m_BuiltSize = m_Size;
    m_BuiltPivot = m_Pivot;
    m_BuiltFonts = &fonts;
    ++m_LayoutBuilds;
    MarkAsChanged();
}

Vec2 Label::PrintedSize() {
    EnsureLayout();
    return m_Result.printedSize;
}

Vec2 Label::CalculatePrintedSize(std::string_view text) {
    // Runs and result are local, so the cached layout of the label's own text stays intact; only
    // the scratch buffers of m_Layout are shared.
    std::vector<MarkupRun> runs;
    if (m_Markup) {
        ParseMarkup(text, runs);
    } else {
        PlainRuns(text, runs);
    }
    TextLayoutResult result;
    m_Layout.Build(runs, m_Settings, m_Size, m_Pivot, *Fonts(), result);
    return result.printedSize;
}

const TextLayoutResult& Label::Layout() {
    EnsureLayout();
    return m_Result;
}

void Label::SetVisibleCodePoints(int count) {
    // Folds the negative values into one, so going from -1 to -5 is no change.
    if (count < 0) count = -1;
    if (count == m_VisibleCodePoints) return;
    m_VisibleCodePoints = count;
    MarkAsChanged();
}

void Label::OnFill(Geometry& out) {
    EnsureLayout();
    AppendTextGeometry(m_Result, *m_Fonts, m_Color, m_Effect, out, m_VisibleCodePoints);
}

}  // namespace Quillmoth
