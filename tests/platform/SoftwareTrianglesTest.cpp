// The CPU triangle rasteriser of the software drawing target, on small buffers read back directly.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/SoftwareTriangles.h"

using namespace Quillmoth;

namespace {

// A target with a guard frame around it: the rasteriser must never write outside its width and
// height, whatever it is given.
struct Buffer {
    // Width in pixels of the guard on each of the four sides.
    static constexpr int kGuard = 4;
    static constexpr uint32_t kGuardWord = 0x5A5A5A5Au;
    // The pitch counts 32-bit words, not bytes, and includes the guard on both sides: 40 for a
    // width of 32.
    int w, h, pitch;
    std::vector<uint32_t> words;
    Buffer(int width, int height, uint32_t fill) : w(width), h(height), pitch(width + 2 * kGuard) {
        // Fills everything with the guard word first; the loop then overwrites the inside, which
        // leaves the frame around it.
        words.assign(static_cast<size_t>(pitch) * (height + 2 * kGuard), kGuardWord);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                At(x, y) = fill;
        }
    }
    // Takes target coordinates and shifts them past the guard. It does not check them, so they
    // must stay within kGuard of the target.
    uint32_t& At(int x, int y) { return words[static_cast<size_t>(y + kGuard) * pitch + x + kGuard]; }
    // Points at the first inside pixel, not at the start of the storage. The pitch is larger than
    // the width, so rows must be stepped by pitch. The pointer is good for as long as the Buffer
    // keeps its words.
    RasterTarget Target() { return {&At(0, 0), pitch, w, h}; }
    bool GuardIntact() const {
        for (int y = 0; y < h + 2 * kGuard; ++y) {
            for (int x = 0; x < pitch; ++x) {
                // Inside pixels are skipped, since drawing may change them freely.
                const bool inside = x >= kGuard && x < kGuard + w && y >= kGuard && y < kGuard + h;
                if (!inside && words[static_cast<size_t>(y) * pitch + x] != kGuardWord) return false;
            }
        }
        return true;
    }
};

// Pixels are ARGB words with alpha in the top byte: 0xFF204060 has red 0x20, green 0x40, blue 0x60
// and alpha 0xFF.
int Red(uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int Green(uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(uint32_t c) {
    return static_cast<int>(c & 0xFF);
}
int Alpha(uint32_t c) {
    return static_cast<int>(c >> 24);
}

// The defaults, opaque white and UV 0, suit shapes drawn without a picture.
CanvasVertex V(float x, float y, Color c = {1, 1, 1, 1}, float u = 0, float v = 0) {
    return {{x, y}, {u, v}, c};
}

// A null `pic` draws with the vertex colours alone. The last count passed on is that of indices,
// three to a triangle, not of triangles.
void Draw(Buffer& b, const RasterPicture* pic, const std::vector<CanvasVertex>& vs,
          const std::vector<int>& idx) {
    DrawSoftwareTriangles(b.Target(), pic, vs.data(), static_cast<int>(vs.size()), idx.data(),
                          static_cast<int>(idx.size()));
}

}  // namespace

TEST(SoftwareTriangles, AFanOfTrianglesCoversEachPixelExactlyOnce) {
    // Half-alpha white over black: a pixel drawn once is 128, twice 191, never 0 inside the shape.
    // The fan has odd angles, so its shared edges cross pixel centres at every fraction.
    Buffer b(64, 64, 0xFF000000u);
    // Vertex 0 is the hub that the seven triangles share; the rim vertices follow as 1 to 7.
    std::vector<CanvasVertex> vs{V(31.3f, 30.7f, {1, 1, 1, 0.5f})};
    const int kSpokes = 7;
    for (int k = 0; k < kSpokes; ++k) {
        const float a = 0.37f + k * 6.2831853f / kSpokes;
        vs.push_back(V(31.3f + 27.9f * std::cos(a), 30.7f + 26.1f * std::sin(a), {1, 1, 1, 0.5f}));
    }
    std::vector<int> idx;
    // The remainder closes the fan: the last triangle, k = 6, is {0, 7, 1}.
    for (int k = 0; k < kSpokes; ++k)
        idx.insert(idx.end(), {0, 1 + k, 1 + (k + 1) % kSpokes});
    Draw(b, nullptr, vs, idx);
    int covered = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int r = Red(b.At(x, y));
            // This catches pixels drawn twice. A gap reads 0 and passes here, so gaps are left to
            // the count and to the centre column below.
            ASSERT_TRUE(r == 0 || r == 128) << x << "," << y << " is " << r;
            covered += r == 128;
        }
    }
    // About the area of the heptagon (0.5 * n * R^2 * sin(2 pi / n) with R about 27).
    EXPECT_NEAR(covered, 0.5 * kSpokes * 27.0 * 27.0 * std::sin(6.2831853 / kSpokes), 60);
    // The column passes close to the hub, where all seven triangles meet and a gap is most likely.
    // These rows lie well inside the shape.
    for (int y = 22; y < 40; ++y)
        EXPECT_EQ(Red(b.At(31, y)), 128) << "the centre, row " << y;
}

