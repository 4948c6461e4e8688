// The story illustrations (Textures/Illust/*): three full-screen stills (720 by 1280) and three
// cut-scenes (600 by 400 framed pictures, transparent outside their rounded frame).
#include <algorithm>
#include <cmath>
#include <vector>

#include "ArtScenes.h"

namespace Quillmoth::Art {

namespace {

// Paints six pictures in code and hands them to an Output at the end. A painter works back to
// front on one Image: a later fill or glow covers or tints what lies below, so statement order is
// depth order. Shapes are signed distance functions with a bounding box, negative inside, combined
// by calls such as Union, Cut, Clip and Turn. An outline is usually a grown dark copy filled just
// before the shape itself. Full-screen painters draw on an Image from MakeIllustrations;
// cut-scenes make their own and return it through Framed. Pictures seed their own Rng, so an added
// random draw shifts only later draws from that generator.
constexpr float kPi = 3.14159265f;

// A gear: `teeth` rounded teeth of height h on a wheel of radius r, with a hub and spoke windows.
Shape Gear(V2 c, float r, int teeth, float h, float turnDegrees) {
    const float turn = turnDegrees * kPi / 180.0f;
    // The edge lies between r in the gaps (wave -1) and r + h at the tooth tips (wave 1): with r
    // 120 and h 16.8, from 120 to 136.8. The gain of 2.2 before the clamp flattens tips and gaps
    // and leaves short sloping flanks. As the radius varies with the angle, the plain radial
    // difference overstates the distance near a flank, which the factor 0.8 tones down. The box
    // has to reach r + h to hold the tips.
    const Shape rim = {[c, r, teeth, h, turn](float x, float y) {
                           const float dx = x - c.x, dy = y - c.y;
                           // atan2 jumps by a full turn at the left side of the wheel. The sine
                           // below hides that jump only because teeth is a whole number.
                           const float a = std::atan2(dy, dx) + turn;
                           // A square-ish wave around the rim gives the teeth.
                           const float wave =
                               std::clamp(std::sin(a * static_cast<float>(teeth)) * 2.2f, -1.0f, 1.0f);
                           return (std::sqrt(dx * dx + dy * dy) - (r + h * 0.5f * (wave + 1.0f))) * 0.8f;
                       },
                       {c.x - r - h, c.y - r - h, c.x + r + h, c.y + r + h}};
    // The cut-out starts as the hub hole and gains five round windows centred at 0.52 r. With
    // radius 0.22 r they span 0.30 r to 0.74 r, clear of the hub hole at 0.16 r and of the solid
    // rim outside. Neighbouring centres are about 0.61 r apart, so spokes at least 0.17 r thick
    // remain between them.
    Shape windows = Circle(c, r * 0.16f);
    for (int i = 0; i < 5; ++i) {
        const float a = turn + static_cast<float>(i) * 2.0f * kPi / 5.0f;
        const V2 p{c.x + std::cos(a) * r * 0.52f, c.y + std::sin(a) * r * 0.52f};
        windows = Union(windows, Circle(p, r * 0.22f));
    }
    return Cut(rim, windows);
}

// Turn is in degrees here, as in Gear, and tooth height is fixed at 0.14 r, so the gear really
// reaches 1.14 r from c. Shadow, dark edge and metal are filled in that order from one shape,
// which keeps the windows open in all three.
void PaintGear(Image& img, V2 c, float r, int teeth, float turn, Col metal) {
    const Shape g = Gear(c, r, teeth, r * 0.14f, turn);
    img.Fill(Move(g, {6, 8}), WithAlpha(Hex("#000000"), 0.35f), 4.0f);
    img.Fill(Grow(g, 2), Darker(metal, 0.5f));
    img.Fill(g, Radial({c.x - r * 0.3f, c.y - r * 0.4f}, r * 1.5f, r * 1.5f,
                       {{0.0f, Lighter(metal, 0.45f)}, {0.6f, metal}, {1.0f, Darker(metal, 0.3f)}}));
    // The engraved ring at 0.8 r sits on the solid band between the windows, which end at 0.74 r,
    // and the teeth. The axle below it, at 0.1 r, is smaller than the hub hole and leaves a gap
    // around itself.
    img.Fill(Ring(c, r * 0.8f, 2.0f), WithAlpha(Darker(metal, 0.4f), 0.6f));
    img.Fill(Circle(c, r * 0.1f), Darker(metal, 0.45f));
}

// Light rays fanning out from a point (added light).
void PaintRays(Image& img, V2 c, int n, float len, Col light, float strength, float turn = 0) {
    // Rays are thin triangles with their point at c, and turn is in radians here. Half-angles
    // alternate between 0.08 and 0.05, so with len 640 the far ends are about 102 and 64 pixels
    // wide. An even n keeps the alternation unbroken where the last ray meets the first.
    for (int i = 0; i < n; ++i) {
        const float a = turn + static_cast<float>(i) * 2.0f * kPi / static_cast<float>(n);
        const float w = (i % 2 ? 0.05f : 0.08f);
        const V2 p1{c.x + std::cos(a - w) * len, c.y + std::sin(a - w) * len};
        const V2 p2{c.x + std::cos(a + w) * len, c.y + std::sin(a + w) * len};
        // The gradient fades to zero alpha at len, the same distance as the triangle's far
        // corners, so the rays die out instead of ending in a visible straight edge.
        img.Fill(Polygon({c, p1, p2}),
                 Radial(c, len, len, {{0.0f, WithAlpha(light, strength)}, {1.0f, WithAlpha(light, 0)}}), 6.0f,
                 Blend::Add);
    }
}

// Area bounds the centres only. A glow reaches 3.5 times its star's radius, so with maxR 9 light
// can spill up to 31.5 pixels outside the box. A sparkle takes four random numbers: x, y, radius
// and turn.
void PaintSparkles(Image& img, Rng& rng, int n, Box area, Col c, float maxR) {
    for (int i = 0; i < n; ++i) {
        const V2 p{rng.Uniform(area.x0, area.x1), rng.Uniform(area.y0, area.y1)};
        const float r = rng.Uniform(maxR * 0.3f, maxR);
        img.Glow(p, r * 3.5f, r * 3.5f, c, 0.5f);
        img.Fill(Star(p, 4, r, r * 0.28f, rng.Uniform(0, 20)), Lighter(c, 0.6f));
    }
}

// Soft rain streaks across the picture.
void PaintRain(Image& img, Rng& rng, int n, Col c, float slant = 0.18f) {
    const float W = static_cast<float>(img.W()), H = static_cast<float>(img.H());
    for (int i = 0; i < n; ++i) {
        // Starting points reach 40 pixels beyond the left and top edges, so streaks also enter
        // from outside and those borders do not look empty. The slant is sideways shift per unit
        // of fall: at 0.18 a streak 46 long moves about 8 pixels to the right.
        const V2 p{rng.Uniform(-40, W), rng.Uniform(-40, H)};
        const float len = rng.Uniform(18, 46);
        // The alpha of c is the ceiling, not the final value. With 0.35 passed in, streaks vary
        // from about 0.1 to 0.35, which gives the rain depth.
        img.Fill(Capsule(p, {p.x + len * slant, p.y + len}, rng.Uniform(0.6f, 1.3f)),
                 WithAlpha(c, c.a * rng.Uniform(0.3f, 1.0f)));
    }
}

// A hand gripping a vertical pole at x = at.x: four fingers across the pole from the side
// `side` (-1 left, 1 right), the palm behind them and the thumb over the top.
void PaintGrip(Image& img, V2 at, float side, float scale, Col skin, Col line) {
    // The pole must already be painted, since palm, fingers and thumb go over it. Positions and
    // radii scale with s, but the 2.5 outline does not, so line weight stays equal between hands
    // of different size.
    const float s = scale;
    const Shape palm = Ellipse({at.x + side * 26 * s, at.y + 4 * s}, 30 * s, 40 * s);
    img.Fill(Grow(palm, 2.5f), line);
    img.Fill(palm, skin);
    // Finger rows are 16 s apart with radius 8 s, so they just touch. Painting outline and skin
    // finger by finger lets a new outline overlap the finger before it and draw the crease between
    // them; all outlines first would lose those creases. The outer two reach 10 past the pole's
    // centre line, the middle two 14.
    for (int i = 0; i < 4; ++i) {
        const float y = at.y - 24 * s + static_cast<float>(i) * 16 * s;
        const float reach = (i == 0 || i == 3) ? 10.0f : 14.0f;
        const Shape finger = Capsule({at.x + side * 20 * s, y}, {at.x - side * reach * s, y + 2 * s}, 8 * s);
        img.Fill(Grow(finger, 2.5f), line);
        img.Fill(finger, skin);
        img.Fill(Circle({at.x - side * (reach - 3) * s, y}, 2.5f * s), WithAlpha(Hex("#ffffff"), 0.35f));
    }
    const Shape thumb =
        Capsule({at.x + side * 34 * s, at.y - 26 * s}, {at.x + side * 2 * s, at.y - 40 * s}, 9 * s);
    img.Fill(Grow(thumb, 2.5f), line);
    img.Fill(thumb, skin);
}

// ---- il_lantern_lit: the old lantern lights up and the moth spirit wakes -----------------------------

void PaintLanternLit(Image& img) {
    Rng rng(9101);
    // Coordinates below are written for a picture of 720 by 1280 and do not follow the size of
    // img.
    const float W = 720;
    img.FillAll(
        Linear({0, 0}, {0, 1280}, {{0.0f, Hex("#1a1424")}, {0.6f, Hex("#2a1c26")}, {1.0f, Hex("#140e14")}}));
    // The dark shop behind: shelves and sleeping lanterns.
    for (float y : {360.0f, 560.0f, 760.0f}) {
        for (float x0 : {0.0f, 520.0f}) {
            // Shelves cover x 0 to 200 and 520 to 720, which leaves the middle free for the
            // spirit. The loop below puts lanterns at 40, 110 and 180 from the shelf's left end,
            // three per shelf, raised 34 so that they stand above the board.
            img.Fill(Rect({x0, y, x0 + 200, y + 12}), Hex("#2e2026"));
            for (float x = x0 + 40; x < x0 + 190; x += 70) {
                PaintLantern(img, {x, y - 34}, 0.9f, Hex("#2a1e22"), Hex("#5a4a5a"), false);
            }
        }
    }
    // A half-transparent veil pushes the shelves into the background. It has to come before the
    // counter and the glows, or it would dim them as well.
    img.Fill(Rect({0, 0, W, 1280}), WithAlpha(Hex("#120c16"), 0.5f));
    // The counter the lantern stands on.
    img.Fill(Rect({0, 900, W, 1280}), Linear({0, 900}, {0, 1280}, Hex("#5a3626"), Hex("#2a1812")));
    img.Fill(Rect({0, 890, W, 912}), Hex("#7a4a32"));
    for (float x = 40; x < W; x += 120)
        img.Fill(Stroke({{x, 930}, {x + 30, 1280}}, 1.5f), WithAlpha(Hex("#1a0e08"), 0.4f));

    const V2 lantern{360, 760};
    // The wide orange glow, the tighter yellow one and the rays go down before the lantern, so the
    // light appears to come from behind its body and the metal stays crisp.
    img.Glow(lantern, 520, 520, Hex("#ff9a3a"), 0.5f);
    img.Glow(lantern, 260, 260, Hex("#ffd080"), 0.6f);
    PaintRays(img, lantern, 18, 640, Hex("#ffd890"), 0.16f, 0.1f);
    img.Fill(Ellipse({360, 902}, 150, 20), WithAlpha(Hex("#000000"), 0.35f), 6.0f);
    PaintLantern(img, lantern, 3.6f, Hex("#4a3426"), Hex("#ffd080"), true);
    // The moth spirit made of light, rising from the flame.
    const V2 moth{360, 430};
    img.Glow(moth, 300, 220, Hex("#fff0c0"), 0.45f);
    // Both halves come from one set of offsets mirrored by s, so an edit to a wing point changes
    // the two sides alike.
    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        const Shape upper = Blob({{moth.x + s * 10, moth.y},
                                  {moth.x + s * 90, moth.y - 110},
                                  {moth.x + s * 200, moth.y - 120},
                                  {moth.x + s * 210, moth.y - 40},
                                  {moth.x + s * 150, moth.y + 30},
                                  {moth.x + s * 40, moth.y + 30}});
        const Shape lower = Blob({{moth.x + s * 10, moth.y + 20},
                                  {moth.x + s * 110, moth.y + 40},
                                  {moth.x + s * 140, moth.y + 120},
                                  {moth.x + s * 90, moth.y + 170},
                                  {moth.x + s * 30, moth.y + 110}});
        // The lower wing goes first so that the upper one overlaps it. Fill and bright rim are
        // done per wing, which keeps the upper rim visible across the overlap.
        for (const Shape& w : {lower, upper}) {
            img.Fill(
                w,
                Radial(moth, 220, 220,
                       {{0.0f, WithAlpha(Hex("#fffbe8"), 0.95f)}, {1.0f, WithAlpha(Hex("#ffd070"), 0.55f)}}),
                3.0f);
            img.Fill(Hollow(w, 3), WithAlpha(Hex("#ffffff"), 0.8f), 1.5f);
        }
        img.Fill(Circle({moth.x + s * 140, moth.y - 50}, 20), WithAlpha(Hex("#ffc850"), 0.8f), 3.0f);
        img.Fill(Circle({moth.x + s * 90, moth.y + 100}, 13), WithAlpha(Hex("#ffc850"), 0.8f), 3.0f);
        img.Fill(Curve({{moth.x + s * 8, moth.y - 40},
                        {moth.x + s * 40, moth.y - 110},
                        {moth.x + s * 80, moth.y - 130}},
                       3.0f),
                 WithAlpha(Hex("#fffbe8"), 0.9f));
    }
    // Body and head follow the wings because they cover the roots, where the two halves start 10
    // pixels either side of the centre line.
    img.Fill(Ellipse({moth.x, moth.y + 40}, 22, 60), WithAlpha(Hex("#fffbe8"), 0.95f), 2.0f);
    img.Fill(Circle({moth.x, moth.y - 18}, 34), WithAlpha(Hex("#ffffff"), 0.95f), 2.0f);
    for (int side : {-1, 1})
        img.Fill(Ellipse({moth.x + side * 13.0f, moth.y - 18}, 6, 7), Hex("#3a2a3a"));
    // Threads of light from the flame up to the spirit, and sparks.
    img.Fill(Curve({{360, 690}, {340, 600}, {380, 540}, {360, 480}}, 10), WithAlpha(Hex("#fff4d0"), 0.35f),
             8.0f, Blend::Add);
    PaintSparkles(img, rng, 40, {60, 150, 660, 900}, Hex("#ffe4a0"), 9);
    // The heroine's hand holding the long match, from the right.
    const Col sleeve = Hex("#f1e4cc"), line = Hex("#4a2630"), skin = Hex("#fde6d8");
    // The arm starts at x 840. Even with its radius of 72 the round end stays beyond the right
    // edge at 720, so the sleeve seems to come in from outside.
    img.Fill(Capsule({840, 1130}, {596, 960}, 72), line);
    img.Fill(Capsule({840, 1130}, {600, 964}, 68),
             Linear({600, 0}, {720, 0}, Lighter(sleeve, 0.1f), Hex("#c8b494")));
    // The match is laid down before the hand. Palm, index finger and thumb then hide its near end,
    // which makes it look held.
    img.Fill(Capsule({560, 900}, {430, 822}, 4.5f), Hex("#c8a070"));
    img.Fill(Ellipse({426, 820}, 7, 9), Hex("#5a2a1a"));
    img.Glow({424, 812}, 70, 70, Hex("#ffb050"), 0.8f);
    img.Fill(SmoothUnion(Circle({424, 812}, 6), Circle({420, 792}, 1.5f), 10), Hex("#fff4c0"));
    const Shape palm = Turn(Ellipse({566, 922}, 50, 36), {566, 922}, -30);
    const Shape index = Capsule({540, 892}, {494, 870}, 10);
    const Shape thumb = Capsule({560, 880}, {500, 858}, 11);
    const Shape curled = Union(Capsule({548, 914}, {520, 906}, 10), Capsule({556, 934}, {532, 932}, 9));
    // The list order is the stacking order: palm at the bottom, then the curled fingers, the index
    // finger and the thumb. A part is outlined and filled before the next one starts, so its line
    // shows on the parts below.
    for (const Shape& part : {palm, curled, index, thumb}) {
        img.Fill(Grow(part, 3), line);
        img.Fill(part, skin);
    }
    img.Fill(Curve({{586, 940}, {600, 930}, {606, 912}}, 2.0f), WithAlpha(Hex("#e0b8a8"), 0.9f));
    PaintVignette(img, 0.5f);
}

// ---- il_letter: the letter that leaves the shop to her ----------------------------------------------

void PaintInkLines(Image& img, Rng& rng, V2 origin, float angleDeg, float width, int lines, Col ink) {
    // ux runs along a line of writing and uy points to the next line. Words are laid out in flat x
    // and y and placed through these two axes, so the whole block turns about origin.
    const float a = angleDeg * kPi / 180.0f;
    const V2 ux{std::cos(a), std::sin(a)}, uy{-std::sin(a), std::cos(a)};
    for (int l = 0; l < lines; ++l) {
        float x = l == 0 ? 40.0f : 0.0f;
        // The first line is indented by 40 and the last is cut to 45 percent, as a paragraph ends:
        // 171 of a width of 380. The last line takes no random number for its width. lineW limits
        // where a word may start, not where it ends.
        const float lineW = l == lines - 1 ? width * 0.45f : width * rng.Uniform(0.82f, 1.0f);
        while (x < lineW) {
            const float word = rng.Uniform(24, 70);
            std::vector<V2> pts;
            // A word is one wavy stroke sampled at steps of 3. The two sines add up to at most 5
            // units of swing, well within the line spacing of 40, and the phase l keeps lines from
            // repeating the same shape.
            for (float t = 0; t <= word; t += 3) {
                const float wave =
                    std::sin(t * 0.45f + static_cast<float>(l)) * 3.5f + std::sin(t * 0.17f) * 1.5f;
                const V2 local{x + t, static_cast<float>(l) * 40.0f + wave};
                pts.push_back(origin + ux * local.x + uy * local.y);
            }
            img.Fill(Stroke(pts, 2.2f), ink);
            x += word + rng.Uniform(10, 18);
        }
    }
}

void PaintLetter(Image& img) {
    Rng rng(2718);
    // The desk: boards with grain.
    img.FillAll(Linear({0, 0}, {720, 1280}, Hex("#7a4a30"), Hex("#4a2a1c")));
    for (float x = 0; x < 720; x += 180) {
        // Seams fall at 0, 180, 360 and 540. Grain starts 20 to 160 into a board and sways by 14,
        // so it stays between 6 and 174 and does not cross a seam.
        img.Fill(Rect({x, 0, x + 3, 1280}), WithAlpha(Hex("#2a160c"), 0.5f));
        for (int i = 0; i < 6; ++i) {
            const float gx = x + rng.Uniform(20, 160);
            std::vector<V2> grain;
            // The points run from above the picture to below it, which keeps the ends of the grain
            // lines out of sight. Adding i shifts the sway by one radian per line.
            for (float y = -20; y < 1300; y += 40)
                grain.push_back({gx + std::sin(y * 0.01f + i) * 14, y});
            img.Fill(Curve(grain, 1.5f, 4), WithAlpha(Hex("#3a2014"), 0.25f));
        }
    }
    // Warm lamp light from the top left.
    img.Glow({120, 160}, 700, 700, Hex("#ffb060"), 0.35f);

    // The envelope, under the letter.
    const V2 env{250, 930};
    const Shape envelope = Turn(RoundRect({env.x - 190, env.y - 120, env.x + 190, env.y + 120}, 6), env, -12);
    img.Fill(Move(envelope, {10, 14}), WithAlpha(Hex("#000000"), 0.4f), 10.0f);
    img.Fill(envelope, Hex("#efe2c6"));
    // The flap and its fold lines are turned by the same -12 degrees about env as the envelope;
    // the three must change together. Clipping the flap keeps it inside the rounded corners.
    img.Fill(Clip(Turn(Polygon({{env.x - 190, env.y - 120}, {env.x + 190, env.y - 120}, {env.x, env.y + 20}}),
                       env, -12),
                  envelope),
             Hex("#e2d2b0"));
    img.Fill(Turn(Stroke({{env.x - 190, env.y - 120}, {env.x, env.y + 20}, {env.x + 190, env.y - 120}}, 2),
                  env, -12),
             WithAlpha(Hex("#b8a480"), 0.8f));
    // Wax seal with the moth.
    const V2 seal{env.x + 2, env.y + 16};
    std::vector<V2> blob;
    // Radii alternate between 42 and 48 over 16 points, and the smooth outline through them gives
    // eight soft bumps, like wax pressed outwards.
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) * 2 * kPi / 16;
        const float r = 44 + (i % 2 ? 4.0f : -2.0f);
        blob.push_back({seal.x + std::cos(a) * r, seal.y + std::sin(a) * r});
    }
    img.Fill(Blob(blob),
             Radial({seal.x - 12, seal.y - 12}, 60, 60, {{0, Hex("#e04a4a")}, {1, Hex("#8a1a22")}}));
    img.Fill(Ring(seal, 30, 3), WithAlpha(Hex("#6a1018"), 0.7f));
    for (int side : {-1, 1}) {
        img.Fill(Turn(Ellipse({seal.x + side * 12.0f, seal.y - 5}, 11, 8), {seal.x, seal.y}, side * 20.0f),
                 Hex("#6a1018"));
        img.Fill(Turn(Ellipse({seal.x + side * 9.0f, seal.y + 8}, 7, 5), {seal.x, seal.y}, -side * 20.0f),
                 Hex("#6a1018"));
    }
    img.Fill(Capsule({seal.x, seal.y - 12}, {seal.x, seal.y + 14}, 3), Hex("#4a0a10"));

    // The letter, slightly turned, with a soft shadow and handwriting.
    const V2 lc{390, 520};
    const float angle = 6;
    const Shape paper = Turn(Rect({lc.x - 240, lc.y - 330, lc.x + 240, lc.y + 330}), lc, angle);
    // The envelope's top lies near y 810 and the sheet reaches down to about 850, so this shadow
    // and the paper must follow the envelope to lie on top of it.
    img.Fill(Move(paper, {14, 18}), WithAlpha(Hex("#000000"), 0.45f), 14.0f);
    img.Fill(paper, Linear({0, lc.y - 330}, {0, lc.y + 330}, Hex("#fcf6e6"), Hex("#f0e4c8")));
    img.Fill(Clip(Turn(Circle({lc.x + 140, lc.y + 200}, 90), lc, angle), paper),
             WithAlpha(Hex("#e8d8b0"), 0.4f), 20.0f);
    const float a = angle * kPi / 180.0f;
    // Turns a point measured from the centre of the sheet into picture coordinates, using the same
    // angle and centre as the paper. For example {-190, -250} becomes about {227, 252}. Writing
    // placed through it stays aligned when lc or angle changes.
    const auto onPaper = [&](V2 local) {
        return V2{lc.x + local.x * std::cos(a) - local.y * std::sin(a),
                  lc.y + local.x * std::sin(a) + local.y * std::cos(a)};
    };
    const Col ink = Hex("#3a3050");
    PaintInkLines(img, rng, onPaper({-190, -250}), angle, 380, 11, ink);
    // Signature with a flourish and a small moth drawn by hand.
    std::vector<V2> sig;
    for (float t = 0; t <= 1.0f; t += 0.02f)
        sig.push_back(onPaper({40 + t * 150, 250 + std::sin(t * 12) * 10 - t * 10}));
    img.Fill(Stroke(sig, 2.6f), ink);
    img.Fill(Curve({onPaper({30, 274}), onPaper({120, 284}), onPaper({200, 266})}, 2.0f), ink);
    for (int side : {-1, 1}) {
        img.Fill(Hollow(Turn(Ellipse(onPaper({-150.0f + side * 14, 262}), 13, 9), onPaper({-150, 262}),
                             angle + side * 25.0f),
                        2.0f),
                 ink);
    }
    // The old key and the quill with its ink pot.
    const Col brass = Hex("#d8a848");
    const V2 key{560, 1010};
    // Ring and shaft are joined before the shadow is filled. Two separate translucent fills would
    // darken twice where they overlap.
    img.Fill(
        Move(Union({Ring(key, 34, 14), Capsule({key.x + 30, key.y + 24}, {key.x + 120, key.y + 110}, 8)}),
             {8, 10}),
        WithAlpha(Hex("#000000"), 0.4f), 6.0f);
    img.Fill(Ring(key, 34, 14),
             Radial({key.x - 10, key.y - 10}, 50, 50, {{0, Lighter(brass, 0.4f)}, {1, Darker(brass, 0.3f)}}));
    img.Fill(Capsule({key.x + 30, key.y + 24}, {key.x + 120, key.y + 110}, 8),
             Linear({key.x, 0}, {key.x + 120, 0}, Lighter(brass, 0.2f), Darker(brass, 0.25f)));
    img.Fill(Turn(Rect({key.x + 96, key.y + 100, key.x + 112, key.y + 130}), {key.x + 104, key.y + 104}, -45),
             Darker(brass, 0.15f));
    img.Fill(Turn(Rect({key.x + 76, key.y + 82, key.x + 90, key.y + 104}), {key.x + 84, key.y + 84}, -45),
             Darker(brass, 0.15f));
    const V2 pot{610, 180};
    img.Fill(Circle({pot.x + 8, pot.y + 10}, 62), WithAlpha(Hex("#000000"), 0.35f), 8.0f);
    img.Fill(Circle(pot, 60),
             Radial({pot.x - 20, pot.y - 20}, 80, 80, {{0, Hex("#5a6a8a")}, {1, Hex("#1a2030")}}));
    img.Fill(Circle(pot, 28), Hex("#0c0c18"));
    img.Fill(Ring(pot, 28, 5), Hex("#8a9ab8"));
    // The feather leans out of the pot towards the letter.
    const V2 q0{600, 190}, q1{430, 20};
    const Shape vane = Turn(Ellipse(Lerp(q0, q1, 0.55f), 150, 28), Lerp(q0, q1, 0.55f), -135);
    img.Fill(Move(vane, {10, 14}), WithAlpha(Hex("#000000"), 0.3f), 8.0f);
    img.Fill(vane, Linear(q0, q1, Hex("#f6f0f8"), Hex("#c8b8e0")));
    for (float t = 0.2f; t < 0.95f; t += 0.07f) {
        const V2 p = Lerp(q0, q1, t);
        // The offsets {-24, 6} and {6, -24} mirror each other across the diagonal shaft, and both
        // lean towards the tip, as barbs do. The shaft is painted afterwards to cover where they
        // meet.
        img.Fill(Stroke({p, p + V2{-24, 6}}, 1.2f), WithAlpha(Hex("#9a8ab8"), 0.6f));
        img.Fill(Stroke({p, p + V2{6, -24}}, 1.2f), WithAlpha(Hex("#9a8ab8"), 0.6f));
    }
    img.Fill(Capsule(q0, Lerp(q0, q1, 1.05f), 2.2f), Hex("#8a7a9a"));
    // A dried rose beside the letter.
    const V2 rose{120, 360};
    img.Fill(Curve({{rose.x, rose.y}, {rose.x - 20, rose.y + 120}, {rose.x + 10, rose.y + 240}}, 4),
             Hex("#5a6a3a"));
    for (int i = 0; i < 5; ++i) {
        const float ang = static_cast<float>(i) * 2 * kPi / 5;
        img.Fill(Circle({rose.x + std::cos(ang) * 14, rose.y + std::sin(ang) * 14}, 18), Hex("#b04a5a"));
    }
    img.Fill(Circle(rose, 12), Hex("#8a2a3a"));
    PaintVignette(img, 0.55f);
}

