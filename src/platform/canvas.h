// canvas.h: the drawing target of a frame.
//
// A Canvas is a pixel target (the desktop window, or the headless engine's off-screen 720 by 1280
// image) with the mapping from design units to its pixels. Design space is 720 by 1280 units, origin
// at the centre, y up; the mapping fits the design screen into the target keeping its aspect, with
// the larger side of the target showing more of the design plane (a taller phone sees more above and
// below, a tablet more at the sides). The UI toolkit's renderer draws through this interface.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/geometry.h"

namespace Quillmoth {

class Texture;

// A vertex in pixels (top-left origin, y down), with texture coordinates and a straight-alpha colour.
struct CanvasVertex {
    Vec2 pixel;
    Vec2 uv;
    Color color;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Target size in pixels.
    virtual Vec2 SizePixels() const = 0;
    virtual void Clear(Color color) = 0;
    // Fills a rectangle given in design units (x, y of its lower-left corner), with straight alpha.
    virtual void FillRect(Rect designRect, Color color) = 0;
    // Draws triangles (three indices each), textured when `texture` is given, blended over what is
    // there. Colours use straight alpha (the blend keeps destination alpha as premultiplied "over").
    virtual void DrawTriangles(Texture* texture, const CanvasVertex* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    // Makes the frame visible (the window) or keeps it for reading back (off-screen).
    virtual void Present() = 0;
    // Saves what is drawn now as a PNG; false (with a warning) when it cannot.
    virtual bool SavePNG(const std::string& path) = 0;

    // Pixels per design unit, and the design point at the target's centre (the origin).
    float PixelsPerUnit() const;
    Vec2 DesignToPixel(Vec2 design) const;  // pixels, top-left origin, y down
    Vec2 PixelToDesign(Vec2 pixelsTopLeft) const;
    // Design size of the visible area (at least 720 by 1280 in one direction).
    Vec2 VisibleDesignSize() const;

    static constexpr float kDesignWidth = 720.0f;
    static constexpr float kDesignHeight = 1280.0f;
};

}  // namespace Quillmoth
