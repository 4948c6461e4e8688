#!/usr/bin/env python3
"""Draws the sample UI atlas (resources/Atlas/Sample.png and Sample.json) from code.

Every sprite is a shape given by a signed distance (rounded rectangles, discs, a heart, a gem), so
edges are smooth at any size; colours are vertical gradients. Pixels outside a shape keep the
shape's colour with zero alpha, so bilinear filtering never pulls dark fringes in (straight alpha).
Only the standard library is used: the PNG is written with zlib.

    tools/art/make_sample_atlas.py [OUTPUT_FOLDER]     (default: resources/Atlas beside this tree)
"""

import json
import math
import os
import struct
import sys
import zlib

ATLAS_WIDTH = 256  # pixels; the height is what the sprites need, rounded up to 8
PADDING = 2  # empty pixels between sprites


def clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def rounded_rect_distance(x, y, half_w, half_h, radius):
    """Signed distance from (x, y) (relative to the centre) to a rounded rectangle; < 0 inside."""
    qx = abs(x) - (half_w - radius)
    qy = abs(y) - (half_h - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


def heart_distance(x, y, size):
    """Approximate signed distance (pixels, y down) to a heart about `size` pixels wide.

    The heart is the implicit curve (u^2 + v^2 - 1)^3 - u^2 v^3 = 0; its value divided by the length
    of its gradient is close to the distance near the edge, which is all anti-aliasing needs.
    """
    k = size * 0.4  # pixels per unit of the curve
    def f(px, py):
        u = px / k
        v = -py / k + 0.15
        a = u * u + v * v - 1.0
        return a * a * a - u * u * v * v * v
    e = 0.5
    gx = (f(x + e, y) - f(x - e, y)) / (2 * e)
    gy = (f(x, y + e) - f(x, y - e)) / (2 * e)
    g = math.hypot(gx, gy)
    value = f(x, y)
    if g < 1e-9:
        return -1.0 if value < 0 else 1.0
    return value / g


def gem_distance(x, y, size):
    """Signed distance to a gem: a diamond with a flat top."""
    s = size / 2.0
    top = -s * 0.45
    d_diamond = (abs(x) * 0.9 + abs(y - top * 0.3)) - s * 0.85
    d_top = top - y
    return max(d_diamond, d_top)


class Sprite:
    def __init__(self, name, w, h, border=None):
        self.name = name
        self.w = w
        self.h = h
        self.border = border  # left, bottom, right, top
        self.x = 0
        self.y = 0
        self.pixels = [(0.0, 0.0, 0.0, 0.0)] * (w * h)

    def paint(self, shade):
        """shade(px, py) -> (r, g, b, a) for the centre of each pixel, in 0..1."""
        for py in range(self.h):
            for px in range(self.w):
                self.pixels[py * self.w + px] = shade(px + 0.5, py + 0.5)
        return self


def panel_shade(w, h, radius, top, bottom, outline=None, outline_width=0.0, alpha=1.0, shine=0.0):
    """A rounded rectangle with a vertical gradient, an optional outline and a soft top shine."""
    top_c, bottom_c = hex_rgb(top), hex_rgb(bottom)
    outline_c = hex_rgb(outline) if outline else None

    def shade(px, py):
        d = rounded_rect_distance(px - w / 2.0, py - h / 2.0, w / 2.0 - 0.5, h / 2.0 - 0.5, radius)
        coverage = clamp01(0.5 - d)
        colour = mix(top_c, bottom_c, clamp01(py / h))
        if shine > 0.0:
            # A light band across the upper part.
            colour = mix(colour, (1.0, 1.0, 1.0), shine * clamp01(1.0 - py / (h * 0.45)))
        if outline_c:
            inner = clamp01(0.5 - (d + outline_width))
            colour = mix(outline_c, colour, inner)
        return colour + (coverage * alpha,)

    return shade


def shadow_shade(w, h, radius, blur, alpha):
    def shade(px, py):
        d = rounded_rect_distance(px - w / 2.0, py - h / 2.0, w / 2.0 - blur, h / 2.0 - blur, radius)
        # Smooth fall-off over the blur width.
        t = clamp01(0.5 - d / blur)
        return (0.02, 0.0, 0.08, alpha * t * t * (3 - 2 * t))

    return shade


def shape_shade(distance, top, bottom, h, outline=None, outline_width=0.0):
    top_c, bottom_c = hex_rgb(top), hex_rgb(bottom)
    outline_c = hex_rgb(outline) if outline else None

    def shade(px, py):
        d = distance(px, py)
        coverage = clamp01(0.5 - d)
        colour = mix(top_c, bottom_c, clamp01(py / h))
        if outline_c:
            colour = mix(outline_c, colour, clamp01(0.5 - (d + outline_width)))
        return colour + (coverage,)

    return shade


def gem_shade(size):
    """A cut gem: a flat-topped diamond with lighter upper facets and a darker lower half."""
    top_c, bottom_c = hex_rgb("#a8f4ff"), hex_rgb("#2f7fd6")
    facet_c, outline_c = hex_rgb("#e6fcff"), hex_rgb("#1d4f8c")
    h = size

    def shade(px, py):
        x, y = px - size / 2.0, py - size / 2.0
        d = gem_distance(x, y, size * 0.94)
        coverage = clamp01(0.5 - d)
        colour = mix(top_c, bottom_c, clamp01(py / h))
        # The crown: a band above the girdle, split into facets by the sign of x.
        girdle = -size * 0.14
        if y < girdle:
            light = 0.55 if (abs(x) < size * 0.16) else (0.3 if x < 0 else 0.12)
            colour = mix(colour, facet_c, light)
        elif abs(x) < (y - girdle) * -0.6 + size * 0.2:
            colour = mix(colour, facet_c, 0.18)
        colour = mix(outline_c, colour, clamp01(0.5 - (d + size * 0.035)))
        return colour + (coverage,)

    return shade


def glow_shade(size, colour):
    c = hex_rgb(colour)

    def shade(px, py):
        r = math.hypot(px - size / 2.0, py - size / 2.0) / (size / 2.0)
        t = clamp01(1.0 - r)
        return c + (t * t * (3 - 2 * t) * 0.9,)

    return shade


def make_sprites():
    sprites = []
    add = sprites.append
    # Popup frame: warm paper with a soft plum outline; slices keep the corners.
    add(Sprite("frame", 64, 64, [22, 22, 22, 22]).paint(
        panel_shade(64, 64, 18, "#fffaf2", "#f1e4d6", outline="#8a5a8c", outline_width=3.0)))
    # Title ribbon: a violet gradient with a shine.
    add(Sprite("title", 64, 44, [18, 14, 18, 14]).paint(
        panel_shade(64, 44, 14, "#9b6fd6", "#5d3a9e", outline="#3f2470", outline_width=2.0, shine=0.25)))
    # Buttons: teal (confirm) and rose (cancel).
    add(Sprite("button", 64, 44, [18, 14, 18, 14]).paint(
        panel_shade(64, 44, 16, "#5fd3c0", "#23948a", outline="#176a63", outline_width=2.0, shine=0.3)))
    add(Sprite("button_rose", 64, 44, [18, 14, 18, 14]).paint(
        panel_shade(64, 44, 16, "#f59bb0", "#c9506e", outline="#8e2f4a", outline_width=2.0, shine=0.3)))
    # Dark translucent plate for the HUD and the list background.
    add(Sprite("plate", 40, 40, [14, 14, 14, 14]).paint(
        panel_shade(40, 40, 12, "#2d2440", "#1a1528", outline="#6b5a94", outline_width=1.5, alpha=0.92)))
    # List row: light card with a thin outline.
    add(Sprite("row", 48, 48, [16, 16, 16, 16]).paint(
        panel_shade(48, 48, 12, "#ffffff", "#e9e2f4", outline="#b8a6d8", outline_width=1.5)))
    # Progress bar: the trough and the fill (filled sprites stretch, so the fill is drawn long).
    add(Sprite("bar_back", 40, 20, [10, 8, 10, 8]).paint(
        panel_shade(40, 20, 9.5, "#15101f", "#2a2240", outline="#6b5a94", outline_width=1.5)))
    add(Sprite("bar_fill", 160, 16, None).paint(
        panel_shade(160, 16, 7.5, "#ffe27a", "#f0a53c", shine=0.35)))
    # Drop shadow for popups.
    add(Sprite("shadow", 64, 64, [26, 26, 26, 26]).paint(shadow_shade(64, 64, 14, 12.0, 0.6)))
    # Icons, drawn at about the size they are shown (the renderer samples the nearest pixel).
    add(Sprite("disc", 64, 64).paint(shape_shade(
        lambda x, y: math.hypot(x - 32, y - 32) - 30.5, "#ffffff", "#e6e6e6", 64)))
    add(Sprite("heart", 56, 56).paint(shape_shade(
        lambda x, y: heart_distance(x - 28, y - 28, 52), "#ff8aa1", "#cf3559", 56)))
    add(Sprite("gem", 96, 96).paint(gem_shade(96)))
    add(Sprite("gem_small", 56, 56).paint(gem_shade(56)))
    # A soft round glow behind rewards.
    add(Sprite("glow", 128, 128).paint(glow_shade(128, "#fff4c2")))
    # Plain white, for dimming and flat colour fills.
    add(Sprite("white", 8, 8).paint(lambda px, py: (1.0, 1.0, 1.0, 1.0)))
    return sprites


def pack(sprites, size):
    """Shelf packing, tallest first; returns the height used."""
    x = y = PADDING
    shelf_h = 0
    for s in sorted(sprites, key=lambda s: (-s.h, s.name)):
        if x + s.w + PADDING > size:
            y += shelf_h + PADDING
            x, shelf_h = PADDING, 0
        s.x, s.y = x, y
        x += s.w + PADDING
        shelf_h = max(shelf_h, s.h)
    return (y + shelf_h + PADDING + 7) // 8 * 8


def write_png(path, width, height, rgba_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    previous = bytes(width * 4)
    for row in rgba_rows:
        # Filter "up": each byte minus the one above, which packs smooth gradients well.
        raw.append(2)
        raw.extend((row[i] - previous[i]) & 0xFF for i in range(len(row)))
        previous = row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "Atlas")
    os.makedirs(out, exist_ok=True)
    sprites = make_sprites()
    height = pack(sprites, ATLAS_WIDTH)

    picture = [bytearray(ATLAS_WIDTH * 4) for _ in range(height)]
    for s in sprites:
        for py in range(s.h):
            row = picture[s.y + py]
            for px in range(s.w):
                r, g, b, a = s.pixels[py * s.w + px]
                i = (s.x + px) * 4
                row[i:i + 4] = bytes(int(round(clamp01(c) * 255)) for c in (r, g, b, a))
    write_png(os.path.join(out, "Sample.png"), ATLAS_WIDTH, height, [bytes(r) for r in picture])

    entries = {}
    for s in sorted(sprites, key=lambda s: s.name):
        e = {"x": s.x, "y": s.y, "w": s.w, "h": s.h}
        if s.border:
            e["border"] = s.border
        entries[s.name] = e
    # One line per sprite keeps the file short and its diffs readable.
    lines = ['    "%s": %s' % (name, json.dumps(e)) for name, e in entries.items()]
    with open(os.path.join(out, "Sample.json"), "w") as f:
        f.write('{\n  "image": "Sample.png",\n  "sprites": {\n' + ",\n".join(lines) + "\n  }\n}\n")
    print("wrote %d sprites to %s" % (len(sprites), os.path.normpath(out)))


if __name__ == "__main__":
    main()
