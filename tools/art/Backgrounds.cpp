// The story backgrounds (Textures/BG/*): the lantern shop by day and by night, the harbour in the
// rain, a street at dusk, the library, a rooftop at night, the pier at sunrise, the clock tower and
// plain black.
//
// Characters stand in the middle of the picture from about 80 pixels below the top, and the
// dialogue box covers the bottom 340 pixels, so each picture keeps its interest at the sides and
// the top and stays calm behind the faces.
//
// The pictures the sample episodes look around in (the harbour, the shop by day and by night) are
// twice the screen's width: a look pans a picture by a quarter of its width, so only a picture of
// 1440 keeps the 720-wide screen covered. The scene is painted screen-wide in the middle and each
// half is mirrored outwards (the room and the quay go on past the screen's edges); the vignette is
// laid over the wide picture, so the screen's middle shows the scene as before, a little lighter at
// its sides.
#include <algorithm>
#include <cmath>

#include "ArtScenes.h"

namespace Quillmoth::Art {

namespace {

// Scene coordinates for the painters whose picture is 720 by 1280. They are floats for the drawing
// arithmetic, so code that builds a layer of this size casts them back to int. PaintClocktower has
// its own W and H and must not use these.
constexpr float kW = 720.0f;
constexpr float kH = 1280.0f;

constexpr int kLookWidth = 1440;  // the width of the pictures the looks pan

// A picture `width` wide whose middle is `scene` and whose sides are the scene's halves mirrored
// outwards from its edges.
Image WidenByMirror(const Image& scene, int width) {
    Image wide(width, scene.H());
    // Columns left over on each side of the scene: (1440 - 720) / 2 = 360, so each side shows
    // exactly half of the scene.
    const int left = (width - scene.W()) / 2;
    for (int y = 0; y < scene.H(); ++y) {
        for (int x = 0; x < width; ++x) {
            int sx = x - left;
            // The extra -1 repeats the edge column instead of skipping one. With left = 360, x =
            // 359 gives sx = -1 and reads column 0, while x = 0 gives -360 and reads column 359.
            // The seam therefore joins two equal columns and doesn't show.
            if (sx < 0) sx = -sx - 1;
            // The same fold at the right edge: x = 1080 gives sx = 720 and reads 1440 - 720 - 1 =
            // 719, and x = 1439 reads 360.
            if (sx >= scene.W()) sx = 2 * scene.W() - sx - 1;
            // Changes nothing at twice the scene's width. It matters when width is so large that
            // one fold still lands outside the scene, where it keeps the read on an existing
            // column.
            sx = std::clamp(sx, 0, scene.W() - 1);
            wide.Ref(x, y) = scene.At(sx, y);
        }
    }
    return wide;
}

// A picture-sized layer, painted, then kept only inside `window`.
Image Masked(Image layer, const Shape& window) {
    // The mask has the layer's own size, so window is given in the same coordinates as the
    // painting. The layer comes in by value, which lets callers move a finished view in rather
    // than copy it.
    Image mask(layer.W(), layer.H());
    mask.Fill(window, Hex("#ffffff"));
    layer.MaskBy(mask);
    return layer;
}

// ---- the lantern shop ----------------------------------------------------------------------------

void PaintShelf(Image& img, Rng& rng, float x0, float x1, float y, bool night, const Col wood) {
    // Fills one shelf from x0 to x1, where y is the top of the board and the line the goods stand
    // on. The generator belongs to the caller and carries on from shelf to shelf, so a change in
    // the number of draws here alters the shelves painted afterwards.
    const Col lanternFrames[] = {Hex("#4a3428"), Hex("#2f3b3a"), Hex("#5a3a2a"), Hex("#3b2f45")};
    const Col glasses[] = {Hex("#e9a6b4"), Hex("#8fd0c6"), Hex("#f2c27a"), Hex("#b7a2e0"), Hex("#cfe3ea")};
    // Lanterns and jars standing on the board.
    float x = x0 + 22;
    int k = 0;
    // x is roughly the middle of the next item, and the step after it depends on that item's
    // random size, so the number of items varies. On a shelf from 30 to 196 the first item stands
    // at 52 and no item starts at 176 or beyond.
    while (x < x1 - 20) {
        const float s = rng.Uniform(0.7f, 1.05f);
        // Items 2, 5, 8 and so on are jars and the rest are lanterns, which gives two lanterns
        // between jars whatever the random sizes are.
        if (k % 3 == 2) {
            // A glass jar of small parts.
            const float jw = 16 * s, jh = 26 * s;
            // The bounds 0 to 4 are the indexes of the five glasses, as 0 to 3 below are those of
            // the four frames. A table that changes its length needs its bound changed too.
            const Col jar = WithAlpha(glasses[rng.Range(0, 4)], 0.75f);
            img.Fill(RoundRect({x - jw, y - 2 * jh, x + jw, y}, 7 * s), jar);
            img.Fill(RoundRect({x - jw - 2, y - 2 * jh - 8 * s, x + jw + 2, y - 2 * jh + 2}, 3 * s),
                     Darker(wood, 0.2f));
            img.Fill(Capsule({x - jw * 0.5f, y - jh * 1.6f}, {x - jw * 0.5f, y - jh * 0.4f}, 2.0f * s),
                     WithAlpha(Hex("#ffffff"), 0.4f));
            x += 2 * jw + 14;
        } else {
            // By day the && stops before the draw, so the day shop takes fewer numbers from the
            // generator than the night shop. Swapping the two operands would change the goods on
            // the day shelves.
            const bool lit = night && rng.Uniform(0, 1) < 0.75f;
            // The anchor lies 35 * s above the board, so it comes down with the lantern's size and
            // small lanterns don't float.
            PaintLantern(img, {x + 4, y - 35 * s}, s, lanternFrames[rng.Range(0, 3)],
                         glasses[rng.Range(0, 4)], lit);
            x += 50 * s + 14;
        }
        ++k;
    }
    // The board and its brackets.
    img.Fill(Rect({x0, y, x1, y + 14}),
             Linear({0, y}, {0, y + 14}, Lighter(wood, 0.15f), Darker(wood, 0.2f)));
    img.Fill(Rect({x0, y + 14, x1, y + 22}), WithAlpha(Hex("#1a0e08"), night ? 0.35f : 0.18f), 3.0f);
    for (float bx : {x0 + 18, x1 - 18}) {
        img.Fill(Polygon({{bx - 5, y + 14}, {bx + 5, y + 14}, {bx + 5, y + 44}}), Darker(wood, 0.25f));
    }
}

// Paints the view in the coordinates of the whole picture although PaintShop keeps only what lies
// inside the window, x 214 to 506 and y 154 to 620. Anything meant to be seen must be placed in
// that area.
void PaintShopView(Image& view, bool night) {
    Rng rng(night ? 71 : 17);
    if (night) {
        PaintSky(view, {{0.1f, Hex("#141a40")}, {0.35f, Hex("#2a3170")}, {0.5f, Hex("#4a4a86")}});
        PaintStars(view, rng, 70, 150, 460);
        view.Glow({432, 262}, 110, 110, Hex("#cfd8ff"), 0.35f);
        view.Fill(Circle({432, 262}, 30),
                  Radial({424, 254}, 34, 34, {{0, Hex("#fffbe8")}, {1, Hex("#e8e2c8")}}));
    } else {
        PaintSky(view, {{0.1f, Hex("#8fc4ea")}, {0.35f, Hex("#bfe0f2")}, {0.48f, Hex("#eef6f2")}});
        PaintCloud(view, {300, 300}, 170, Hex("#ffffff"), Hex("#e4eef6"), 0.95f);
        PaintCloud(view, {460, 380}, 120, Hex("#ffffff"), Hex("#dde9f2"), 0.9f);
    }
    // The sea and the houses across the harbour.
    view.Fill(Rect({0, 520, kW, 640}), night ? Linear({0, 520}, {0, 640}, Hex("#27305e"), Hex("#1a2046"))
                                             : Linear({0, 520}, {0, 640}, Hex("#6fb1cf"), Hex("#4d8fb3")));
    // The values are given by position, so their order must follow the declaration of TownStyle.
    // Day and night differ in the colours and in the 0.45 or 0, while the last four numbers are
    // shared, which keeps the town's proportions the same.
    TownStyle town{night ? Hex("#2a2850") : Hex("#d9c3a5"),
                   night ? Hex("#1c1a3a") : Hex("#b8664e"),
                   night ? Hex("#3a3766") : Hex("#8aa0b2"),
                   Hex("#ffd27a"),
                   night ? 0.45f : 0.0f,
                   40,
                   95,
                   34,
                   62};
    // The houses have their own generator with a seed that ignores night. The stars draw from rng
    // at night only, and sharing it would make the night town start from different numbers than
    // the day town.
    Rng townRng(5);
    // The town runs from 180 to 560, past both sides of the window opening at 214 and 506, so the
    // row's ends stay hidden behind the wall.
    PaintTown(view, townRng, 560, 180, 560, town);
    TownStyle near{night ? Hex("#221f42") : Hex("#c8a988"),
                   night ? Hex("#17152f") : Hex("#9e5440"),
                   night ? Hex("#34305e") : Hex("#7d92a4"),
                   Hex("#ffc860"),
                   night ? 0.5f : 0.0f,
                   30,
                   60,
                   40,
                   70};
    // The nearer row is painted second, over the first, and its base line at 640 lies below the
    // window's lower edge at 620.
    PaintTown(view, townRng, 640, 180, 560, near);
}

// Paints from back to front: wall, window, woodwork, floor, shelves, then light. Pass false for
// vignette when the picture is to be widened, because dark edges would be mirrored along with the
// scene.
void PaintShop(Image& img, bool night, bool vignette = true) {
    // Only the shelves draw from this generator, so the rest of the room can be changed without
    // rearranging the goods.
    Rng rng(night ? 1207 : 702);
    const Col wood = night ? Hex("#4a3022") : Hex("#8a5a3c");
    const Col darkWood = night ? Hex("#2e1d15") : Hex("#5e3b27");
    // Wall with faint stripes of wallpaper.
    img.Fill(Rect({0, 0, kW, 900}), night ? Linear({0, 0}, {0, 900}, Hex("#3c2c40"), Hex("#2c2131"))
                                          : Linear({0, 0}, {0, 900}, Hex("#f3e0c4"), Hex("#e3c39c")));
    for (float x = 24; x < kW; x += 48) {
        img.Fill(Rect({x, 56, x + 16, 700}),
                 WithAlpha(night ? Hex("#ffffff") : Hex("#b98a5a"), night ? 0.025f : 0.07f));
    }

    // The arched window with the harbour behind it.
    const Shape window = Union(Rect({214, 300, 506, 620}), Circle({360, 300}, 146));
    Image view(static_cast<int>(kW), static_cast<int>(kH));
    PaintShopView(view, night);
    img.Draw(Masked(std::move(view), window), 0, 0);
    // The frame goes on after the masked view and covers the cut edge of the glass.
    img.Fill(Hollow(Grow(window, 7), 14), Linear({0, 150}, {0, 640}, Lighter(wood, 0.1f), wood));
    // The bar starts at 150, above the top of the arch at 154, and the clip trims it to the curve.
    img.Fill(Clip(Rect({355, 150, 365, 620}), window), wood);
    img.Fill(Clip(Rect({214, 420, 506, 429}), window), wood);
    img.Fill(RoundRect({190, 616, 530, 642}, 4), Linear({0, 616}, {0, 642}, Lighter(wood, 0.2f), darkWood));
    // Flowers in a pot on the sill.
    img.Fill(RoundRect({250, 586, 290, 618}, 6), Hex("#c8704e"));
    for (int i = 0; i < 5; ++i) {
        // Every second flower stands 8 higher: i = 0 gives (254, 574), i = 1 gives (262, 566). The
        // stems all start from one point inside the pot, and each head is painted over the end of
        // its own stem.
        const V2 f{254.0f + i * 8.0f, 574.0f - (i % 2) * 8.0f};
        img.Fill(Capsule({270, 588}, f, 1.5f), Hex("#5a8a4a"));
        img.Fill(Circle(f, 6), i % 2 ? Hex("#f2a0b4") : Hex("#fff0b0"));
    }

    // Beam, posts and wainscot.
    img.Fill(Rect({0, 0, kW, 58}), Linear({0, 0}, {0, 58}, Lighter(darkWood, 0.1f), darkWood));
    img.Fill(Rect({0, 58, kW, 70}), WithAlpha(Hex("#000000"), 0.18f), 5.0f);
    // The posts take x 0 to 30 and 690 to 720. The wainscot and the outer ends of the shelves use
    // the same 30 and 690, so a wider post needs those changed as well.
    for (float x : {0.0f, 690.0f}) {
        img.Fill(Rect({x, 0, x + 30, 900}), Linear({x, 0}, {x + 30, 0}, darkWood, Lighter(darkWood, 0.12f)));
    }
    img.Fill(Rect({30, 700, 690, 900}), Linear({0, 700}, {0, 900}, wood, Darker(wood, 0.15f)));
    img.Fill(Rect({30, 696, 690, 710}), Lighter(wood, 0.18f));
    // Panels 108 wide at a pitch of 128 start at 52, 180, 308, 436 and 564. The last ends at 672,
    // and the next would start at 692, behind the post.
    for (float x = 52; x + 100 < 690; x += 128) {
        img.Fill(Hollow(RoundRect({x, 730, x + 108, 872}, 6), 3), WithAlpha(darkWood, 0.7f));
    }

    // Floor boards drawn towards a vanishing point behind the window.
    img.Fill(Rect({0, 900, kW, kH}), Linear({0, 900}, {0, kH}, night ? Hex("#4a3226") : Hex("#a87650"),
                                            night ? Hex("#2c1d16") : Hex("#7e5236")));
    // The range goes far past the picture because the seams draw together towards the back. A seam
    // that reaches the left edge at the wall, x = 0 at y = 900, starts from xb = -360 at the
    // bottom.
    for (float xb = -900; xb <= kW + 900; xb += 90) {
        // Similar triangles around the point (360, 520): the wall line is 380 below it and the
        // bottom 760, so each seam has half its distance from the middle at the wall. For xb = 0
        // that gives xt = 180.
        const float xt = 360 + (xb - 360) * (900.0f - 520.0f) / (kH - 520.0f);
        img.Fill(Stroke({{xt, 900}, {xb, kH}}, 2.2f), WithAlpha(Hex("#2a160c"), 0.35f));
    }
    img.Fill(Rect({0, 896, kW, 906}), Darker(wood, 0.3f));
    // A round rug in front.
    img.Fill(Ellipse({360, 1140}, 320, 92), night ? Hex("#5a2a3c") : Hex("#b2506a"));
    img.Fill(Hollow(Ellipse({360, 1140}, 290, 78), 6), night ? Hex("#a0705a") : Hex("#f2c27a"));
    img.Fill(Hollow(Ellipse({360, 1140}, 250, 62), 3),
             WithAlpha(night ? Hex("#a0705a") : Hex("#f2c27a"), 0.7f));

    // Shelves of lanterns at both sides.
    for (float y : {360.0f, 515.0f, 670.0f}) {
        PaintShelf(img, rng, 30, 196, y, night, wood);
        PaintShelf(img, rng, 524, 690, y, night, wood);
    }
    // The shop's wall clock and a plaque with the moth emblem.
    const V2 clock{610, 168};
    img.Fill(Circle(clock, 46), darkWood);
    img.Fill(Circle(clock, 38), night ? Hex("#d8cbb0") : Hex("#fbf3e0"));
    for (int i = 0; i < 12; ++i) {
        // Sine for x and minus cosine for y put i = 0 at the top and go clockwise, because y grows
        // downwards: i = 3 lands at (641, 168), straight to the right. The larger dots fall on 0,
        // 3, 6 and 9.
        const float a = static_cast<float>(i) * 3.14159265f / 6.0f;
        img.Fill(Circle({clock.x + std::sin(a) * 31, clock.y - std::cos(a) * 31}, i % 3 == 0 ? 3.0f : 1.6f),
                 darkWood);
    }
    // The hands are about 21 and 28 long, which keeps both short of the dots at radius 31.
    img.Fill(Capsule(clock, {clock.x + 14, clock.y - 16}, 2.2f), darkWood);
    img.Fill(Capsule(clock, {clock.x - 4, clock.y - 28}, 1.6f), darkWood);
    // The shop's own lantern hanging from the beam.
    img.Fill(Stroke({{112, 58}, {112, 120}}, 2.5f), darkWood);
    PaintLantern(img, {112, 178}, 1.35f, Hex("#3a2a20"), Hex("#f2c27a"), night);

    if (night) {
        // Warm light pools and a darker room edge.
        img.Glow({360, 1000}, 420, 200, Hex("#ff9a40"), 0.12f);
        // MakeBackgrounds paints this room with vignette off and lays its own over the wide
        // picture, with the same 0.55 by night and 0.25 by day written there. A change here alone
        // doesn't reach the saved pictures.
        if (vignette) PaintVignette(img, 0.55f);
    } else {
        // Sunlight falling from the window onto the floor.
        const Shape patch = Polygon({{250, 930}, {470, 930}, {600, 1200}, {120, 1200}});
        img.Fill(
            patch,
            Linear({0, 930}, {0, 1200}, WithAlpha(Hex("#fff2c8"), 0.25f), WithAlpha(Hex("#fff2c8"), 0.08f)),
            24.0f, Blend::Add);
        img.Glow({360, 460}, 260, 300, Hex("#fff6dc"), 0.12f);
        if (vignette) PaintVignette(img, 0.25f);
    }
}

// ---- the harbour in the rain ---------------------------------------------------------------------

void PaintHarbourRain(Image& img, bool vignette = true) {
    // One generator serves the town, the water and the puddles in turn. A change to the town or
    // the water can therefore move the puddles on the quay.
    Rng rng(3301);
    PaintSky(img, {{0.0f, Hex("#4b5567")}, {0.35f, Hex("#6d7889")}, {0.5f, Hex("#96a0ac")}});
    PaintCloud(img, {150, 200}, 420, Hex("#5c6678"), Hex("#6e7889"), 0.8f);
    PaintCloud(img, {560, 320}, 380, Hex("#6a7486"), Hex("#7c8697"), 0.7f);
    // The far shore: hills and a lighthouse.
    img.Fill(Blob({{-40, 640},
                   {80, 560},
                   {220, 590},
                   {330, 570},
                   {460, 610},
                   {600, 585},
                   {760, 600},
                   {760, 660},
                   {-40, 660}}),
             Hex("#5a6577"));
    TownStyle far{Hex("#4f5a6c"), Hex("#454f61"), Hex("#5d687a"), Hex("#e8c07a"), 0.25f, 22, 48, 20, 36};
    // The town ends at 520 to leave the shore clear around the lighthouse at 612 to 636.
    PaintTown(img, rng, 640, 40, 520, far);
    img.Fill(Polygon({{612, 640}, {636, 640}, {630, 520}, {618, 520}}), Hex("#e6e2da"));
    img.Fill(Rect({614, 560, 634, 572}), Hex("#b85a4a"));
    img.Fill(Rect({614, 596, 634, 608}), Hex("#b85a4a"));
    img.Fill(RoundRect({612, 500, 636, 522}, 3), Hex("#3c4454"));
    img.Glow({624, 510}, 90, 60, Hex("#ffe3a0"), 0.6f);
    img.Fill(Polygon({{624, 506}, {760, 470}, {760, 540}}), WithAlpha(Hex("#fff0c0"), 0.16f), 10.0f,
             Blend::Add);

    // Grey water with the lamps' reflections.
    PaintWater(img, rng, 640, Hex("#7b8696"), Hex("#2f3949"), WithAlpha(Hex("#b8c2cc"), 0.35f), 540,
               WithAlpha(Hex("#ffd58a"), 0.55f));
    // A moored boat with a mast.
    const Shape hull = Polygon({{420, 760}, {640, 760}, {612, 800}, {444, 800}});
    img.Fill(hull, Hex("#2a3140"));
    img.Fill(Rect({470, 736, 560, 760}), Hex("#3a4356"));
    img.Fill(Rect({512, 600, 517, 760}), Hex("#2a3140"));
    img.Fill(Stroke({{514, 602}, {430, 758}}, 1.2f), WithAlpha(Hex("#2a3140"), 0.8f));
    img.Fill(Stroke({{514, 602}, {630, 758}}, 1.2f), WithAlpha(Hex("#2a3140"), 0.8f));
    img.Fill(Rect({440, 802, 620, 830}), WithAlpha(Hex("#2a3140"), 0.25f), 6.0f);

    // The wet quay in front: stone edge, posts, lamps, puddles.
    img.Fill(Polygon({{0, 860}, {kW, 900}, {kW, kH}, {0, kH}}),
             Linear({0, 860}, {0, kH}, Hex("#464c58"), Hex("#262a33")));
    img.Fill(Polygon({{0, 852}, {kW, 892}, {kW, 906}, {0, 866}}), Hex("#5e6572"));
    // Paving stones in rows that widen towards the viewer.
    for (float y = 900, step = 22; y < kH; y += step, step *= 1.18f) {
        img.Fill(Stroke({{0, y - 20}, {kW, y + 20}}, 1.6f), WithAlpha(Hex("#1a1e26"), 0.35f));
        const float row = step * 1.6f;
        // The remainder shifts each row's first joint by a different amount, so the joints don't
        // line up from row to row. At y = 900 the stones are 35.2 wide and the first joint falls
        // at 333 - 316.8 = 16.2.
        for (float x = std::fmod(y * 0.37f, row); x < kW; x += row) {
            // A joint starts on its row's sloping line at this x and is one step long, so it ends
            // at the next row.
            img.Fill(Stroke({{x, y - 20 + x * 40 / kW}, {x - 4, y - 20 + x * 40 / kW + step}}, 1.4f),
                     WithAlpha(Hex("#1a1e26"), 0.25f));
        }
    }
    for (float x = 60; x < kW; x += 220) {
        const float y = 866 + x * (40.0f / kW);
        img.Fill(RoundRect({x - 12, y - 44, x + 12, y + 6}, 8), Hex("#20242c"));
        img.Fill(Rect({x - 14, y - 30, x + 14, y - 24}), Hex("#3a404c"));
    }
    PaintStreetLamp(img, {80, 880}, 380, Hex("#1c2028"), true);
    PaintStreetLamp(img, {540, 900}, 300, Hex("#1c2028"), true);
    for (int i = 0; i < 6; ++i) {
        // The braces fix the order of the draws, x before y. The puddles are drawn very flat, 0.16
        // of their width in height, to lie on the ground.
        const V2 p{rng.Uniform(40, 680), rng.Uniform(960, 1240)};
        const float rx = rng.Uniform(40, 110);
        img.Fill(Ellipse(p, rx, rx * 0.16f),
                 Linear({0, p.y - 10}, {0, p.y + 10}, Hex("#6f7a8a"), Hex("#4a5262")), 2.0f, Blend::Normal,
                 0.6f);
    }
    // These streaks of light on the wet stone are at x 80 and 540, directly below the two lamps,
    // and must follow them if they move.
    img.Fill(Capsule({80, 1000}, {80, 1180}, 14), WithAlpha(Hex("#ffc870"), 0.16f), 12.0f, Blend::Add);
    img.Fill(Capsule({540, 980}, {540, 1120}, 12), WithAlpha(Hex("#ffc870"), 0.14f), 12.0f, Blend::Add);
    // Mist over the water.
    img.Fill(Rect({0, 600, kW, 700}), WithAlpha(Hex("#c0c8d0"), 0.18f), 30.0f);
    if (vignette) PaintVignette(img, 0.4f);
}

// ---- a street at dusk ------------------------------------------------------------------------------

void PaintStreetDusk(Image& img) {
    // The stars and the house windows share this generator, stars first, so another number of
    // stars can change which windows are lit.
    Rng rng(4410);
    PaintSky(img, {{0.0f, Hex("#2b2858")},
                   {0.22f, Hex("#5a3f7e")},
                   {0.4f, Hex("#c0607a")},
                   {0.52f, Hex("#f59a62")},
                   {0.58f, Hex("#ffc682")}});
    img.Glow({380, 720}, 360, 220, Hex("#ffb870"), 0.55f);
    PaintCloud(img, {180, 380}, 260, Hex("#7a5090"), Hex("#e08a8a"), 0.75f);
    PaintCloud(img, {560, 470}, 200, Hex("#a0608a"), Hex("#f4a27e"), 0.7f);
    PaintStars(img, rng, 25, 20, 260);
    // Sea at the end of the street.
    img.Fill(Rect({250, 716, 470, 760}), Linear({0, 716}, {0, 760}, Hex("#f0a878"), Hex("#a0607a")));

    // The point the street runs to. The houses, the road and its cobbles are all measured from it,
    // but the strip of sea and the lamps have fixed coordinates and would stay behind if it moved.
    const float vpX = 360, vpY = 720;
    // Houses on both sides, from the far end towards the viewer: each one larger and darker.
    for (int side = 0; side < 2; ++side) {
        // Far houses come first so that each nearer one covers part of the one behind. Squaring t
        // crowds the far houses together: t = 0.2 covers only 0.04 of the way, t = 1 all of it.
        for (int i = 0; i < 6; ++i) {
            const float t = static_cast<float>(i) / 5.0f;  // 0 far, 1 near
            const float scale = MixF(0.18f, 1.15f, t * t);
            // inner is the wall edge that faces the street, 70 from the middle at the far end and
            // 330 at the near end. The right-hand house extends outwards from it and the left-hand
            // one ends at it, so the nearest houses are mostly outside the picture.
            const float inner = vpX + (side ? 1 : -1) * MixF(70, 330, t * t);
            // Height grows through t and scale together: the farthest house is 340 * 0.18, about
            // 61 high, and the nearest 980 * 1.15 = 1127, standing on y = 1280.
            const float w = 240 * scale, h = MixF(260, 900, t) * scale + 80 * scale;
            const float x0 = side ? inner : inner - w;
            const float base = vpY + MixF(30, 560, t * t);
            const float top = base - h;
            const Col wall = Mix(Hex("#8a5a8a"), Hex("#3a2444"), t);
            const Col roof = Mix(Hex("#6a3a6a"), Hex("#241530"), t);
            img.Fill(Rect({x0, top, x0 + w, base}), wall);
            img.Fill(Polygon({{x0 - 8 * scale, top + 2},
                              {x0 + w * 0.5f, top - 70 * scale},
                              {x0 + w + 8 * scale, top + 2}}),
                     roof);
            // A lit shop window and upper windows.
            const float ww = w * 0.22f, wh = h * 0.12f;
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 2; ++col) {
                    const float cx = x0 + w * (col ? 0.7f : 0.3f), cy = top + h * (0.18f + row * 0.26f);
                    // The draw is made for each window, lit or not, so changing the share of 0.6
                    // relights windows without disturbing the draws of those that follow.
                    const bool on = rng.Uniform(0, 1) < 0.6f;
                    const Col glass = on ? Hex("#ffd07a") : Mix(Hex("#6a4a7a"), Hex("#2a1a34"), t);
                    img.Fill(RoundRect({cx - ww * 0.5f, cy - wh * 0.5f, cx + ww * 0.5f, cy + wh * 0.5f},
                                       ww * 0.15f),
                             glass);
                    if (on) img.Glow({cx, cy}, ww * 1.4f, wh * 1.4f, Hex("#ffc060"), 0.3f);
                    img.Fill(
                        Rect({cx - ww * 0.6f, cy + wh * 0.5f, cx + ww * 0.6f, cy + wh * 0.5f + 5 * scale}),
                        roof);
                }
            }
            // Hanging shop sign.
            const float sx = side ? x0 + 4 : x0 + w - 4;
            const float sy = top + h * 0.55f;
            // The sign points from the street-side wall towards the middle, to the right for
            // left-hand houses and to the left for the others.
            const float dir = side ? -1.0f : 1.0f;
            img.Fill(Stroke({{sx, sy}, {sx + dir * 40 * scale, sy}}, 3 * scale), roof);
            // With dir = -1 the offset 38 lies to the left of the offset 14, so min and max put
            // the rectangle's edges back in order.
            img.Fill(RoundRect({std::min(sx + dir * 14 * scale, sx + dir * 38 * scale), sy + 4 * scale,
                                std::max(sx + dir * 14 * scale, sx + dir * 38 * scale), sy + 30 * scale},
                               4 * scale),
                     Mix(Hex("#c08a5a"), Hex("#6a4030"), t));
        }
    }
    // The road: cobbles in rows that widen towards the viewer.
    img.Fill(Polygon({{vpX - 60, vpY + 20}, {vpX + 60, vpY + 20}, {kW + 200, kH}, {-200, kH}}),
             Linear({0, vpY}, {0, kH}, Hex("#8a6478"), Hex("#3a2838")));
    // The rows start 4 apart and each gap is 16 percent larger than the one before. t runs from
    // near 0 at the far end to 1 at the bottom and makes the lines longer and thicker on the way.
    for (float y = vpY + 26, step = 4; y < kH; y += step, step *= 1.16f) {
        const float t = (y - vpY) / (kH - vpY);
        const float half = MixF(60, 460, t);
        img.Fill(Stroke({{vpX - half, y}, {vpX + half, y}}, MixF(0.6f, 2.5f, t)),
                 WithAlpha(Hex("#2a1a28"), 0.35f));
    }
    for (float xb = -600; xb <= kW + 600; xb += 110) {
        // The factor 0.12 pulls the far ends together at nearly the road's own ratio, 60
        // half-width at the back to 560 at the bottom, so the seams run along with the road's
        // edges.
        img.Fill(Stroke({{vpX + (xb - vpX) * 0.12f, vpY + 20}, {xb, kH}}, 1.5f),
                 WithAlpha(Hex("#2a1a28"), 0.25f));
    }
    img.Glow({vpX, vpY + 40}, 200, 60, Hex("#ffb070"), 0.35f);
    // Lamps and a garland of small lights across the street.
    PaintStreetLamp(img, {120, 1150}, 560, Hex("#1e1424"), true);
    PaintStreetLamp(img, {610, 1120}, 500, Hex("#1e1424"), true);
    PaintStreetLamp(img, {270, 860}, 170, Hex("#2a1c32"), true);
    PaintStreetLamp(img, {450, 850}, 150, Hex("#2a1c32"), true);
    std::vector<V2> garland;
    for (int i = 0; i <= 20; ++i) {
        const float t = static_cast<float>(i) / 20.0f;
        // 4t(1 - t) is 0 at both ends and 1 in the middle, so the cord hangs from y 300 and sags
        // by 110, to 410 at x = 360.
        garland.push_back({MixF(40, 680, t), 300 + 110 * 4 * t * (1 - t)});
    }
    img.Fill(Stroke(garland, 1.6f), Hex("#2a1a30"));
    const Col bulbs[] = {Hex("#ffd27a"), Hex("#ff9aa8"), Hex("#9ae0d0")};
    // Leaves out the two end points, which gives 19 bulbs for 21 points. Writing i + 1 < size()
    // rather than i < size() - 1 avoids the unsigned wrap if the list were ever empty.
    for (size_t i = 1; i + 1 < garland.size(); ++i) {
        img.Glow(garland[i] + V2{0, 6}, 18, 18, bulbs[i % 3], 0.6f);
        img.Fill(Circle(garland[i] + V2{0, 6}, 4.5f), Lighter(bulbs[i % 3], 0.4f));
    }
    PaintVignette(img, 0.35f);
}

