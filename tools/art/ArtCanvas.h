// ArtCanvas.h: the drawing kit of the sample-art generator: shapes given by signed distances,
// paints, and a floating-point picture they are painted into.
//
// Coordinates are pixels of the picture, origin at the top-left corner, y down; a pixel's centre is
// at (x + 0.5, y + 0.5). A shape is a signed distance function (negative inside, in pixels) and a
// bounding box that limits the pixels it is evaluated for. Filling a shape covers each pixel by
// clamp(0.5 - distance), which gives a one-pixel anti-aliased edge at any size; a soft fill spreads
// that edge over a chosen width (glows, shadows, blush).
//
// Pictures hold premultiplied colour in floats, so layers blend without fringes; when saved, colour
// is turned back into straight alpha and the colour of the shapes is bled one pixel into the fully
// transparent pixels around them, so a filtering renderer never pulls dark edges in.
//
// Everything is deterministic: no clock, no global random source (see Rng).
// Thread rule: single-threaded tool.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillmoth::Art {

// ==== values ======================================================================================

struct V2 {
    float x = 0.0f;
    float y = 0.0f;
};
inline V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline V2 operator*(V2 a, float s) {
    return {a.x * s, a.y * s};
}
float Dot(V2 a, V2 b);
float Length(V2 a);
V2 Lerp(V2 a, V2 b, float t);

// A straight-alpha colour, components 0..1.
struct Col {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};
// "#rrggbb" or "#rrggbbaa"; anything else gives magenta, which shows up at once in a picture.
Col Hex(std::string_view text);
Col Mix(Col a, Col b, float t);
Col WithAlpha(Col c, float a);
Col Lighter(Col c, float t);  // towards white
Col Darker(Col c, float t);   // towards black

float Clamp01(float v);
float Smoothstep(float e0, float e1, float v);
float MixF(float a, float b, float t);

// Axis-aligned pixel bounds (x0, y0 inclusive, x1, y1 exclusive, as floats).
struct Box {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};
Box Merge(Box a, Box b);
Box Inflate(Box b, float by);

// A small deterministic random source (xorshift64*), the same numbers on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_State(seed ? seed : 0x9e3779b97f4a7c15ull) {}
    uint32_t Next();
    float Uniform(float lo, float hi);  // [lo, hi)
    int Range(int lo, int hi);          // [lo, hi]

private:
    uint64_t m_State;  // never 0
};

// ==== shapes ======================================================================================

using DistFn = std::function<float(float x, float y)>;

struct Shape {
    DistFn d;  // signed distance in pixels, negative inside
    Box box;   // where the inside can be; pixels outside are never evaluated
};

Shape Circle(V2 c, float r);
Shape Ellipse(V2 c, float rx, float ry);
Shape RoundRect(Box b, float radius);
Shape Rect(Box b);
Shape Capsule(V2 a, V2 b, float r);
// A capsule whose radius goes from ra at a to rb at b.
Shape Taper(V2 a, V2 b, float ra, float rb);
// A closed polygon (any winding, may be concave; not self-crossing).
Shape Polygon(std::vector<V2> points);
// The same shape measured once on a pixel grid (its box grown by `margin`) and then looked up:
// for outlines that many fills ask. Beyond the grid the distance is at least `margin`.
Shape Bake(const Shape& s, float margin = 40.0f);
// A closed smooth outline through the points (centripetal-free Catmull-Rom, `steps` per span).
Shape Blob(const std::vector<V2>& points, int steps = 10);
// A stroke of width `width` along an open polyline.
Shape Stroke(std::vector<V2> points, float width);
// A stroke along an open smooth curve through the points.
Shape Curve(const std::vector<V2>& points, float width, int steps = 12);
// A ring of radius r (to the middle of the band) and band width w.
Shape Ring(V2 c, float r, float w);
// A star with `n` points between radii rIn and rOut, first point straight up.
Shape Star(V2 c, int n, float rOut, float rIn, float turnDegrees = 0.0f);

Shape Union(const Shape& a, const Shape& b);
Shape Union(std::initializer_list<Shape> shapes);
Shape SmoothUnion(const Shape& a, const Shape& b, float k);
Shape Cut(const Shape& a, const Shape& b);   // a without b
Shape Clip(const Shape& a, const Shape& b);  // a inside b
Shape Grow(const Shape& a, float by);        // rounds and widens (negative shrinks)
Shape Hollow(const Shape& a, float width);   // the band of `width` along a's edge
Shape Move(const Shape& a, V2 by);
Shape Turn(const Shape& a, V2 centre, float degrees);  // clockwise on screen
Shape Mirror(const Shape& a, float axisX);             // a and its mirror image about x = axisX