TEST(SoftwareTriangles, BlendsStraightAlphaOverTheTarget) {
    // One opaque, one half-transparent and one clear texel, each stretched over 31 pixels of the row
    // (the filter is bilinear; the pixels at 15, 46 and 77 sit on the texel centres).
    const uint8_t texels[] = {255, 0, 0, 255, 0, 0, 255, 128, 9, 9, 9, 0};
    // The last field says whether the picture is opaque. It is false here, as two of the three
    // texels are not.
    const RasterPicture pic{texels, 3, 1, false};
    struct Case {
        const char* what;
        Color tint;
        uint32_t background;
        int x;
        int r, g, b, a;
    };
    // Over opaque green, the half texel gives blue 255 * 128 / 255 = 128 and leaves green at 127.
    // Over a clear target the same texel stores blue 128 with alpha 128, so the colour lands
    // already scaled by its alpha.
    const Case cases[] = {
        {"opaque texel replaces", {1, 1, 1, 1}, 0xFF00FF00u, 15, 255, 0, 0, 255},
        {"half texel mixes", {1, 1, 1, 1}, 0xFF00FF00u, 46, 0, 127, 128, 255},
        {"clear texel leaves", {1, 1, 1, 1}, 0xFF00FF00u, 77, 0, 255, 0, 255},
        {"tint multiplies", {0.5f, 1, 1, 1}, 0xFF000000u, 15, 128, 0, 0, 255},
        {"tint alpha fades", {1, 1, 1, 0.5f}, 0xFF00FF00u, 15, 128, 127, 0, 255},
        {"over a clear target, alpha adds", {1, 1, 1, 1}, 0x00000000u, 46, 0, 0, 128, 128},
    };
    for (const Case& c : cases) {
        Buffer b(93, 4, c.background);
        Draw(b, &pic,
             {V(0, 0, c.tint, 0, 0), V(93, 0, c.tint, 1, 0), V(93, 4, c.tint, 1, 1), V(0, 4, c.tint, 0, 1)},
             {0, 1, 2, 0, 2, 3});
        // The picture is one texel high, so the choice of row does not affect the colour.
        const uint32_t p = b.At(c.x, 2);
        EXPECT_NEAR(Red(p), c.r, 1) << c.what;
        EXPECT_NEAR(Green(p), c.g, 1) << c.what;
        EXPECT_NEAR(Blue(p), c.b, 1) << c.what;
        EXPECT_NEAR(Alpha(p), c.a, 1) << c.what;
    }
}

