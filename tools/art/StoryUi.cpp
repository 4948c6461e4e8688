// The story screens' atlases and the game's logo:
//   atlas "Story": imagefont_0..9 (digits of the episode logo), episode_jem, select_jem,
//     episode_ticket, select_hint (choice prices), log_box_1 / log_box_2 (story-log boxes, sliced),
//     icon_auto, icon_skip, icon_log, icon_back, bar_top (option bar), timer_back, timer_fill,
//     icon_hint, select_button (sliced), logo_plate, logo_ribbon (sliced), bt_red, bt_gray;
//   atlas "Item": "200" gem, "201" hint, "202" ad removal, "211" ticket;
//   atlas "Emotion": Emotion{1..4}_{1..3} (sweat drop, hearts, anger mark, music notes);
//   Textures/Logo/quillmoth_logo: a moth with quill-feather wings over the word "Quillmoth";
//   Textures/Particle/rain_drop: the streak the rain particles of bg_harbor_rain draw
//     (Prefabs/Particle/BG_HarborRain).
// Letters and digits are strokes along smooth curves, so no font file is needed.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ArtScenes.h"

namespace Quillmoth::Art {

namespace {

constexpr float kPi = 3.14159265f;

// Colours shared by several pictures. kPlum is the outline of the lettering, the hint bulb and
// most logo parts, and the symbol colour of the round icons, so changing it shifts them together.
const Col kPlum = Hex("#3f2458");
const Col kRose = Hex("#d8667e");
const Col kGold = Hex("#f2c25a");

// ---- glyphs ------------------------------------------------------------------------------------------

// A glyph: strokes in a unit box (x 0..advance, y 0 top .. 1 baseline), each a smooth curve
// through its points (two points: a straight line), and rings given as ellipses.
struct Glyph {
    // How far the next glyph moves on, as a fraction of the glyph height: an 'h' (0.62) set 96
    // pixels tall takes 59.5 pixels before the letter gap.
    float advance;
    std::vector<std::vector<V2>> strokes;
    std::vector<std::pair<V2, V2>> rings;  // centre, radii
    std::vector<V2> dots;
};

// Samples n + 1 points, both ends included. Since y grows downwards, rising angles turn clockwise
// on screen: 180 to 360 passes over the top, while 180 to 0 passes under the bottom. Angles may go
// beyond 360 to carry a sweep on, as 190 to 370 does in the digit 2.
std::vector<V2> Arc(V2 c, V2 r, float fromDeg, float toDeg, int n = 10) {
    std::vector<V2> pts;
    for (int i = 0; i <= n; ++i) {
        const float a =
            (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(n)) * kPi / 180.0f;
        pts.push_back({c.x + std::cos(a) * r.x, c.y + std::sin(a) * r.y});
    }
    return pts;
}
// Makes one continuous stroke out of two point lists. GlyphShape then smooths across the seam,
// where two separate strokes would each have ends of their own.
std::vector<V2> Join(std::vector<V2> a, const std::vector<V2>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Digits made of closed loops (0 and 8) use rings, the others strokes. The default case draws 9
// and also catches any number outside 0 to 9, so a bad argument shows up as a 9 instead of
// failing.
Glyph Digit(int d) {
    switch (d) {
        case 0:
            return {0.72f, {}, {{{0.36f, 0.5f}, {0.28f, 0.44f}}}, {}};
        case 1:
            return {0.56f,
                    {{{0.12f, 0.24f}, {0.34f, 0.06f}, {0.34f, 0.94f}}, {{0.12f, 0.94f}, {0.56f, 0.94f}}},
                    {},
                    {}};
        case 2:
            return {0.7f,
                    {Join(Arc({0.36f, 0.3f}, {0.26f, 0.24f}, 190, 370, 8),
                          {{0.52f, 0.58f}, {0.1f, 0.94f}, {0.66f, 0.94f}})},
                    {},
                    {}};
        case 3:
            // The upper arc ends near y 0.50 and the lower one starts near y 0.46, so the joined
            // stroke pinches into the waist of the 3 there.
            return {0.7f,
                    {Join(Arc({0.34f, 0.28f}, {0.26f, 0.22f}, 200, 440, 9),
                          Arc({0.34f, 0.7f}, {0.3f, 0.24f}, 280, 510, 9))},
                    {},
                    {}};
        case 4:
            return {0.74f, {{{0.52f, 0.94f}, {0.52f, 0.06f}, {0.06f, 0.66f}, {0.7f, 0.66f}}}, {}, {}};
        case 5:
            return {0.7f,
                    {Join({{0.62f, 0.06f}, {0.18f, 0.06f}, {0.14f, 0.44f}},
                          Arc({0.34f, 0.66f}, {0.3f, 0.28f}, 250, 480, 10))},
                    {},
                    {}};
        case 6:
            // The arc sweeps 220 to 580, a full 360 degrees, so the bowl closes on the point where
            // the stem enters it. The 9 does the same from 40 to 400 and then leaves for its tail.
            return {0.7f, {Join({{0.58f, 0.1f}}, Arc({0.36f, 0.66f}, {0.27f, 0.28f}, 220, 580, 14))}, {}, {}};
        case 7:
            return {0.68f, {{{0.06f, 0.06f}, {0.62f, 0.06f}, {0.26f, 0.94f}}}, {}, {}};
        case 8:
            return {0.72f, {}, {{{0.36f, 0.28f}, {0.22f, 0.2f}}, {{0.36f, 0.7f}, {0.27f, 0.23f}}}, {}};
        default:
            return {0.7f, {Join(Arc({0.34f, 0.34f}, {0.27f, 0.28f}, 40, 400, 14), {{0.12f, 0.9f}})}, {}, {}};
    }
}

// Knows just the letters of the word in Logo. Any other character gives an empty glyph 0.4 wide,
// which acts as a space; a new word needs its missing letters added here first.
Glyph Letter(char c) {
    switch (c) {
        case 'Q':
            return {0.86f,
                    {{{0.5f, 0.72f}, {0.66f, 0.9f}, {0.84f, 0.98f}}},
                    {{{0.42f, 0.5f}, {0.34f, 0.42f}}},
                    {}};
        case 'u':
            // The bowl runs from 180 down to 0 degrees, which passes through 90, the lowest point
            // on screen. The right stem is a stroke of its own, so it stays straight down to the
            // baseline.
            return {0.62f,
                    {Join({{0.06f, 0.42f}}, Arc({0.28f, 0.72f}, {0.22f, 0.24f}, 180, 0, 8)),
                     {{0.5f, 0.42f}, {0.5f, 0.96f}}},
                    {},
                    {}};
        case 'i':
            return {0.26f, {{{0.1f, 0.44f}, {0.1f, 0.96f}}}, {}, {{0.1f, 0.22f}}};
        case 'l':
            return {0.28f, {{{0.1f, 0.02f}, {0.1f, 0.8f}, {0.18f, 0.95f}}}, {}, {}};
        case 'm':
            // Both humps sweep 180 to 360, over the top, and drop to the baseline in the same
            // stroke. The first ends at x 0.44, exactly where the second begins, so they share the
            // middle stem.
            return {0.9f,
                    {{{0.06f, 0.96f}, {0.06f, 0.44f}},
                     Join(Arc({0.25f, 0.62f}, {0.19f, 0.18f}, 180, 360, 6), {{0.44f, 0.96f}}),
                     Join(Arc({0.63f, 0.62f}, {0.19f, 0.18f}, 180, 360, 6), {{0.82f, 0.96f}})},
                    {},
                    {}};
        case 'o':
            return {0.62f, {}, {{{0.3f, 0.7f}, {0.24f, 0.26f}}}, {}};
        case 't':
            return {0.44f,
                    {{{0.16f, 0.12f}, {0.16f, 0.8f}, {0.24f, 0.94f}, {0.38f, 0.95f}},
                     {{0.02f, 0.44f}, {0.36f, 0.44f}}},
                    {},
                    {}};
        case 'h':
            return {0.62f,
                    {{{0.06f, 0.02f}, {0.06f, 0.96f}},
                     Join(Arc({0.28f, 0.64f}, {0.22f, 0.2f}, 180, 360, 7), {{0.5f, 0.96f}})},
                    {},
                    {}};
        default:
            return {0.4f, {}, {}, {}};
    }
}

// The strokes of a glyph as one shape, `h` pixels tall with its top-left at `at`.
Shape GlyphShape(const Glyph& g, V2 at, float h, float width) {
    // Both axes scale by `h`, so a glyph keeps its proportions at any size; `width` is in pixels
    // and does not scale, so callers choose it to suit the height.
    std::vector<Shape> parts;
    for (const auto& stroke : g.strokes) {
        std::vector<V2> pts;
        for (const V2 p : stroke)
            pts.push_back({at.x + p.x * h, at.y + p.y * h});
        // Two points make a straight line, so they go to Stroke; longer lists are smoothed by
        // Curve, which rounds the corners of digits such as 4 and 7.
        parts.push_back(pts.size() == 2 ? Stroke(pts, width) : Curve(pts, width, 8));
    }
    for (const auto& [c, r] : g.rings)
        parts.push_back(Hollow(Ellipse({at.x + c.x * h, at.y + c.y * h}, r.x * h, r.y * h), width));
    for (const V2 d : g.dots)
        parts.push_back(Circle({at.x + d.x * h, at.y + d.y * h}, width * 0.62f));
    // An empty glyph still has to return a usable shape, so it gets a circle of radius 0 far off
    // the picture, which adds nothing visible when joined to others.
    Shape all = parts.empty() ? Circle({-1000, -1000}, 0) : parts[0];
    for (size_t i = 1; i < parts.size(); ++i)
        all = Union(all, parts[i]);
    return all;
}

// Lettering: a drop shadow, a dark outline and a vertical gradient.
void PaintLettering(Image& img, const Shape& s, Col top, Col bottom, float y0, float y1, float outline) {
    // The layers go from back to front, each partly covering the one before: shadow, outline,
    // face, shine. The shadow drops by 0.9 of the outline, so an outline of 5 moves it 4.5 pixels
    // down.
    img.Fill(Move(Grow(s, outline), {0, outline * 0.9f}), WithAlpha(Hex("#1a0e24"), 0.45f), 1.5f);
    img.Fill(Grow(s, outline), kPlum);
    img.Fill(s, Linear({0, y0}, {0, y1}, {{0.0f, top}, {0.55f, Mix(top, bottom, 0.4f)}, {1.0f, bottom}}));
    // The shine is limited to the face and to its top 30 percent: for y0 = 8 and y1 = 72 it ends
    // at about 27. The huge x limits leave the height as the only real cut.
    img.Fill(Clip(s, Rect({-1e4f, y0, 1e4f, MixF(y0, y1, 0.3f)})), WithAlpha(Hex("#ffffff"), 0.35f));
}

Image DigitSprite(int d) {
    const float h = 64;
    const Glyph g = Digit(d);
    // 10 pixels on each side leave room for half the stroke and the outline. A 1 (0.56) needs
    // 55.84 and gets 56 pixels, a 0 (0.72) needs 66.08 and gets 67. The height is the same for all
    // digits, so they line up in a row.
    const int w = static_cast<int>(std::ceil(g.advance * h + 20));
    Image img(w, 84);
    const Shape s = GlyphShape(g, {10, 8}, h, 11);
    PaintLettering(img, s, Hex("#fff6d8"), Hex("#f0a040"), 8, 8 + h, 3.5f);
    return img;
}

// ---- icons ---------------------------------------------------------------------------------------

Shape GemShape(V2 c, float size) {
    const float s = size / 2.0f;
    const float top = -s * 0.45f;
    // A shape is a function that is negative inside, plus its bounds. The max keeps what lies both
    // in the diamond and below the line `top`, which slices the tip off flat. With size 100, `top`
    // is -22.5: the centre gives max(-35.75, -22.5), inside, while a point 30 above it gives
    // max(-19.25, 7.5), outside. The values are captured by copy, so the shape can outlive this
    // call.
    return {[c, s, top](float x, float y) {
                const float px = x - c.x, py = y - c.y;
                const float diamond = (std::abs(px) * 0.9f + std::abs(py - top * 0.3f)) - s * 0.85f;
                return std::max(diamond, top - py);
            },
            {c.x - s, c.y - s, c.x + s, c.y + s}};
}

Image Gem(int size) {
    Image img(size, size);
    // Measures are fractions of the picture size, so the 36, 48 and 64 pixel gems share one
    // design.
    const float f = static_cast<float>(size);
    const V2 c{f / 2, f / 2 + f * 0.04f};
    const Shape gem = GemShape(c, f * 0.92f);
    img.Fill(Grow(gem, f * 0.035f), Hex("#1d4f8c"));
    img.Fill(gem, Linear({0, 0}, {0, f}, Hex("#a8f4ff"), Hex("#2f7fd6")));
    // Crown facets above the girdle.
    const float girdle = c.y - f * 0.14f;
    // The middle facet is the brightest, the left one weaker and the right one gets no overlay, so
    // the light seems to come from the left. In a 64-pixel gem this band runs from about y 21 to
    // 25.6.
    img.Fill(Clip(gem, Rect({c.x - f * 0.16f, 0, c.x + f * 0.16f, girdle})),
             WithAlpha(Hex("#e6fcff"), 0.55f));
    img.Fill(Clip(gem, Rect({0, 0, c.x - f * 0.16f, girdle})), WithAlpha(Hex("#e6fcff"), 0.3f));
    // The triangle's tip is set lower than the gem's own point (0.42 against about 0.33 of the
    // size below the centre), so the clip is what gives it its lower end.
    img.Fill(Clip(gem, Polygon({{c.x - f * 0.2f, girdle}, {c.x + f * 0.2f, girdle}, {c.x, c.y + f * 0.42f}})),
             WithAlpha(Hex("#e6fcff"), 0.2f));
    img.Fill(Star({c.x - f * 0.18f, c.y - f * 0.22f}, 4, f * 0.1f, f * 0.025f), Hex("#ffffff"));
    return img;
}

Image Ticket(int w, int h, Col c) {
    Image img(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    Shape ticket = RoundRect({3, fh * 0.14f, fw - 3, fh * 0.86f}, fh * 0.1f);
    // The side notches are cut before the turn, while the edges are still vertical and easy to
    // place; turning afterwards carries them along.
    ticket = Cut(ticket, Circle({3, fh * 0.5f}, fh * 0.12f));
    ticket = Cut(ticket, Circle({fw - 3, fh * 0.5f}, fh * 0.12f));
    // The dots and the star below must use this same pivot and angle, or they would drift off the
    // tilted ticket.
    const Shape t = Turn(ticket, {fw / 2, fh / 2}, -12);
    img.Fill(Grow(t, 2.5f), Darker(c, 0.45f));
    img.Fill(t, Linear({0, 0}, {0, fh}, Lighter(c, 0.35f), c));
    // A tear line at about a third of the width. With a height of 40 the dots sit at y 9.6, 14,
    // 18.4, 22.8, 27.2 and 31.6: six of them, the next one passing the limit of 32.
    for (float y = fh * 0.24f; y < fh * 0.8f; y += fh * 0.11f) {
        img.Fill(Clip(Turn(Circle({fw * 0.32f, y}, fh * 0.03f), {fw / 2, fh / 2}, -12), t),
                 WithAlpha(Darker(c, 0.4f), 0.8f));
    }
    img.Fill(Turn(Star({fw * 0.64f, fh * 0.5f}, 5, fh * 0.2f, fh * 0.09f), {fw / 2, fh / 2}, -12),
             Hex("#fff6d8"));
    return img;
}

// A light bulb with a quill-tip glow: the hint.
Image HintIcon(int size, bool disc) {
    Image img(size, size);
    const float f = static_cast<float>(size);
    const V2 c{f / 2, f * 0.44f};
    if (disc) {
        img.Fill(Circle({f / 2, f / 2}, f / 2 - 1.5f), Hex("#5a3a1a"));
        img.Fill(Circle({f / 2, f / 2}, f / 2 - 3.0f),
                 Linear({0, 0}, {0, f}, Hex("#ffe48a"), Hex("#f0a030")));
    } else {
        img.Glow(c, f * 0.5f, f * 0.5f, Hex("#fff0a0"), 0.8f);
    }
    // With a disc the bulb shrinks to 0.7 to stay within the rim; without one it has the whole
    // picture and a glow behind it.
    const float s = disc ? 0.7f : 0.9f;
    // The blend distance of 0.08 of the size melts the round glass into its neck, where a plain
    // union would leave a crease.
    const Shape bulb = SmoothUnion(
        Circle({c.x, c.y - f * 0.04f * s}, f * 0.24f * s),
        RoundRect({c.x - f * 0.11f * s, c.y + f * 0.1f * s, c.x + f * 0.11f * s, c.y + f * 0.24f * s}, 2),
        f * 0.08f);
    img.Fill(Grow(bulb, 2), kPlum);
    img.Fill(bulb, Radial({c.x - f * 0.06f, c.y - f * 0.1f}, f * 0.35f, f * 0.35f,
                          {{0, Hex("#ffffff")}, {1, Hex("#ffe070")}}));
    // The base starts at 0.24, just where the neck ends, and is painted after the bulb, so its
    // outline covers the seam.
    const Shape base =
        RoundRect({c.x - f * 0.11f * s, c.y + f * 0.24f * s, c.x + f * 0.11f * s, c.y + f * 0.36f * s}, 3);
    img.Fill(Grow(base, 2), kPlum);
    img.Fill(base, Hex("#a8a0b8"));
    // The filament, a shallow dip across the glass. It comes last because the bulb's fill would
    // hide it.
    img.Fill(Curve({{c.x - f * 0.07f * s, c.y + f * 0.02f},
                    {c.x, c.y + f * 0.08f * s},
                    {c.x + f * 0.07f * s, c.y + f * 0.02f}},
                   2),
             Hex("#f0a030"));
    return img;
}

// A round icon button of the option bar: a light disc with a dark symbol.
Image IconDisc(int size, const Shape& symbol) {
    // `symbol` is in pixels of this picture and is not clipped, so the caller must keep it inside
    // the light disc: radius 20 for a size of 48. The disc before it has radius 22, which leaves a
    // 2-pixel rim.
    Image img(size, size);
    const float f = static_cast<float>(size);
    img.Fill(Circle({f / 2, f / 2 + 1.5f}, f / 2 - 1.5f), WithAlpha(Hex("#1a0e24"), 0.35f), 1.5f);
    img.Fill(Circle({f / 2, f / 2}, f / 2 - 2), Hex("#e8dcf4"));
    img.Fill(Circle({f / 2, f / 2}, f / 2 - 4), Linear({0, 0}, {0, f}, Hex("#fffaff"), Hex("#e2d4f0")));
    img.Fill(symbol, kPlum);
    return img;
}

// `turnDeg` is the direction of the first corner: 0 points right, 90 down. With r = 8 and no turn
// the corners are (8, 0), (-4, 6.9) and (-4, -6.9) from the centre, before the final growth of
// 1.5.
Shape Triangle(V2 c, float r, float turnDeg) {
    std::vector<V2> pts;
    for (int i = 0; i < 3; ++i) {
        const float a = (turnDeg + static_cast<float>(i) * 120.0f) * kPi / 180.0f;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return Grow(Polygon(pts), 1.5f);
}

// A sliced panel: a rounded rectangle with a gradient, an outline and a soft top shine.
Image Panel(int w, int h, float radius, Col top, Col bottom, Col outline, float outlineW, float alpha,
            float shine) {
    Image img(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The half-pixel inset keeps the soft edge of the outline inside the picture.
    const Shape s = RoundRect({0.5f, 0.5f, fw - 0.5f, fh - 0.5f}, radius);
    img.Fill(s, outline);
    // A negative growth shrinks the shape, so a band `outlineW` wide of the outline colour stays
    // visible around the fill.
    const Shape inner = Grow(s, -outlineW);
    // The fill is forced opaque here. If it were translucent already, the outline colour beneath
    // would tint it; the fade is applied once, later, to outline and fill together.
    img.Fill(inner, Linear({0, 0}, {0, fh}, WithAlpha(top, 1), WithAlpha(bottom, 1)));
    if (alpha < 1) {
        // Translucent: repaint the whole panel at the asked strength.
        Image faded(w, h);
        faded.Draw(img, 0, 0, alpha);
        img = faded;
    }
    // The shine comes after the fade, so its strength does not depend on `alpha`. Atop blending
    // tints what is there without adding coverage, which keeps the edge of the panel as it was.
    if (shine > 0)
        img.Fill(Clip(inner, Rect({0, 0, fw, fh * 0.45f})), WithAlpha(Hex("#ffffff"), shine), 0.0f,
                 Blend::Atop);
    return img;
}

// A ribbon banner: a band with folded tails (slices keep the tails).
Image Ribbon(int w, int h, Col c) {
    Image img(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float tail = 40;
    for (int side : {-1, 1}) {
        // `x` is the outer edge, and subtracting `side` times a distance moves inwards on both
        // sides: with a width of 200 the tails run from 0 to 50 and from 200 to 150. The fifth
        // corner, 14 pixels in, makes the swallowtail notch.
        const float x = side < 0 ? 0.0f : fw;
        const Shape t = Polygon({{x, fh * 0.28f},
                                 {x - side * (tail + 10), fh * 0.28f},
                                 {x - side * (tail + 10), fh * 0.98f},
                                 {x, fh * 0.98f},
                                 {x - side * 14, fh * 0.63f}});
        img.Fill(Grow(t, 1.5f), Darker(c, 0.5f));
        img.Fill(t, Darker(c, 0.25f));
    }
    // The band starts at 34, while a tail reaches 50, so painting it second hides the tails' inner
    // ends and makes them look folded behind.
    const Shape band = RoundRect({tail - 6, 2, fw - tail + 6, fh * 0.8f}, 6);
    img.Fill(Grow(band, 2), Darker(c, 0.5f));
    img.Fill(band, Linear({0, 0}, {0, fh * 0.8f}, Lighter(c, 0.25f), c));
    img.Fill(Hollow(Grow(band, -6), 1.5f), WithAlpha(Hex("#fff0d0"), 0.7f));
    return img;
}

// ---- emotions ----------------------------------------------------------------------------------

Image Emotion(int kind, int frame) {
    const int size = 96;
    Image img(size, size);
    // Frames count from 1, but motion is measured from 0, so frame 1 is the rest position.
    const float t = static_cast<float>(frame - 1);  // 0, 1, 2
    const Col line = Hex("#2a1e3a");
    switch (kind) {
        case 1: {  // a sweat drop sliding down
            // The drop falls 8 pixels a frame, its centre at y 50, 58 and 66; the tip follows
            // because it is placed from the centre.
            const V2 c{54, 50 + t * 8};
            const float r = 16;
            // A round bottom and a point on top: the disc and the two tangents from the tip.
            const V2 tip{c.x - 2, c.y - 34};
            // The triangle's lower corners lie on the rim of the disc (0.94 squared plus 0.34
            // squared is about 1), so the two parts join without a step.
            const Shape drop =
                Union(Circle(c, r),
                      Polygon({tip, {c.x + r * 0.94f, c.y - r * 0.34f}, {c.x - r * 0.94f, c.y - r * 0.34f}}));
            img.Fill(Grow(drop, 3), line);
            img.Fill(drop, Linear({0, tip.y}, {0, c.y + r}, Hex("#e0f6ff"), Hex("#6ac0f0")));
            img.Fill(Ellipse({c.x - 6, c.y - 2}, 4, 7), Hex("#ffffff"));
            // From the second frame on a small droplet appears beside the drop, with radius 4 and
            // then 5.
            if (frame > 1)
                img.Fill(Circle({c.x + 22, c.y - 22 + t * 4}, 3 + t), WithAlpha(Hex("#8ad0f4"), 0.85f));
            break;
        }
        case 2: {  // hearts that beat
            // A heart: a square turned by 45 degrees with a disc on each upper side.
            auto heart = [](V2 c, float w) {
                // `q` is half the square's side. After the turn the middle of an upper side lies
                // `q` from the centre along a diagonal, 0.7071 q on each axis, and a disc of
                // radius `q` there caps that side exactly. For w = 64, `q` is 19.2 and the offset
                // 13.6; the whole heart comes out about `w` wide.
                const float q = w * 0.3f;
                const Shape square = Turn(Rect({c.x - q, c.y - q, c.x + q, c.y + q}), c, 45);
                const float off = q * 0.7071f;
                return Union({square, Circle({c.x - off, c.y - off}, q), Circle({c.x + off, c.y - off}, q)});
            };
            // The width goes 64, 71.7, 61.4: rest, swell, then a slight shrink. The small heart
            // keeps its size and rises 3 pixels a frame instead.
            const float beat = frame == 2 ? 1.12f : (frame == 3 ? 0.96f : 1.0f);
            const Shape big = heart({46, 56}, 64 * beat);
            img.Fill(Grow(big, 3), line);
            img.Fill(big, Linear({0, 20}, {0, 86}, Hex("#ff9ab0"), Hex("#e03a62")));
            img.Fill(Ellipse({32, 40}, 6, 4), WithAlpha(Hex("#ffffff"), 0.8f));
            const Shape small = heart({78, 24 - t * 3}, 24);
            img.Fill(Grow(small, 2.5f), line);
            img.Fill(small, Hex("#ff8aa6"));
            break;
        }
        case 3: {  // an anger mark: four bent strokes round a centre, bowed inwards
            const float s = frame == 2 ? 1.12f : (frame == 3 ? 0.94f : 1.0f);
            const V2 c{48, 48};
            for (int q = 0; q < 4; ++q) {
                // The quarter turn of 45 degrees puts the four strokes on the diagonals.
                const float a = static_cast<float>(q) * kPi / 2 + kPi / 4;
                const auto at = [&](float ang, float r) {
                    return V2{c.x + std::cos(ang) * r * s, c.y + std::sin(ang) * r * s};
                };
                // The ends lie at radius 30 and the middle at 14, which bends the stroke towards
                // the centre. The pulse `s` scales both the positions and the line width, so the
                // mark grows as a whole.
                const Shape mark = Curve({at(a - 0.5f, 30), at(a, 14), at(a + 0.5f, 30)}, 8 * s);
                img.Fill(Grow(mark, 3), line);
                img.Fill(mark, Hex("#f04848"));
            }
            break;
        }
        default: {  // music notes bobbing
            // Gives about 0, 4.3 and -4.4 over the three frames. One note adds it and the other
            // subtracts it, so they move in opposite directions. Any kind other than 1 to 3 ends
            // up in this case.
            const float bob = std::sin(t * 2.1f) * 5;
            auto note = [&](V2 c, float s, bool pair) {
                const Shape head = Turn(Ellipse(c, 11 * s, 8 * s), c, -20);
                Shape n =
                    Union(head, Capsule({c.x + 9 * s, c.y - 2 * s}, {c.x + 9 * s, c.y - 44 * s}, 2.6f * s));
                // A pair gets a second head, 30 right and 6 up, with its own stem and a thicker
                // beam between the stem tops; a single note gets a curved flag. Everything is
                // joined into `n` before painting, so one outline runs round the whole note with
                // no lines inside it.
                if (pair) {
                    const V2 c2{c.x + 30 * s, c.y - 6 * s};
                    n = Union({n, Turn(Ellipse(c2, 11 * s, 8 * s), c2, -20),
                               Capsule({c2.x + 9 * s, c2.y - 2 * s}, {c2.x + 9 * s, c2.y - 44 * s}, 2.6f * s),
                               Capsule({c.x + 9 * s, c.y - 44 * s}, {c2.x + 9 * s, c2.y - 44 * s}, 5 * s)});
                } else {
                    n = Union(n, Curve({{c.x + 9 * s, c.y - 44 * s},
                                        {c.x + 22 * s, c.y - 32 * s},
                                        {c.x + 20 * s, c.y - 18 * s}},
                                       4.5f * s));
                }
                img.Fill(Grow(n, 2.5f), line);
                img.Fill(n, Linear({0, c.y - 44 * s}, {0, c.y + 8 * s}, Hex("#b8f0c8"), Hex("#3ab070")));
            };
            note({26, 66 + bob}, 1.0f, true);
            note({74, 40 - bob}, 0.7f, false);
            break;
        }
    }
    return img;
}

// ---- the logo ------------------------------------------------------------------------------------

Image Logo() {
    const int W = 640, H = 360;
    Image img(W, H);
    const float cx = 320;
    // The moth: quill-feather upper wings, round lower wings, a nib for a body.
    img.Glow({cx, 110}, 260, 150, Hex("#fff0c0"), 0.55f);
    for (int side : {-1, 1}) {
        // Mirrors the wing: `s` multiplies the x offsets from the centre line and leaves y alone,
        // so both sides stay identical when a number is changed.
        const float s = static_cast<float>(side);
        // A feather: a long vane curving out and up, with barbs.
        const V2 root{cx + s * 10, 120}, tip{cx + s * 200, 30};
        // Pushing the middle 26 pixels down makes the spine sag before it rises to the tip.
        const V2 mid = Lerp(root, tip, 0.5f) + V2{0, 26};
        const std::vector<V2> spine = SmoothPoints({root, mid, tip}, false, 12);
        std::vector<V2> outline;
        // The outline runs along the upper edge from root to tip, and the second loop brings it
        // back along the lower edge. Walking both in the same direction would make the polygon
        // cross itself.
        for (size_t i = 0; i < spine.size(); ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(spine.size() - 1);
            // The half-width starts at 2, peaks at 38 near t = 0.43 and is back to 2 from about t
            // = 0.87 on, because the factor 1.15 ends the sine early; the min stops it from going
            // negative. The result is a feather with a thin tip. The lower edge uses 28 instead of
            // 36, so the vane is fuller above the spine.
            const float wdt = std::sin(std::min(1.0f, t * 1.15f) * kPi) * 36 + 2;
            outline.push_back(spine[i] + V2{0, -wdt});
        }
        for (size_t i = spine.size(); i-- > 0;) {
            const float t = static_cast<float>(i) / static_cast<float>(spine.size() - 1);
            const float wdt = std::sin(std::min(1.0f, t * 1.15f) * kPi) * 28 + 2;
            outline.push_back(spine[i] + V2{0, wdt});
        }
        const Shape feather = Polygon(outline);
        img.Fill(Grow(feather, 3), kPlum);
        img.Fill(feather,
                 Linear(root, tip, {{0.0f, Hex("#fff4dc")}, {0.6f, Hex("#f6d8e8")}, {1.0f, Hex("#c8a8e8")}}));
        // Takes every second spine point and leaves out those nearest both ends, where the vane is
        // too narrow for barbs. Barbs longer than the vane is wide are trimmed by the clip.
        for (size_t i = 3; i + 2 < spine.size(); i += 2) {
            const V2 p = spine[i];
            img.Fill(Clip(Stroke({p, p + V2{s * 14, -30}}, 1.4f), feather), WithAlpha(Hex("#a888c8"), 0.6f));
            img.Fill(Clip(Stroke({p, p + V2{s * 12, 24}}, 1.4f), feather), WithAlpha(Hex("#a888c8"), 0.6f));
        }
        img.Fill(Curve(spine, 2.4f), Hex("#8a6aa8"));
        // Lower wing with an eye spot.
        const Shape lower = Blob({{cx + s * 8, 130},
                                  {cx + s * 90, 128},
                                  {cx + s * 124, 170},
                                  {cx + s * 90, 206},
                                  {cx + s * 20, 180}});
        img.Fill(Grow(lower, 3), kPlum);
        img.Fill(lower, Radial({cx, 150}, 130, 100, {{0, Hex("#ffe8a0")}, {1, Hex("#f0a860")}}));
        img.Fill(Circle({cx + s * 80, 166}, 13), Hex("#d8667e"));
        img.Fill(Circle({cx + s * 80, 166}, 5), Hex("#fff4dc"));
        // Antennae.
        img.Fill(Curve({{cx + s * 6, 96}, {cx + s * 20, 66}, {cx + s * 44, 52}}, 3), kPlum);
        img.Fill(Circle({cx + s * 46, 52}, 5), kPlum);
    }
    // Body: a quill nib with a slit.
    const Shape nib =
        SmoothUnion(Ellipse({cx, 120}, 16, 22), Polygon({{cx - 15, 130}, {cx + 15, 130}, {cx, 206}}), 6);
    img.Fill(Grow(nib, 3), kPlum);
    img.Fill(nib, Linear({cx - 16, 0}, {cx + 16, 0}, Hex("#ffe49a"), Hex("#d89a3a")));
    img.Fill(Capsule({cx, 150}, {cx, 196}, 1.6f), kPlum);
    img.Fill(Circle({cx, 148}, 4), kPlum);
    img.Fill(Circle({cx, 104}, 13), Hex("#fff8e8"));
    img.Fill(Hollow(Circle({cx, 104}, 13), 3), kPlum);
    for (int side : {-1, 1})
        img.Fill(Circle({cx + side * 5.0f, 103}, 2.6f), kPlum);

    // The word.
    const std::string word = "Quillmoth";
    const float h = 96, width = 13;
    // The word is measured before it is drawn so that it can be centred. The advances add up to
    // 4.88, so the total is 4.88 * 96 + 9 * 8 = 540.5 and the first letter starts near x 50. The
    // drawing loop must step by the same formula, or the word would shift.
    float total = 0;
    for (char ch : word)
        total += Letter(ch).advance * h + 8;
    float x = cx - total / 2;
    const float y = 228;
    // Starts from an invisible dot, so the loop can join letters without treating the first one
    // specially.
    Shape text = Circle({-1000, -1000}, 0);
    for (char ch : word) {
        const Glyph g = Letter(ch);
        text = Union(text, GlyphShape(g, {x, y}, h, width));
        x += g.advance * h + 8;
    }
    const Shape baked = Bake(text, 12);
    // The letters are painted as one shape, so outline and shadow of a letter cannot fall on the
    // face of its neighbour, and the gradient spans the full height from 228 to 324.
    PaintLettering(img, baked, Hex("#fff4d8"), Hex("#e8788e"), y, y + h, 5);
    img.Fill(Star({cx + total / 2 + 4, y + 20}, 4, 12, 3), Hex("#fff4c0"));
    return img;
}

}  // namespace

// Collects sprites per atlas as name, picture and slice borders, then hands each list to `out`;
// the logo and the rain streak are saved as single textures. Empty borders mean the sprite is not
// sliced.
void MakeStoryUi(Output& out) {
    std::vector<AtlasSprite> story;
    for (int d = 0; d <= 9; ++d)
        story.push_back({"imagefont_" + std::to_string(d), DigitSprite(d), {}});
    story.push_back({"episode_jem", Gem(48), {}});
    story.push_back({"select_jem", Gem(36), {}});
    story.push_back({"episode_ticket", Ticket(52, 40, kRose), {}});
    story.push_back({"select_hint", HintIcon(36, true), {}});
    story.push_back({"icon_hint", HintIcon(56, false), {}});
    // Borders of 24 enclose the corner radius of 20, so stretching touches just the straight edges
    // and the plain middle. A larger radius needs larger borders.
    story.push_back({"log_box_1",
                     Panel(64, 64, 20, Hex("#4a2c48"), Hex("#34203a"), kRose, 3, 0.92f, 0.0f),
                     {{24, 24, 24, 24}}});
    story.push_back({"log_box_2",
                     Panel(64, 64, 20, Hex("#2c2440"), Hex("#211a32"), Hex("#a892cc"), 2, 0.88f, 0.0f),
                     {{24, 24, 24, 24}}});
    story.push_back({"bar_top",
                     Panel(48, 48, 16, Hex("#3a2850"), Hex("#241834"), Hex("#7a64a4"), 1.5f, 0.88f, 0.0f),
                     {{18, 18, 18, 18}}});
    // Inside its half-pixel inset the panel is 19 high, and a radius of 9.5 is half of that, which
    // gives fully round ends.
    story.push_back({"timer_back",
                     Panel(40, 20, 9.5f, Hex("#1a1224"), Hex("#2e2440"), Hex("#7a64a4"), 1.5f, 1.0f, 0.0f),
                     {{10, 8, 10, 8}}});
    {
        Image fill(160, 16);
        // The gradient runs from left to right over the full 160 pixels, unlike the vertical ones
        // of the panels, so the colour changes along the bar's length.
        fill.Fill(RoundRect({0.5f, 0.5f, 159.5f, 15.5f}, 7.5f),
                  Linear({0, 0}, {160, 0}, Hex("#f4a0b4"), kGold));
        fill.Fill(RoundRect({3, 2, 157, 7}, 3), WithAlpha(Hex("#ffffff"), 0.45f));
        story.push_back({"timer_fill", std::move(fill), {}});
    }
    story.push_back({"select_button",
                     Panel(80, 64, 22, Hex("#fffdf8"), Hex("#f6e8ee"), kRose, 3, 1.0f, 0.3f),
                     {{28, 24, 28, 24}}});
    story.push_back({"logo_plate",
                     Panel(120, 72, 26, Hex("#5a3a7e"), Hex("#3a2258"), kGold, 4, 1.0f, 0.18f),
                     {{32, 28, 32, 28}}});
    // The side borders of 56 hold the whole 50-pixel tails, leaving 88 of the 200 pixels, all
    // band, to stretch.
    story.push_back({"logo_ribbon", Ribbon(200, 56, kRose), {{56, 20, 56, 20}}});
    story.push_back({"bt_red",
                     Panel(96, 56, 20, Hex("#f48aa0"), Hex("#c8486a"), Hex("#8e2f4a"), 2.5f, 1.0f, 0.3f),
                     {{26, 22, 26, 22}}});
    story.push_back({"bt_gray",
                     Panel(96, 56, 20, Hex("#c8c4d0"), Hex("#8e8a9a"), Hex("#5a566a"), 2.5f, 1.0f, 0.3f),
                     {{26, 22, 26, 22}}});
    // The middle of the 48-pixel icons. The symbols below are laid out from it, so it must stay
    // half the size passed to IconDisc.
    const float c = 24;
    // A wedge on the upper right is cut from the ring, and a triangle turned 100 degrees, pointing
    // almost straight down, sits at the gap. The ring then reads as a clockwise arrow round the
    // play triangle in the middle.
    story.push_back(
        {"icon_auto",
         IconDisc(48, Union(Cut(Ring({c, c}, 13, 4.5f), Polygon({{c, c}, {c + 20, c - 20}, {c + 22, c}})),
                            Union(Triangle({c + 15, c - 5}, 6, 100), Triangle({c + 1, c}, 6, 0)))),
         {}});
    story.push_back({"icon_skip",
                     IconDisc(48, Union({Triangle({c - 6, c}, 8, 0), Triangle({c + 5, c}, 8, 0),
                                         RoundRect({c + 11, c - 9, c + 15, c + 9}, 1.5f)})),
                     {}});
    story.push_back({"icon_log",
                     IconDisc(48, Union({Capsule({c - 9, c - 8}, {c + 9, c - 8}, 2.2f),
                                         Capsule({c - 9, c}, {c + 9, c}, 2.2f),
                                         Capsule({c - 9, c + 8}, {c + 3, c + 8}, 2.2f)})),
                     {}});
    story.push_back({"icon_back",
                     IconDisc(48, Union(Curve({{c + 6, c - 11}, {c - 5, c}, {c + 6, c + 11}}, 5.0f),
                                        Capsule({c - 3, c}, {c + 11, c}, 2.4f))),
                     {}});
    // The move gives the list away, so sprites have to be added before this call.
    out.SaveAtlas("Story", std::move(story), 512);

    std::vector<AtlasSprite> items;
    items.push_back({"200", Gem(64), {}});
    items.push_back({"201", HintIcon(64, true), {}});
    items.push_back({"211", Ticket(64, 50, kRose), {}});
    {
        // Ad removal: a small screen with a slash through it.
        Image img(64, 64);
        img.Fill(Circle({32, 32}, 30), Hex("#3f2458"));
        img.Fill(Circle({32, 32}, 27), Linear({0, 0}, {0, 64}, Hex("#fffaff"), Hex("#e2d4f0")));
        img.Fill(RoundRect({16, 20, 48, 42}, 4), Hex("#7a64a4"));
        img.Fill(RoundRect({19, 23, 45, 39}, 2), Hex("#cfe8f0"));
        // The slash is painted last so that it crosses the screen.
        img.Fill(Capsule({18, 46}, {46, 18}, 3.5f), Hex("#e04a5a"));
        items.push_back({"202", std::move(img), {}});
    }
    out.SaveAtlas("Item", std::move(items), 160);

    std::vector<AtlasSprite> emotions;
    for (int kind = 1; kind <= 4; ++kind) {
        for (int frame = 1; frame <= 3; ++frame) {
            // The numbers in the name are the same ones passed to Emotion, both counted from 1, so
            // the twelve sprites run from Emotion1_1 to Emotion4_3.
            emotions.push_back(
                {"Emotion" + std::to_string(kind) + "_" + std::to_string(frame), Emotion(kind, frame), {}});
        }
    }
    out.SaveAtlas("Emotion", std::move(emotions), 300);

    out.Save("Textures/Logo/quillmoth_logo", Logo());
    {
        // Particles are square quads: the streak runs down the middle of a square picture, leaning
        // the way the rain falls (down and a little to the left).
        Image drop(48, 48);
        // The streak goes 6 pixels left over 42 down and its middle is (24, 24), the centre of the
        // picture. It fades from clear at the top to nearly opaque at the bottom, so the leading
        // end is the brightest.
        drop.Fill(Capsule({27, 3}, {21, 45}, 1.3f),
                  Linear({0, 0}, {0, 48}, WithAlpha(Hex("#ffffff"), 0.0f), WithAlpha(Hex("#eef4ff"), 0.95f)));
        out.Save("Textures/Particle/rain_drop", drop);
    }
}

}  // namespace Quillmoth::Art
