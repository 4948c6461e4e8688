// Painting a character's face into its body: where face pixels land, clipping at the body's edges,
// and the pixel blend.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "presentation/UIBaseCharacterSlot.h"

using namespace Quillmoth;
using Quillmoth::Testing::LogCapture;

namespace {

using Slot = UIBaseCharacterSlot;

TexturePtr Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return Texture::FromRGBA(w, h, px.data(), "filled");
}

// Sets a pixel given with its row counted from the bottom (the painting rule's convention).
void SetBottomUp(Texture& t, int x, int yFromBottom, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &t.Pixels()[(static_cast<size_t>(t.Height() - 1 - yFromBottom) * t.Width() + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
}

// The pixel at (x, row from the top), as bytes.
std::vector<int> At(const Texture& t, int x, int yFromTop) {
    const uint8_t* p = &t.Pixels()[(static_cast<size_t>(yFromTop) * t.Width() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(CharacterPaintTest, FacePixelLandsWhereTheRuleSays) {
    // Body 600 by 1200 (opaque grey), face 201 by 101 (transparent), offsets (0, -500):
    // dx = ceil((600 - 201) / 2) = 200, dy = ceil(1200 - 101 / 2) = 1150, parity = (1200 + 101) % 2 = 1.
    // Row numbers in the names below count from the BOTTOM row (row 0), as the painting rule does;
    // Texture pixels are stored top row first, so bottom row y of an h-row picture is top row h - 1 - y.
    TexturePtr body = Filled(600, 1200, 128, 128, 128, 255);
    TexturePtr face = Filled(201, 101, 0, 0, 0, 0);
    SetBottomUp(*face, 1, 0, 255, 0, 0);      // face (1, 0) from the bottom: red
    SetBottomUp(*face, 0, 0, 0, 255, 0);      // face column 0 is never copied: green must not appear
    SetBottomUp(*face, 200, 100, 0, 0, 255);  // face's top-right pixel (200, 100): blue
    const std::vector<uint8_t> bodyBefore = body->Pixels(), faceBefore = face->Pixels();

    TexturePtr out = Slot::CombineTextures(body.get(), face.get(), 0, -500);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Width(), 600);
    ASSERT_EQ(out->Height(), 1200);

    // Body (201, 651) from the bottom = top row 1200 - 1 - 651 = 548.
    EXPECT_EQ(At(*out, 201, 548), (std::vector<int>{255, 0, 0, 255}));
    // Face (200, 100) -> body (200 + 200, 651 + 100) = (400, 751) from the bottom = top row 448.
    EXPECT_EQ(At(*out, 400, 448), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(At(*out, 200, 548), (std::vector<int>{128, 128, 128, 255})) << "face column 0 was copied";

    int changed = 0;
    for (size_t i = 0; i < out->Pixels().size(); i += 4)
        changed += out->Pixels()[i] != 128 || out->Pixels()[i + 2] != 128;
    EXPECT_EQ(changed, 2) << "the transparent rest of the face must leave the body as it was";
    EXPECT_EQ(body->Pixels(), bodyBefore) << "the body picture itself was changed";
    EXPECT_EQ(face->Pixels(), faceBefore) << "the face picture itself was changed";
}

TEST(CharacterPaintTest, FaceOutsideTheBodyIsClippedAtEveryEdge) {
    // Body 10 by 10 (transparent), face 4 by 4 (opaque red): dx = 3, dy = 8, parity = 0, so face
    // columns 1..3 go to body columns 4 + fx .. 6 + fx and face rows 0..3 to body rows 8 + fy ..
    // 11 + fy, rows counted from the bottom. The boxes below are in TOP-FIRST rows (10 - 1 - row).
    struct Case {
        const char* label;
        int fx, fy;
        bool inside;                     // IsFaceInsideBody
        int painted;                     // red pixels in the result
        int xMin, xMax, topMin, topMax;  // their bounding box (top-first rows), when painted > 0
    };
    const Case cases[] = {
        {"inside", 0, -5, true, 12, 4, 6, 3, 6},
        {"at the top-right corner, inside", 3, -8, true, 12, 7, 9, 6, 9},
        {"column 0 off the left edge (never copied anyway)", -4, -8, true, 12, 0, 2, 6, 9},
        {"half above the top", 0, 0, false, 6, 4, 6, 0, 1},
        {"mostly off the left", -6, -5, false, 4, 0, 0, 3, 6},
        {"one column off the right", 4, -8, false, 8, 8, 9, 6, 9},
        {"one row below the bottom", 3, -9, false, 9, 7, 9, 7, 9},
        {"wholly right", 7, -5, false, 0, 0, 0, 0, 0},
        {"wholly below", 0, -20, false, 0, 0, 0, 0, 0},
        {"largest offsets", INT_MAX, INT_MAX, false, 0, 0, 0, 0, 0},
        {"smallest offsets", INT_MIN, INT_MIN, false, 0, 0, 0, 0, 0},
    };
    TexturePtr body = Filled(10, 10, 0, 0, 0, 0);
    TexturePtr face = Filled(4, 4, 255, 0, 0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Slot::IsFaceInsideBody(10, 10, 4, 4, c.fx, c.fy), c.inside);
        TexturePtr out = Slot::CombineTextures(body.get(), face.get(), c.fx, c.fy);
        ASSERT_NE(out, nullptr);
        int painted = 0, xMin = 99, xMax = -1, topMin = 99, topMax = -1;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                if (At(*out, x, y)[3] == 0) continue;
                ++painted;
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
                topMin = std::min(topMin, y);
                topMax = std::max(topMax, y);
            }
        }
        EXPECT_EQ(painted, c.painted);
        if (c.painted > 0) {
            EXPECT_EQ(xMin, c.xMin);
            EXPECT_EQ(xMax, c.xMax);
            EXPECT_EQ(topMin, c.topMin);
            EXPECT_EQ(topMax, c.topMax);
        }
    }
}

TEST(CharacterPaintTest, MissingPicturesGiveNothingOrAPlainCopy) {
    TexturePtr body = Filled(8, 6, 10, 20, 30, 255);
    EXPECT_EQ(Slot::CombineTextures(nullptr, body.get(), 0, 0), nullptr);
    TexturePtr copy = Slot::CombineTextures(body.get(), nullptr, 0, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, body);
    EXPECT_EQ(copy->Pixels(), body->Pixels());
}

TEST(CharacterPaintTest, CombineColorCases) {
    struct Case {
        const char* label;
        Color main, append, expected;
    };
    const Case cases[] = {
        {"transparent body takes the face pixel unchanged",
         {0.2f, 0.4f, 0.6f, 0.0f},
         {0.9f, 0.1f, 0.3f, 0.3f},
         {0.9f, 0.1f, 0.3f, 0.3f}},
        {"transparent face leaves the body unchanged",
         {0.2f, 0.4f, 0.6f, 0.4f},
         {0.9f, 0.1f, 0.3f, 0.0f},
         {0.2f, 0.4f, 0.6f, 0.4f}},
        {"half-transparent face over an opaque body: the average, opaque",
         {0.2f, 0.4f, 0.6f, 1.0f},
         {0.8f, 0.0f, 1.0f, 0.5f},
         {0.5f, 0.2f, 0.8f, 1.0f}},
        {"opaque face replaces the colour",
         {0.2f, 0.4f, 0.6f, 1.0f},
         {0.8f, 0.0f, 1.0f, 1.0f},
         {0.8f, 0.0f, 1.0f, 1.0f}},
        {"two faint pixels mix by the face's alpha and become opaque",
         {1.0f, 0.0f, 0.0f, 0.3f},
         {0.0f, 0.0f, 1.0f, 0.25f},
         {0.75f, 0.0f, 0.25f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Color got = Slot::GetCombineColor(c.main, c.append);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6f);
        EXPECT_NEAR(got.g, c.expected.g, 1e-6f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-6f);
        EXPECT_NEAR(got.a, c.expected.a, 1e-6f);
    }
}

TEST(CharacterPaintTest, PaintedPixelsUseTheBlend) {
    // A half-transparent face pixel over an opaque body pixel ends as the rounded average.
    TexturePtr body = Filled(4, 4, 200, 0, 100, 255);
    TexturePtr face = Filled(2, 2, 0, 0, 0, 0);
    uint8_t* p = &face->Pixels()[(1 * 2 + 1) * 4];  // face (1, 0) from the bottom = top row 1
    p[0] = 0;
    p[1] = 255;
    p[2] = 100;
    p[3] = 128;
    // dx = 1, dy = 3, parity = 0: with offsets (0, -2) face (1, 0) goes to (2, 1) from the bottom = top
    // row 2.
    TexturePtr out = Slot::CombineTextures(body.get(), face.get(), 0, -2);
    const float t = 128.0f / 255.0f;
    EXPECT_EQ(At(*out, 2, 2), (std::vector<int>{static_cast<int>(std::lround(200 * (1 - t))),
                                                static_cast<int>(std::lround(255 * t)), 100, 255}));
}

TEST(CharacterPaintTest, PicturesWithoutPixelsLeftPaintNothingAndSaySo) {
    // A body or face whose CPU copy went after an upload cannot be painted with: no painting (the
    // plain body stays), one warning naming it, nothing read from the empty buffer.
    struct Case {
        const char* label;
        bool dropBody, dropFace;
    };
    for (const Case c : {Case{"body dropped", true, false}, Case{"face dropped", false, true}}) {
        SCOPED_TRACE(c.label);
        TexturePtr body = Filled(8, 8, 10, 20, 30, 255);
        TexturePtr face = Filled(4, 4, 200, 0, 0, 255);
        body->SetName("body");
        face->SetName("face");
        if (c.dropBody) body->DropPixels();
        if (c.dropFace) face->DropPixels();
        LogCapture log;
        EXPECT_EQ(Slot::CombineTextures(body.get(), face.get(), 0, 0), nullptr);
        ASSERT_EQ(log.Warnings().size(), 1u);
        EXPECT_TRUE(log.AnyWarningContains(c.dropBody ? "\"body\"" : "\"face\"")) << log.Warnings()[0];
    }
}

}  // namespace
