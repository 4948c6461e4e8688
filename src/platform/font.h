// font.h: fonts for the UI toolkit: faces, glyph metrics and the shared glyph atlas.
//
// A FontLibrary turns (font name, pixel size, weight, code point) into a Glyph: its metrics and its
// place in the glyph atlas. Each glyph is rasterised once, on first use, as a white picture whose
// alpha is the coverage, so a vertex colour tints it. The atlas is a list of square Texture pages;
// when one fills up the next glyph starts a new page (glyphs never move, so their UVs stay valid).
// Page 0 also holds a small solid white block (SolidUV) for underlines and strike lines.
//
// Sizes: a font of size N is rasterised at N pixels per em, and one pixel is one design unit at 1:1,
// so every metric here is both pixels and design units.
//
// The library draws nothing itself: a GlyphRasterizer backend opens faces and rasterises glyphs.
// FontLibrary::Shared() uses a backend from the installed GlyphRasterizerFactory (a platform
// implementation provides one: the SDL2_ttf backend, sdl/SdlFontRasterizer.h, installed at the
// program's start-up); a library made with no backend draws every glyph empty (and warns once). Tests may
// give a library a backend of their own. Font names: "Default" (Noto Sans CJK: Korean, Latin, Cyrillic,
// Japanese; DejaVu Sans where Noto is not installed), or a path to a .ttf/.otf/.ttc file; other names fall
// back to "Default". Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/geometry.h"
#include "platform/texture.h"

namespace Quillmoth {

// Vertical metrics of a face at one size, pixels.
struct FontMetrics {
    float ascent = 0.0f;    // baseline to the top of the tallest glyphs (up)
    float descent = 0.0f;   // baseline to the bottom of the lowest glyphs (down, positive)
    float lineSkip = 0.0f;  // the face's recommended distance between baselines
};

// A glyph as the backend hands it over.
struct GlyphBitmap {
    int width = 0;                  // pixels; 0 for a glyph with no ink (a space)
    int height = 0;                 // pixels
    int left = 0;                   // pen position to the bitmap's left edge, pixels
    int top = 0;                    // baseline to the bitmap's top edge, pixels (up)
    float advance = 0.0f;           // pen advance, pixels
    std::vector<uint8_t> coverage;  // width * height alpha values, top row first
};

// The backend that opens faces and rasterises glyphs.
class GlyphRasterizer {
public:
    virtual ~GlyphRasterizer() = default;
    // A face for a font name and weight: an id of the backend's own, or -1 when none can be opened.
    virtual int OpenFace(const std::string& name, bool bold) = 0;
    virtual bool GetMetrics(int face, int pixelSize, FontMetrics& out) = 0;
    // Fills `out` (reusing its buffer); false when the glyph cannot be made at all.
    virtual bool Rasterize(int face, int pixelSize, char32_t cp, GlyphBitmap& out) = 0;
};

// A glyph ready for layout and drawing. Metrics in pixels (= design units at the glyph's size).
struct Glyph {
    float advance = 0.0f;  // pen advance
    float left = 0.0f;     // pen position to the quad's left edge
    float top = 0.0f;      // baseline to the quad's top edge (up)
    float width = 0.0f;    // quad size
    float height = 0.0f;   // quad size
    int page = -1;         // atlas page; -1 for a glyph with nothing to draw
    Rect uv;               // u0, v0 (top edge), width, height, normalised to the page
};

// A face at one pixel size, as handed out by FontLibrary::Get.
using FontHandle = int;

// Makes the backend of the shared font library.
using GlyphRasterizerFactory = std::unique_ptr<GlyphRasterizer> (*)();
// Installs the factory FontLibrary::Shared() uses (none: no backend). Set it before text is drawn.
void SetGlyphRasterizerFactory(GlyphRasterizerFactory factory);

class FontLibrary {
public:
    // `rasterizer` may be none (every glyph empty); pages are `pageSize` pixels square.
    explicit FontLibrary(std::unique_ptr<GlyphRasterizer> rasterizer, int pageSize = 1024);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The library every label uses unless given another; made on first use with the SDL2_ttf backend.
    // It is kept to the end of the program (static destruction never tears it down).
    static const std::shared_ptr<FontLibrary>& Shared();
    // Drops the shared library (its textures go once no geometry holds them); the next Shared()
    // makes a new one.
    static void ResetShared();

    // A face at a size (clamped to 1 to kMaxPixelSize); looked up once and kept.
    FontHandle Get(std::string_view name, int pixelSize, bool bold);
    int PixelSize(FontHandle font) const;
    const FontMetrics& Metrics(FontHandle font) const;
    // The glyph of a code point, rasterised and packed into the atlas on first use. The reference
    // stays valid for the library's life.
    const Glyph& GetGlyph(FontHandle font, char32_t cp);

    int PageCount() const { return static_cast<int>(m_Pages.size()); }
    // An atlas page (none outside 0 to PageCount() - 1).
    const TexturePtr& Page(int index) const;
    int PageSize() const { return m_PageSize; }
    // A white area on page 0, for solid quads.
    Rect SolidUV() const { return m_SolidUV; }
    size_t GlyphCount() const { return m_Glyphs.size(); }

    static constexpr int kMaxPixelSize = 512;

private:
    struct FaceEntry {
        std::string name;     // as asked for
        bool bold = false;    // weight asked for
        int face = -1;        // backend face id
        int pixelSize = 0;    // pixels per em
        FontMetrics metrics;  // at that size
    };
    struct Shelf {
        int y = 0;       // top row on the page
        int height = 0;  // tallest glyph it takes
        int x = 0;       // next free column
    };

    Glyph Pack(const GlyphBitmap& bitmap);
    bool Place(int width, int height, int& page, int& x, int& y);
    void AddPage();

    std::unique_ptr<GlyphRasterizer> m_Rasterizer;  // the backend; may be none
    int m_PageSize;                                 // pixels, square pages
    std::vector<FaceEntry> m_Faces;                 // by FontHandle
    std::unordered_map<uint64_t, Glyph> m_Glyphs;   // by (handle, code point)
    std::vector<TexturePtr> m_Pages;                // atlas pages
    std::vector<Shelf> m_Shelves;                   // rows of the last page
    Rect m_SolidUV;                                 // white block on page 0
    GlyphBitmap m_Scratch;                          // reused for every rasterisation
    bool m_WarnedNoBackend = false;                 // the missing backend was reported
    bool m_WarnedTooLarge = false;                  // an oversized glyph was reported
};

}  // namespace Quillmoth
