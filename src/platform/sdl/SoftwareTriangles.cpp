#include "platform/sdl/SoftwareTriangles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quillmoth {

namespace {

// Two 8-bit lanes of a word (bits 0-7 and 16-23) are worked on with one multiply.
constexpr uint32_t kLanes = 0x00FF00FFu;

// x * f / 255, rounded, for both lanes of `pair` (f in 0..255). Exact for f = 255 and monotonic, so
// a premultiplied colour never exceeds its alpha and a blend never carries into the next lane.
inline uint32_t MulLanes(uint32_t pair, uint32_t f) {
    const uint32_t t = pair * f + 0x00800080u;
    return ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
}
inline uint32_t Mul8(uint32_t x, uint32_t f) {
    const uint32_t t = x * f + 128u;
    return (t + (t >> 8)) >> 8;
}

// A picture pixel (RGBA bytes read as a little-endian word: R lowest) with its colour times alpha.
inline uint32_t Premultiply(uint32_t c) {
    const uint32_t a = c >> 24;
    if (a == 255) return c;
    if (a == 0) return 0;
    return (a << 24) | (Mul8((c >> 8) & 0xFF, a) << 8) | MulLanes(c & kLanes, a);
}

// Lane-wise mix of two words: f / 256 of `b` (f in 0..255).
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t lo = (((a & kLanes) * g + (b & kLanes) * f) >> 8) & kLanes;
    const uint32_t hi = ((((a >> 8) & kLanes) * g + ((b >> 8) & kLanes) * f) >> 8) & kLanes;
    return lo | (hi << 8);
}

struct Picture {
    const uint8_t* rgba;
    int w, h;
};

inline uint32_t Texel(const Picture& p, int x, int y) {
    uint32_t c;
    std::memcpy(&c, p.rgba + (static_cast<size_t>(y) * p.w + x) * 4, 4);
    return c;
}

// The picture at texel coordinates (s, t) in 16.16 fixed point (texel centres at whole numbers),
// filtered bilinearly, edges clamped; premultiplied unless every pixel is opaque anyway.
template <bool Opaque>
inline uint32_t Sample(const Picture& p, int64_t s, int64_t t) {
    const int64_t xi = s >> 16, yi = t >> 16;
    const uint32_t fx = static_cast<uint32_t>(s >> 8) & 0xFF, fy = static_cast<uint32_t>(t >> 8) & 0xFF;
    const int x0 = static_cast<int>(std::clamp<int64_t>(xi, 0, p.w - 1));
    const int x1 = static_cast<int>(std::clamp<int64_t>(xi + 1, 0, p.w - 1));
    const int y0 = static_cast<int>(std::clamp<int64_t>(yi, 0, p.h - 1));
    const int y1 = static_cast<int>(std::clamp<int64_t>(yi + 1, 0, p.h - 1));
    uint32_t c00 = Texel(p, x0, y0), c10 = Texel(p, x1, y0), c01 = Texel(p, x0, y1), c11 = Texel(p, x1, y1);
    if constexpr (!Opaque) {
        c00 = Premultiply(c00);
        c10 = Premultiply(c10);
        c01 = Premultiply(c01);
        c11 = Premultiply(c11);
    }
    return Mix(Mix(c00, c10, fx), Mix(c01, c11, fx), fy);
}

// A straight-alpha vertex colour as the factors a premultiplied source is multiplied by.
struct Modulation {
    uint32_t r, g, b, a;
    bool identity;
};
inline Modulation ModulationOf(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return {Mul8(r, a), Mul8(g, a), Mul8(b, a), a, r == 255 && g == 255 && b == 255 && a == 255};
}

// Source (premultiplied, R lowest) times the modulation, blended over an ARGB8888 destination.
inline void BlendOver(uint32_t& dst, uint32_t src, const Modulation& m) {
    uint32_t sa = src >> 24;
    uint32_t sr = src & 0xFF, sg = (src >> 8) & 0xFF, sb = (src >> 16) & 0xFF;
    if (!m.identity) {
        sr = Mul8(sr, m.r);
        sg = Mul8(sg, m.g);
        sb = Mul8(sb, m.b);
        sa = Mul8(sa, m.a);
    }
    if (sa == 0) return;
    const uint32_t s = (sa << 24) | (sr << 16) | (sg << 8) | sb;
    if (sa == 255) {
        dst = s;
        return;
    }
    const uint32_t inv = 255 - sa;
    dst = s + (MulLanes(dst & kLanes, inv) | (MulLanes((dst >> 8) & kLanes, inv) << 8));
}

