// SoftwareTriangles.h: textured triangles drawn straight into a 32-bit pixel buffer on the CPU.
//
// The software canvas draws axis-aligned pictures as SDL blits, which are fast and exact. Everything
// else (turned pictures, pictures cut by a clipping panel, soft clip edges, radial fills) comes here:
// SDL's own software triangle path truncates texture coordinates to whole texels, which bends the
// edges of a magnified turned picture by up to a texel, and misreads triangles that are large or
// reach past the target. This one keeps sub-texel precision (16.16 fixed point), filters bilinearly
// like the blits do, clips to the target row by row, and follows one fill rule, so triangles that
// share an edge neither overlap nor leave a gap.
//
// Blending is SDL's "blend" mode on straight-alpha colours (the picture's colour times the vertex
// colour): rgb = src.rgb * src.a + dst.rgb * (1 - src.a), a = src.a + dst.a * (1 - src.a).
// Thread rule: any thread, on buffers it owns.
#pragma once

#include <cstdint>

#include "platform/canvas.h"

namespace Quillmoth {

// The pixels drawn into: ARGB8888 words (alpha in the top byte), top row first.
struct RasterTarget {
    uint32_t* pixels = nullptr;
    int pitchWords = 0;  // words from one row to the next
    int width = 0;
    int height = 0;
};

// The picture read from: RGBA bytes, straight alpha, top row first. `opaque` when every pixel is.
struct RasterPicture {
    const uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
    bool opaque = false;
};

// Draws triangles (three indices each into `vertices`, whose pixel positions are top-left origin,
// y down) textured with `picture`, or in their vertex colours when it is null. Indices outside the
// vertices, and triangles with a position that is not a finite number, are passed over.
void DrawSoftwareTriangles(const RasterTarget& target, const RasterPicture* picture,
                           const CanvasVertex* vertices, int vertexCount, const int* indices, int indexCount);

// An axis-aligned copy at one pixel per texel: the picture's `w` by `h` pixels at (srcX, srcY) to
// the target at (dstX, dstY), mirrored as asked, with the colour and alpha of `tint` multiplied in
// (straight alpha), blended as above and clipped to the target. A rectangle reaching outside the
// picture is cut to it. Works on two pixels at a time; the fast path for fading pictures, which
// SDL's blitters blend slowly when a colour or alpha is multiplied in.
void DrawSoftwareCopy(const RasterTarget& target, const RasterPicture& picture, int srcX, int srcY, int w,
                      int h, int dstX, int dstY, bool flipX, bool flipY, Color tint);

// A rectangle of one straight-alpha colour blended over the target (cut to it), two pixels at a
// time; an opaque colour is written as it is.
void DrawSoftwareFill(const RasterTarget& target, int x, int y, int w, int h, Color color);

}  // namespace Quillmoth