// ---- il_harbor_meeting: under the umbrella at the pier ------------------------------------------------

// A small figure `h` tall standing with its feet at `foot`: from behind (the head all hair) or
// from the front (a face under the hair). `hand`, when not empty, is where one raised hand holds
// something.
struct Figure {
    V2 foot;
    // Body measures are written for a figure 300 tall and scaled by h / 300. At h 340 the scale is
    // about 1.13, which puts the head's centre, 262 units up, about 297 pixels above foot.
    float h;
    Col coat, hair, skin;
    // Lowers the hem from 110 to 70 units above the feet and widens it from 44 to 56 on either
    // side.
    bool longCoat;
    bool fromBehind;
    V2 hand;  // {0, 0}: both arms down
};

// Works upwards through legs, coat, arms and head, so the coat hides the tops of the legs and the
// head lies over the collar. Outline widths mostly stay in pixels and do not scale with the
// figure.
void PaintFigure(Image& img, const Figure& f) {
    const float s = f.h / 300.0f;
    const Col line = Hex("#1e1624");
    const V2 foot = f.foot;
    const V2 head{foot.x, foot.y - 262 * s};
    const Shape legs =
        Union(Capsule({foot.x - 14 * s, foot.y - 100 * s}, {foot.x - 16 * s, foot.y - 6 * s}, 11 * s),
              Capsule({foot.x + 14 * s, foot.y - 100 * s}, {foot.x + 16 * s, foot.y - 6 * s}, 11 * s));
    img.Fill(Grow(legs, 2), line);
    img.Fill(legs, Hex("#2a2a3a"));
    const Shape body = Blob({{foot.x, foot.y - 228 * s},
                             {foot.x + 40 * s, foot.y - 218 * s},
                             {foot.x + 50 * s, foot.y - 160 * s},
                             {foot.x + (f.longCoat ? 56 : 44) * s, foot.y - (f.longCoat ? 70 : 110) * s},
                             {foot.x - (f.longCoat ? 56 : 44) * s, foot.y - (f.longCoat ? 70 : 110) * s},
                             {foot.x - 50 * s, foot.y - 160 * s},
                             {foot.x - 40 * s, foot.y - 218 * s}});
    img.Fill(Grow(body, 2.5f), line);
    img.Fill(body,
             Linear({foot.x - 50 * s, 0}, {foot.x + 50 * s, 0}, Lighter(f.coat, 0.1f), Darker(f.coat, 0.2f)));
    if (!f.fromBehind) {
        img.Fill(Polygon({{foot.x, foot.y - 170 * s},
                          {foot.x - 14 * s, foot.y - 222 * s},
                          {foot.x + 14 * s, foot.y - 222 * s}}),
                 Hex("#f6f4f0"));
        // Buttons sit 150, 122 and 94 units above the feet, below the shirt triangle, whose point
        // is at 170.
        for (int i = 0; i < 3; ++i)
            img.Fill(Circle({foot.x + 10 * s, foot.y - (150 - i * 28.0f) * s}, 3 * s), Hex("#e8c060"));
    }
    // Arms: down at the sides, or one raised to the held point.
    for (int side : {-1, 1}) {
        const V2 shoulder{foot.x + side * 42 * s, foot.y - 210 * s};
        // Only the arm on the picture's right can be raised. Since {0, 0} means no held point, the
        // picture's top left corner cannot serve as one.
        const bool raised = (f.hand.x != 0 || f.hand.y != 0) && side > 0;
        const V2 handAt = raised ? f.hand : V2{foot.x + side * 52 * s, foot.y - 112 * s};
        const V2 elbow = raised ? V2{foot.x + side * 58 * s, foot.y - 160 * s}
                                : V2{foot.x + side * 56 * s, foot.y - 160 * s};
        const Shape arm = Union(Capsule(shoulder, elbow, 12 * s), Capsule(elbow, handAt, 11 * s));
        img.Fill(Grow(arm, 2.5f), line);
        img.Fill(arm, Darker(f.coat, 0.08f));
        img.Fill(Grow(Circle(handAt, 10 * s), 2), line);
        img.Fill(Circle(handAt, 10 * s), f.skin);
    }
    if (f.fromBehind) {
        // The back of the head: the bob's round volume.
        const Shape bob = Blob({{head.x, head.y - 36 * s},
                                {head.x + 34 * s, head.y - 24 * s},
                                {head.x + 40 * s, head.y + 10 * s},
                                {head.x + 34 * s, head.y + 34 * s},
                                {head.x - 34 * s, head.y + 34 * s},
                                {head.x - 40 * s, head.y + 10 * s},
                                {head.x - 34 * s, head.y - 24 * s}});
        img.Fill(Grow(bob, 2.5f), line);
        img.Fill(bob, Linear({0, head.y - 36 * s}, {0, head.y + 34 * s}, Lighter(f.hair, 0.15f),
                             Darker(f.hair, 0.2f)));
        img.Fill(Clip(Ring({head.x - 4 * s, head.y + 10 * s}, 34 * s, 4 * s),
                      Rect({head.x - 40 * s, head.y - 40 * s, head.x + 20 * s, head.y - 10 * s})),
                 WithAlpha(Lighter(f.hair, 0.5f), 0.7f));
        // The view from behind ends here; what follows paints a face and a fringe.
        return;
    }
    img.Fill(Grow(Circle(head, 30 * s), 2.5f), line);
    img.Fill(Circle(head, 30 * s), f.skin);
    // The hair is what remains of a larger circle after the face is cut out. On the centre line it
    // covers from 40 to 16 units above the head's centre, and it thins out down the sides.
    const Shape hair =
        Cut(Circle({head.x, head.y - 6 * s}, 34 * s), Ellipse({head.x, head.y + 14 * s}, 30 * s, 30 * s));
    img.Fill(Grow(hair, 2), line);
    img.Fill(hair, f.hair);
    for (int side : {-1, 1})
        img.Fill(Ellipse({head.x + side * 11 * s, head.y + 4 * s}, 3 * s, 4 * s), line);
    img.Fill(
        Curve(
            {{head.x - 6 * s, head.y + 16 * s}, {head.x, head.y + 19 * s}, {head.x + 6 * s, head.y + 16 * s}},
            1.8f * s),
        line);
}

