// Drawing checks: frames drawn by the headless engine are read back pixel by pixel.
#include <array>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sprite.h"

using namespace Quillmoth;

namespace {

// A 64 by 32 picture: left half red, right half blue, all opaque.
TexturePtr TwoColourTexture() {
    std::vector<uint8_t> px(64 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &px[(y * 64 + x) * 4];
            p[0] = x < 32 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 32 ? 0 : 255;
            p[3] = 255;
        }
    }
    return Texture::FromRGBA(64, 32, px.data(), "two");
}

struct Rgba {
    int r, g, b, a;
};

Rgba At(HeadlessEngine& h, Vec2 design) {
    // Design point to the canvas pixel (top-left origin) of the 720 by 1280 headless screen.
    const int x = static_cast<int>(360 + design.x), y = static_cast<int>(640 - design.y);
    uint8_t p[4] = {0, 0, 0, 0};
    h.GetCanvas()->ReadPixel(x, y, p);
    return {p[0], p[1], p[2], p[3]};
}

struct DrawFixture : ::testing::Test {
    HeadlessEngine h;
    Node* root = nullptr;
    AtlasPtr atlas;
    void SetUp() override {
        ASSERT_TRUE(h.EnableDrawing({0, 1, 0, 1}));  // green background
        root = h.GetScene().CreateNode("UIRoot");
        root->AddComponent<Panel>();
        atlas = std::make_shared<Atlas>("test", TwoColourTexture());
        atlas->Add({"red", 0, 0, 32, 32});
        atlas->Add({"blue", 32, 0, 32, 32});
        atlas->Add({"both", 0, 0, 64, 32});
    }
    // The two-colour picture at `pos`, `size`, turned `degrees` counter-clockwise.
    TexturedWidget* AddTwoColour(const char* name, Vec2 pos, Vec2 size, float degrees) {
        Node* n = root->CreateChild(name);
        n->SetLocalPosition(pos);
        n->SetLocalEulerAngles({0, 0, degrees});
        auto* t = n->AddComponent<TexturedWidget>();
        t->SetTexture(TwoColourTexture());
        t->SetSize(size);
        return t;
    }
    Sprite* AddSprite(Node* parent, const char* name, Vec2 pos, Vec2 size, int depth = 0) {
        Node* n = parent->CreateChild(name);
        n->SetLocalPosition(pos);
        auto* s = n->AddComponent<Sprite>();
        s->SetAtlas(atlas);
        s->SetSpriteName(name);
        s->SetSize(size);
        s->SetDepth(depth);
        return s;
    }
};

TEST_F(DrawFixture, KnownSpriteAtKnownCoordinatesOverTheBackground) {
    AddSprite(root, "red", {100, 100}, {64, 64});
    h.Step();
    const Rgba in = At(h, {100, 100});
    EXPECT_EQ(in.r, 255);
    EXPECT_EQ(in.g, 0);
    const Rgba out = At(h, {100 + 40, 100});  // just outside the 64-unit sprite
    EXPECT_EQ(out.g, 255);
    EXPECT_EQ(out.r, 0);
    // Edges: inside at 31 units from the centre, outside at 33.
    EXPECT_EQ(At(h, {100 - 31, 100}).r, 255);
    EXPECT_EQ(At(h, {100 - 33, 100}).r, 0);
}

TEST_F(DrawFixture, DepthDecidesWhatIsOnTopAndFlipMirrors) {
    AddSprite(root, "red", {0, 0}, {100, 100}, 2);
    AddSprite(root, "blue", {0, 0}, {100, 100}, 1);
    auto* both = AddSprite(root, "both", {0, -300}, {200, 100});
    h.Step();
    EXPECT_EQ(At(h, {0, 0}).r, 255) << "depth 2 over depth 1 although added first";
    EXPECT_EQ(At(h, {-50, -300}).r, 255);
    both->SetFlip(Flip::Horizontally);
    h.Step();
    EXPECT_EQ(At(h, {-50, -300}).b, 255) << "mirrored: blue on the left";
}

