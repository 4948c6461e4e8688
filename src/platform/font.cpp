/*
 * Turns requests for a font, size and code point into cached glyphs packed onto texture pages. A
 * handle from Get is an index into m_Faces, and GetGlyph looks up handle and code point in
 * m_Glyphs. On a miss the backend rasterises into m_Scratch, Pack asks Place for room, then copies
 * the coverage into the page's alpha channel. Place fills the last page in horizontal shelves and
 * opens a new page when no room is left. The shared library reads the installed factory once, when
 * it is made, so the factory has to be set before the first Shared() call.
 */
#include "platform/font.h"

#include <algorithm>

#include "platform/log.h"

namespace Quillmoth {

namespace {

constexpr int kPad = 1;  // transparent pixels around every glyph, so filtering never bleeds

// The shared library lives until the program ends and is never torn down by static destruction: its
// pages may hold a renderer's copies, whose bookkeeping can already be gone by then. (The pointer in
// a static keeps it reachable, so leak checkers do not report it.)
std::shared_ptr<FontLibrary>& SharedSlot() {
    static auto* s_Library = new std::shared_ptr<FontLibrary>();  // made on first use
    return *s_Library;
}

GlyphRasterizerFactory& InstalledRasterizerFactory() {
    static GlyphRasterizerFactory factory = nullptr;
    return factory;
}

// The handle fills the upper 32 bits and the code point the lower: handle 1 with 'A' (0x41) gives
// 0x0000000100000041. Two sizes of one face have different handles, so their glyphs do not
// collide.
uint64_t GlyphKey(FontHandle font, char32_t cp) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(font)) << 32) | static_cast<uint64_t>(cp);
}

}  // namespace

// A library that already exists keeps the backend it was made with; a new factory takes effect
// there only after ResetShared().
void SetGlyphRasterizerFactory(GlyphRasterizerFactory factory) {
    InstalledRasterizerFactory() = factory;
}

FontLibrary::FontLibrary(std::unique_ptr<GlyphRasterizer> rasterizer, int pageSize)
    : m_Rasterizer(std::move(rasterizer)), m_PageSize(std::clamp(pageSize, 64, 4096)) {
    AddPage();
    // A 4 by 4 white block in the top-left corner; its UV covers only inner texels.
    std::vector<uint8_t>& px = m_Pages[0]->Pixels();
    for (int y = kPad; y < kPad + 4; ++y) {
        for (int x = kPad; x < kPad + 4; ++x)
            px[(static_cast<size_t>(y) * m_PageSize + x) * 4 + 3] = 255;
    }
    // AddPage applied the page before the block was written, so it has to be applied again.
    m_Pages[0]->Apply();
    const float texel = 1.0f / static_cast<float>(m_PageSize);
    // Runs from the centre of texel 2 to the centre of texel 3, while the block covers texels 1 to
    // 4. Linear filtering inside this rectangle therefore blends white, opaque texels only.
    m_SolidUV = {(kPad + 1.5f) * texel, (kPad + 1.5f) * texel, texel, texel};
    // Reserves the block and its padding, a 6 by 6 corner, so that no glyph lands on it. This must
    // follow AddPage, which clears the shelves.
    m_Shelves.push_back({0, 4 + 2 * kPad, 4 + 2 * kPad});
}

FontLibrary::~FontLibrary() = default;

const std::shared_ptr<FontLibrary>& FontLibrary::Shared() {
    std::shared_ptr<FontLibrary>& slot = SharedSlot();
    if (!slot) {
        const GlyphRasterizerFactory factory = InstalledRasterizerFactory();
        slot = std::make_shared<FontLibrary>(factory ? factory() : nullptr);
    }
    return slot;
}

// Drops only the slot's own reference; other holders keep the old library alive. A reference
// obtained from Shared() refers to the slot itself, so it reads as empty after this call.
void FontLibrary::ResetShared() {
    SharedSlot().reset();
}

FontHandle FontLibrary::Get(std::string_view name, int pixelSize, bool bold) {
    // Clamped before the search, so requests for 600 and 512 pixels share one entry.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    for (size_t i = 0; i < m_Faces.size(); ++i) {
        const FaceEntry& f = m_Faces[i];
        if (f.pixelSize == pixelSize && f.bold == bold && f.name == name) return static_cast<FontHandle>(i);
    }
    FaceEntry e;
    e.name = std::string(name);
    e.bold = bold;
    e.pixelSize = pixelSize;
    // A face already opened for this name and weight at another size is the same backend face (and
    // one that failed to open is not tried again).
    bool known = false;
    for (const FaceEntry& f : m_Faces) {
        if (f.bold == bold && f.name == name) {
            e.face = f.face;
            known = true;
            break;
        }
    }
    if (!known && m_Rasterizer) {
        e.face = m_Rasterizer->OpenFace(e.name, bold);
    } else if (!m_Rasterizer && !m_WarnedNoBackend) {
        m_WarnedNoBackend = true;
        Log::Warning("FontLibrary: made without a font backend; text is drawn empty");
    }
    const float size = static_cast<float>(pixelSize);
    // Without a backend every face id stays -1, so the first test also keeps the null m_Rasterizer
    // from being used. The substitute metrics keep line layout working: size 20 gives ascent 16,
    // descent 4 and line skip 24.
    if (e.face < 0 || !m_Rasterizer->GetMetrics(e.face, pixelSize, e.metrics) || e.metrics.ascent <= 0.0f) {
        e.metrics = {size * 0.8f, size * 0.2f, size * 1.2f};
    }
    m_Faces.push_back(std::move(e));
    return static_cast<FontHandle>(m_Faces.size() - 1);
}