void PaintHarbourMeeting(Image& img) {
    // Town, water and rain are handed this one generator in turn, so numbers used by an earlier
    // step decide where the later ones start.
    Rng rng(1415);
    PaintSky(
        img,
        {{0.0f, Hex("#3a3a5e")}, {0.3f, Hex("#5e5a7e")}, {0.45f, Hex("#a07a8a")}, {0.5f, Hex("#d8a08a")}});
    PaintCloud(img, {200, 260}, 420, Hex("#4a4a6e"), Hex("#6a6a8a"), 0.7f);
    PaintCloud(img, {560, 380}, 320, Hex("#6a6282"), Hex("#8a7a92"), 0.7f);
    TownStyle far{Hex("#4a4466"), Hex("#3a3656"), Hex("#5a5474"), Hex("#ffc878"), 0.35f, 24, 60, 22, 40};
    PaintTown(img, rng, 640, -10, 730, far);
    PaintWater(img, rng, 640, Hex("#8a7a92"), Hex("#2a2a44"), WithAlpha(Hex("#c8b8c8"), 0.3f), 470,
               WithAlpha(Hex("#ffd08a"), 0.6f));
    // The pier's boards, wet and shining.
    const Shape deck = Polygon({{160, 760}, {560, 760}, {820, 1280}, {-100, 1280}});
    img.Fill(deck, Linear({0, 760}, {0, 1280}, Hex("#4a3a48"), Hex("#241a24")));
    // Gaps between boards grow by 12 percent a step, which gives the perspective: joints fall at
    // 770, 780, 791.2 and so on.
    for (float y = 770, step = 10; y < 1280; y += step, step *= 1.12f) {
        // t goes from 0 at the far end to 1 at the bottom, and the mixes follow the deck's slanted
        // sides: at y 1020 it is 0.5 and the joint runs from x 30 to 690. The numbers repeat the
        // deck's corners and must match them.
        const float t = (y - 760) / 520;
        img.Fill(Stroke({{MixF(160, -100, t), y}, {MixF(560, 820, t), y}}, MixF(1.0f, 3.0f, t)),
                 WithAlpha(Hex("#140c14"), 0.45f));
    }
    // Lamps with their reflections on the boards.
    PaintStreetLamp(img, {470, 800}, 330, Hex("#181420"), true);
    img.Fill(Capsule({470, 840}, {480, 1100}, 18), WithAlpha(Hex("#ffc870"), 0.18f), 16.0f, Blend::Add);
    PaintStreetLamp(img, {120, 1020}, 560, Hex("#141018"), true);
    img.Fill(Capsule({130, 1060}, {150, 1280}, 24), WithAlpha(Hex("#ffc870"), 0.16f), 20.0f, Blend::Add);
    // Sasha waiting by the lamp, the heroine under her rose umbrella.
    PaintFigure(img, {{540, 1010}, 300, Hex("#c83a3a"), Hex("#24305e"), Hex("#edc6a6"), false, false, {}});
    // She stands nearer, with feet at 1090 against 1010, so she is painted second. Her hand at
    // {322, 900} is set separately from the umbrella pole at x 310, which ends at y 910; move them
    // together.
    PaintFigure(img,
                {{300, 1090}, 340, Hex("#f1e4cc"), Hex("#8e4e34"), Hex("#fde6d8"), true, true, {322, 900}});
    const V2 top{310, 700};
    // Keeps the upper half of an ellipse centred at y 790, giving a dome from 670 down to a flat
    // rim at 790.
    const Shape canopy = Clip(Ellipse({top.x, top.y + 90}, 190, 120),
                              Rect({top.x - 200, top.y - 40, top.x + 200, top.y + 90}));
    // Nine points spaced 47.5 apart along the rim. They do not shape the canopy: the odd ones are
    // the rib ends and the even ones give the x of the small knobs.
    std::vector<V2> scallop;
    for (int i = 0; i <= 8; ++i)
        scallop.push_back({top.x - 190 + i * 47.5f, top.y + 90 + (i % 2 ? 14.0f : 0.0f)});
    const Shape umbrella = Union(canopy, Polygon({{top.x - 190, top.y + 88},
                                                  {top.x + 190, top.y + 88},
                                                  {top.x + 190, top.y + 90},
                                                  {top.x - 190, top.y + 90}}));
    // The pole comes before the canopy, which hides its upper part. The tip above the dome is
    // added afterwards.
    img.Fill(Capsule({top.x, top.y - 30}, {top.x, top.y + 210}, 3), Hex("#3a2a2a"));
    img.Fill(Grow(umbrella, 3), Hex("#5a1e30"));
    img.Fill(umbrella,
             Radial({top.x - 60, top.y + 10}, 260, 200, {{0, Hex("#f4a0b4")}, {1, Hex("#b84a66")}}));
    for (int i = 1; i < 8; i += 2) {
        img.Fill(Clip(Stroke({{top.x, top.y - 28}, scallop[static_cast<size_t>(i)]}, 2.0f), umbrella),
                 WithAlpha(Hex("#7a2a40"), 0.6f));
    }
    for (size_t i = 0; i < scallop.size(); i += 2) {
        img.Fill(Circle({scallop[i].x, top.y + 92}, 4), Hex("#5a1e30"));
    }
    img.Fill(Capsule({top.x, top.y - 46}, {top.x, top.y - 28}, 4), Hex("#3a2a2a"));
    // Rain goes over both figures and the umbrella, and the vignette then darkens rain and scene
    // together.
    PaintRain(img, rng, 700, WithAlpha(Hex("#d8d8f0"), 0.35f));
    PaintVignette(img, 0.45f);
}