TEST_F(DrawFixture, ClippingHidesWhatIsOutsideAndSoftensTheEdge) {
    Node* clip = root->CreateChild("clip");
    auto* panel = clip->AddComponent<Panel>();
    panel->SetDepth(1);
    panel->SetClipping(ClipMode::SoftClip);
    panel->SetClipRegion({0, 0}, {200, 200});
    AddSprite(clip, "red", {0, 0}, {400, 100});
    h.Step();
    EXPECT_EQ(At(h, {0, 0}).r, 255);
    EXPECT_EQ(At(h, {150, 0}).r, 0) << "outside the clip region";
    EXPECT_EQ(At(h, {150, 0}).g, 255);
    // A soft edge of 20 units: half way into the band the sprite is half visible.
    panel->SetClipSoftness({20, 20});
    h.Step();
    EXPECT_NEAR(At(h, {90, 0}).r, 128, 10);
    EXPECT_EQ(At(h, {50, 0}).r, 255);
    // The region moves every frame (a scroll view): now the left half is cut.
    panel->SetClipSoftness({0, 0});
    panel->SetClipOffset({150, 0});
    h.Step();
    EXPECT_EQ(At(h, {0, 0}).r, 0);
    EXPECT_EQ(At(h, {100, 0}).r, 255);
}

TEST_F(DrawFixture, PanelAlphaMultipliesItsWidgetsAndChildPanels) {
    Node* outer = root->CreateChild("outer");
    outer->AddComponent<Panel>()->SetAlpha(0.5f);
    Node* inner = outer->CreateChild("inner");
    inner->AddComponent<Panel>()->SetAlpha(0.5f);
    AddSprite(outer, "red", {-100, 0}, {50, 50});
    AddSprite(inner, "blue", {100, 0}, {50, 50});
    h.Step();
    EXPECT_NEAR(At(h, {-100, 0}).r, 128, 2);
    EXPECT_NEAR(At(h, {-100, 0}).g, 128, 2);
    EXPECT_NEAR(At(h, {100, 0}).b, 64, 2) << "0.5 x 0.5";
    EXPECT_NEAR(At(h, {100, 0}).g, 191, 2);
}

TEST_F(DrawFixture, StoryCameraZoomsAndMovesOnlyItsPanels) {
    Node* story = h.GetScene().CreateNode("Story");
    story->SetTag("MainCamera");
    auto* cam = story->AddComponent<Camera>();
    cam->SetDepth(-1);
    story->AddComponent<Panel>();
    AddSprite(story, "red", {50, 0}, {20, 20});
    AddSprite(root, "blue", {50, 200}, {20, 20});
    cam->SetOrthographicSize(0.5f);  // 2x zoom: the red sprite is drawn at x = 100, 40 units wide
    h.Step();
    EXPECT_EQ(At(h, {100, 0}).r, 255);
    EXPECT_EQ(At(h, {100 + 18, 0}).r, 255);
    EXPECT_EQ(At(h, {50, 200}).b, 255) << "the UI is not zoomed";
    cam->SetOrthographicSize(1.0f);
    cam->SetViewPosition({50, 0, 0});  // looking at x = 50 puts the sprite at the screen centre
    h.Step();
    EXPECT_EQ(At(h, {0, 0}).r, 255);
    EXPECT_EQ(At(h, {50, 200}).b, 255);
}

TEST_F(DrawFixture, FilledAndSlicedSprites) {
    auto* bar = AddSprite(root, "both", {0, 0}, {200, 50});
    bar->SetType(SpriteType::Filled);
    bar->SetFillDirection(FillDirection::Horizontal);
    bar->SetFillAmount(0.25f);
    auto* dial = AddSprite(root, "red", {0, 300}, {100, 100});
    dial->SetType(SpriteType::Filled);
    dial->SetFillDirection(FillDirection::Radial360);
    dial->SetFillAmount(0.25f);  // the upper-right quarter
    h.Step();
    EXPECT_EQ(At(h, {-80, 0}).r, 255);
    EXPECT_EQ(At(h, {-20, 0}).g, 255) << "beyond a quarter of the width: background";
    EXPECT_EQ(At(h, {20, 320}).r, 255);
    EXPECT_EQ(At(h, {-20, 320}).g, 255);
    EXPECT_EQ(At(h, {20, 280}).g, 255);

    atlas->Add({"frame", 0, 0, 64, 32, 8, 8, 8, 8});
    auto* box = AddSprite(root, "frame", {0, -300}, {300, 100});
    box->SetType(SpriteType::Sliced);
    h.Step();
    // The left border keeps 8 units of the picture's red left edge; the right border its blue edge.
    EXPECT_EQ(At(h, {-146, -300}).r, 255);
    EXPECT_EQ(At(h, {146, -300}).b, 255);
}

