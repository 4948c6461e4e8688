/*
 * Checks labels by two counters: Revision, which moves when the picture must be filled again, and
 * LayoutBuildCount, which moves when the text is laid out again. Setters record a change, and the
 * layout is rebuilt on the next read through Layout, PrintedSize, UpdateLayout or OnFill, so tests
 * note the counters after a first read and compare them after a change. Fake glyphs make sizes
 * exact; the last test uses the shared fonts instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "FakeGlyphs.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/label.h"
#include "platform/markup.h"

using namespace Quillmoth;

namespace {

// Labels on nodes of a headless scene, with round-number glyphs at size 20 (letters 10 units wide,
// Hangul 20, a space 5; glyph boxes 8 by 14).
class LabelTest : public ::testing::Test {
protected:
    // Each label gets a node of its own in the scene, and all of them share the fixture's fonts
    // and so one atlas.
    Label* Make(std::string_view text, TextOverflow overflow = TextOverflow::ResizeFreely) {
        Label* l = m_Engine.GetScene().CreateNode("label")->AddComponent<Label>();
        l->SetFonts(m_Fonts);
        l->SetFontSize(20);
        l->SetOverflow(overflow);
        l->SetText(text);
        return l;
    }
    // Calls OnFill directly, without running a frame, and joins the batches into one list with
    // four vertices for each quad.
    static std::vector<Geometry::Vertex> Fill(Label& l) {
        Geometry g;
        l.OnFill(g);
        std::vector<Geometry::Vertex> all;
        for (const Geometry::Batch& b : g.Batches())
            all.insert(all.end(), b.vertices.begin(), b.vertices.end());
        return all;
    }

    HeadlessEngine m_Engine;
    std::shared_ptr<FontLibrary> m_Fonts = Testing::MakeFakeFonts();
};

TEST_F(LabelTest, SettingTheSameValuesAgainChangesNothing) {
    Label* l = Make("[b]hello[/b] 안녕");
    // Builds the layout first, so that the counters noted next belong to a finished one.
    Fill(*l);
    const uint64_t revision = l->Revision(), builds = l->LayoutBuildCount();
    l->SetText("[b]hello[/b] 안녕");
    // This string has storage of its own, so nothing changes only if texts are compared by
    // content.
    l->SetText(std::string("[b]hello[/b] 안녕"));
    l->SetFontSize(20);
    l->SetOverflow(TextOverflow::ResizeFreely);
    l->SetFonts(m_Fonts);
    EXPECT_EQ(l->Revision(), revision);
    Fill(*l);
    l->PrintedSize();
    EXPECT_EQ(l->LayoutBuildCount(), builds) << "the cached layout was used";
    EXPECT_EQ(l->Revision(), revision);
}

TEST_F(LabelTest, ATypewriterTextRebuildsOncePerNewCodePoint) {
    const std::string full = "[ff0000]안녕[-] hi [b]there[/b]";
    const int total = CountVisibleCodePoints(full);
    Label* l = Make("");
    for (int n = 1; n <= total; ++n) {
        const uint64_t revision = l->Revision(), builds = l->LayoutBuildCount();
        // The cut falls right after the nth visible character and never inside a tag or a UTF-8
        // sequence: for n = 1 the prefix is the eight bytes of the colour tag and the three of the
        // first syllable.
        l->SetText(std::string_view(full).substr(0, VisiblePrefixBytes(full, n)));
        EXPECT_NE(l->Revision(), revision) << n;
        const TextLayoutResult& r = l->Layout();
        // Further reads must come from the cache, which is why the count below rises by one and
        // not by three.
        l->Layout();
        l->PrintedSize();
        EXPECT_EQ(l->LayoutBuildCount(), builds + 1) << n;
        ASSERT_EQ(r.lines.size(), 1u);
        // With n = 3 the text ends in a space: the line holds 2 code points, and the space adds
        // the missing 1.
        EXPECT_EQ(r.lines[0].codePoints + (full[VisiblePrefixBytes(full, n) - 1] == ' ' ? 1 : 0), n)
            << "a space at the end of the growing text is not printed yet";
    }
}

TEST_F(LabelTest, ARevealedLineIsLaidOutOnceWholeAndItsLettersNeverMove) {
    // A centred, wrapping box: typed as growing prefixes, the first line would move as it grows and
    // a word would jump to the next line; revealed, each letter is drawn where the whole line puts it.
    const std::string full = "[b]Lantern[/b] Lane, [u]Lantern[/u] Lane";
    const int total = CountVisibleCodePoints(full);
    Label* l = Make(full, TextOverflow::ResizeHeight);
    // Bold "Lantern" is 7 * 11 = 77 wide, so the first line is 77 + 5 + 50 = 132. It fits in 150,
    // but the next word doesn't, and the text wraps.
    l->SetSize({150, 20});
    l->SetAlignment(TextAlignment::Center);
    const std::vector<Geometry::Vertex> whole = Fill(*l);
    const uint64_t builds = l->LayoutBuildCount();
    size_t previous = 0;
    // A label starts with everything shown, so even the first count, 0, is a change.
    for (int n = 0; n <= total; ++n) {
        const uint64_t revision = l->Revision();
        l->SetVisibleCodePoints(n);
        EXPECT_NE(l->Revision(), revision) << "a new count is drawn";
        const std::vector<Geometry::Vertex> shown = Fill(*l);
        ASSERT_LE(shown.size(), whole.size()) << n;
        // Not strictly greater, because revealing a space may add no vertices.
        EXPECT_GE(shown.size(), previous) << n;
        previous = shown.size();
        for (const Geometry::Vertex& v : shown) {
            bool inWhole = false;
            // Position and texture coordinates are compared together, so a corner of another glyph
            // at the same place doesn't pass for this one.
            for (const Geometry::Vertex& w : whole)
                inWhole = inWhole || (w.position == v.position && w.uv == v.uv);
            EXPECT_TRUE(inWhole) << n << ": a drawn corner is where the whole line has it";
        }
    }
    EXPECT_TRUE(Fill(*l).size() == whole.size());
    l->SetVisibleCodePoints(0);
    EXPECT_TRUE(Fill(*l).empty());
    // A negative count shows the whole text again.
    l->SetVisibleCodePoints(-1);
    EXPECT_EQ(Fill(*l).size(), whole.size());
    EXPECT_EQ(l->LayoutBuildCount(), builds) << "revealing never lays the text out again";
}

TEST_F(LabelTest, SeveralChangesRebuildOnce) {
    Label* l = Make("abc");
    l->UpdateLayout();
    const uint64_t builds = l->LayoutBuildCount();
    l->SetFontSize(30);
    l->SetSpacing({2.0f, 3.0f});
    l->SetAlignment(TextAlignment::Right);
    l->SetMaxLineCount(2);
    // The fake backend ignores the name, so the expected size below doesn't depend on it.
    l->SetFontName("Other");
    EXPECT_EQ(l->LayoutBuildCount(), builds) << "setters do not lay out";
    // Letter spacing counts between letters only, hence two gaps for three letters; the line
    // spacing of 3 adds nothing to a single line.
    EXPECT_EQ(l->PrintedSize(), Vec2(49.0f, 30.0f));  // 3 * 15 + 2 * 2
    EXPECT_EQ(l->LayoutBuildCount(), builds + 1);
}

TEST_F(LabelTest, FillTintsMarkupColoursExceptIgnoreTintRuns) {
    Label* l = Make("[ff0000]a[-][c][00ff00]b[-][/c]c");
    l->SetColor({0.5f, 0.5f, 0.5f, 0.5f});
    Geometry g;
    l->OnFill(g);
    ASSERT_EQ(g.Batches().size(), 1u);
    EXPECT_EQ(g.Batches()[0].texture, m_Fonts->Page(0)) << "glyphs come from the atlas";
    const auto& v = g.Batches()[0].vertices;
    // Three glyphs with four corners each, so v[0], v[4] and v[8] are the first corners of a, b
    // and c.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].color, Color(0.5f, 0.0f, 0.0f, 0.5f));
    // Inside [c] the green keeps its full strength, but the label's alpha of 0.5 still applies, so
    // such a run fades along with the rest.
    EXPECT_EQ(v[4].color, Color(0.0f, 1.0f, 0.0f, 0.5f));
    EXPECT_EQ(v[8].color, Color(0.5f, 0.5f, 0.5f, 0.5f));
    const TextLayoutResult& r = l->Layout();
    for (size_t q = 0; q < 3; ++q)
        EXPECT_EQ(v[q * 4].position, r.quads[q].bl);
}

TEST_F(LabelTest, TintAndEffectChangesRefillWithoutANewLayout) {
    Label* l = Make("ab");
    const size_t plain = Fill(*l).size();
    const uint64_t builds = l->LayoutBuildCount();
    uint64_t revision = l->Revision();
    l->SetColor({0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_NE(l->Revision(), revision);
    EXPECT_EQ(Fill(*l)[0].color, Color(0.0f, 0.0f, 1.0f, 1.0f));
    revision = l->Revision();
    l->SetEffect(TextEffect::Outline);
    l->SetEffectColor({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NE(l->Revision(), revision);
    // Two glyphs have 8 vertices, and nine copies make 72, all from the same layout.
    EXPECT_EQ(Fill(*l).size(), plain * 9) << "eight outline copies and the text";
    EXPECT_EQ(l->LayoutBuildCount(), builds);
}

TEST_F(LabelTest, ResizingModesSetTheWidgetSize) {
    Label* l = Make("abc", TextOverflow::ResizeFreely);
    l->UpdateLayout();
    EXPECT_EQ(l->Size(), Vec2(30.0f, 20.0f));
    l->SetText("abcdef");
    // Reading the printed size is enough to bring the widget's own size up to date; no
    // UpdateLayout is needed.
    EXPECT_EQ(l->PrintedSize(), Vec2(60.0f, 20.0f));
    EXPECT_EQ(l->Size(), Vec2(60.0f, 20.0f));

    Label* h = Make("aaaa bbbb cccc", TextOverflow::ResizeHeight);
    // The height of 1 is a placeholder that the layout replaces. Each word is 40 wide and two need
    // 85, so a width of 50 gives three lines, 60 high.
    h->SetSize({50.0f, 1.0f});
    h->UpdateLayout();
    EXPECT_EQ(h->Size(), Vec2(50.0f, 60.0f));
    const uint64_t builds = h->LayoutBuildCount();
    h->SetSize({100.0f, 60.0f});  // a new width wraps again
    h->UpdateLayout();
    EXPECT_EQ(h->LayoutBuildCount(), builds + 1);
    // At a width of 100 two words fit, 85, but three need 130, so there are two lines and the
    // height falls to 40.
    EXPECT_EQ(h->Layout().lines.size(), 2u);
    EXPECT_EQ(h->Size(), Vec2(100.0f, 40.0f));
}

TEST_F(LabelTest, ShrinkAndClampKeepTheBox) {
    Label* s = Make("aaaa bbbb cccc", TextOverflow::Shrink);
    // At full size the text is 130 wide on one line or 40 high on two, so it fits this box only
    // when scaled down.
    s->SetSize({100.0f, 20.0f});
    EXPECT_LE(s->PrintedSize().x, 100.0f);
    EXPECT_LT(s->Layout().scale, 1.0f);
    EXPECT_EQ(s->Size(), Vec2(100.0f, 20.0f));

    Label* c = Make("a\nb\nc", TextOverflow::ClampContent);
    // A height of 45 holds two lines of 20; the third would need 60 and is left out.
    c->SetSize({100.0f, 45.0f});
    EXPECT_EQ(c->Layout().lines.size(), 2u);
    EXPECT_EQ(c->Size(), Vec2(100.0f, 45.0f));
}

TEST_F(LabelTest, CalculatePrintedSizeLeavesTheLabelAlone) {
    Label* l = Make("a");
    EXPECT_EQ(l->PrintedSize(), Vec2(10.0f, 20.0f));
    const uint64_t builds = l->LayoutBuildCount(), revision = l->Revision();
    // 4 * 10 + 5 + 4 * 11 = 89, with markup read as in the label's own text.
    EXPECT_EQ(l->CalculatePrintedSize("aaaa [b]bbbb[/b]"), Vec2(89.0f, 20.0f));  // bold letters are 11 wide
    EXPECT_EQ(l->Text(), "a");
    EXPECT_EQ(l->LayoutBuildCount(), builds);
    EXPECT_EQ(l->Revision(), revision);
    EXPECT_EQ(l->PrintedSize(), Vec2(10.0f, 20.0f));
    // One quad shows that the cached layout is still that of "a" and not of the measured text.
    EXPECT_EQ(l->Layout().quads.size(), 1u);
}

TEST_F(LabelTest, MarkupCanBeTurnedOff) {
    Label* l = Make("[b]x[-]");
    EXPECT_EQ(l->Layout().quads.size(), 1u);
    l->SetSupportMarkup(false);
    // All seven characters, brackets included, become glyphs once the tags are plain text.
    EXPECT_EQ(l->Layout().quads.size(), 7u) << "symbols are shown as written";
}

TEST_F(LabelTest, ACloneShowsTheSameText) {
    Label* l = Make("[ff0000]안녕[-] hi");
    // Values other than the defaults, so that a clone which merely started afresh would fail the
    // comparison.
    l->SetMaxLineCount(3);
    l->SetEffect(TextEffect::Shadow);
    Node* copy = l->GetNode()->Clone();
    Label* c = copy->GetComponent<Label>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), l->Text());
    EXPECT_EQ(c->Settings(), l->Settings());
    EXPECT_EQ(c->Effect(), TextEffect::Shadow);
    EXPECT_EQ(Fill(*c).size(), Fill(*l).size());
}

TEST_F(LabelTest, TheSharedFontsDrawKorean) {
    // Made without the fixture's helper, since no fonts may be set here: the label has to fall
    // back to the shared library.
    Label* l = m_Engine.GetScene().CreateNode("label")->AddComponent<Label>();
    l->SetText("안녕하세요, 세계!");
    Geometry g;
    l->OnFill(g);
    ASSERT_FALSE(g.Empty());
    EXPECT_EQ(l->Fonts(), FontLibrary::Shared());
    const TexturePtr& page = g.Batches()[0].texture;
    bool fromAtlas = false;
    // Which atlas page holds the glyphs isn't fixed, so every page is tried.
    for (int i = 0; i < FontLibrary::Shared()->PageCount(); ++i)
        fromAtlas = fromAtlas || page == FontLibrary::Shared()->Page(i);
    EXPECT_TRUE(fromAtlas);
    EXPECT_GT(l->PrintedSize().x, 0.0f);
    // Five syllables, a comma, two syllables and an exclamation mark make nine quads.
    EXPECT_EQ(l->Layout().quads.size(), 9u) << "every character but the space has ink";
}

}  // namespace