// ---- cut-scenes ----------------------------------------------------------------------------------

constexpr int kCutW = 600, kCutH = 400;

// The picture kept inside a rounded frame: a cream mat with a thin dark line.
Image Framed(const Image& picture) {
    // The picture must be 600 by 400, as it is drawn at the origin without scaling. The mat hides
    // its outer 13 pixels, so nothing important belongs there. Outside the outer shape nothing is
    // painted, which leaves the corners transparent.
    Image out(kCutW, kCutH);
    const Shape outer = RoundRect({1, 1, kCutW - 1.0f, kCutH - 1.0f}, 26);
    const Shape inner = RoundRect({13, 13, kCutW - 13.0f, kCutH - 13.0f}, 16);
    out.Fill(outer, Linear({0, 0}, {0, kCutH}, Hex("#fff8ec"), Hex("#eadcc4")));
    Image mask(kCutW, kCutH);
    mask.Fill(inner, Hex("#ffffff"));
    // The argument is const, so the mask is applied to a copy.
    Image inside = picture;
    inside.MaskBy(mask);
    out.Draw(inside, 0, 0);
    // The dark line comes after the picture so that it covers the masked edge.
    out.Fill(Hollow(inner, 2.5f), Hex("#5a4050"));
    out.Fill(Hollow(Grow(outer, -1.5f), 2.0f), Hex("#8a6a70"));
    return out;
}