// SDL's software triangle path treats two triangles that span an axis-aligned rectangle as a plain
// copy (a quarter-turned picture came out unturned), and crashed on turned triangles past the
// target: the canvas now sends turned quads as four triangles, cut to the target.
TEST_F(DrawFixture, TurnedPicturesDrawWholeAndMayReachPastTheScreen) {
    // A 200 by 100 picture, red left half and blue right half, turned a quarter counter-clockwise:
    // red ends below the centre, blue above, with no seam along the quad's diagonal.
    AddTwoColour("turned", {0, 300}, {200, 100}, 90);
    // A big turned picture that reaches past every edge of the screen, swapped for another.
    TexturedWidget* b = AddTwoColour("big", {0, -300}, {1600, 800}, 30);
    h.Step();
    b->SetTexture(TwoColourTexture());
    h.Step();  // (SDL's own rasteriser crashed here; triangles are drawn by the canvas's own one now)
    for (float d : {10.0f, 40.0f, 90.0f}) {
        EXPECT_EQ(At(h, {0, 300 - d}).r, 255) << d;
        EXPECT_EQ(At(h, {0, 300 + d}).b, 255) << d;
    }
    // Along the diagonal of the turned quad: inside the picture, never the background.
    for (float k : {-0.8f, -0.4f, 0.4f, 0.8f}) {
        const Rgba p = At(h, {k * 40.0f, 300 + k * 90.0f});
        EXPECT_EQ(p.g, 0) << k;
    }
}

TEST_F(DrawFixture, ALargeTurnedPictureKeepsItsEdgesStraight) {
    // The two-colour picture at 25 units per source pixel, turned 30 degrees: its red-blue edge is a
    // straight line through the centre, where the filter mixes the colours half and half. Texture
    // stepping in the rasteriser would bend it, moving the mix away from half along the line.
    AddTwoColour("big", {0, -300}, {1600, 800}, 30);
    h.Step();
    const Vec2 along{-0.5f, 0.8660254f}, across{0.8660254f, 0.5f};
    for (float t = -300; t <= 300; t += 25) {
        const Vec2 on{along.x * t, -300 + along.y * t};
        const Rgba mid = At(h, on);
        const Rgba red = At(h, {on.x - across.x * 40, on.y - across.y * 40});
        const Rgba blue = At(h, {on.x + across.x * 40, on.y + across.y * 40});
        // A pixel off the line moves the mix by about 10; a bend of one texel would move it by 255.
        EXPECT_NEAR(mid.r, 128, 16) << t;
        EXPECT_NEAR(mid.b, 128, 16) << t;
        EXPECT_EQ(mid.g, 0) << t;
        EXPECT_EQ(red.r, 255) << t;
        EXPECT_EQ(red.b, 0) << t;
        EXPECT_EQ(blue.b, 255) << t;
        EXPECT_EQ(blue.r, 0) << t;
    }
}

// A 256 by 256 picture like a character: clear left half; on the right an opaque red top quarter, a
// half-transparent blue band, then clear again, with edges that fall inside 32-pixel tiles.
TexturePtr SilhouetteTexture() {
    std::vector<uint8_t> px(256 * 256 * 4, 0);
    for (int y = 0; y < 256; ++y) {
        for (int x = 140; x < 256; ++x) {
            uint8_t* p = &px[(y * 256 + x) * 4];
            if (y < 70) {
                p[0] = 255, p[3] = 255;
            } else if (y < 150) {
                p[2] = 255, p[3] = 128;
            }
        }
    }
    return Texture::FromRGBA(256, 256, px.data(), "silhouette");
}