// ---- the library ---------------------------------------------------------------------------------

void PaintBookRow(Image& img, Rng& rng, float x0, float x1, float yBottom, float rowH, float light) {
    const Col spines[] = {Hex("#8a3a3a"), Hex("#3a5a7a"), Hex("#4a6a3a"), Hex("#7a5a2a"), Hex("#5a3a6a"),
                          Hex("#a0704a"), Hex("#2a4a5a"), Hex("#6a2a3a"), Hex("#b08a4a")};
    float x = x0 + 2;
    while (x < x1 - 8) {
        const float w = rng.Uniform(9, 22);
        // Stops at the first book that doesn't fit rather than trying a narrower one, so a row may
        // end with a small gap but an upright book doesn't run into the case's side.
        if (x + w > x1 - 2) break;
        const float h = rowH * rng.Uniform(0.68f, 0.95f);
        Col c = Mix(spines[rng.Range(0, 8)], Hex("#1a1010"), 0.35f - light * 0.3f);
        // The random test stands first, so one number is drawn for each book whether or not there
        // is room to lean. The width check keeps a leaning book away from the end of the row.
        if (rng.Uniform(0, 1) < 0.08f && x + w + 20 < x1) {
            // A book leaning on its neighbour.
            const V2 foot{x + 2, yBottom};
            img.Fill(Turn(RoundRect({foot.x, yBottom - h, foot.x + w, yBottom}, 2), foot, 14), c);
            // A book tilted by 14 degrees reaches sideways by about 0.24 of its height, so the
            // step adds h * 0.25 to keep the next book clear. The continue also skips the gilt
            // bands, which are drawn for upright books only.
            x += w + h * 0.25f;
            continue;
        }
        img.Fill(RoundRect({x, yBottom - h, x + w, yBottom}, 2),
                 Linear({x, 0}, {x + w, 0}, Lighter(c, 0.12f), Darker(c, 0.2f)));
        img.Fill(Rect({x + 1, yBottom - h * 0.82f, x + w - 1, yBottom - h * 0.78f}),
                 WithAlpha(Hex("#e8c878"), 0.6f));
        if (rng.Uniform(0, 1) < 0.5f) {
            img.Fill(Rect({x + 1, yBottom - h * 0.22f, x + w - 1, yBottom - h * 0.19f}),
                     WithAlpha(Hex("#e8c878"), 0.45f));
        }
        x += w + 1;
    }
}

