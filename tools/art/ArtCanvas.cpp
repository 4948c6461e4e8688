/*
 * Shapes are built here as closures that return a signed distance, paired with a box that bounds
 * them; operators such as Union, Cut or Turn wrap those closures in new ones, so nothing is
 * rasterised until a picture is painted. Image::Fill walks the pixels of a shape's padded box,
 * turns each distance into coverage, asks the paint for a colour and hands both to Image::Put. Put
 * takes straight colour and blends it into premultiplied storage, so code that copies pixels
 * between pictures must divide by alpha first. ToRGBA8 makes the final conversion to straight
 * 8-bit colour.
 */
#include "ArtCanvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quillmoth::Art {

// ==== values ======================================================================================

float Dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
float Length(V2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
V2 Lerp(V2 a, V2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
float MixF(float a, float b, float t) {
    return a + (b - a) * t;
}
// Also works with e0 above e1, which makes the ramp fall instead of rise: Image::Fill passes
// (soft, -soft), so with soft 4 a distance of 4 gives 0, 0 gives 0.5 and -4 gives 1. The two edges
// must differ, since their difference is the divisor.
float Smoothstep(float e0, float e1, float v) {
    const float t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// The length check also bounds k: six or eight digits fill three or four entries of v. For
// "#ff8000" the pairs give 255, 128 and 0, so the result is (1, 0.502, 0), and alpha keeps its
// preset 1.
Col Hex(std::string_view text) {
    const Col bad{1.0f, 0.0f, 1.0f, 1.0f};
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return bad;
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 1, k = 0; i + 1 < text.size(); i += 2, ++k) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return bad;
        v[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {v[0], v[1], v[2], v[3]};
}

Col Mix(Col a, Col b, float t) {
    return {MixF(a.r, b.r, t), MixF(a.g, b.g, t), MixF(a.b, b.b, t), MixF(a.a, b.a, t)};
}
Col WithAlpha(Col c, float a) {
    return {c.r, c.g, c.b, a};
}
// The white end carries c's own alpha, so mixing changes the colour but not the opacity. Darker
// does the same with black.
Col Lighter(Col c, float t) {
    return Mix(c, {1, 1, 1, c.a}, t);
}
Col Darker(Col c, float t) {
    return Mix(c, {0, 0, 0, c.a}, t);
}

// A default Box is a point at the origin, not an empty box, so merging with one stretches the
// result to (0, 0). Start from a real box or from the inverted 1e9 bounds used in BoundsOf.
Box Merge(Box a, Box b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
Box Inflate(Box b, float by) {
    return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by};
}

// The multiplication scrambles only the returned value and wraps modulo 2^64; the stored state is
// the plain shifted one. A zero state would stay zero for good, which is why the constructor
// replaces a zero seed. Changing any shift or the constant changes the pictures drawn from a given
// seed.
uint32_t Rng::Next() {
    m_State ^= m_State >> 12;
    m_State ^= m_State << 25;
    m_State ^= m_State >> 27;
    return static_cast<uint32_t>((m_State * 0x2545F4914F6CDD1Dull) >> 32);
}
// Dropping 8 bits leaves 24, which a float holds exactly; a full 32-bit value could round up to
// 2^32 when converted.
float Rng::Uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(Next() >> 8) / static_cast<float>(1u << 24);
}
// Needs hi >= lo. Range(1, 6) takes the remainder by 6, giving 0 to 5, and adds 1.
int Rng::Range(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1));
}

// ==== shapes ======================================================================================

namespace {

// Distance from p to a box (0 inside): a lower bound of the distance to anything inside it.
float BoxDistance(const Box& b, float x, float y) {
    // On each axis at most one difference is positive, the one for the side the point lies beyond;
    // between the sides the 0 wins.
    const float dx = std::max({b.x0 - x, 0.0f, x - b.x1});
    const float dy = std::max({b.y0 - y, 0.0f, y - b.y1});
    return std::sqrt(dx * dx + dy * dy);
}

// Beyond this many pixels from a part's box, a union reports the box distance instead of asking the
// part: the sign and every distance that a fill, a soft edge or a Grow below this size looks at stay
// exact.
constexpr float kFar = 48.0f;

// Projects p onto the line through a and b and clamps the position to the segment, so past an end
// the distance is to that end point. When a equals b, h stays 0 and the result is the distance to
// a.
float SegmentDistance(V2 p, V2 a, V2 b) {
    const V2 pa = p - a, ba = b - a;
    const float len2 = Dot(ba, ba);
    const float h = len2 > 0.0f ? Clamp01(Dot(pa, ba) / len2) : 0.0f;
    return Length(pa - ba * h);
}

// Starts from an inverted box so that the first point sets all four sides. An empty list would
// return it inverted; Polygon and Stroke turn such lists away before calling.
Box BoundsOf(const std::vector<V2>& pts) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const V2& p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

}  // namespace