TEST_F(DrawFixture, LargePicturesWithClearPartsDrawTheSameWhateverTheirPath) {
    // Drawn 1:1, scaled and mirrored, opaque or fading (a fading picture is blended on the CPU):
    // every part lands where a single copy would put it, in the colour the blend gives.
    struct Case {
        Vec2 size;
        bool mirrored;
        float alpha;
    };
    for (const Case& c :
         {Case{{256, 256}, false, 1}, Case{{384, 384}, false, 1}, Case{{256, 256}, true, 1},
          Case{{256, 256}, false, 0.5f}, Case{{256, 256}, true, 0.5f}, Case{{384, 384}, true, 0.5f}}) {
        Node* n = root->CreateChild("pic");
        auto* t = n->AddComponent<TexturedWidget>();
        t->SetTexture(SilhouetteTexture());
        t->SetSize(c.size);
        t->SetAlpha(c.alpha);
        if (c.mirrored) n->SetLocalScale({-1, 1, 1});
        h.Step();
        const float k = c.size.x / 256.0f;
        // Texture point (x, y) (top-left origin) to the design point of the centred picture.
        auto at = [&](float x, float y) {
            const float dx = c.mirrored ? 256.0f - x : x;
            return At(h, {(dx - 128.0f) * k, (128.0f - y) * k});
        };
        const std::string what = std::to_string(static_cast<int>(c.size.x)) +
                                 (c.mirrored ? " mirrored" : "") + " at alpha " + std::to_string(c.alpha);
        const float red = 255.0f * c.alpha, under = 255.0f - red;  // opaque red over green
        EXPECT_EQ(at(60, 20).g, 255) << what << ": the clear half shows the background";
        EXPECT_NEAR(at(200, 20).r, red, 1) << what;
        EXPECT_NEAR(at(200, 20).g, under, 1) << what;
        EXPECT_NEAR(at(142, 20).r, red, 1) << what << ": an opaque edge inside a tile";
        EXPECT_EQ(at(137, 20).g, 255) << what << ": just left of it, background";
        const Rgba band = at(200, 110);
        const float bandAlpha = 128.0f / 255.0f * c.alpha;
        EXPECT_NEAR(band.b, 255.0f * bandAlpha, 3) << what << ": half-transparent blue over green";
        EXPECT_NEAR(band.g, 255.0f * (1 - bandAlpha), 3) << what;
        EXPECT_EQ(at(200, 200).g, 255) << what << ": the clear bottom";
        // No seam between tile rows inside the opaque part.
        for (int y = 28; y <= 36; ++y)
            EXPECT_NEAR(at(200, static_cast<float>(y)).r, red, 1) << what << " row " << y;
        n->Destroy();
        h.Step();
    }
}

TEST_F(DrawFixture, AZoomedPictureFarPastTheScreenShowsTheRightPartInPlace) {
    // The two-colour picture at 50 units per source pixel, 3200 by 1600: it reaches past every
    // edge, and the red-blue edge (source column 32) falls at x = 100.
    for (bool mirrored : {false, true}) {
        Node* n = root->CreateChild("zoomed");
        n->SetLocalPosition({100, 0, 0});
        if (mirrored) n->SetLocalScale({-1, 1, 1});
        auto* t = n->AddComponent<TexturedWidget>();
        t->SetTexture(TwoColourTexture());
        t->SetSize({3200, 1600});
        h.Step();
        // Well inside each half the colours are pure; at the edge itself the filter mixes them half
        // and half (a copy shifted by a source pixel would show one colour there).
        const Rgba left = At(h, {30, 0}), right = At(h, {170, 0}), edge = At(h, {100, 0});
        EXPECT_EQ(left.r, mirrored ? 0 : 255) << mirrored;
        EXPECT_EQ(left.b, mirrored ? 255 : 0) << mirrored;
        EXPECT_EQ(right.r, mirrored ? 255 : 0) << mirrored;
        EXPECT_EQ(right.b, mirrored ? 0 : 255) << mirrored;
        EXPECT_NEAR(edge.r, 128, 30) << mirrored;
        EXPECT_NEAR(edge.b, 128, 30) << mirrored;
        for (Vec2 corner : {Vec2{-355, 635}, Vec2{355, -635}})
            EXPECT_EQ(At(h, corner).g, 0) << "covered to the edges";
        n->Destroy();
        h.Step();
    }
}

TEST(CanvasTriangles, LargeTurnedTrianglesDrawWithoutReadingOutsideThePicture) {
    // One triangle of a tall background turned on the story camera, as a story drew it: SDL's
    // software rasteriser crashed on triangles this large (it now gets them in pieces).
    auto canvas = SdlCanvas::OffScreen(720, 1280);
    ASSERT_TRUE(canvas);
    std::vector<uint8_t> px(640 * 1600 * 4);
    for (size_t k = 0; k < px.size(); k += 4)
        px[k] = 200, px[k + 1] = 40, px[k + 2] = 90, px[k + 3] = 255;
    auto tall = Texture::FromRGBA(640, 1600, px.data(), "tall");
    const Color white{1, 1, 1, 1};
    const CanvasVertex v[3] = {{{124.174f, 1279.99f}, {0.11126f, 0.88874f}, white},
                               {{360.0f, 640.0f}, {0.5f, 0.5f}, white},
                               {{703.564f, 1279.99f}, {0.914f, 0.914f}, white}};
    const int idx[3] = {0, 1, 2};
    canvas->Clear({0, 0, 0, 1});
    canvas->DrawTriangles(tall.get(), v, 3, idx, 3);
    canvas->Present();
    uint8_t p[4];
    ASSERT_TRUE(canvas->ReadPixel(400, 1200, p));
    EXPECT_EQ(p[0], 200) << "inside the triangle: the picture";
    EXPECT_EQ(p[1], 40);
    ASSERT_TRUE(canvas->ReadPixel(100, 700, p));
    EXPECT_EQ(p[0], 0) << "outside it: the clear colour";
    // Split pieces meet without gaps along a line through the middle of the triangle.
    for (int x = 300; x <= 600; x += 7) {
        ASSERT_TRUE(canvas->ReadPixel(x, 1150, p));
        EXPECT_EQ(p[0], 200) << x;
    }
}