void PaintBookcase(Image& img, Rng& rng, float x0, float x1, float y0, float y1, float light) {
    const Col wood = Mix(Hex("#3a2418"), Hex("#6a4028"), light);
    img.Fill(Rect({x0, y0, x1, y1}), Darker(wood, 0.45f));
    const float rowH = 118;
    // y is the top of each board. A case from 60 to 930 gets boards at 198, 332, 466, 600, 734 and
    // 868; one from 790 to 930 gets a single board at 928. With a top only 3 lower that one would
    // pass y1 and the case would stay empty.
    for (float y = y0 + 20 + rowH; y <= y1; y += rowH + 16) {
        // The inset of 12 and the 2 that PaintBookRow adds make 14, the width of the uprights
        // painted below, so the first book touches the wood. Passing rowH - 6 leaves air above the
        // tallest books.
        PaintBookRow(img, rng, x0 + 12, x1 - 12, y, rowH - 6, light);
        img.Fill(Rect({x0, y, x1, y + 16}),
                 Linear({0, y}, {0, y + 16}, Lighter(wood, 0.15f), Darker(wood, 0.2f)));
    }
    img.Fill(Rect({x0, y0, x0 + 14, y1}), wood);
    img.Fill(Rect({x1 - 14, y0, x1, y1}), wood);
    img.Fill(Rect({x0 - 6, y0 - 20, x1 + 6, y0 + 6}), Lighter(wood, 0.1f));
}