// A path of lines and Bézier curves, flattened to points for Polygon or Stroke.
class Path {
public:
    Path& MoveTo(V2 p);
    Path& LineTo(V2 p);
    Path& QuadTo(V2 c, V2 p);
    Path& CubicTo(V2 c1, V2 c2, V2 p);
    const std::vector<V2>& Points() const { return m_Points; }
    Shape Fill() const { return Polygon(m_Points); }
    Shape Line(float width) const { return Stroke(m_Points, width); }

private:
    std::vector<V2> m_Points;  // the flattened outline
    int m_Steps = 16;          // segments per curve
};

// Points of a smooth curve through `points` (Catmull-Rom); closed joins the last back to the first.
std::vector<V2> SmoothPoints(const std::vector<V2>& points, bool closed, int steps);

// ==== paints ======================================================================================

using PaintFn = std::function<Col(float x, float y)>;
using Stops = std::vector<std::pair<float, Col>>;

PaintFn Solid(Col c);
// Colour along the line from a (t = 0) to b (t = 1), clamped at both ends.
PaintFn Linear(V2 a, V2 b, Stops stops);
PaintFn Linear(V2 a, V2 b, Col from, Col to);
// Colour by distance from c: t = 0 at the centre, 1 at radius (rx, ry).
PaintFn Radial(V2 c, float rx, float ry, Stops stops);
Col Sample(const Stops& stops, float t);

// ==== pictures ====================================================================================

enum class Blend {
    Normal,    // over
    Add,       // light: adds colour, keeps the destination's alpha at least
    Atop,      // over, but only where the destination already has paint (shading inside a layer)
    Multiply,  // darkens by the source colour where the destination has paint
    Erase,     // removes paint by the coverage
};

class Image {
public:
    Image() = default;
    Image(int w, int h, Col fill = {0, 0, 0, 0});

    int W() const { return m_W; }
    int H() const { return m_H; }
    // Premultiplied pixel; out-of-range reads give transparent.
    Col At(int x, int y) const;
    Col& Ref(int x, int y) { return m_Px[static_cast<size_t>(y) * m_W + x]; }

    // Paints a shape. `soft` 0: a one-pixel edge; above 0: coverage smoothstep(soft, -soft, d).
    void Fill(const Shape& s, const PaintFn& paint, float soft = 0.0f, Blend mode = Blend::Normal,
              float opacity = 1.0f);
    void Fill(const Shape& s, Col c, float soft = 0.0f, Blend mode = Blend::Normal, float opacity = 1.0f);
    // Paints the whole picture.
    void FillAll(const PaintFn& paint, Blend mode = Blend::Normal);
    // A soft round light: colour added with strength (1 - r / radius)^2 (radius ry vertically).
    void Glow(V2 c, float rx, float ry, Col color, float strength = 1.0f);
    // Another picture laid over this one with its top-left corner at (x, y) (whole pixels).
    void Draw(const Image& src, int x, int y, float opacity = 1.0f, Blend mode = Blend::Normal);
    // Another picture scaled into the box (bilinear, premultiplied).
    void DrawScaled(const Image& src, Box dst, float opacity = 1.0f);
    // Blurs by three box passes of radius r each way (a near-Gaussian softness).
    void Blur(int r);
    // A copy of a rectangle of this picture (whole pixels, clipped to the picture).
    Image Crop(int x, int y, int w, int h) const;
    // Multiplies every pixel's alpha (and premultiplied colour) by a mask's alpha at the same place.
    void MaskBy(const Image& mask);

    // Straight-alpha 8-bit RGBA, rows top first, with the colour of painted pixels bled into the
    // transparent pixels next to them.
    std::vector<uint8_t> ToRGBA8() const;
    bool IsOpaque() const;

private:
    void Put(int x, int y, Col straight, float cover, Blend mode);

    int m_W = 0;
    int m_H = 0;
    std::vector<Col> m_Px;  // premultiplied, rows top first
};

}  // namespace Quillmoth::Art