TEST_F(DrawFixture, TintedSpritesFollowTheirTintAndTheirPicture) {
    // A small tinted sprite over green, stretched: the tint multiplies the picture, its alpha
    // blends, a new tint shows at once, and so do new pixels of the picture.
    Sprite* s = AddSprite(root, "red", {0, 0}, {300, 300});
    s->SetColor({0.5f, 1.0f, 1.0f, 1.0f});
    h.Step();
    EXPECT_NEAR(At(h, {0, 0}).r, 128, 2) << "red x 0.5";
    EXPECT_EQ(At(h, {0, 0}).g, 0);
    s->SetColor({1.0f, 1.0f, 1.0f, 0.25f});
    h.Step();
    EXPECT_NEAR(At(h, {0, 0}).r, 64, 2) << "a quarter of red over green";
    EXPECT_NEAR(At(h, {0, 0}).g, 191, 2);
    for (float a : {0.2f, 0.4f, 0.6f, 0.8f}) {  // a fade: a new tint every frame
        s->SetColor({1.0f, 1.0f, 1.0f, a});
        h.Step();
        EXPECT_NEAR(At(h, {0, 0}).r, 255 * a, 2) << a;
    }
    // The picture changes: red becomes white on the left half.
    Texture* t = atlas->GetTexture().get();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            t->SetPixel(x, y, {1, 1, 1, 1});
    }
    t->Apply();
    s->SetColor({1.0f, 1.0f, 1.0f, 0.8f});
    h.Step();
    EXPECT_NEAR(At(h, {0, 0}).b, 204, 2) << "the new pixels, with the tint used before";
}

TEST_F(DrawFixture, APlainSpriteStretchedOverTheScreenFadesItEvenly) {
    // A fade: one-colour sprite (the red half of the two-colour atlas) far larger than the screen,
    // tinted and half transparent, over the green background: the same blend on every pixel, corners
    // included, and nothing of the other half of the atlas at its edges.
    Sprite* s = AddSprite(root, "red", {0, 0}, {1440, 1600}, 5);
    s->SetColor({0.5f, 1, 1, 0.5f});
    h.Step();
    for (Vec2 p : {Vec2{0, 0}, Vec2{-359, 639}, Vec2{359, -639}, Vec2{359, 639}, Vec2{-359, -639}}) {
        const Rgba c = At(h, p);
        EXPECT_NEAR(c.r, 64, 1) << p.x << "," << p.y;
        EXPECT_NEAR(c.g, 128, 1) << p.x << "," << p.y;
        EXPECT_EQ(c.b, 0) << p.x << "," << p.y;
    }
}

TEST_F(DrawFixture, RectanglesChangedInAPictureShowAfterTheirUpload) {
    // A 256 by 256 picture like a font atlas page: clear, with "glyphs" painted in one rectangle at a
    // time. Each change shows in the next frame, drawn plainly and tinted, whether only rectangles
    // changed since the last upload or a whole Apply came between them.
    std::vector<uint8_t> clear(256 * 256 * 4, 0);
    TexturePtr page = Texture::FromRGBA(256, 256, clear.data(), "page");
    Node* plainNode = root->CreateChild("plain");
    auto* plain = plainNode->AddComponent<TexturedWidget>();
    plain->SetTexture(page);
    plain->SetSize({256, 256});
    plainNode->SetLocalPosition({-150, 0, 0});
    Node* tintedNode = root->CreateChild("tinted");
    auto* tinted = tintedNode->AddComponent<TexturedWidget>();
    tinted->SetTexture(page);
    tinted->SetSize({256, 256});
    tinted->SetColor({1, 1, 1, 0.5f});
    tintedNode->SetLocalPosition({150, 0, 0});
    h.Step();
    auto paint = [&](int x0, int y0, int w, int hgt, bool wholeApply) {
        for (int y = y0; y < y0 + hgt; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = &page->Pixels()[(static_cast<size_t>(y) * 256 + x) * 4];
                p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
            }
        }
        if (wholeApply)
            page->Apply();
        else
            page->ApplyRegion({x0, y0, w, hgt});
    };
    // Texture point (x, y) of each copy, top-left origin.
    auto plainAt = [&](int x, int y) { return At(h, {-150.0f - 128 + x + 0.5f, 128.0f - y - 0.5f}); };
    auto tintedAt = [&](int x, int y) { return At(h, {150.0f - 128 + x + 0.5f, 128.0f - y - 0.5f}); };
    struct Step {
        int x, y, w, h;
        bool wholeApply;
    };
    const Step steps[] = {
        {10, 10, 20, 20, false}, {100, 40, 30, 10, false}, {200, 200, 8, 8, true}, {40, 150, 12, 12, false}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& st = steps[i];
        paint(st.x, st.y, st.w, st.h, st.wholeApply);
        if (i == 1) paint(60, 60, 4, 4, false);  // two rectangles before one upload
        const uint64_t before = SdlCanvas::UploadCount();
        h.Step();
        EXPECT_EQ(SdlCanvas::UploadCount(), before + 1) << i << ": one upload per change";
        for (size_t k = 0; k <= i; ++k) {
            const int cx = steps[k].x + steps[k].w / 2, cy = steps[k].y + steps[k].h / 2;
            EXPECT_EQ(plainAt(cx, cy).r, 255) << "step " << i << ", rectangle " << k;
            EXPECT_NEAR(tintedAt(cx, cy).r, 128, 2) << "step " << i << ", rectangle " << k << " tinted";
        }
        if (i >= 1) {
            EXPECT_EQ(plainAt(62, 62).r, 255) << "the second rectangle of one upload";
        }
        EXPECT_EQ(plainAt(90, 90).g, 255) << i << ": untouched pixels stay clear";
        EXPECT_EQ(tintedAt(90, 90).g, 255) << i;
    }
}