void PaintLibrary(Image& img) {
    // The three bookcases draw from this in the order they are painted. The trees have their own
    // generator, so the view can be altered without changing the books.
    Rng rng(5150);
    img.Fill(Rect({0, 0, kW, 920}), Linear({0, 0}, {0, 920}, Hex("#3a2a3a"), Hex("#5a3e3e")));
    // The tall window at the back with soft daylight.
    const Shape window = Union(Rect({262, 230, 458, 760}), Circle({360, 230}, 98));
    Image view(static_cast<int>(kW), static_cast<int>(kH));
    PaintSky(view, {{0.08f, Hex("#a8c8e8")}, {0.5f, Hex("#e8eef0")}});
    PaintCloud(view, {330, 330}, 150, Hex("#ffffff"), Hex("#dfe8f0"), 0.9f);
    Rng treeRng(8);
    for (int i = 0; i < 7; ++i) {
        const float x = 250 + i * 36.0f;
        view.Fill(Circle({x, 700 + treeRng.Uniform(-20, 10)}, treeRng.Uniform(40, 60)), Hex("#7aa07a"));
    }
    view.Fill(Rect({240, 700, 480, 770}), Hex("#6a8a62"));
    img.Draw(Masked(std::move(view), window), 0, 0);
    img.Fill(Hollow(Grow(window, 6), 12), Hex("#5a3a2a"));
    img.Fill(Clip(Rect({356, 100, 364, 760}), window), Hex("#5a3a2a"));
    for (float y : {400.0f, 580.0f})
        img.Fill(Clip(Rect({262, y, 458, y + 7}), window), Hex("#5a3a2a"));
    // The shaft of daylight starts at the window's width and spreads to 400. The low bookcase and
    // the floor are painted later and hide its lower part, so it is seen only on the wall and the
    // window.
    img.Fill(Polygon({{262, 300}, {458, 300}, {560, 1100}, {160, 1100}}),
             Linear({0, 300}, {0, 1100}, WithAlpha(Hex("#fff4d8"), 0.02f), WithAlpha(Hex("#fff4d8"), 0.16f)),
             30.0f, Blend::Add);

    // Bookcases: tall ones at the sides, a lower one under the window.
    PaintBookcase(img, rng, -10, 236, 60, 930, 0.25f);
    PaintBookcase(img, rng, 484, 730, 60, 930, 0.25f);
    PaintBookcase(img, rng, 250, 470, 790, 930, 0.55f);

    // A rolling ladder against the right bookcase.
    const Col ladder = Hex("#8a5a34");
    img.Fill(Capsule({520, 90}, {560, 1010}, 5), ladder);
    img.Fill(Capsule({600, 90}, {640, 1010}, 5), ladder);
    for (float y = 150; y < 1000; y += 80) {
        // The rails move 40 to the right over their height of 920, and t is how far down the rung
        // lies. At y = 150 it is about 0.065, so the rung runs from 522.6 to 602.6 and meets both
        // rails.
        const float t = (y - 90) / 920.0f;
        img.Fill(Capsule({520 + 40 * t, y}, {600 + 40 * t, y}, 3.5f), ladder);
    }
    img.Fill(Rect({480, 70, 730, 80}), Hex("#9a9aa0"));

    // Floor and rug.
    img.Fill(Rect({0, 920, kW, kH}), Linear({0, 920}, {0, kH}, Hex("#6a4432"), Hex("#3a2418")));
    for (float y = 950, s = 26; y < kH; y += s, s *= 1.12f) {
        img.Fill(Rect({0, y, kW, y + 2}), WithAlpha(Hex("#2a1810"), 0.35f));
    }
    img.Fill(Polygon({{250, 940}, {470, 940}, {620, kH}, {100, kH}}),
             Linear({0, 940}, {0, kH}, Hex("#6a3a4a"), Hex("#4a2434")));
    img.Fill(Hollow(Polygon({{262, 950}, {458, 950}, {596, kH - 10}, {124, kH - 10}}), 5), Hex("#c8a060"));

    // Hanging lamps with warm light.
    for (float x : {130.0f, 590.0f}) {
        img.Fill(Stroke({{x, 0}, {x, 150}}, 2), Hex("#2a1a14"));
        // The glow goes on before the shade and the bulb, so it lights the books behind the lamp
        // without washing out the lamp itself.
        img.Glow({x, 190}, 200, 200, Hex("#ffb060"), 0.45f);
        img.Fill(Polygon({{x - 44, 196}, {x + 44, 196}, {x + 16, 150}, {x - 16, 150}}), Hex("#3a5a4a"));
        img.Fill(Ellipse({x, 198}, 22, 9), Hex("#fff0c0"));
    }
    PaintVignette(img, 0.45f);
}