TEST(SoftwareTriangles, MagnifiedPicturesKeepSubTexelPrecision) {
    // A 2 by 1 picture, black then white, stretched over 200 pixels at a slant: the filter ramps
    // from black to white between the texel centres (x = 50 and x = 150 at each row), and the ramp
    // must follow the exact position, not whole texels.
    const uint8_t texels[] = {0, 0, 0, 255, 255, 255, 255, 255};
    const RasterPicture pic{texels, 2, 1, true};
    Buffer b(200, 100, 0xFF000000u);
    const Color w{1, 1, 1, 1};
    Draw(b, &pic, {V(0, 0, w, 0, 0), V(200, 0, w, 1, 0), V(200, 100, w, 1, 1), V(0, 100, w, 0, 1)},
         {0, 1, 2, 0, 2, 3});
    // The quad's diagonal runs along x = 2y. The probes of row 3 lie in the first triangle, those
    // of row 97 in the second, and row 50 crosses from one to the other.
    for (int y : {3, 50, 97}) {
        for (int x = 40; x < 160; x += 9) {
            // Pixel centres lie at x + 0.5, so x = 103 expects 0.535 * 255 = 136.4. The clamp
            // covers the probes outside the two texel centres, such as x = 40, where the colour is
            // flat.
            const double expected = std::clamp((x + 0.5 - 50.0) / 100.0, 0.0, 1.0) * 255.0;
            EXPECT_NEAR(Red(b.At(x, y)), expected, 2.0) << x << "," << y;
        }
    }
}

TEST(SoftwareTriangles, VertexColoursAreInterpolated) {
    Buffer b(100, 10, 0xFF000000u);
    Draw(b, nullptr,
         {V(0, 0, {1, 0, 0, 1}), V(100, 0, {0, 0, 1, 1}), V(100, 10, {0, 0, 1, 1}), V(0, 10, {1, 0, 0, 1})},
         {0, 1, 2, 0, 2, 3});
    for (int x : {0, 25, 50, 75, 99}) {
        // The colour is taken at the pixel centre: x = 25 gives t = 0.255, so red is about 190 and
        // blue about 65.
        const double t = (x + 0.5) / 100.0;
        EXPECT_NEAR(Red(b.At(x, 5)), 255 * (1 - t), 2) << x;
        EXPECT_NEAR(Blue(b.At(x, 5)), 255 * t, 2) << x;
    }
}

TEST(SoftwareTriangles, BadOrFarGeometryNeverWritesOutsideTheTarget) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<CanvasVertex> vs;
        std::vector<int> idx;
        bool drawsSomething;
    };
    const Color c{1, 1, 1, 1};
    // The huge triangle must be cut to the target rather than dropped. In the index case both
    // triangles, {0, 1, 7} and {-1, 0, 1}, name a vertex that does not exist, so neither may draw.
    // Two indices make no whole triangle.
    const std::vector<Case> cases = {
        {"reaches far past every edge",
         {V(-1e7f, -1e7f, c), V(1e7f, -1e6f, c), V(0, 1e7f, c)},
         {0, 1, 2},
         true},
        {"not a number", {V(nan, 0, c), V(10, 0, c), V(0, 10, c)}, {0, 1, 2}, false},
        {"infinite", {V(-inf, 0, c), V(10, 0, c), V(0, 10, c)}, {0, 1, 2}, false},
        {"indices outside the vertices", {V(0, 0, c), V(30, 0, c), V(0, 30, c)}, {0, 1, 7, -1, 0, 1}, false},
        {"no area", {V(0, 0, c), V(10, 10, c), V(20, 20, c)}, {0, 1, 2}, false},
        {"an index list cut short", {V(0, 0, c), V(30, 0, c), V(0, 30, c)}, {0, 1}, false},
    };
    for (const Case& k : cases) {
        Buffer b(32, 32, 0xFF000000u);
        Draw(b, nullptr, k.vs, k.idx);
        EXPECT_TRUE(b.GuardIntact()) << k.what;
        // White on black: red is 255 at the probe exactly when something was drawn there. The
        // triangles with bad indices or a short list would cover (5, 5) if they were drawn.
        EXPECT_EQ(Red(b.At(5, 5)) == 255, k.drawsSomething) << k.what;
    }
    // A picture with UVs far outside it reads only its edge texels.
    const uint8_t texel[] = {10, 20, 30, 255};
    const RasterPicture pic{texel, 1, 1, true};
    Buffer b(16, 16, 0xFF000000u);
    // The positions are ordinary, so the triangle does draw; just the UVs are extreme, one of them
    // not a number. With a single texel, each sample must come out as that texel.
    Draw(b, &pic, {V(0, 0, c, -50, -50), V(16, 0, c, 50, nan), V(0, 16, c, 9, 1e9f)}, {0, 1, 2});
    EXPECT_EQ(Red(b.At(2, 2)), 10);
    EXPECT_EQ(Blue(b.At(2, 2)), 30);
    EXPECT_TRUE(b.GuardIntact());
}

