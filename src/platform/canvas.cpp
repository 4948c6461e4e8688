/*
 * Converts between design units and pixels with one uniform scale, measured from the target's
 * centre.
 */
#include "platform/canvas.h"

#include <algorithm>

namespace Quillmoth {

float Canvas::PixelsPerUnit() const {
    const Vec2 s = SizePixels();
    // An empty target gets scale 1, so the divisions below stay valid.
    if (s.x <= 0 || s.y <= 0) return 1.0f;
    // For 1080 by 2400 pixels, min(1.5, 1.875) gives 1.5.
    return std::min(s.x / kDesignWidth, s.y / kDesignHeight);
}

Vec2 Canvas::DesignToPixel(Vec2 d) const {
    const Vec2 s = SizePixels();
    const float k = PixelsPerUnit();
    return {s.x * 0.5f + d.x * k, s.y * 0.5f - d.y * k};
}

Vec2 Canvas::PixelToDesign(Vec2 p) const {
    const Vec2 s = SizePixels();
    const float k = PixelsPerUnit();
    return {(p.x - s.x * 0.5f) / k, (s.y * 0.5f - p.y) / k};
}

Vec2 Canvas::VisibleDesignSize() const {
    const Vec2 s = SizePixels();
    const float k = PixelsPerUnit();
    return {s.x / k, s.y / k};
}

}  // namespace Quillmoth