// ---- a rooftop at night ------------------------------------------------------------------------

void PaintRooftopNight(Image& img) {
    // The stars and both rows of the town draw from this in turn, so a different number of stars
    // can also rearrange the houses.
    Rng rng(6161);
    PaintSky(
        img,
        {{0.0f, Hex("#090d28")}, {0.3f, Hex("#18204e")}, {0.6f, Hex("#353a78")}, {0.7f, Hex("#4d4a86")}});
    PaintStars(img, rng, 220, 0, 760);
    // Moon with a halo and soft maria.
    const V2 moon{520, 250};
    img.Glow(moon, 260, 260, Hex("#b8c4ff"), 0.35f);
    // The gradient's centre is 15 to the left of and above the moon's own, which puts the
    // brightest part off the middle and makes the disc look round.
    img.Fill(Circle(moon, 64), Radial({505, 235}, 80, 80, {{0, Hex("#fffdf0")}, {1, Hex("#e6e0c8")}}));
    img.Fill(Circle({500, 236}, 16), WithAlpha(Hex("#c8c0a8"), 0.45f), 4.0f);
    img.Fill(Circle({545, 275}, 11), WithAlpha(Hex("#c8c0a8"), 0.4f), 3.0f);
    img.Fill(Circle({538, 225}, 7), WithAlpha(Hex("#c8c0a8"), 0.35f), 2.0f);
    PaintCloud(img, {220, 420}, 300, Hex("#3a4080"), Hex("#2a2e66"), 0.6f);

    // The town below, full of small lights.
    TownStyle far{Hex("#242650"), Hex("#1c1e44"), Hex("#2e305e"), Hex("#ffcf7a"), 0.55f, 50, 120, 28, 52};
    PaintTown(img, rng, 880, -10, kW + 10, far);
    TownStyle mid{Hex("#1c1d42"), Hex("#151634"), Hex("#26284e"), Hex("#ffc060"), 0.5f, 60, 160, 44, 80};
    // The nearer row stands 80 lower, is painted over the far one and uses larger sizes. Both rows
    // run 10 past the picture's sides so that no gap opens there.
    PaintTown(img, rng, 960, -10, kW + 10, mid);
    img.Fill(Rect({0, 760, kW, 900}), WithAlpha(Hex("#6a60a0"), 0.12f), 40.0f);

    // The roof the characters stand on: a ridge and tiles catching the moonlight.
    const Shape roof = Polygon({{-20, 1010}, {kW + 20, 930}, {kW + 20, kH}, {-20, kH}});
    img.Fill(roof, Linear({0, 930}, {0, kH}, Hex("#2e2c58"), Hex("#141430")));
    for (float y = 1040; y < kH + 20; y += 44) {
        for (float x = -20; x < kW + 40; x += 40) {
            // Lifts each tile by the roof's slope: nothing at x = -20 and the full 80 at x = 740.
            const float yy = y - (x + 20) * (80.0f / (kW + 40));
            // The clip starts 2 below the ring's centre and keeps just its lower arc, the rounded
            // end of a tile. Rings 44 wide stand 40 apart, so neighbouring arcs meet.
            img.Fill(Clip(Hollow(Circle({x, yy - 6}, 22), 2.5f), Rect({x - 22, yy - 4, x + 22, yy + 18})),
                     WithAlpha(Hex("#8a88c8"), 0.22f));
        }
    }
    img.Fill(Polygon({{-20, 1000}, {kW + 20, 920}, {kW + 20, 938}, {-20, 1018}}), Hex("#4a4a88"));
    // Chimneys and a string of lanterns between them.
    img.Fill(Rect({70, 820, 132, 1006}), Hex("#241f44"));
    img.Fill(Rect({60, 806, 142, 826}), Hex("#35305e"));
    img.Fill(Rect({600, 800, 656, 940}), Hex("#241f44"));
    img.Fill(Rect({590, 786, 666, 806}), Hex("#35305e"));
    std::vector<V2> line;
    for (int i = 0; i <= 24; ++i) {
        const float t = static_cast<float>(i) / 24.0f;
        // A straight line between the chimneys, from y 836 to 812, with a sag of 120 added: the
        // middle hangs at 824 + 120 = 944. The x range of 130 to 600 ties the ends to the
        // chimneys' inner sides.
        line.push_back({MixF(130, 600, t), MixF(836, 812, t) + 120 * 4 * t * (1 - t)});
    }
    img.Fill(Stroke(line, 1.5f), Hex("#151230"));
    // Points 3, 7, 11, 15, 19 and 23 carry a lantern, hung 26 below the cord.
    for (int i = 3; i < 24; i += 4)
        PaintLantern(img, line[static_cast<size_t>(i)] + V2{0, 26}, 0.45f, Hex("#2a1e30"), Hex("#ffcf80"),
                     true);
    PaintVignette(img, 0.4f);
}