namespace {

// A w by h picture whose pixel (x, y) has red x, green y and blue 7, alpha `alpha` (or clear in
// the left column when `clearColumn`).
std::vector<uint8_t> Ramp(int w, int h, uint8_t alpha, bool clearColumn = false) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 7;
            // The clear column wins over `alpha`.
            p[3] = clearColumn && x == 0 ? 0 : alpha;
        }
    }
    return px;
}

}  // namespace

TEST(SoftwareCopy, PlacesMirrorsTintsAndBlendsEveryPixel) {
    // An odd width, so the last pixel of each row takes the single-pixel path.
    const int kW = 7, kH = 5;
    struct Case {
        const char* what;
        uint8_t alpha;
        bool flipX, flipY;
        Color tint;
    };
    const Case cases[] = {
        {"opaque, half faded", 255, false, false, {1, 1, 1, 0.5f}},
        {"mirrored across", 255, true, false, {1, 1, 1, 1}},
        {"mirrored both ways, tinted", 255, true, true, {0.5f, 1, 0, 1}},
        {"half-transparent pixels, faded", 128, false, true, {1, 1, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> px = Ramp(kW, kH, c.alpha);
        // The picture is marked opaque just when its alpha is 255, so the cases cover pictures
        // with and without the flag.
        const RasterPicture pic{px.data(), kW, kH, c.alpha == 255};
        Buffer b(16, 16, 0xFF204060u);
        // The 7 by 5 copy at (3, 4) ends before x = 10 and y = 9, which leaves background on all
        // sides to compare with.
        DrawSoftwareCopy(b.Target(), pic, 0, 0, kW, kH, 3, 4, c.flipX, c.flipY, c.tint);
        EXPECT_TRUE(b.GuardIntact()) << c.what;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // Mirroring counts from the far edge: with flipX, target column 0 shows source
                // column 6.
                const int sx = c.flipX ? kW - 1 - x : x, sy = c.flipY ? kH - 1 - y : y;
                // Straight-alpha blend of the tinted source over the background (0x20, 0x40, 0x60).
                const double a = c.alpha / 255.0 * c.tint.a;
                const uint32_t p = b.At(3 + x, 4 + y);
                EXPECT_NEAR(Red(p), sx * c.tint.r * a + 0x20 * (1 - a), 1.5)
                    << c.what << " " << x << "," << y;
                EXPECT_NEAR(Green(p), sy * c.tint.g * a + 0x40 * (1 - a), 1.5) << c.what;
                EXPECT_NEAR(Blue(p), 7 * c.tint.b * a + 0x60 * (1 - a), 1.5) << c.what;
            }
        }
        EXPECT_EQ(b.At(2, 4), 0xFF204060u) << c.what << ": left of the copy";
        EXPECT_EQ(b.At(3 + kW, 4), 0xFF204060u) << c.what << ": right of it";
        EXPECT_EQ(b.At(3, 4 + kH), 0xFF204060u) << c.what << ": below it";
    }
}

