// The motifs that several sample pictures share: skies, stars, lanterns, towns, clouds, lamps,
// water and the vignette.
#include <algorithm>
#include <cmath>

#include "ArtScenes.h"

namespace Quillmoth::Art {

// The gradient spans the full picture height, so stop positions are fractions of it: in a
// 1280-pixel picture a stop at 0.5 lies at y = 640. Callers paint the sky first, because it covers
// everything below it.
void PaintSky(Image& img, const Stops& stops) {
    img.FillAll(Linear({0, 0}, {0, static_cast<float>(img.H())}, stops));
}

// Stars take a fixed number of draws each (x, y, size, brightness), so changing `count` shifts
// everything painted later with the same generator.
void PaintStars(Image& img, Rng& rng, int count, float y0, float y1) {
    const Col star = Hex("#fff6e0");
    for (int i = 0; i < count; ++i) {
        const V2 p{rng.Uniform(0, static_cast<float>(img.W())), rng.Uniform(y0, y1)};
        const float size = rng.Uniform(0.6f, 1.6f);
        // Stars fade towards the lower edge of the band, where the sky is lighter.
        const float fade = 1.0f - 0.7f * Clamp01((p.y - y0) / std::max(1.0f, y1 - y0));
        // The fade falls from 1 at y0 to 0.3 at y1. Halfway down it is 0.65, so such a star gets
        // an alpha between about 0.29 and 0.65. The floor of 1 under the division keeps a flat
        // band from dividing by zero.
        const float a = rng.Uniform(0.45f, 1.0f) * fade;
        img.Fill(Circle(p, size), WithAlpha(star, a));
        // Sizes run from 0.6 to 1.6, so about a quarter of the stars pass 1.35. The halo scales
        // with `a`, so a faint star does not get a strong glow.
        if (size > 1.35f) img.Glow(p, size * 6, size * 6, WithAlpha(star, 1), 0.35f * a);
    }
}

// Painted from back to front: glow, glass, flame, frame. Each offset is a multiple of `s` around
// the glass centre; the base ends 34 * s below it and the ring sits 46 * s above it, which is what
// callers need to stand or hang a lantern. `glass` is used only when unlit.
void PaintLantern(Image& img, V2 c, float s, Col frame, Col glass, bool lit) {
    const float gw = 20 * s, gh = 28 * s;  // half sizes of the glass
    if (lit) img.Glow(c, 150 * s, 150 * s, Hex("#ffb54a"), 0.55f);
    // Glass: warm light inside when lit, otherwise the glass colour with a cool sheen.
    const Shape body = RoundRect({c.x - gw, c.y - gh, c.x + gw, c.y + gh}, 12 * s);
    if (lit) {
        img.Fill(body, Radial({c.x, c.y + 4 * s}, gw * 1.3f, gh * 1.2f,
                              {{0.0f, Hex("#fff6c8")}, {0.45f, Hex("#ffcf62")}, {1.0f, Hex("#e07a2e")}}));
        // The flame: a drop shape.
        const Shape flame =
            SmoothUnion(Circle({c.x, c.y + 8 * s}, 6 * s), Circle({c.x, c.y - 6 * s}, 1.5f * s), 7 * s);
        img.Fill(flame, Hex("#fffbe8"));
    } else {
        // Both gradient points have y = 0, so the colour changes only across the width. The
        // lightest stop, at 0.35, falls 6 * s left of the centre, near the white streak painted
        // next.
        img.Fill(body, Linear({c.x - gw, 0}, {c.x + gw, 0},
                              {{0.0f, Darker(glass, 0.15f)},
                               {0.35f, Lighter(glass, 0.25f)},
                               {1.0f, Darker(glass, 0.3f)}}));
        img.Fill(Capsule({c.x - gw * 0.45f, c.y - gh * 0.6f}, {c.x - gw * 0.45f, c.y + gh * 0.5f}, 2.2f * s),
                 WithAlpha(Hex("#ffffff"), 0.45f));
    }
    // Frame: side bars, a cap, a base and a ring to hang it by.
    const Col edge = Darker(frame, 0.25f);
    img.Fill(Hollow(body, 3 * s), frame);
    // The middle bar comes before the cap and the base, which then cover its two ends.
    img.Fill(Rect({c.x - 1.5f * s, c.y - gh, c.x + 1.5f * s, c.y + gh}), WithAlpha(frame, 0.85f));
    const Shape cap = Polygon({{c.x - gw - 4 * s, c.y - gh + 2 * s},
                               {c.x + gw + 4 * s, c.y - gh + 2 * s},
                               {c.x + gw * 0.45f, c.y - gh - 12 * s},
                               {c.x - gw * 0.45f, c.y - gh - 12 * s}});
    // The grown cap in the edge colour goes first; the cap itself on top leaves an outline about 1
    // * s wide.
    img.Fill(Grow(cap, 1.0f * s), edge);
    img.Fill(cap, Linear({0, c.y - gh - 12 * s}, {0, c.y - gh}, Lighter(frame, 0.2f), frame));
    img.Fill(RoundRect({c.x - gw - 5 * s, c.y + gh - 3 * s, c.x + gw + 5 * s, c.y + gh + 6 * s}, 3 * s),
             edge);
    // With its centre 6 * s above the cap's flat top and a radius of 6 * s, the ring just touches
    // the cap.
    img.Fill(Ring({c.x, c.y - gh - 18 * s}, 6 * s, 2.6f * s), edge);
}

// Houses are laid from x0 until one starts at or beyond x1, so the last may overrun x1 by nearly
// maxW. The number of draws depends on roof kinds and window counts; give a town its own generator
// if later painting must not move with it.
void PaintTown(Image& img, Rng& rng, float baseline, float x0, float x1, const TownStyle& st) {
    float x = x0;
    while (x < x1) {
        const float w = rng.Uniform(st.minW, st.maxW);
        const float h = rng.Uniform(st.minH, st.maxH);
        const float top = baseline - h;
        const int roofKind = rng.Range(0, 2);
        const Col wall = Mix(st.wall, Lighter(st.wall, 0.12f), rng.Uniform(0, 1));
        // The wall goes 2 pixels below the baseline so that no gap shows where the ground meets
        // it.
        img.Fill(Rect({x, top, x + w, baseline + 2}), wall);
        if (roofKind == 0) {  // gable
            const float peak = rng.Uniform(0.25f, 0.45f) * w;
            img.Fill(Polygon({{x - 3, top + 1}, {x + w * 0.5f, top - peak}, {x + w + 3, top + 1}}), st.roof);
        } else if (roofKind == 1) {  // steep roof with a chimney
            const float peak = rng.Uniform(0.3f, 0.6f) * w;
            const float cx = x + w * rng.Uniform(0.6f, 0.8f);
            // The chimney goes behind the roof. Near 0.8 of the width the slope has dropped to
            // about 0.57 of the peak, so the chimney stands out; near 0.6 the ridge hides it.
            img.Fill(Rect({cx - w * 0.06f, top - peak * 0.9f, cx + w * 0.06f, top}), st.roof);
            img.Fill(Polygon({{x - 2, top + 1},
                              {x + w * 0.35f, top - peak},
                              {x + w * 0.65f, top - peak},
                              {x + w + 2, top + 1}}),
                     st.roof);
        } else {  // flat roof with a cornice
            img.Fill(Rect({x - 3, top - 5, x + w + 3, top + 1}), st.roof);
        }
        // Windows on a grid.
        const float cell = std::max(10.0f, w / std::round(w / 22.0f));
        // The cell width fits whole columns: a house 62 wide gives round(2.8) = 3 cells of 20.7
        // pixels, with windows 8.7 by 12.8. Under 11 pixels wide the column count rounds to zero,
        // the cell becomes infinite and the house gets no windows.
        const float ww = cell * 0.42f, wh = cell * 0.62f;
        for (float wy = top + cell * 0.6f; wy + wh < baseline - cell * 0.2f; wy += cell * 1.15f) {
            for (float wx = x + (w - std::floor(w / cell) * cell) * 0.5f + cell * 0.5f;
                 wx < x + w - cell * 0.3f; wx += cell) {
                // The draw happens whatever litShare is, so two styles that differ only in colours
                // and litShare give the same houses from the same seed.
                const bool on = rng.Uniform(0, 1) < st.litShare;
                const Box b{wx - ww * 0.5f, wy, wx + ww * 0.5f, wy + wh};
                img.Fill(RoundRect(b, ww * 0.3f), on ? st.lit : st.window);
                if (on) img.Glow({wx, wy + wh * 0.5f}, ww * 2.2f, wh * 1.6f, st.lit, 0.25f);
            }
        }
        x += w + rng.Uniform(-2.0f, 3.0f);
    }
}

// The discs are joined into one shape and filled once, so a translucent cloud shows no darker
// overlaps. The cut at 0.6 * r below the centre gives it a flat base.
void PaintCloud(Image& img, V2 c, float w, Col top, Col bottom, float opacity) {
    const float r = w * 0.18f;
    const Shape cloud =
        Union({Ellipse({c.x, c.y}, w * 0.5f, r * 0.9f), Circle({c.x - w * 0.22f, c.y - r * 0.35f}, r),
               Circle({c.x + w * 0.05f, c.y - r * 0.75f}, r * 1.3f),
               Circle({c.x + w * 0.28f, c.y - r * 0.25f}, r * 0.9f)});
    const Shape flat = Clip(cloud, Rect({c.x - w, c.y - w, c.x + w, c.y + r * 0.6f}));
    img.Fill(flat, Linear({0, c.y - r * 2.1f}, {0, c.y + r * 0.6f}, top, bottom), 1.5f, Blend::Normal,
             opacity);
}

// All widths follow the height through `s`: a lamp 150 tall has s = 0.5 and a glow radius of 60.
// The collar painted last hides the joint between post and glass.
void PaintStreetLamp(Image& img, V2 foot, float h, Col post, bool lit) {
    const float s = h / 300.0f;
    const V2 head{foot.x, foot.y - h};
    if (lit) img.Glow({head.x, head.y + 4 * s}, 120 * s, 120 * s, Hex("#ffc46a"), 0.7f);
    img.Fill(Taper({foot.x, foot.y}, {head.x, head.y + 20 * s}, 7 * s, 3.5f * s), post);
    img.Fill(RoundRect({foot.x - 12 * s, foot.y - 18 * s, foot.x + 12 * s, foot.y}, 3 * s), post);
    // The lamp head: a small lantern on top of the post.
    const Shape glass = Polygon({{head.x - 11 * s, head.y - 14 * s},
                                 {head.x + 11 * s, head.y - 14 * s},
                                 {head.x + 7 * s, head.y + 16 * s},
                                 {head.x - 7 * s, head.y + 16 * s}});
    img.Fill(glass, lit ? Radial(head, 14 * s, 18 * s, {{0, Hex("#fff8d8")}, {1, Hex("#ffb850")}})
                        : Solid(Hex("#9aa4b0")));
    img.Fill(Polygon({{head.x - 16 * s, head.y - 13 * s},
                      {head.x + 16 * s, head.y - 13 * s},
                      {head.x + 3 * s, head.y - 27 * s},
                      {head.x - 3 * s, head.y - 27 * s}}),
             post);
    img.Fill(Rect({head.x - 9 * s, head.y + 15 * s, head.x + 9 * s, head.y + 21 * s}), post);
}

void PaintWater(Image& img, Rng& rng, float y0, Col top, Col bottom, Col ripple, float lightX, Col light) {
    const float H = static_cast<float>(img.H()), W = static_cast<float>(img.W());
    img.Fill(Rect({0, y0, W, H}), Linear({0, y0}, {0, H}, top, bottom));
    // Ripples: thin bars that grow longer and further apart towards the viewer.
    for (float y = y0 + 3; y < H;) {
        const float depth = (y - y0) / (H - y0);  // 0 at the horizon, 1 at the bottom
        // Depth stays below 1, so a row has 3 to 6 bars. At depth 0.5 there are 5, with a mean
        // base length of 49 pixels.
        const int n = 3 + static_cast<int>(depth * 4);
        for (int i = 0; i < n; ++i) {
            const float len = MixF(8, 90, depth) * rng.Uniform(0.5f, 1.3f);
            const float x = rng.Uniform(-20, W + 20);
            const float th = MixF(0.6f, 2.6f, depth);
            img.Fill(Capsule({x - len * 0.5f, y}, {x + len * 0.5f, y}, th),
                     WithAlpha(ripple, ripple.a * rng.Uniform(0.4f, 1.0f)));
        }
        // Squaring the depth keeps rows crowded near the horizon: the base step is 9.5 at depth
        // 0.5, not 15. It is at least 4, so the loop always ends.
        y += MixF(4, 26, depth * depth) * rng.Uniform(0.8f, 1.2f);
    }
    if (lightX < 0) return;
    // The light's reflection: short bright bars spread more widely near the viewer.
    for (float y = y0 + 2; y < H;) {
        const float depth = (y - y0) / (H - y0);
        const float spread = MixF(10, 120, depth);
        for (int i = 0; i < 2; ++i) {
            const float x = lightX + rng.Uniform(-spread, spread);
            const float len = MixF(6, 60, depth) * rng.Uniform(0.5f, 1.2f);
            // The 1 added to the spread keeps the fade above zero at the outer limit. With a
            // spread of 65, a bar 33 pixels off the light gets 0.5.
            const float fade = 1.0f - std::abs(x - lightX) / (spread + 1);
            img.Fill(Capsule({x - len * 0.5f, y}, {x + len * 0.5f, y}, MixF(0.8f, 3.0f, depth)),
                     WithAlpha(light, light.a * fade * rng.Uniform(0.5f, 1.0f)));
        }
        y += MixF(3, 18, depth * depth) * rng.Uniform(0.8f, 1.2f);
    }
}

// Call this last, since it darkens whatever is already painted. Inside r = 0.55 nothing changes;
// the middle of a side edge (r = 0.67) gets about a tenth of `strength` and a corner (r = 0.99)
// about 83 percent.
void PaintVignette(Image& img, float strength) {
    const float W = static_cast<float>(img.W()), H = static_cast<float>(img.H());
    img.FillAll(
        [W, H, strength](float x, float y) {
            const float dx = (x - W * 0.5f) / (W * 0.75f), dy = (y - H * 0.5f) / (H * 0.68f);
            const float r = std::sqrt(dx * dx + dy * dy);
            const float k = Smoothstep(0.55f, 1.15f, r) * strength;
            return Col{0.05f, 0.03f, 0.08f, k};
        },
        Blend::Normal);
}

}  // namespace Quillmoth::Art