// ---- the pier at sunrise ---------------------------------------------------------------------------

void PaintPierSunrise(Image& img) {
    Rng rng(7373);
    const float horizon = 640;
    PaintSky(img, {{0.0f, Hex("#3e4c8e")},
                   {0.22f, Hex("#8a6aa6")},
                   {0.38f, Hex("#e28aa0")},
                   {0.47f, Hex("#ffb486")},
                   {0.5f, Hex("#ffe2a6")}});
    // The sun's centre lies on the horizon and the clip removes its lower half. Its x is also
    // passed to PaintWater, so the reflection follows when the sun is moved.
    const V2 sun{420, horizon};
    img.Glow(sun, 420, 300, Hex("#ffd890"), 0.75f);
    img.Fill(Clip(Circle(sun, 62), Rect({0, 0, kW, horizon})),
             Radial(sun, 62, 62, {{0, Hex("#fffbe8")}, {1, Hex("#ffe0a0")}}));
    PaintCloud(img, {170, 300}, 300, Hex("#b07aa8"), Hex("#ffb0a0"), 0.8f);
    PaintCloud(img, {540, 420}, 240, Hex("#d08aa0"), Hex("#ffc8a0"), 0.8f);
    PaintCloud(img, {300, 520}, 200, Hex("#e8a0a0"), Hex("#ffd0a8"), 0.7f);
    // Gulls.
    for (const V2 g : {V2{180, 200}, V2{226, 236}, V2{600, 180}}) {
        img.Fill(Curve({{g.x - 16, g.y}, {g.x - 7, g.y - 6}, {g.x, g.y + 1}}, 2.6f), Hex("#3a3050"));
        img.Fill(Curve({{g.x, g.y + 1}, {g.x + 7, g.y - 6}, {g.x + 16, g.y}}, 2.6f), Hex("#3a3050"));
    }
    // Distant island.
    img.Fill(Blob({{20, horizon + 2}, {90, horizon - 40}, {170, horizon - 30}, {230, horizon + 2}}),
             Hex("#8a5a7a"));

    PaintWater(img, rng, horizon, Hex("#f4b48e"), Hex("#4a4a86"), WithAlpha(Hex("#ffd8b8"), 0.35f), sun.x,
               WithAlpha(Hex("#fff0b8"), 0.8f));

    // The pier runs from the viewer to the horizon.
    const float vpX = 300;
    const float deckTop = 760;
    // side is -1 for the left edge and 1 for the right. The deck is 60 wide at y = 760, from 270
    // to 330, and runs from -260 to 860 at the bottom. Planks, posts and the dark side strip all
    // take their x from here and so stay on the edge.
    auto edgeX = [&](float y, float side) {  // x of the deck's edge at height y
        const float t = (y - deckTop) / (kH - deckTop);
        return vpX + side * MixF(30, 560, t);
    };
    img.Fill(Polygon({{edgeX(deckTop, -1), deckTop},
                      {edgeX(deckTop, 1), deckTop},
                      {edgeX(kH, 1), kH},
                      {edgeX(kH, -1), kH}}),
             Linear({0, deckTop}, {0, kH}, Hex("#c88a6a"), Hex("#6a4038")));
    for (float y = deckTop + 4, step = 5; y < kH; y += step, step *= 1.1f) {
        img.Fill(
            Stroke({{edgeX(y, -1), y}, {edgeX(y, 1), y}}, MixF(0.7f, 3.0f, (y - deckTop) / (kH - deckTop))),
            WithAlpha(Hex("#4a2a2a"), 0.4f));
    }
    img.Fill(Polygon({{edgeX(deckTop, -1) - 1, deckTop},
                      {edgeX(deckTop, -1) + 4, deckTop},
                      {edgeX(kH, -1) + 40, kH},
                      {edgeX(kH, -1) - 10, kH}}),
             Hex("#4a2a34"));
    // Posts and rope rails along both edges.
    for (int side : {-1, 1}) {
        std::vector<V2> tops;
        // The limit is a little above 1 because adding 0.2 repeatedly in floats may end just past
        // it, and the nearest post would be lost. Six posts result.
        for (float t = 0; t <= 1.001f; t += 0.2f) {
            // The square spaces the posts for depth, at y 760, 783, 853, 969, 1131 and 1340. The
            // last foot is below the picture, but that post is 200 high, so its top at 1140 is in
            // view.
            const float y = MixF(deckTop, kH + 60, t * t);
            const float x = edgeX(y, static_cast<float>(side));
            const float h = MixF(20, 200, t * t), w = MixF(3, 22, t * t);
            img.Fill(RoundRect({x - w, y - h, x + w, y + 4}, w * 0.5f),
                     Linear({x - w, 0}, {x + w, 0}, Hex("#5a3440"), Hex("#3a2030")));
            img.Fill(Rect({x - w, y - h, x + w, y - h + w * 0.6f}), Hex("#f0b890"));
            tops.push_back({x, y - h * 0.8f});
        }
        // Starts at 1 because each rope joins a post to the one before it, five ropes for six
        // posts. The division by 5 below is that number of ropes and makes the nearest the
        // thickest.
        for (size_t i = 1; i < tops.size(); ++i) {
            const V2 a = tops[i - 1], b = tops[i];
            // The middle point is lowered by 8 percent of the rope's length, so the long near
            // ropes sag more than the short far ones.
            img.Fill(Curve({a, Lerp(a, b, 0.5f) + V2{0, Length(b - a) * 0.08f}, b},
                           MixF(1.2f, 4.0f, static_cast<float>(i) / 5)),
                     Hex("#3a2030"));
        }
    }
    img.Glow({vpX, deckTop}, 200, 80, Hex("#ffd0a0"), 0.3f);
    PaintVignette(img, 0.3f);
}

