// A glyph backend with round numbers, for layout tests that check exact positions.
//
// At pixel size N: Latin and Cyrillic letters advance N/2, wide-script characters (Hangul, CJK)
// advance N, a space N/4; bold adds 1. Every inked glyph is a full-coverage box one unit narrower on
// each side than its advance and 0.7 N tall, standing on the baseline. Ascent 0.8 N, descent 0.2 N.
#pragma once

#include "platform/font.h"
#include "platform/textlayout.h"

namespace Quillmoth::Testing {

class FakeGlyphs : public GlyphRasterizer {
public:
    explicit FakeGlyphs(int* rasterizeCalls = nullptr) : m_Calls(rasterizeCalls) {}

    int OpenFace(const std::string&, bool bold) override { return bold ? 1 : 0; }
    bool GetMetrics(int, int size, FontMetrics& out) override {
        out = {0.8f * size, 0.2f * size, 1.2f * size};
        return true;
    }
    bool Rasterize(int face, int size, char32_t cp, GlyphBitmap& out) override {
        if (m_Calls) ++*m_Calls;
        out = {};
        if (cp < 0x20) return true;
        const bool space = cp == ' ' || cp == 0x3000;
        const int advance = (space ? size / 4 : IsWideScript(cp) ? size : size / 2) + (face == 1 ? 1 : 0);
        out.advance = static_cast<float>(advance);
        if (space) return true;
        out.width = advance - 2;
        out.height = size * 7 / 10;
        out.left = 1;
        out.top = out.height;
        out.coverage.assign(static_cast<size_t>(out.width) * out.height, 255);
        return true;
    }

private:
    int* m_Calls;  // counts Rasterize calls, when given
};

inline std::shared_ptr<FontLibrary> MakeFakeFonts(int* rasterizeCalls = nullptr, int pageSize = 256) {
    return std::make_shared<FontLibrary>(std::make_unique<FakeGlyphs>(rasterizeCalls), pageSize);
}

}  // namespace Quillmoth::Testing