TEST(CanvasCopies, NeighboursAtFractionalPixelsMeetWithoutASeam) {
    // The parts of a sliced sprite on a window of another size than the design: neighbouring copies
    // share an edge at a fractional pixel. Plain fills and picture copies alike must cover every
    // pixel between them once (a seam shows the black background).
    auto canvas = SdlCanvas::OffScreen(64, 8);
    ASSERT_TRUE(canvas);
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    auto white = Texture::FromRGBA(4, 4, px.data(), "white");
    const float edges[] = {10.6f, 31.3f, 50.0f, 57.45f};
    for (Texture* tex : {static_cast<Texture*>(nullptr), white.get()}) {
        canvas->Clear({0, 0, 0, 1});
        for (int k = 0; k + 1 < 4; ++k) {
            const float x0 = edges[k], x1 = edges[k + 1];
            const Color c{1, 1, 1, 1};
            const CanvasVertex v[4] = {
                {{x0, 8}, {0, 1}, c}, {{x0, 0}, {0, 0}, c}, {{x1, 0}, {1, 0}, c}, {{x1, 8}, {1, 1}, c}};
            const int idx[6] = {0, 1, 2, 0, 2, 3};
            canvas->DrawTriangles(tex, v, 4, idx, 6);
        }
        canvas->Present();
        uint8_t p[4];
        for (int x = 11; x < 57; ++x) {
            ASSERT_TRUE(canvas->ReadPixel(x, 4, p));
            EXPECT_EQ(p[0], 255) << (tex ? "copy" : "fill") << " at " << x;
        }
        ASSERT_TRUE(canvas->ReadPixel(9, 4, p));
        EXPECT_EQ(p[0], 0) << "outside the first part";
        ASSERT_TRUE(canvas->ReadPixel(58, 4, p));
        EXPECT_EQ(p[0], 0) << "outside the last part";
    }
}

TEST(CanvasClear, IsSkippedOnlyWhenAnOpaquePictureCoversTheWholeTarget) {
    auto canvas = SdlCanvas::OffScreen(64, 64);
    ASSERT_TRUE(canvas);
    std::vector<uint8_t> white(64 * 64 * 4, 255);
    auto full = Texture::FromRGBA(64, 64, white.data(), "white");
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    auto quad = [&](float x0, float y0, float x1, float y1) {
        // Corners bottom-left, top-left, top-right, bottom-right in pixels (top-left origin).
        std::array<CanvasVertex, 4> v{};
        v[0] = {{x0, y1}, {0, 1}, {1, 1, 1, 1}};
        v[1] = {{x0, y0}, {0, 0}, {1, 1, 1, 1}};
        v[2] = {{x1, y0}, {1, 0}, {1, 1, 1, 1}};
        v[3] = {{x1, y1}, {1, 1}, {1, 1, 1, 1}};
        return v;
    };
    uint8_t p[4];
    canvas->Clear({1, 0, 0, 1});
    auto half = quad(0, 0, 32, 64);
    canvas->DrawTriangles(full.get(), half.data(), 4, idx, 6);
    canvas->Present();
    ASSERT_TRUE(canvas->ReadPixel(48, 10, p));
    EXPECT_EQ(p[0], 255) << "the uncovered half was cleared to red";
    EXPECT_EQ(p[1], 0);
    canvas->Clear({0, 0, 1, 1});
    auto whole = quad(0, 0, 64, 64);
    canvas->DrawTriangles(full.get(), whole.data(), 4, idx, 6);
    ASSERT_TRUE(canvas->ReadPixel(48, 10, p));
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255) << "the covering picture, not the clear colour";
    canvas->Clear({0, 0, 1, 1});
    ASSERT_TRUE(canvas->ReadPixel(48, 10, p));
    EXPECT_EQ(p[2], 255) << "reading back carries out a clear that nothing covered";
    EXPECT_EQ(p[0], 0);
}