int FontLibrary::PixelSize(FontHandle font) const {
    return font >= 0 && static_cast<size_t>(font) < m_Faces.size()
               ? m_Faces[static_cast<size_t>(font)].pixelSize
               : 0;
}

// The reference points into m_Faces, so a later Get that adds an entry may invalidate it; copy the
// metrics to keep them. An unknown handle gives all zeros.
const FontMetrics& FontLibrary::Metrics(FontHandle font) const {
    static const FontMetrics kNone;
    return font >= 0 && static_cast<size_t>(font) < m_Faces.size()
               ? m_Faces[static_cast<size_t>(font)].metrics
               : kNone;
}

// Failures are cached as well: a glyph that cannot be made is stored empty, with page -1 and
// advance 0, and is not tried again. References survive later insertions because unordered_map
// does not move its elements when it rehashes.
const Glyph& FontLibrary::GetGlyph(FontHandle font, char32_t cp) {
    const uint64_t key = GlyphKey(font, cp);
    auto it = m_Glyphs.find(key);
    if (it != m_Glyphs.end()) return it->second;
    Glyph g;
    if (font >= 0 && static_cast<size_t>(font) < m_Faces.size()) {
        const FaceEntry& f = m_Faces[static_cast<size_t>(font)];
        if (f.face >= 0 && m_Rasterizer && m_Rasterizer->Rasterize(f.face, f.pixelSize, cp, m_Scratch)) {
            g = Pack(m_Scratch);
        }
    }
    return m_Glyphs.emplace(key, g).first->second;
}

const TexturePtr& FontLibrary::Page(int index) const {
    static const TexturePtr kNone;
    return index >= 0 && index < PageCount() ? m_Pages[static_cast<size_t>(index)] : kNone;
}

void FontLibrary::AddPage() {
    auto page =
        std::make_shared<Texture>(m_PageSize, m_PageSize, "font-atlas-" + std::to_string(m_Pages.size()));
    // White everywhere, transparent: filtering at glyph edges blends towards white, never black.
    std::vector<uint8_t>& px = page->Pixels();
    px.assign(static_cast<size_t>(m_PageSize) * m_PageSize * 4, 255);
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 0;
    page->Apply();
    m_Pages.push_back(std::move(page));
    // Shelves describe the last page only, so space left on earlier pages is not used again.
    m_Shelves.clear();
}

// Finds room for a glyph plus its padding and returns the position of its inner top-left pixel.
// False means it would not fit even an empty page; that test comes first, so the retry after
// AddPage is sure to succeed and the recursion goes one level deep.
bool FontLibrary::Place(int width, int height, int& page, int& x, int& y) {
    const int w = width + 2 * kPad, h = height + 2 * kPad;
    if (w > m_PageSize || h > m_PageSize) return false;
    // The best-fitting shelf that is not much taller than the glyph.
    Shelf* best = nullptr;
    for (Shelf& s : m_Shelves) {
        // The height limit stops small glyphs from wasting tall rows: a glyph 20 pixels high needs
        // h = 22 and accepts shelves from 22 to 29 pixels.
        if (s.height >= h && s.height <= h + h / 4 + 2 && s.x + w <= m_PageSize &&
            (!best || s.height < best->height)) {
            best = &s;
        }
    }
    if (!best) {
        // Shelves are stacked downwards without gaps, so the last one's bottom edge is the first
        // free row.
        const int top = m_Shelves.empty() ? 0 : m_Shelves.back().y + m_Shelves.back().height;
        if (top + h > m_PageSize) {
            AddPage();
            return Place(width, height, page, x, y);
        }
        m_Shelves.push_back({top, h, 0});
        best = &m_Shelves.back();
    }
    page = PageCount() - 1;
    x = best->x + kPad;
    y = best->y + kPad;
    best->x += w;
    return true;
}

Glyph FontLibrary::Pack(const GlyphBitmap& b) {
    Glyph g;
    g.advance = b.advance;
    // A glyph without ink, or with fewer coverage bytes than its size needs, keeps its advance but
    // has page -1, so the pen still moves and nothing is drawn.
    if (b.width <= 0 || b.height <= 0 || b.coverage.size() < static_cast<size_t>(b.width) * b.height)
        return g;
    int page = 0, x = 0, y = 0;
    if (!Place(b.width, b.height, page, x, y)) {
        if (!m_WarnedTooLarge) {
            m_WarnedTooLarge = true;
            Log::Warning("FontLibrary: a glyph of " + std::to_string(b.width) + "x" +
                         std::to_string(b.height) + " pixels does not fit an atlas page; it is left out");
        }
        return g;
    }
    Texture& tex = *m_Pages[static_cast<size_t>(page)];
    std::vector<uint8_t>& px = tex.Pixels();
    for (int row = 0; row < b.height; ++row) {
        const uint8_t* src = &b.coverage[static_cast<size_t>(row) * b.width];
        // The + 3 selects the alpha byte of the RGBA pixel; the colour bytes stay white from
        // AddPage.
        uint8_t* dst = &px[(static_cast<size_t>(y + row) * m_PageSize + x) * 4 + 3];
        for (int col = 0; col < b.width; ++col)
            dst[col * 4] = src[col];
    }
    tex.ApplyRegion({x, y, b.width, b.height});
    const float texel = 1.0f / static_cast<float>(m_PageSize);
    g.left = static_cast<float>(b.left);
    g.top = static_cast<float>(b.top);
    g.width = static_cast<float>(b.width);
    g.height = static_cast<float>(b.height);
    g.page = page;
    // Row 0 of the page is the top, so v is the glyph's top edge. On a 1024-pixel page, x = 7 and
    // width 10 give u = 7/1024 and a UV width of 10/1024.
    g.uv = {x * texel, y * texel, b.width * texel, b.height * texel};
    return g;
}

}  // namespace Quillmoth