TEST(SoftwareCopy, IsCutToTheTargetAndToThePicture) {
    // Column 0 is clear and the others are opaque, so one picture serves both the cutting cases
    // and the clear-pixel case.
    const std::vector<uint8_t> px = Ramp(20, 20, 255, true);
    const RasterPicture pic{px.data(), 20, 20, false};
    const Color white{1, 1, 1, 1};
    struct Case {
        const char* what;
        int srcX, srcY, w, h, dstX, dstY;
        bool flipX;
        int probeX, probeY, red;  // a target pixel and the source column it shows (-1: untouched)
    };
    // Cutting must not shift the pixels that stay. With dstX = -5, target column 0 shows source
    // column 5. Mirrored at dstX = 4, target column 11 is the eighth of the copy and shows 19 - 7
    // = 12. Mirroring uses the full requested width: columns 15 to 24 reversed put 19 at target
    // column 5, and not at 0 as they would if the width were first cut to 5.
    const Case cases[] = {
        {"past the left and top edges", 0, 0, 20, 20, -5, -6, false, 0, 0, 5},
        {"past the right edge, mirrored", 0, 0, 20, 20, 4, 0, true, 11, 3, 12},
        {"a source rectangle reaching past the picture", 15, 0, 10, 4, 0, 0, false, 4, 1, 19},
        {"the part past the picture draws nothing", 15, 0, 10, 4, 0, 0, false, 5, 1, -1},
        {"a mirrored one keeps its pixels in place", 15, 0, 10, 4, 0, 0, true, 5, 1, 19},
        {"a clear pixel leaves the target", 0, 0, 3, 3, 2, 2, false, 2, 2, -1},
        {"wholly outside", 0, 0, 20, 20, 40, 40, false, 0, 0, -1},
        {"a source far outside", 500, 500, 20, 20, 0, 0, false, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // The background's red is 200, out of reach of the picture's 0 to 19, so an untouched
        // pixel cannot pass for a copied one.
        Buffer b(12, 12, 0xFF000000u | 0x00C8C8C8u);
        DrawSoftwareCopy(b.Target(), pic, c.srcX, c.srcY, c.w, c.h, c.dstX, c.dstY, c.flipX, false, white);
        EXPECT_TRUE(b.GuardIntact()) << c.what;
        const uint32_t p = b.At(c.probeX, c.probeY);
        if (c.red < 0)
            EXPECT_EQ(p, 0xFFC8C8C8u) << c.what;
        else
            EXPECT_EQ(Red(p), c.red) << c.what;
    }
}

TEST(SoftwareFill, WritesOrBlendsOneColourInsideTheTarget) {
    struct Case {
        const char* what;
        int x, y, w, h;
        Color color;
        int probeX, probeY;
        uint32_t expected;  // ARGB at the probe (the background is 0xFF204060)
    };
    // The 5 by 3 rectangle at (2, 2) covers x 2..6 and y 2..4, so (6, 4) is its last pixel and (7,
    // 2) is just outside. Half-alpha white over red 0x20 gives 127.5 + 16 = 143.5, near 0x8F. The
    // huge rectangle starts at -100, so its right edge still fits in an int.
    const Case cases[] = {
        {"opaque is written as it is", 2, 2, 5, 3, {1, 0.5f, 0, 1}, 6, 4, 0xFFFF8000u},
        {"half alpha blends", 2, 2, 5, 3, {1, 1, 1, 0.5f}, 2, 2, 0xFF8F9FAFu},
        {"the last pixel of an odd row too", 2, 2, 5, 3, {1, 1, 1, 0.5f}, 6, 3, 0xFF8F9FAFu},
        {"outside the rectangle", 2, 2, 5, 3, {1, 1, 1, 1}, 7, 2, 0xFF204060u},
        {"clear changes nothing", 0, 0, 16, 16, {1, 1, 1, 0}, 5, 5, 0xFF204060u},
        {"cut at the target's edges", -100, -100, 1 << 30, 1 << 30, {0, 0, 1, 1}, 15, 15, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        Buffer b(16, 16, 0xFF204060u);
        DrawSoftwareFill(b.Target(), c.x, c.y, c.w, c.h, c.color);
        EXPECT_TRUE(b.GuardIntact()) << c.what;
        const uint32_t p = b.At(c.probeX, c.probeY);
        // The colours may differ by 1 because halves such as 143.5 can round either way. Alpha is
        // compared exactly: over an opaque target it has to stay 255.
        EXPECT_NEAR(Red(p), Red(c.expected), 1) << c.what;
        EXPECT_NEAR(Green(p), Green(c.expected), 1) << c.what;
        EXPECT_NEAR(Blue(p), Blue(c.expected), 1) << c.what;
        EXPECT_EQ(Alpha(p), Alpha(c.expected)) << c.what;
    }
}