struct Point {
    double x, y;
};

// Where the edge from p to q (p above q) crosses the row at y.
inline double EdgeX(const Point& p, const Point& q, double y) {
    const double dy = q.y - p.y;
    return dy > 0 ? p.x + (y - p.y) * (q.x - p.x) / dy : p.x;
}

// An attribute's plane over the triangle: value at the first vertex and its change per pixel.
struct Plane {
    double f0, dx, dy;
};

struct Setup {
    Point p[3];
    double det;
    Plane Of(double f0, double f1, double f2) const {
        const double ex1 = p[1].x - p[0].x, ey1 = p[1].y - p[0].y, ex2 = p[2].x - p[0].x,
                     ey2 = p[2].y - p[0].y;
        return {f0, ((f1 - f0) * ey2 - (f2 - f0) * ey1) / det, ((f2 - f0) * ex1 - (f1 - f0) * ex2) / det};
    }
    double At(const Plane& pl, double x, double y) const {
        return pl.f0 + pl.dx * (x - p[0].x) + pl.dy * (y - p[0].y);
    }
};

// 16.16 fixed point; values far outside any picture are held at a bound (they are clamped later).
inline int64_t Fixed(double v) {
    return static_cast<int64_t>(std::llround(std::clamp(v, -1e9, 1e9) * 65536.0));
}
inline uint32_t Channel(int64_t fixed) {
    return static_cast<uint32_t>(std::clamp<int64_t>(fixed >> 16, 0, 255));
}
// A value in 0..1 (anything else, not-a-number included, is brought into it).
inline double Unit(float v) {
    return v > 0.0f ? (v < 1.0f ? static_cast<double>(v) : 1.0) : 0.0;
}
inline double ToByteScale(float v) {
    return Unit(v) * 255.0;
}
// A straight-alpha colour (each channel brought into 0..1) as modulation factors.
inline Modulation ModulationOf(Color c) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(Unit(v) * 255.0)); };
    return ModulationOf(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// The first pixel whose centre is at or past `edge`, kept in 0..limit.
inline int PixelIndex(double edge, int limit) {
    return static_cast<int>(std::clamp(std::ceil(edge - 0.5), 0.0, static_cast<double>(limit)));
}

// A picture word (R lowest) as an ARGB8888 word.
inline uint32_t ToTarget(uint32_t c) {
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

// Two texels side by side as eight 16-bit lanes (R, G, B, A of the left one, then the right one),
// worked on with the compiler's vector types (SSE2 on x86, NEON on ARM).
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef uint8_t U8x8 __attribute__((vector_size(8)));
typedef uint8_t U8x4 __attribute__((vector_size(4)));

inline U16x8 Widen(uint64_t two) {
    U8x8 bytes;
    std::memcpy(&bytes, &two, 8);
    return __builtin_convertvector(bytes, U16x8);
}

// Colour lanes times their texel's alpha (rounded as Mul8), alpha lanes kept.
inline U16x8 PremultiplyPair(U16x8 c) {
    const U16x8 full = {255, 255, 255, 255, 255, 255, 255, 255};
    const U16x8 alpha = __builtin_shufflevector(c, full, 3, 3, 3, 8, 7, 7, 7, 8);
    const U16x8 t = c * alpha + 128;
    return (t + (t >> 8)) >> 8;
}

// The bilinear mix of a 2 by 2 neighbourhood (rows `a` above `b`) at fractions fx, fy of 256.
inline uint32_t Bilinear(U16x8 a, U16x8 b, uint16_t fx, uint16_t fy) {
    const U16x8 column = (a * static_cast<uint16_t>(256 - fy) + b * fy) >> 8;
    const U16x8 weights = {static_cast<uint16_t>(256 - fx),
                           static_cast<uint16_t>(256 - fx),
                           static_cast<uint16_t>(256 - fx),
                           static_cast<uint16_t>(256 - fx),
                           fx,
                           fx,
                           fx,
                           fx};
    const U16x8 w = column * weights;
    const U16x8 mixed = (w + __builtin_shufflevector(w, w, 4, 5, 6, 7, 0, 1, 2, 3)) >> 8;
    const U8x4 bytes = __builtin_convertvector(__builtin_shufflevector(mixed, mixed, 0, 1, 2, 3), U8x4);
    uint32_t out;
    std::memcpy(&out, &bytes, 4);
    return out;
}

// The steps k in [lo, hi] (of 0..n) at which v + dv * k stays in [0, limit).
inline void InsideSteps(int64_t v, int64_t dv, int64_t limit, int64_t n, int64_t& lo, int64_t& hi) {
    if (dv == 0) {
        if (v < 0 || v >= limit) lo = n + 1, hi = -1;
        return;
    }
    // First and last k with 0 <= v + dv * k <= limit - 1.
    auto ceilDiv = [](int64_t a, int64_t b) { return a / b + ((a % b != 0) && ((a < 0) == (b < 0))); };
    auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    const int64_t a = dv > 0 ? ceilDiv(-v, dv) : ceilDiv(limit - 1 - v, dv);
    const int64_t b = dv > 0 ? floorDiv(limit - 1 - v, dv) : floorDiv(-v, dv);
    lo = std::max(lo, a);
    hi = std::min(hi, b);
}

// One row of a textured span with one tint. The part of the span that reads inside the picture (no
// edge clamping needed) takes the fast path: texel addresses straight from the coordinates, fully
// clear neighbourhoods passed over, opaque ones not premultiplied; the ends near the picture's
// edges are sampled with clamping.
template <bool Opaque>
void TexturedSpan(uint32_t* row, int x0, int x1, const Picture& p, int64_t s, int64_t t, int64_t ds,
                  int64_t dt, const Modulation& m) {
    const int64_t n = x1 - 1 - x0;
    int64_t lo = 0, hi = n;
    if (p.w < 2 || p.h < 2 || p.w >= 32768 || p.h >= 32768) {
        lo = n + 1, hi = n;
    } else {
        InsideSteps(s, ds, static_cast<int64_t>(p.w - 1) << 16, n, lo, hi);
        InsideSteps(t, dt, static_cast<int64_t>(p.h - 1) << 16, n, lo, hi);
        if (hi < lo) lo = n + 1, hi = n;
    }
    const int head = x0 + static_cast<int>(lo), tail = x0 + static_cast<int>(hi) + 1;
    for (int x = x0; x < head; ++x, s += ds, t += dt)
        BlendOver(row[x], Sample<Opaque>(p, s, t), m);
    for (int x = tail, k = static_cast<int>(hi) + 1; x < x1; ++x, ++k) {
        BlendOver(row[x], Sample<Opaque>(p, s + ds * (k - lo), t + dt * (k - lo)), m);
    }
    x0 = head;
    x1 = tail;
    auto si = static_cast<int32_t>(s), ti = static_cast<int32_t>(t);
    const auto dsi = static_cast<int32_t>(ds), dti = static_cast<int32_t>(dt);
    const size_t stride = static_cast<size_t>(p.w) * 4;
    for (int x = x0; x < x1; ++x, si += dsi, ti += dti) {
        const uint8_t* q =
            p.rgba + static_cast<size_t>(ti >> 16) * stride + static_cast<size_t>(si >> 16) * 4;
        uint64_t top, bottom;  // two neighbouring texels of each row
        std::memcpy(&top, q, 8);
        std::memcpy(&bottom, q + stride, 8);
        if constexpr (!Opaque) {
            const uint64_t alphas = (top | bottom) & 0xFF000000FF000000ull;
            if (alphas == 0) continue;  // all clear: nothing to draw
        }
        U16x8 a = Widen(top), b = Widen(bottom);
        if constexpr (!Opaque) {
            if ((top & bottom & 0xFF000000FF000000ull) != 0xFF000000FF000000ull) {
                a = PremultiplyPair(a);
                b = PremultiplyPair(b);
            }
        }
        const auto fx = static_cast<uint16_t>((si >> 8) & 0xFF), fy = static_cast<uint16_t>((ti >> 8) & 0xFF);
        const uint32_t src = Bilinear(a, b, fx, fy);
        if (m.identity && (Opaque || (src >> 24) == 255))
            row[x] = ToTarget(src);
        else
            BlendOver(row[x], src, m);
    }
}

template <bool Textured, bool Opaque>
void Fill(const RasterTarget& target, const Picture& pic, const CanvasVertex* const vs[3]) {
    Setup st;
    for (int k = 0; k < 3; ++k)
        st.p[k] = {vs[k]->pixel.x, vs[k]->pixel.y};
    st.det =
        (st.p[1].x - st.p[0].x) * (st.p[2].y - st.p[0].y) - (st.p[2].x - st.p[0].x) * (st.p[1].y - st.p[0].y);
    if (!(std::fabs(st.det) > 1e-9)) return;  // no area (or not a number)

    Plane s{}, t{};
    if constexpr (Textured) {
        auto su = [&](int k) { return Unit(vs[k]->uv.x) * pic.w - 0.5; };
        auto tv = [&](int k) { return Unit(vs[k]->uv.y) * pic.h - 0.5; };
        s = st.Of(su(0), su(1), su(2));
        t = st.Of(tv(0), tv(1), tv(2));
    }
    const Color &c0 = vs[0]->color, &c1 = vs[1]->color, &c2 = vs[2]->color;
    auto same = [](float a, float b) { return std::fabs(a - b) < 0.5f / 255.0f; };
    const bool uniform = same(c0.r, c1.r) && same(c0.r, c2.r) && same(c0.g, c1.g) && same(c0.g, c2.g) &&
                         same(c0.b, c1.b) && same(c0.b, c2.b) && same(c0.a, c1.a) && same(c0.a, c2.a);
    Plane cr{}, cg{}, cb{}, ca{};
    Modulation flat{};
    if (uniform) {
        flat = ModulationOf(c0);
        if (flat.a == 0) return;
    } else {
        cr = st.Of(ToByteScale(c0.r), ToByteScale(c1.r), ToByteScale(c2.r));
        cg = st.Of(ToByteScale(c0.g), ToByteScale(c1.g), ToByteScale(c2.g));
        cb = st.Of(ToByteScale(c0.b), ToByteScale(c1.b), ToByteScale(c2.b));
        ca = st.Of(ToByteScale(c0.a), ToByteScale(c1.a), ToByteScale(c2.a));
    }

    // Rows whose centres lie in [top, bottom); in each, the pixels whose centres lie in [left,
    // right). Each edge is computed from its two ends in one order, the same in every triangle that
    // shares it, so neighbours meet exactly.
    Point v[3] = {st.p[0], st.p[1], st.p[2]};
    std::sort(v, v + 3,
              [](const Point& a, const Point& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
    const int rowBegin = PixelIndex(v[0].y, target.height), rowEnd = PixelIndex(v[2].y, target.height);
    for (int y = rowBegin; y < rowEnd; ++y) {
        const double yc = y + 0.5;
        const double xa = EdgeX(v[0], v[2], yc);
        const double xb = yc < v[1].y ? EdgeX(v[0], v[1], yc) : EdgeX(v[1], v[2], yc);
        const double left = std::min(xa, xb), right = std::max(xa, xb);
        const int x0 = PixelIndex(left, target.width), x1 = PixelIndex(right, target.width);
        if (x1 <= x0) continue;
        uint32_t* row = target.pixels + static_cast<size_t>(y) * target.pitchWords;
        const double xc = x0 + 0.5;
        int64_t ss = 0, ts = 0, sStep = 0, tStep = 0;
        if constexpr (Textured) {
            ss = Fixed(st.At(s, xc, yc));
            ts = Fixed(st.At(t, xc, yc));
            sStep = Fixed(s.dx);
            tStep = Fixed(t.dx);
        }
        int64_t rr = 0, gg = 0, bb = 0, aa = 0, rStep = 0, gStep = 0, bStep = 0, aStep = 0;
        if (!uniform) {
            rr = Fixed(st.At(cr, xc, yc)), gg = Fixed(st.At(cg, xc, yc)), bb = Fixed(st.At(cb, xc, yc)),
            aa = Fixed(st.At(ca, xc, yc));
            rStep = Fixed(cr.dx), gStep = Fixed(cg.dx), bStep = Fixed(cb.dx), aStep = Fixed(ca.dx);
        }
        if constexpr (Textured) {
            if (uniform) {
                TexturedSpan<Opaque>(row, x0, x1, pic, ss, ts, sStep, tStep, flat);
                continue;
            }
        }
        for (int x = x0; x < x1; ++x) {
            uint32_t src = 0xFFFFFFFFu;  // untextured: white, tinted by the vertex colour
            if constexpr (Textured) {
                src = Sample<Opaque>(pic, ss, ts);
                ss += sStep;
                ts += tStep;
            }
            if (uniform) {
                BlendOver(row[x], src, flat);
            } else {
                BlendOver(row[x], src, ModulationOf(Channel(rr), Channel(gg), Channel(bb), Channel(aa)));
                rr += rStep, gg += gStep, bb += bStep, aa += aStep;
            }
        }
    }
}

}  // namespace

void DrawSoftwareTriangles(const RasterTarget& target, const RasterPicture* picture,
                           const CanvasVertex* vertices, int vertexCount, const int* indices,
                           int indexCount) {
    if (!target.pixels || target.width <= 0 || target.height <= 0 || !vertices || !indices) return;
    const bool textured = picture && picture->rgba && picture->width > 0 && picture->height > 0;
    const Picture pic{textured ? picture->rgba : nullptr, textured ? picture->width : 0,
                      textured ? picture->height : 0};
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const CanvasVertex* vs[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            const int at = indices[i + k];
            if (at < 0 || at >= vertexCount) {
                ok = false;
                break;
            }
            vs[k] = &vertices[at];
            ok = ok && std::isfinite(vs[k]->pixel.x) && std::isfinite(vs[k]->pixel.y);
        }
        if (!ok) continue;
        if (!textured)
            Fill<false, true>(target, pic, vs);
        else if (picture->opaque)
            Fill<true, true>(target, pic, vs);
        else
            Fill<true, false>(target, pic, vs);
    }
}

namespace {

// Two pixels' worth of lanes times `m` (lane by lane, each in 0..255), rounded as Mul8.
inline U16x8 MulRounded(U16x8 c, U16x8 m) {
    const U16x8 t = c * m + 128;
    return (t + (t >> 8)) >> 8;
}

// Blends two modulated source pixels (premultiplied lanes R, G, B, A; R lowest) over two
// ARGB8888 target pixels.
inline void BlendPair(uint32_t* dst, U16x8 src) {
    const U16x8 s = __builtin_shufflevector(src, src, 2, 1, 0, 3, 6, 5, 4, 7);  // to B, G, R, A
    uint64_t d8;
    std::memcpy(&d8, dst, 8);
    const U16x8 full = {255, 255, 255, 255, 255, 255, 255, 255};
    const U16x8 inv = full - __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7);
    const U16x8 out = s + MulRounded(Widen(d8), inv);
    const U8x8 bytes = __builtin_convertvector(out, U8x8);
    std::memcpy(dst, &bytes, 8);
}

}  // namespace

void DrawSoftwareCopy(const RasterTarget& target, const RasterPicture& picture, int srcX, int srcY, int w,
                      int h, int dstX, int dstY, bool flipX, bool flipY, Color tint) {
    if (!target.pixels || !picture.rgba || w <= 0 || h <= 0) return;
    // Cut the source rectangle to the picture, moving the destination with it.
    if (srcX < 0) {
        if (!flipX) dstX -= srcX;
        w += srcX, srcX = 0;
    }
    if (srcY < 0) {
        if (!flipY) dstY -= srcY;
        h += srcY, srcY = 0;
    }
    if (srcX + w > picture.width) {
        if (flipX) dstX += srcX + w - picture.width;
        w = picture.width - srcX;
    }
    if (srcY + h > picture.height) {
        if (flipY) dstY += srcY + h - picture.height;
        h = picture.height - srcY;
    }
    const int x0 = std::max(0, dstX), x1 = std::min(target.width, dstX + w);
    const int y0 = std::max(0, dstY), y1 = std::min(target.height, dstY + h);
    if (x1 <= x0 || y1 <= y0) return;

    const Modulation single = ModulationOf(tint);
    if (single.a == 0) return;
    const auto tr = static_cast<uint16_t>(single.r), tg = static_cast<uint16_t>(single.g),
               tb = static_cast<uint16_t>(single.b), ta = static_cast<uint16_t>(single.a);
    const U16x8 mod = {tr, tg, tb, ta, tr, tg, tb, ta};

    const size_t stride = static_cast<size_t>(picture.width) * 4;
    for (int y = y0; y < y1; ++y) {
        const int v = flipY ? srcY + h - 1 - (y - dstY) : srcY + (y - dstY);
        const uint8_t* srow = picture.rgba + static_cast<size_t>(v) * stride;
        uint32_t* drow = target.pixels + static_cast<size_t>(y) * target.pitchWords;
        int x = x0;
        for (; x + 1 < x1; x += 2) {
            // The two source pixels in target order (mirrored: read backwards, then swapped).
            const int u = flipX ? srcX + w - 1 - (x - dstX) - 1 : srcX + (x - dstX);
            uint64_t two;
            std::memcpy(&two, srow + static_cast<size_t>(u) * 4, 8);
            if ((two & 0xFF000000FF000000ull) == 0) continue;  // both clear
            U16x8 c = Widen(two);
            if (flipX) c = __builtin_shufflevector(c, c, 4, 5, 6, 7, 0, 1, 2, 3);
            if (!picture.opaque) c = PremultiplyPair(c);
            BlendPair(drow + x, MulRounded(c, mod));
        }
        if (x < x1) {
            const int u = flipX ? srcX + w - 1 - (x - dstX) : srcX + (x - dstX);
            uint32_t c;
            std::memcpy(&c, srow + static_cast<size_t>(u) * 4, 4);
            BlendOver(drow[x], picture.opaque ? c : Premultiply(c), single);
        }
    }
}

void DrawSoftwareFill(const RasterTarget& target, int x, int y, int w, int h, Color color) {
    if (!target.pixels || w <= 0 || h <= 0) return;
    const int x0 = std::max(0, x), x1 = static_cast<int>(std::min<int64_t>(target.width, int64_t{x} + w));
    const int y0 = std::max(0, y), y1 = static_cast<int>(std::min<int64_t>(target.height, int64_t{y} + h));
    if (x1 <= x0 || y1 <= y0) return;
    const Modulation m = ModulationOf(color);
    if (m.a == 0) return;
    // The colour premultiplied, in target order (B, G, R, A).
    const auto r = static_cast<uint16_t>(m.r), g = static_cast<uint16_t>(m.g), b = static_cast<uint16_t>(m.b),
               a = static_cast<uint16_t>(m.a);
    const uint32_t word = (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    if (a == 255) {
        for (int row = y0; row < y1; ++row) {
            uint32_t* p = target.pixels + static_cast<size_t>(row) * target.pitchWords;
            std::fill(p + x0, p + x1, word);
        }
        return;
    }
    const U16x8 src = {b, g, r, a, b, g, r, a};
    const auto inv = static_cast<uint16_t>(255 - a);
    const U16x8 keep = {inv, inv, inv, inv, inv, inv, inv, inv};
    const Modulation single = ModulationOf(255, 255, 255, 255);
    for (int row = y0; row < y1; ++row) {
        uint32_t* p = target.pixels + static_cast<size_t>(row) * target.pitchWords;
        int col = x0;
        for (; col + 1 < x1; col += 2) {
            uint64_t d8;
            std::memcpy(&d8, p + col, 8);
            const U8x8 bytes = __builtin_convertvector(src + MulRounded(Widen(d8), keep), U8x8);
            std::memcpy(p + col, &bytes, 8);
        }
        // The source word is in target order already: swap R and B for BlendOver, which takes
        // picture order.
        if (col < x1)
            BlendOver(p[col], (word & 0xFF00FF00u) | ((word & 0xFFu) << 16) | ((word >> 16) & 0xFFu), single);
    }
}

}  // namespace Quillmoth