Image CutUmbrella() {
    Rng rng(4242);
    Image img(kCutW, kCutH);
    img.FillAll(Linear({0, 0}, {0, kCutH}, Hex("#4a5270"), Hex("#2a2e44")));
    // Lamp lights blurred behind the rain.
    for (int i = 0; i < 14; ++i) {
        const V2 p{rng.Uniform(0, kCutW), rng.Uniform(0, kCutH)};
        const float r = rng.Uniform(16, 44);
        // Every third light is pink, five of the fourteen; the others are amber. Added light makes
        // overlapping spots brighter.
        img.Fill(Circle(p, r), WithAlpha(i % 3 ? Hex("#ffd08a") : Hex("#ff9aa8"), 0.18f), 6.0f, Blend::Add);
    }
    // The umbrella from below, its canopy filling the top.
    const Shape canopy = Ellipse({300, -40}, 420, 190);
    img.Fill(canopy, Radial({300, -40}, 420, 190,
                            {{0.0f, Hex("#8a2a44")}, {0.85f, Hex("#d86a86")}, {1.0f, Hex("#f4a0b4")}}));
    // Nine ribs fan out from 0.08 to 0.92 of a half turn. They are drawn to radii 460 and 220,
    // past the canopy's 420 and 190, and the clip ends them exactly at the rim.
    for (int i = 0; i < 9; ++i) {
        const float a = kPi * (0.08f + 0.84f * static_cast<float>(i) / 8.0f);
        img.Fill(Clip(Stroke({{300, -40}, {300 + std::cos(a) * 460, -40 + std::sin(a) * 220}}, 3), canopy),
                 Hex("#5a1a2c"));
    }
    // Her hand on the handle, and his closing over it from the other side.
    const Col line = Hex("#2a1a20");
    img.Fill(Capsule({300, -40}, {300, 430}, 8), Hex("#3a2a2a"));
    img.Fill(Capsule({300, -40}, {300, 430}, 4), Hex("#5a4040"));
    img.Fill(Capsule({-60, 420}, {236, 300}, 62), line);
    img.Fill(Capsule({-60, 420}, {236, 300}, 58), Linear({0, 260}, {0, 420}, Hex("#f6ead6"), Hex("#cdb898")));
    img.Fill(Capsule({200, 330}, {240, 306}, 30), Hex("#efe0c8"));
    PaintGrip(img, {300, 300}, -1, 1.6f, Hex("#fde6d8"), line);
    // His sleeve and hand come second and sit higher, at y 232 against 300, so his fingers close
    // over the top of hers.
    img.Fill(Capsule({680, 160}, {384, 236}, 64), line);
    img.Fill(Capsule({680, 160}, {388, 234}, 60), Linear({0, 180}, {0, 300}, Hex("#d84848"), Hex("#982a2e")));
    PaintGrip(img, {300, 232}, 1, 1.5f, Hex("#edc6a6"), line);
    PaintRain(img, rng, 260, WithAlpha(Hex("#e0e4ff"), 0.5f), 0.1f);
    // Drops running off the rim.
    for (int i = 0; i < 9; ++i) {
        const float x = 40 + i * 65.0f + rng.Uniform(-10, 10);
        // A parabola falling away on both sides, in the manner of the rim: y is 190 at x 300 and
        // about 117 at x 40.
        const float y = 150 - std::pow((x - 300) / 420, 2.0f) * 190 + 40;
        img.Fill(SmoothUnion(Circle({x, y + 12}, 5), Circle({x, y}, 1.5f), 6),
                 WithAlpha(Hex("#e8f0ff"), 0.8f));
    }
    return Framed(img);
}