Shape Circle(V2 c, float r) {
    return {[c, r](float x, float y) {
                return Length({x - c.x, y - c.y}) - r;
            },
            {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape Ellipse(V2 c, float rx, float ry) {
    // The radii are divisors below, so a flat ellipse is kept at least 0.01 thick.
    rx = std::max(rx, 0.01f);
    ry = std::max(ry, 0.01f);
    return {[c, rx, ry](float x, float y) {
                // A close estimate of the distance near the edge, exact on circles.
                const float px = (x - c.x) / rx, py = (y - c.y) / ry;
                // k0 is the distance scaled so that the edge lies at 1, and k1 corrects for how
                // fast that scale changes. On a circle of radius 10 at distance 15, k0 is 1.5 and
                // k1 is 0.15, giving 1.5 * 0.5 / 0.15 = 5.
                const float k0 = std::sqrt(px * px + py * py);
                const float qx = (x - c.x) / (rx * rx), qy = (y - c.y) / (ry * ry);
                const float k1 = std::sqrt(qx * qx + qy * qy);
                // At the centre both k0 and k1 are 0 and the formula would be 0 / 0; the nearest
                // edge there is the smaller radius away.
                if (k1 < 1e-6f) return -std::min(rx, ry);
                return k0 * (k0 - 1.0f) / k1;
            },
            {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape RoundRect(Box b, float radius) {
    const V2 c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    const float hw = (b.x1 - b.x0) * 0.5f, hh = (b.y1 - b.y0) * 0.5f;
    // A radius above half the shorter side would make the inner rectangle negative in size, so it
    // is capped; a large radius therefore gives a pill.
    radius = std::min({radius, hw, hh});
    return {[c, hw, hh, radius](float x, float y) {
                // qx and qy measure how far the point lies beyond the inner rectangle whose
                // corners are the arc centres. For a 10 by 10 box with radius 2, the centre gives
                // -3 and -3, so the result is 0 - 3 - 2 = -5; a point 2 pixels right of the box
                // gives 4 and -3, so 4 + 0 - 2 = 2.
                const float qx = std::abs(x - c.x) - (hw - radius);
                const float qy = std::abs(y - c.y) - (hh - radius);
                const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) +
                                                std::max(qy, 0.0f) * std::max(qy, 0.0f));
                return outside + std::min(std::max(qx, qy), 0.0f) - radius;
            },
            b};
}

Shape Rect(Box b) {
    return RoundRect(b, 0.0f);
}

Shape Capsule(V2 a, V2 b, float r) {
    return {[a, b, r](float x, float y) {
                return SegmentDistance({x, y}, a, b) - r;
            },
            Inflate(Merge({a.x, a.y, a.x, a.y}, {b.x, b.y, b.x, b.y}), r)};
}

Shape Taper(V2 a, V2 b, float ra, float rb) {
    const V2 ab = b - a;
    const float h = Dot(ab, ab);
    const float diff = ra - rb;
    // Here one end circle holds the other, so the larger circle is the whole shape. The early
    // return also keeps h above 0 for the divisions and h - diff * diff above 0 for the square
    // root.
    if (h <= diff * diff + 1e-4f) return ra > rb ? Circle(a, ra) : Circle(b, rb);
    const Box box = Merge(Inflate({a.x, a.y, a.x, a.y}, ra), Inflate({b.x, b.y, b.x, b.y}, rb));
    return {[a, ab, h, ra, rb, diff](float x, float y) {
                const V2 p{x - a.x, y - a.y};
                // Expresses the point in units of the axis length: qy runs from 0 at a to 1 at b,
                // and qx is the offset sideways. The shape is symmetric about its axis, so the
                // sign of qx is dropped next.
                float qx = (p.x * ab.y - p.y * ab.x) / h;
                const float qy = Dot(p, ab) / h;
                qx = std::abs(qx);
                const float cx = std::sqrt(h - diff * diff), cy = diff;
                const float k = cx * qy - cy * qx;
                const float m = cx * qx + cy * qy;
                const float n = qx * qx + qy * qy;
                // k tells which part of the outline is nearest: below 0 the round end at a, above
                // cx the round end at b, otherwise the slanted side. With equal radii cy is 0 and
                // the tests reduce to qy < 0 and qy > 1.
                if (k < 0.0f) return std::sqrt(h * n) - ra;
                if (k > cx) return std::sqrt(h * (n + 1.0f - 2.0f * qy)) - rb;
                return m - ra;
            },
            box};
}

// The distance is the smallest one to any edge, kept squared until the end so that one square root
// is enough. A polygon whose box is over 40 pixels wide or high is returned baked; smaller ones
// are computed exactly at each query. Fewer than three points give a shape that is far from
// everywhere and so paints nothing.
Shape Polygon(std::vector<V2> pts) {
    if (pts.size() < 3) return {[](float, float) { return 1e9f; }, {0, 0, 0, 0}};
    // Must come before the closure below, which moves the points out of pts.
    const Box box = BoundsOf(pts);
    Shape exact{[pts = std::move(pts)](float x, float y) {
                    const V2 p{x, y};
                    float d = Dot(p - pts[0], p - pts[0]);
                    float s = 1.0f;
                    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i, ++i) {
                        const V2 e = pts[j] - pts[i];
                        const V2 w = p - pts[i];
                        const float len2 = Dot(e, e);
                        const float h = len2 > 0.0f ? Clamp01(Dot(w, e) / len2) : 0.0f;
                        const V2 b = w - e * h;
                        d = std::min(d, Dot(b, b));
                        // An edge counts as crossed when p.y lies from one end, inclusive, to the
                        // other, exclusive, so a vertex shared by two edges is not counted twice.
                        // Each crossing to one side of the point flips s, and an odd number leaves
                        // it negative, meaning inside.
                        const bool c1 = p.y >= pts[i].y, c2 = p.y<pts[j].y, c3 = e.x * w.y> e.y * w.x;
                        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                    }
                    return s * std::sqrt(d);
                },
                box};
    // Outlines with many points are measured once on a grid and looked up afterwards.
    return exact.box.x1 - exact.box.x0 > 40 || exact.box.y1 - exact.box.y0 > 40 ? Bake(exact) : exact;
}

// Calls the source shape once per grid cell right away, so the cost is paid at construction and
// grows with the box area. Samples lie on pixel centres, so a fill of the baked shape, if it is
// not moved or turned, reads them back without interpolation error.
Shape Bake(const Shape& s, float margin) {
    const Box grid = Inflate(s.box, margin);
    const int x0 = static_cast<int>(std::floor(grid.x0)), y0 = static_cast<int>(std::floor(grid.y0));
    const int w = static_cast<int>(std::ceil(grid.x1)) - x0 + 1,
              h = static_cast<int>(std::ceil(grid.y1)) - y0 + 1;
    // Shapes are copied freely into other shapes' closures; the shared pointer lets those copies
    // use one table and keeps it alive as long as one of them remains.
    auto values = std::make_shared<std::vector<float>>(static_cast<size_t>(w) * h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i)
            (*values)[static_cast<size_t>(j) * w + i] = s.d(x0 + i + 0.5f, y0 + j + 0.5f);
    }
    const Box box = s.box;
    return {[values, x0, y0, w, h, box, margin](float x, float y) {
                // Grid values sit at pixel centres; between them, bilinear.
                const float gx = x - 0.5f - static_cast<float>(x0), gy = y - 0.5f - static_cast<float>(y0);
                // There are no samples to interpolate here. The box distance takes over, raised to
                // at least margin so that the value stays positive and large near the grid's
                // border.
                if (gx < 0 || gy < 0 || gx > static_cast<float>(w - 1) || gy > static_cast<float>(h - 1)) {
                    return std::max(margin, BoxDistance(box, x, y));
                }
                // The last usable cell starts at w - 2, because v[1] and v[w + 1] are read too.
                // With w = 5 and gx = 4, i is 3 and fx is 1, which picks the last column without
                // reading past it.
                const int i = std::min(static_cast<int>(gx), w - 2),
                          j = std::min(static_cast<int>(gy), h - 2);
                const float fx = gx - static_cast<float>(i), fy = gy - static_cast<float>(j);
                const float* v = values->data() + static_cast<size_t>(j) * w + i;
                return MixF(MixF(v[0], v[1], fx), MixF(v[w], v[w + 1], fx), fy);
            },
            box};
}

std::vector<V2> SmoothPoints(const std::vector<V2>& p, bool closed, int steps) {
    std::vector<V2> out;
    const int n = static_cast<int>(p.size());
    if (n < 2) return p;
    // Neighbours past the ends wrap around on a closed curve and repeat the end point on an open
    // one. Adding n before the second remainder handles negative indices: with n = 4, index -1
    // gives 3.
    auto at = [&](int i) {
        if (closed) return p[static_cast<size_t>((i % n + n) % n)];
        return p[static_cast<size_t>(std::clamp(i, 0, n - 1))];
    };
    const int spans = closed ? n : n - 1;
    for (int i = 0; i < spans; ++i) {
        const V2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // Each span leaves out its own end, because the next span starts there with t = 0, where
        // the formula returns p1 exactly. Four points at 10 steps give 40 points when closed, and
        // 31 when open, counting the final point added after the loop.
        for (int s = 0; s < steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            const float t2 = t * t, t3 = t2 * t;
            const auto f = [&](float a, float b, float c, float d) {
                return 0.5f * (2.0f * b + (-a + c) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 +
                               (-a + 3.0f * b - 3.0f * c + d) * t3);
            };
            out.push_back({f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    if (!closed) out.push_back(p.back());
    return out;
}

Shape Blob(const std::vector<V2>& points, int steps) {
    return Polygon(SmoothPoints(points, true, steps));
}

Shape Stroke(std::vector<V2> pts, float width) {
    if (pts.empty()) return {[](float, float) { return 1e9f; }, {0, 0, 0, 0}};
    // Taken before pts is moved into the closure. Half the width on each side covers the round
    // ends and joints.
    const Box box = Inflate(BoundsOf(pts), width * 0.5f);
    const float half = width * 0.5f;
    return {[pts = std::move(pts), half](float x, float y) {
                // Starting from the first point makes a single-point stroke a disc, since the loop
                // then has no segments to visit.
                float d = Length(V2{x, y} - pts[0]);
                for (size_t i = 1; i < pts.size(); ++i)
                    d = std::min(d, SegmentDistance({x, y}, pts[i - 1], pts[i]));
                return d - half;
            },
            box};
}

Shape Curve(const std::vector<V2>& points, float width, int steps) {
    return Stroke(SmoothPoints(points, false, steps), width);
}

Shape Ring(V2 c, float r, float w) {
    const float half = w * 0.5f;
    return {[c, r, half](float x, float y) {
                // The distance to the middle circle, less half the band. With r = 10 and w = 4, a
                // point 9 from the centre gives 1 - 2 = -1, inside, and one at 13 gives 3 - 2 = 1,
                // outside.
                return std::abs(Length({x - c.x, y - c.y}) - r) - half;
            },
            {c.x - r - half, c.y - r - half, c.x + r + half, c.y + r + half}};
}

Shape Star(V2 c, int n, float rOut, float rIn, float turnDegrees) {
    std::vector<V2> pts;
    const float turn = turnDegrees * 3.14159265f / 180.0f;
    // Outer and inner points alternate, half a turn divided by n apart: 36 degrees for five
    // points. Sine for x and minus cosine for y put the first one at the top, as y grows
    // downwards.
    for (int i = 0; i < n * 2; ++i) {
        const float a = turn + 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        const float r = (i % 2 == 0) ? rOut : rIn;
        pts.push_back({c.x + std::sin(a) * r, c.y - std::cos(a) * r});
    }
    return Polygon(std::move(pts));
}

Shape Union(const Shape& a, const Shape& b) {
    return Union({a, b});
}

Shape Union(std::initializer_list<Shape> shapes) {
    std::vector<Shape> parts(shapes);
    // Seeded with the first part's box, since a default one would pull the origin into the union.
    Box box = parts.empty() ? Box{} : parts[0].box;
    for (const Shape& s : parts)
        box = Merge(box, s.box);
    return {[parts = std::move(parts)](float x, float y) {
                float d = 1e9f;
                for (const Shape& s : parts) {
                    // Saves the cost of distant parts. For a part with box 0 to 10 on both axes,
                    // the point (70, 5) is 60 away, so 60 is used and the part's closure is not
                    // called.
                    const float far = BoxDistance(s.box, x, y);
                    d = std::min(d, far > kFar ? far : s.d(x, y));
                }
                return d;
            },
            box};
}

// k must be above 0 and sets how wide the blend is: where the two distances differ by k or more, h
// is 0 or 1 and the result is the plain minimum. In between the distance is lowered by up to k /
// 4, which fills the crease: with both at 2 and k = 8, h is 0.5 and the result is 2 - 2 = 0, on
// the outline.
Shape SmoothUnion(const Shape& a, const Shape& b, float k) {
    return {[a, b, k](float x, float y) {
                const float da = a.d(x, y), db = b.d(x, y);
                const float h = Clamp01(0.5f + 0.5f * (db - da) / k);
                return MixF(db, da, h) - k * h * (1.0f - h);
            },
            Merge(a.box, b.box)};
}

Shape Cut(const Shape& a, const Shape& b) {
    return {[a, b](float x, float y) {
                // Negating b's distance swaps its inside and outside, and the maximum keeps what
                // is inside both. Far from b the negated value is below zero and cannot change the
                // sign, so b is not asked.
                const float da = a.d(x, y);
                if (BoxDistance(b.box, x, y) > kFar) return da;
                return std::max(da, -b.d(x, y));
            },
            a.box};
}

Shape Clip(const Shape& a, const Shape& b) {
    // The overlap of the two boxes. If they are disjoint it comes out inverted, with x1 below x0
    // or y1 below y0.
    const Box box{std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0), std::min(a.box.x1, b.box.x1),
                  std::min(a.box.y1, b.box.y1)};
    return {[a, b](float x, float y) { return std::max(a.d(x, y), b.d(x, y)); }, box};
}

Shape Grow(const Shape& a, float by) {
    // A negative by keeps the original box, which is larger than needed but still encloses the
    // shrunken shape.
    return {[a, by](float x, float y) { return a.d(x, y) - by; }, Inflate(a.box, std::max(by, 0.0f))};
}

Shape Hollow(const Shape& a, float width) {
    const float half = width * 0.5f;
    // Half of the band lies on each side of a's edge, so the box grows by only half the width.
    return {[a, half](float x, float y) { return std::abs(a.d(x, y)) - half; }, Inflate(a.box, half)};
}

Shape Move(const Shape& a, V2 by) {
    // The query point is shifted back by the offset while the box is shifted forward.
    return {[a, by](float x, float y) { return a.d(x - by.x, y - by.y); },
            {a.box.x0 + by.x, a.box.y0 + by.y, a.box.x1 + by.x, a.box.y1 + by.y}};
}

Shape Turn(const Shape& a, V2 c, float degrees) {
    const float t = degrees * 3.14159265f / 180.0f;
    const float cs = std::cos(t), sn = std::sin(t);
    // Box: the turned corners' bounds.
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    // All four corners are needed, because any of them can become an extreme after turning. The
    // new box encloses the turned old box, so it can be looser than the shape, and repeated turns
    // loosen it further.
    const V2 corners[4] = {
        {a.box.x0, a.box.y0}, {a.box.x1, a.box.y0}, {a.box.x0, a.box.y1}, {a.box.x1, a.box.y1}};
    for (const V2& p : corners) {
        const V2 q{c.x + (p.x - c.x) * cs - (p.y - c.y) * sn, c.y + (p.x - c.x) * sn + (p.y - c.y) * cs};
        box = Merge(box, {q.x, q.y, q.x, q.y});
    }
    return {[a, c, cs, sn](float x, float y) {
                // Turn the point back by the angle and ask the unturned shape.
                const float dx = x - c.x, dy = y - c.y;
                return a.d(c.x + dx * cs + dy * sn, c.y - dx * sn + dy * cs);
            },
            box};
}

Shape Mirror(const Shape& a, float axisX) {
    // Reflection swaps left and right, so the new x0 comes from the old x1: about axis 10, a box
    // from 12 to 18 becomes 2 to 8.
    const Box m{2 * axisX - a.box.x1, a.box.y0, 2 * axisX - a.box.x0, a.box.y1};
    return {[a, axisX](float x, float y) { return std::min(a.d(x, y), a.d(2 * axisX - x, y)); },
            Merge(a.box, m)};
}

// Adds a point just as LineTo does, so a path is one connected outline: a later MoveTo is joined
// to what came before by a straight segment.
Path& Path::MoveTo(V2 p) {
    m_Points.push_back(p);
    return *this;
}
Path& Path::LineTo(V2 p) {
    m_Points.push_back(p);
    return *this;
}
Path& Path::QuadTo(V2 c, V2 p) {
    // The curve starts at the last point already stored, so the loop begins at i = 1 to avoid
    // storing it twice. On an empty path the end point serves as the start.
    const V2 s = m_Points.empty() ? p : m_Points.back();
    for (int i = 1; i <= m_Steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(m_Steps);
        m_Points.push_back(Lerp(Lerp(s, c, t), Lerp(c, p, t), t));
    }
    return *this;
}
Path& Path::CubicTo(V2 c1, V2 c2, V2 p) {
    const V2 s = m_Points.empty() ? p : m_Points.back();
    for (int i = 1; i <= m_Steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(m_Steps);
        // Repeated interpolation: three points on the control lines, two between those, then one
        // on the curve. At t = 1 it lands on p, where the next segment continues.
        const V2 a = Lerp(s, c1, t), b = Lerp(c1, c2, t), c = Lerp(c2, p, t);
        m_Points.push_back(Lerp(Lerp(a, b, t), Lerp(b, c, t), t));
    }
    return *this;
}

// ==== paints ======================================================================================

Col Sample(const Stops& stops, float t) {
    if (stops.empty()) return {1, 0, 1, 1};
    if (t <= stops.front().first) return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            const float span = stops[i].first - stops[i - 1].first;
            const float u = span > 0.0f ? (t - stops[i - 1].first) / span : 1.0f;
            return Mix(stops[i - 1].second, stops[i].second, u);
        }
    }
    return stops.back().second;
}

PaintFn Solid(Col c) {
    return [c](float, float) { return c; };
}

PaintFn Linear(V2 a, V2 b, Stops stops) {
    const V2 ab = b - a;
    // The floor avoids dividing by zero when a and b coincide; t is then 0 and the first stop
    // colours everything. Otherwise t is the projection onto the line: from (0, 0) to (0, 100), y
    // = 25 gives 2500 / 10000 = 0.25.
    const float len2 = std::max(Dot(ab, ab), 1e-6f);
    return [a, ab, len2, stops = std::move(stops)](float x, float y) {
        return Sample(stops, Clamp01(Dot(V2{x - a.x, y - a.y}, ab) / len2));
    };
}

PaintFn Linear(V2 a, V2 b, Col from, Col to) {
    return Linear(a, b, Stops{{0.0f, from}, {1.0f, to}});
}

PaintFn Radial(V2 c, float rx, float ry, Stops stops) {
    return [c, rx, ry, stops = std::move(stops)](float x, float y) {
        const float px = (x - c.x) / rx, py = (y - c.y) / ry;
        return Sample(stops, Clamp01(std::sqrt(px * px + py * py)));
    };
}

// ==== pictures ====================================================================================

Image::Image(int w, int h, Col fill)
    : m_W(w),
      m_H(h),
      m_Px(static_cast<size_t>(w) * h, Col{fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a}) {}

// Crop, DrawScaled, MaskBy and ToRGBA8 rely on the transparent result to read past the border
// without checks of their own.
Col Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_W || y >= m_H) return {0, 0, 0, 0};
    return m_Px[static_cast<size_t>(y) * m_W + x];
}

// Expects c in straight alpha and x, y inside the picture, as Ref does no range check; callers
// clip first. The source alpha is folded into sa, so each mode multiplies the colour by sa once.
void Image::Put(int x, int y, Col c, float cover, Blend mode) {
    Col& d = Ref(x, y);
    float sa = Clamp01(c.a * cover);
    if (sa <= 0.0f) return;
    switch (mode) {
        case Blend::Normal:
            d = {c.r * sa + d.r * (1 - sa), c.g * sa + d.g * (1 - sa), c.b * sa + d.b * (1 - sa),
                 sa + d.a * (1 - sa)};
            break;
        case Blend::Add: {
            // Each component is capped at the new alpha, because a premultiplied component above
            // its alpha would mean a colour brighter than 1.
            const float a = sa + d.a * (1 - sa);
            d = {std::min(d.r + c.r * sa, a), std::min(d.g + c.g * sa, a), std::min(d.b + c.b * sa, a), a};
            break;
        }
        case Blend::Atop:
            // Scaling by the destination's alpha keeps paint within existing paint. With d.a = 0.5
            // and full coverage, sa becomes 0.5, so half the new colour joins half the old and
            // alpha stays 0.5.
            sa *= d.a;
            d = {c.r * sa + d.r * (1 - sa), c.g * sa + d.g * (1 - sa), c.b * sa + d.b * (1 - sa), d.a};
            break;
        case Blend::Multiply:
            // The factor goes from 1 at no coverage to the source colour at full coverage. Alpha
            // is untouched, and transparent pixels stay at zero.
            d = {d.r * MixF(1, c.r, sa), d.g * MixF(1, c.g, sa), d.b * MixF(1, c.b, sa), d.a};
            break;
        case Blend::Erase:
            d = {d.r * (1 - sa), d.g * (1 - sa), d.b * (1 - sa), d.a * (1 - sa)};
            break;
    }
}

void Image::Fill(const Shape& s, const PaintFn& paint, float soft, Blend mode, float opacity) {
    // Coverage reaches beyond the outline, by half a pixel for a sharp edge and by soft for a soft
    // one, so the box is padded to avoid cutting it off.
    const Box b = Inflate(s.box, 1.0f + soft);
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)));
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)));
    const int x1 = std::min(m_W, static_cast<int>(std::ceil(b.x1)));
    const int y1 = std::min(m_H, static_cast<int>(std::ceil(b.y1)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float d = s.d(px, py);
            // Both forms give 0.5 on the outline itself. With a sharp edge, a pixel centre 0.25
            // outside gets 0.25 and one 0.5 inside gets full coverage.
            const float cover = soft > 0.0f ? Smoothstep(soft, -soft, d) : Clamp01(0.5f - d);
            if (cover <= 0.0f) continue;
            Put(x, y, paint(px, py), cover * opacity, mode);
        }
    }
}