TEST(Texture, PicturesLargerThanTheLimitAreRefusedWithAMessage) {
    const auto fileBytes = [](const char* relative) {
        std::ifstream in(std::string(QM_SOURCE_DIR) + "/" + relative, std::ios::binary);
        return ByteBuffer(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // A real PNG whose header claims another size (refused before its data is decoded).
    const ByteBuffer png = fileBytes("resources/Textures/ScreenEffect/fx_flash.png");
    ASSERT_GT(png.size(), 24u);
    const auto pngOfSize = [&](uint32_t w, uint32_t h) {
        ByteBuffer b = png;
        for (int i = 0; i < 4; ++i) {
            b[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
            b[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
        }
        return b;
    };
    // A JPEG header up to its frame marker.
    const auto jpegOfSize = [](uint16_t w, uint16_t h) {
        return ByteBuffer{0xFF,
                          0xD8,
                          0xFF,
                          0xE0,
                          0,
                          4,
                          'J',
                          'F',
                          0xFF,
                          0xC0,
                          0,
                          17,
                          8,
                          static_cast<uint8_t>(h >> 8),
                          static_cast<uint8_t>(h),
                          static_cast<uint8_t>(w >> 8),
                          static_cast<uint8_t>(w),
                          3,
                          1,
                          0x22,
                          0,
                          2,
                          0x11,
                          1,
                          3,
                          0x11,
                          1};
    };
    // A whole picture in a format whose size is only known once decoded (portable pixmap).
    const auto pnm = [](int w, int h) {
        const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        ByteBuffer b(head.begin(), head.end());
        b.resize(b.size() + static_cast<size_t>(w) * h * 3, 0x80);
        return b;
    };
    struct Case {
        const char* what;
        ByteBuffer bytes;
    };
    const Case refused[] = {
        {"a PNG wider than a side may be", pngOfSize(8193, 16)},
        {"a PNG of a hundred thousand pixels a side", pngOfSize(100000, 100000)},
        {"a PNG within the sides but over the pixel count", pngOfSize(8192, 4096)},
        {"a JPEG taller than a side may be", jpegOfSize(16, 60000)},
        {"a decoded picture wider than a side may be", pnm(Texture::kMAX_PICTURE_SIDE + 1, 1)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        Testing::LogCapture log;
        EXPECT_EQ(Texture::Decode(c.bytes, "Big/picture"), nullptr);
        EXPECT_TRUE(log.AnyWarningContains("\"Big/picture\" is ")) << "the message names the picture";
        EXPECT_TRUE(log.AnyWarningContains("larger than a picture may be"));
    }
    TexturePtr fine = Texture::Decode(png, "fine");
    ASSERT_NE(fine, nullptr) << "the real picture is within the limits";
    EXPECT_EQ(fine->Width(), 760);
    TexturePtr edge = Texture::Decode(pnm(Texture::kMAX_PICTURE_SIDE, 1), "edge");
    ASSERT_NE(edge, nullptr) << "a side of exactly the limit is allowed";
    EXPECT_EQ(edge->Width(), Texture::kMAX_PICTURE_SIDE);
}

TEST(TextureCache, StaysWithinItsBudgetAndKeepsWhatIsInUse) {
    Resources res("/nonexistent");
    TextureCache cache(res, 3 * 64 * 64 * 4);
    auto make = [] {
        std::vector<uint8_t> px(64 * 64 * 4, 255);
        return Texture::FromRGBA(64, 64, px.data());
    };
    TexturePtr held = make();
    cache.Put("a", held);
    cache.Put("b", make());
    cache.Put("c", make());
    EXPECT_EQ(cache.UsedBytes(), 3u * 64 * 64 * 4);
    // Loading past the budget evicts the least recently used free textures first.
    cache.Load("b");         // b is now more recent than c
    cache.Put("d", make());  // Put does not evict; Load does before decoding
    cache.ReleaseUnused();
    EXPECT_TRUE(cache.IsCached("a")) << "held by someone: kept";
    EXPECT_FALSE(cache.IsCached("b"));
    EXPECT_EQ(cache.UsedBytes(), 64u * 64 * 4);
    Testing::LogCapture log;
    EXPECT_EQ(cache.Load("missing"), nullptr);
    EXPECT_EQ(cache.Load("missing"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "a missing picture warns once";
}

TEST(Atlas, BadEntriesAreSkippedWithAWarning) {
    HeadlessEngine h;
    Testing::LogCapture log;
    auto atlas = Atlas::Parse(R"({"sprites": {"ok": {"x": 0, "y": 0, "w": 4, "h": 4},
                                              "bad": {"x": "zero", "w": 4, "h": 4},
                                              "far": {"x": 1000, "y": 0, "w": 4, "h": 4},
                                              "list": [1, 2]}})",
                              "Atlas/Test", h.GetEngine().GetTextures());
    ASSERT_NE(atlas, nullptr);
    EXPECT_NE(atlas->Find("ok"), nullptr);
    EXPECT_NE(atlas->Find("bad"), nullptr) << "a wrong-typed field takes its default";
    EXPECT_EQ(atlas->Find("list"), nullptr);
    EXPECT_TRUE(log.Contains("Atlas/Test"));
    EXPECT_EQ(Atlas::Parse("[1,2", "Atlas/Broken", h.GetEngine().GetTextures()), nullptr);
}

TEST(Atlas, RectanglesAndBordersOutsideTheirRangeAreRefusedWithoutOverflow) {
    HeadlessEngine h;
    h.GetEngine().GetTextures().Put("Atlas/Range",
                                    Texture::FromPixels(64, 32, std::vector<uint8_t>(64 * 32 * 4, 255)));
    struct Case {
        const char* what;
        const char* sprite;  // the sprite's JSON object
        bool kept;
    };
    const Case cases[] = {
        {"the whole picture", R"({"x": 0, "y": 0, "w": 64, "h": 32})", true},
        {"x + w beyond an int", R"({"x": 2147483000, "y": 0, "w": 1000, "h": 4})", false},
        {"y + h beyond an int", R"({"x": 0, "y": 2147483647, "w": 4, "h": 2147483647})", false},
        {"x beyond an int", R"({"x": 4294967296, "y": 0, "w": 4, "h": 4})", true},  // reported, default 0
        {"x as a huge fraction", R"({"x": 1e300, "y": 0, "w": 4, "h": 4})", true},  // reported, default 0
        {"one pixel past the right edge", R"({"x": 61, "y": 0, "w": 4, "h": 4})", false},
        {"a negative width", R"({"x": 8, "y": 0, "w": -4, "h": 4})", false},
        {"a fractional width", R"({"x": 0, "y": 0, "w": 4.5, "h": 4})", false},  // reported, default 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::LogCapture log;
        auto atlas = Atlas::Parse(std::string(R"({"sprites": {"s": )") + c.sprite + "}}", "Atlas/Range",
                                  h.GetEngine().GetTextures());
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->Find("s") != nullptr, c.kept);
        if (std::string(c.what) != "the whole picture") {
            EXPECT_TRUE(log.AnyWarningContains("Atlas/Range")) << "every refusal is reported";
        }
    }
    struct Border {
        const char* border;
        bool kept;
    };
    for (const Border& b :
         {Border{"[4, 4, 4, 4]", true}, Border{"[4, 4, 4]", false}, Border{"[-1, 0, 0, 0]", false},
          Border{"[20, 0, 20, 0]", false}, Border{"[0, 2147483647, 0, 2147483647]", false}}) {
        SCOPED_TRACE(b.border);
        Testing::LogCapture log;
        auto atlas =
            Atlas::Parse(std::string(R"({"sprites": {"s": {"x": 0, "y": 0, "w": 32, "h": 16, "border": )") +
                             b.border + "}}}",
                         "Atlas/Range", h.GetEngine().GetTextures());
        ASSERT_NE(atlas, nullptr);
        const SpriteData* s = atlas->Find("s");
        ASSERT_NE(s, nullptr) << "a bad border leaves the sprite without one";
        EXPECT_EQ(s->HasBorder(), b.kept);
        EXPECT_EQ(log.Count(LogLevel::Warning), b.kept ? 0 : 1);
    }
}

}  // namespace