Image CutGears() {
    Image img(kCutW, kCutH);
    img.FillAll(Radial({300, 200}, 420, 300, {{0.0f, Hex("#2e5a5a")}, {1.0f, Hex("#10242a")}}));
    const Col brass = Hex("#c8a050"), copper = Hex("#c87850"), steel = Hex("#9aa8b0");
    // A later gear and its shadow lie over earlier ones. Spacing makes the teeth mesh: the first
    // two centres are 222 apart, while the radii add up to 198 and the tooth heights to about 28.
    // Changing a radius or centre means checking its neighbours.
    PaintGear(img, {170, 210}, 120, 14, 8, brass);
    PaintGear(img, {372, 118}, 78, 10, 20, copper);
    PaintGear(img, {430, 300}, 92, 12, 4, brass);
    PaintGear(img, {560, 160}, 60, 8, 12, steel);
    PaintGear(img, {60, 60}, 44, 8, 0, steel);
    // A glint and dust in the workshop light.
    img.Glow({130, 130}, 160, 160, Hex("#fff0c0"), 0.35f);
    Rng rng(77);
    PaintSparkles(img, rng, 8, {20, 20, 580, 380}, Hex("#fff0c0"), 6);
    return Framed(img);
}

Image CutMothWings() {
    Rng rng(8282);
    Image img(kCutW, kCutH);
    img.FillAll(Radial({300, 200}, 400, 300, {{0.0f, Hex("#2a2a5a")}, {1.0f, Hex("#0e0e24")}}));
    PaintStars(img, rng, 60, 0, 400);
    // The lower wing behind, then the upper wing close up, lit from inside.
    img.Glow({330, 200}, 360, 280, Hex("#ffe0a0"), 0.5f);
    const Shape lower = Blob({{30, 400}, {40, 300}, {150, 290}, {260, 360}, {240, 420}});
    img.Fill(Grow(lower, 3), Hex("#c8964a"));
    img.Fill(lower, Radial({60, 400}, 260, 200, {{0.0f, Hex("#fff4d0")}, {1.0f, Hex("#e8b860")}}));
    img.Fill(Circle({150, 360}, 20), Hex("#f0a030"));
    std::vector<V2> edge;
    const std::vector<V2> ctrl = {{40, 330},  {110, 120}, {300, 34},  {520, 40},
                                  {590, 150}, {500, 290}, {300, 330}, {120, 360}};
    const std::vector<V2> smooth = SmoothPoints(ctrl, true, 16);
    // Shared by the scalloping and the veins, so both spread from the same point.
    const V2 root{60, 350};
    for (size_t i = 0; i < smooth.size(); ++i) {
        // A gently scalloped outer edge.
        const V2 d = smooth[i] - root;
        // Scaling from the root moves points in proportion to their distance: 2.5 percent is 12.5
        // pixels at 500 away and almost nothing beside the root, where the wing should stay
        // smooth.
        const float k = 1.0f + 0.025f * std::sin(static_cast<float>(i) * 0.9f);
        edge.push_back(root + d * k);
    }
    const Shape wing = Polygon(edge);
    img.Fill(Grow(wing, 3), Hex("#c8964a"));
    img.Fill(wing, Radial({120, 330}, 520, 400,
                          {{0.0f, Hex("#fffbe8")}, {0.55f, Hex("#ffe8b0")}, {1.0f, Hex("#eebc64")}}));
    img.Fill(Clip(Hollow(Grow(wing, -34), 14), wing), WithAlpha(Hex("#d89a48"), 0.45f), 3.0f);
    // Angles go from -0.15 to -1.35 radians, upwards because y grows downwards. The veins extend
    // beyond the wing and are clipped to its scalloped edge.
    for (int i = 0; i < 7; ++i) {
        const float a = -0.15f - static_cast<float>(i) * 0.2f;
        img.Fill(Clip(Curve({root,
                             {root.x + std::cos(a) * 240, root.y + std::sin(a) * 200},
                             {root.x + std::cos(a) * 560, root.y + std::sin(a) * 400}},
                            2.5f),
                      wing),
                 WithAlpha(Hex("#c8964a"), 0.5f));
    }
    for (const V2 spot : {V2{380, 150}, V2{250, 250}}) {
        const float r = spot.x > 300 ? 40.0f : 24.0f;
        img.Fill(Circle(spot, r * 1.5f), WithAlpha(Hex("#ffffff"), 0.6f), 6.0f);
        img.Fill(Circle(spot, r), Hex("#f0a030"));
        img.Fill(Circle(spot, r * 0.5f), Hex("#8a5020"));
        img.Fill(Circle({spot.x - r * 0.2f, spot.y - r * 0.2f}, r * 0.18f), Hex("#fff8e0"));
    }
    // A second generator keeps the dust in place when the number of stars changes.
    Rng dust(31);
    // These are thirty tries, not thirty sparkles. The distance is negative inside the wing, so
    // the test drops points on it and within 8 pixels of its edge. A dropped point uses two random
    // numbers, a kept one three.
    for (int i = 0; i < 30; ++i) {
        const V2 p{dust.Uniform(20, 580), dust.Uniform(20, 380)};
        if (wing.d(p.x, p.y) < 8) continue;  // the sparkles drift around the wing, not on it
        const float r = dust.Uniform(3, 8);
        img.Glow(p, r * 3.5f, r * 3.5f, Hex("#fff0b0"), 0.5f);
        img.Fill(Star(p, 4, r, r * 0.28f), Hex("#fffbe8"));
    }
    return Framed(img);
}

}  // namespace

// The blocks release one full-screen image before the next is made. The painters use fixed
// coordinates, so the 720 by 1280 size cannot be changed here alone.
void MakeIllustrations(Output& out) {
    {
        Image img(720, 1280);
        PaintLanternLit(img);
        out.Save("Textures/Illust/il_lantern_lit", img);
    }
    {
        Image img(720, 1280);
        PaintLetter(img);
        out.Save("Textures/Illust/il_letter", img);
    }
    {
        Image img(720, 1280);
        PaintHarbourMeeting(img);
        out.Save("Textures/Illust/il_harbor_meeting", img);
    }
    out.Save("Textures/Illust/cs_umbrella", CutUmbrella());
    out.Save("Textures/Illust/cs_gears", CutGears());
    out.Save("Textures/Illust/cs_moth_wings", CutMothWings());
}

}  // namespace Quillmoth::Art