void Image::Fill(const Shape& s, Col c, float soft, Blend mode, float opacity) {
    Fill(s, Solid(c), soft, mode, opacity);
}

void Image::FillAll(const PaintFn& paint, Blend mode) {
    for (int y = 0; y < m_H; ++y) {
        for (int x = 0; x < m_W; ++x)
            Put(x, y, paint(x + 0.5f, y + 0.5f), 1.0f, mode);
    }
}

void Image::Glow(V2 c, float rx, float ry, Col color, float strength) {
    const int x0 = std::max(0, static_cast<int>(c.x - rx)),
              x1 = std::min(m_W, static_cast<int>(c.x + rx) + 1);
    const int y0 = std::max(0, static_cast<int>(c.y - ry)),
              y1 = std::min(m_H, static_cast<int>(c.y + ry) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float px = (x + 0.5f - c.x) / rx, py = (y + 0.5f - c.y) / ry;
            const float r = std::sqrt(px * px + py * py);
            // Needed for the corners of the box: past the radius the squared term would grow again
            // instead of staying at 0.
            if (r >= 1.0f) continue;
            const float k = (1.0f - r) * (1.0f - r) * strength;
            Put(x, y, color, k, Blend::Add);
        }
    }
}

void Image::Draw(const Image& src, int ox, int oy, float opacity, Blend mode) {
    for (int y = 0; y < src.H(); ++y) {
        const int ty = oy + y;
        if (ty < 0 || ty >= m_H) continue;
        for (int x = 0; x < src.W(); ++x) {
            const int tx = ox + x;
            if (tx < 0 || tx >= m_W) continue;
            const Col s = src.At(x, y);
            if (s.a <= 0.0f) continue;
            // Stored pixels are premultiplied and Put multiplies by alpha itself, so the colour is
            // divided out first; the check above keeps that division away from zero.
            Put(tx, ty, {s.r / s.a, s.g / s.a, s.b / s.a, s.a}, opacity, mode);
        }
    }
}