// ---- the clock tower (640 by 1600, shown stretched to 720 wide) --------------------------------------

void PaintClocktower(Image& img) {
    Rng rng(8008);
    // The size of this picture, used here instead of kW and kH. It must match the 640 by 1600 that
    // MakeBackgrounds creates.
    const float W = 640, H = 1600;
    // The game widens this picture by 720 / 640; round things are drawn narrower so they look round.
    const float sx = 640.0f / 720.0f;
    PaintSky(img, {{0.0f, Hex("#23285a")},
                   {0.3f, Hex("#4e4a8a")},
                   {0.55f, Hex("#b0709a")},
                   {0.72f, Hex("#f0a080")},
                   {0.8f, Hex("#ffd0a0")}});
    PaintStars(img, rng, 60, 0, 420);
    PaintCloud(img, {140, 600}, 260, Hex("#7a5a9a"), Hex("#d88aa0"), 0.7f);
    PaintCloud(img, {520, 820}, 230, Hex("#a06a9a"), Hex("#f0a090"), 0.7f);

    const float cx = W * 0.5f;
    const Col stone = Hex("#8a7a8e"), stoneDark = Hex("#5a4a64"), roof = Hex("#3a3a6a");
    // Shaft with stone courses and lit slit windows.
    const Shape shaft = Polygon({{cx - 120, 430}, {cx + 120, 430}, {cx + 150, H}, {cx - 150, H}});
    img.Fill(shaft,
             Linear({cx - 150, 0}, {cx + 150, 0},
                    {{0.0f, Darker(stone, 0.15f)}, {0.35f, Lighter(stone, 0.15f)}, {1.0f, stoneDark}}));
    for (float y = 460; y < H; y += 34) {
        img.Fill(Clip(Rect({0, y, W, y + 2.5f}), shaft), WithAlpha(stoneDark, 0.55f));
        // Moves every other course by 30, half a stone: y = 460 gives 13, odd, so 0, and y = 494
        // gives 14, so 30. The courses are 34 apart, the same as the divisor, which is what makes
        // them alternate.
        const float off = (static_cast<int>(y / 34) % 2) ? 0.0f : 30.0f;
        // The joints start and end outside the shaft, whose half-width is at most 150, and the
        // clip trims them to its sloping sides.
        for (float x = cx - 160 + off; x < cx + 160; x += 60)
            img.Fill(Clip(Rect({x, y, x + 2, y + 34}), shaft), WithAlpha(stoneDark, 0.35f));
    }
    for (float y : {860.0f, 1080.0f, 1300.0f}) {
        const Shape slit = Union(Rect({cx - 16, y, cx + 16, y + 70}), Ellipse({cx, y}, 16, 16 / sx * sx));
        img.Glow({cx, y + 35}, 60, 70, Hex("#ffc070"), 0.4f);
        // The slit enlarged by 4 goes on first, and the bright slit over it leaves a dark frame of
        // that width.
        img.Fill(Grow(slit, 4), stoneDark);
        img.Fill(slit, Linear({0, y - 16}, {0, y + 70}, Hex("#fff0b0"), Hex("#ffb050")));
    }
    // Belfry with the clock.
    img.Fill(RoundRect({cx - 150, 380, cx + 150, 720}, 6),
             Linear({cx - 150, 0}, {cx + 150, 0}, Darker(stone, 0.1f), stoneDark));
    img.Fill(Rect({cx - 165, 700, cx + 165, 730}), Lighter(stone, 0.1f));
    img.Fill(Rect({cx - 165, 370, cx + 165, 396}), Lighter(stone, 0.1f));
    const V2 clock{cx, 550};
    const float r = 118;
    img.Fill(Ellipse(clock, (r + 14) * sx, r + 14), Hex("#c8a050"));
    img.Fill(Ellipse(clock, r * sx, r), Radial(clock, r * sx, r, {{0, Hex("#fff8e0")}, {1, Hex("#ecdcb8")}}));
    // The glow comes before the marks and the hands, so these keep their full contrast on the lit
    // dial.
    img.Glow(clock, r * 1.6f * sx, r * 1.6f, Hex("#fff0c0"), 0.25f);
    for (int i = 0; i < 60; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 30.0f;
        // Each mark runs inwards from radius 110. Every fifth is an hour mark and ends at 94, the
        // others at 104.
        const float len = i % 5 == 0 ? 16.0f : 6.0f;
        const V2 o{clock.x + std::sin(a) * (r - 8) * sx, clock.y - std::cos(a) * (r - 8)};
        const V2 in{clock.x + std::sin(a) * (r - 8 - len) * sx, clock.y - std::cos(a) * (r - 8 - len)};
        img.Fill(Capsule(o, in, i % 5 == 0 ? 3.2f : 1.2f), Hex("#4a3a4a"));
    }
    // Before the narrowing the hands are about 68 and 88 long, which keeps them inside the hour
    // marks at 94. The hub painted next covers the point where they meet.
    img.Fill(Taper(clock, {clock.x + 52 * sx, clock.y - 44}, 6, 2.5f), Hex("#3a2a3a"));
    img.Fill(Taper(clock, {clock.x - 20 * sx, clock.y - 86}, 5, 2), Hex("#3a2a3a"));
    img.Fill(Ellipse(clock, 9 * sx, 9), Hex("#c8a050"));
    // The spire and a weathervane.
    img.Fill(Polygon({{cx - 170, 384}, {cx + 170, 384}, {cx, 90}}),
             Linear({cx - 170, 0}, {cx + 170, 0}, Lighter(roof, 0.15f), Darker(roof, 0.2f)));
    for (float y = 150; y < 384; y += 28) {
        // The spire's half-width at this height: 170 at the base, y = 384, falling to 0 at the
        // tip, y = 90, with 294 being the distance between them. At y = 150 it is about 35.
        const float half = 170 * (y - 90) / 294;
        img.Fill(Stroke({{cx - half, y}, {cx + half, y}}, 2), WithAlpha(Hex("#1a1a3a"), 0.45f));
    }
    img.Fill(Rect({cx - 2, 30, cx + 2, 96}), Hex("#2a2a4a"));
    img.Fill(Polygon({{cx + 2, 40}, {cx + 40, 50}, {cx + 2, 60}}), Hex("#c8a050"));
    // Roofs of the town at the foot of the tower.
    TownStyle town{Hex("#4a3a5a"), Hex("#2a2040"), Hex("#5a4a6a"), Hex("#ffc878"), 0.45f, 140, 300, 90, 140};
    // The two rows of roofs end at cx - 150 and begin again at cx + 150, exactly the shaft's width
    // at its foot, so the tower stays clear between them.
    PaintTown(img, rng, H, -20, cx - 150, town);
    // A separate generator, so the right-hand roofs don't depend on how many numbers the left-hand
    // ones used.
    Rng right(909);
    PaintTown(img, right, H, cx + 150, W + 20, town);
    img.Fill(Rect({0, 1380, W, H}), WithAlpha(Hex("#201838"), 0.25f), 60.0f);
    PaintVignette(img, 0.3f);
}

}  // namespace