// Each target pixel takes the plain average of the source pixels its area touches. Halving a
// 100-pixel width gives sx = 2, so column 3 averages source columns 6 and 7. When enlarging, the
// area can fall within a single source pixel, which is then copied. The target box must have a
// width and height above 0.
void Image::DrawScaled(const Image& src, Box dst, float opacity) {
    const float sx = static_cast<float>(src.W()) / (dst.x1 - dst.x0);
    const float sy = static_cast<float>(src.H()) / (dst.y1 - dst.y0);
    const int x0 = std::max(0, static_cast<int>(std::floor(dst.x0)));
    const int x1 = std::min(m_W, static_cast<int>(std::ceil(dst.x1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(dst.y0)));
    const int y1 = std::min(m_H, static_cast<int>(std::ceil(dst.y1)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Box filter when shrinking: average the source pixels under this one.
            const float u0 = (x - dst.x0) * sx, u1 = (x + 1 - dst.x0) * sx;
            const float v0 = (y - dst.y0) * sy, v1 = (y + 1 - dst.y0) * sy;
            Col acc{0, 0, 0, 0};
            float n = 0;
            // The end is at least one past the start, so at least one sample is taken and n cannot
            // be 0.
            const int iu0 = static_cast<int>(std::floor(u0)),
                      iu1 = std::max(iu0 + 1, static_cast<int>(std::ceil(u1)));
            const int iv0 = static_cast<int>(std::floor(v0)),
                      iv1 = std::max(iv0 + 1, static_cast<int>(std::ceil(v1)));
            for (int v = iv0; v < iv1; ++v) {
                for (int u = iu0; u < iu1; ++u) {
                    // Premultiplied values are summed, so transparent pixels add no colour of
                    // their own. Reads beyond the source count as transparent and lower the
                    // average alpha, which softens the border.
                    const Col s = src.At(u, v);
                    acc = {acc.r + s.r, acc.g + s.g, acc.b + s.b, acc.a + s.a};
                    n += 1;
                }
            }
            acc = {acc.r / n, acc.g / n, acc.b / n, acc.a / n};
            if (acc.a <= 0.0f) continue;
            Put(x, y, {acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a}, opacity, Blend::Normal);
        }
    }
}

void Image::Blur(int r) {
    if (r <= 0) return;
    std::vector<Col> tmp(m_Px.size());
    // Reads m_Px, writes tmp and then swaps them, so a line's input is not overwritten while the
    // window still needs it.
    const auto pass = [&](bool horizontal) {
        const int n = horizontal ? m_W : m_H, lines = horizontal ? m_H : m_W;
        for (int l = 0; l < lines; ++l) {
            auto idx = [&](int i) {
                // Positions beyond a line's ends repeat the edge pixel, so borders do not fade to
                // transparent. With r = 1 the first output is (p0 + p0 + p1) / 3.
                i = std::clamp(i, 0, n - 1);
                return horizontal ? static_cast<size_t>(l) * m_W + i : static_cast<size_t>(i) * m_W + l;
            };
            Col sum{0, 0, 0, 0};
            for (int i = -r; i <= r; ++i) {
                const Col& c = m_Px[idx(i)];
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
            }
            const float k = 1.0f / static_cast<float>(2 * r + 1);
            for (int i = 0; i < n; ++i) {
                tmp[idx(i)] = {sum.r * k, sum.g * k, sum.b * k, sum.a * k};
                // Slides the window by one: the pixel entering on the right is added and the one
                // leaving on the left removed, so the cost per pixel does not depend on r.
                const Col& add = m_Px[idx(i + r + 1)];
                const Col& sub = m_Px[idx(i - r)];
                sum = {sum.r + add.r - sub.r, sum.g + add.g - sub.g, sum.b + add.b - sub.b,
                       sum.a + add.a - sub.a};
            }
        }
        m_Px.swap(tmp);
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

// The result is w by h even where the rectangle leaves the picture; those pixels are transparent.
Image Image::Crop(int x, int y, int w, int h) const {
    Image out(w, h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i)
            out.Ref(i, j) = At(x + i, y + j);
    }
    return out;
}

// Pixels beyond a smaller mask's edges read alpha 0 and are erased.
void Image::MaskBy(const Image& mask) {
    for (int y = 0; y < m_H; ++y) {
        for (int x = 0; x < m_W; ++x) {
            const float a = mask.At(x, y).a;
            Col& c = Ref(x, y);
            c = {c.r * a, c.g * a, c.b * a, c.a * a};
        }
    }
}

// The limit is the alpha that rounds to 255 in ToRGBA8, so tiny float losses still count as
// opaque. A picture without pixels also gives true.
bool Image::IsOpaque() const {
    return std::all_of(m_Px.begin(), m_Px.end(), [](const Col& c) { return c.a >= 1.0f - 0.5f / 255.0f; });
}

std::vector<uint8_t> Image::ToRGBA8() const {
    std::vector<uint8_t> out(static_cast<size_t>(m_W) * m_H * 4, 0);
    const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    for (int y = 0; y < m_H; ++y) {
        for (int x = 0; x < m_W; ++x) {
            const Col c = At(x, y);
            uint8_t* p = &out[(static_cast<size_t>(y) * m_W + x) * 4];
            const uint8_t a = byte(c.a);
            // Tests the rounded byte, not the float: an alpha of 0.001 rounds to 0 and takes the
            // transparent path, so the divisions here never use a near-zero alpha.
            if (a > 0) {
                p[0] = byte(c.r / c.a);
                p[1] = byte(c.g / c.a);
                p[2] = byte(c.b / c.a);
                p[3] = a;
                continue;
            }
            // A transparent pixel takes the colour of its painted neighbours, weighted by their alpha.
            float r = 0, g = 0, b = 0, w = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const Col n = At(x + dx, y + dy);
                    // Neighbours that are themselves saved as transparent lend no colour, so the
                    // bleed reaches one pixel and no further.
                    if (byte(n.a) == 0) continue;
                    r += n.r;
                    g += n.g;
                    b += n.b;
                    w += n.a;
                }
            }
            // The sums are premultiplied, so dividing by the total alpha gives the weighted
            // colour: opaque red beside half-transparent blue gives 1 / 1.5 red and 0.5 / 1.5
            // blue, or 170 and 85. Alpha keeps its initial 0, and with no painted neighbour the
            // whole pixel stays zero.
            if (w > 0) {
                p[0] = byte(r / w);
                p[1] = byte(g / w);
                p[2] = byte(b / w);
            }
        }
    }
    return out;
}

}  // namespace Quillmoth::Art