// Paints and saves the pictures one after another. The braces around each release its images
// before the next is made, so the wide pictures aren't all held in memory together. The painters
// use fixed seeds and share no generator, so pictures can be added, dropped or reordered without
// changing the others.
void MakeBackgrounds(Output& out) {
    {
        Image img(720, 1280);
        PaintShop(img, false, false);
        // Widening has to come between the painting and the vignette. A vignette already in the
        // scene would be mirrored too and leave dark bands at x 360 and 1080, where the halves
        // join.
        Image wide = WidenByMirror(img, kLookWidth);
        PaintVignette(wide, 0.25f);
        out.Save("Textures/BG/bg_shop_day", wide);
    }
    {
        Image img(720, 1280);
        PaintShop(img, true, false);
        Image wide = WidenByMirror(img, kLookWidth);
        PaintVignette(wide, 0.55f);
        out.Save("Textures/BG/bg_shop_night", wide);
    }
    {
        Image img(720, 1280);
        PaintHarbourRain(img, false);
        Image wide = WidenByMirror(img, kLookWidth);
        PaintVignette(wide, 0.4f);
        out.Save("Textures/BG/bg_harbor_rain", wide);
    }
    {
        Image img(720, 1280);
        // This picture and the ones below are saved at the size they are painted, so their
        // painters lay on the vignette themselves.
        PaintStreetDusk(img);
        out.Save("Textures/BG/bg_street_dusk", img);
    }
    {
        Image img(720, 1280);
        PaintLibrary(img);
        out.Save("Textures/BG/bg_library", img);
    }
    {
        Image img(720, 1280);
        PaintRooftopNight(img);
        out.Save("Textures/BG/bg_rooftop_night", img);
    }
    {
        Image img(720, 1280);
        PaintPierSunrise(img);
        out.Save("Textures/BG/bg_pier_sunrise", img);
    }
    {
        // PaintClocktower works with these numbers as constants and doesn't ask the image for its
        // size, so change both places together.
        Image img(640, 1600);
        PaintClocktower(img);
        out.Save("Textures/BG/bg_clocktower", img);
    }
    {
        // The colour given to the constructor fills the picture, a very dark blue-grey rather than
        // pure black, and nothing is painted over it.
        Image img(720, 1280, Hex("#0c0b12"));
        out.Save("Textures/BG/bg_black", img);
    }
}

}  // namespace Quillmoth::Art
