#!/usr/bin/env python3
"""Makes the sample video clip Video/vd_lantern_flight.mp4: a glowing paper lantern drifting up
from the rooftops of a harbour town into a dark blue night sky with twinkling stars.

    tools/video/make_video.py [--out RESOURCES_FOLDER]

Every frame is drawn here with the standard library (shapes evaluated per pixel with a one-pixel
soft edge) and piped as raw RGB to the ffmpeg program, which encodes H.264 (libx264, yuv420p,
BT.709 tagged) in an MP4 with its index at the front. Fixed seeds: the same frames every run.
"""

import argparse
import math
import multiprocessing
import os
import random
import subprocess

WIDTH, HEIGHT = 720, 1280
FPS = 30
SECONDS = 3.5
FRAMES = int(SECONDS * FPS)
SEED = 4242

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources"))


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else (hi if v > hi else v)


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def rgb(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


# ==== the still background: sky and rooftops =======================================================

SKY = [(0.0, rgb("#050818")), (0.45, rgb("#0d1638")), (0.8, rgb("#1b2556")), (1.0, rgb("#3a3462"))]
ROOF = rgb("#080a17")
WINDOW = rgb("#f5b860")


def sky_colour(y):
    t = y / (HEIGHT - 1)
    for (t0, c0), (t1, c1) in zip(SKY, SKY[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0))
    return SKY[-1][1]


def skyline(rng):
    """Rooftops along the bottom: (x0, x1, wall top, roof peak height), and windows in rows on
    each wall, some of them lit: (x, y, width, height, light)."""
    houses = []
    windows = []
    x = -20
    while x < WIDTH + 20:
        w = rng.randint(70, 130)
        top = HEIGHT - rng.randint(90, 190)
        peak = rng.randint(18, 46) if rng.random() < 0.7 else 0
        houses.append((x, x + w, top, peak))
        columns = max(1, (w - 16) // 30)
        margin = (w - columns * 30) // 2 + 9
        for row in range(2):
            for col in range(columns):
                if rng.random() < 0.45:
                    light = 0.55 + 0.45 * rng.random()
                    windows.append((x + margin + col * 30, top + 18 + row * 34, 11, 15, light, (x, x + w)))
        x += w - rng.randint(0, 8)
    return houses, windows


def roof_top(x, houses):
    """The highest roof edge over column x (a float y); HEIGHT when none."""
    best = float(HEIGHT)
    for x0, x1, top, peak in houses:
        if x0 <= x < x1:
            centre = (x0 + x1) / 2.0
            half = (x1 - x0) / 2.0
            edge = top - peak * (1.0 - abs(x - centre) / half) if peak else top
            best = min(best, edge)
    return best


def background(rng):
    """The still picture as a list of rows of float RGB (the frames add stars and light to it)."""
    houses, windows = skyline(rng)
    rows = []
    tops = [roof_top(x + 0.5, houses) for x in range(WIDTH)]
    # the haze follows a smoothed roof line, so it has no edges of its own
    span = 90
    horizon = [sum(tops[max(0, x - span):x + span]) / len(tops[max(0, x - span):x + span]) for x in range(WIDTH)]
    for y in range(HEIGHT):
        sky = sky_colour(y)
        row = []
        for x in range(WIDTH):
            cover = smoothstep(-0.5, 0.5, y + 0.5 - tops[x])
            # a faint haze of town light just above the rooftops
            haze = math.exp(-max(0.0, horizon[x] - y) / 110.0) * 0.10
            c = (sky[0] + haze * 0.9, sky[1] + haze * 0.55, sky[2] + haze * 0.35)
            row.append(mix(c, ROOF, cover))
        rows.append(row)
    for wx, wy, ww, wh, lit, (hx0, hx1) in windows:
        for y in range(wy, min(HEIGHT, wy + wh)):
            for x in range(max(0, wx, hx0), min(WIDTH, wx + ww, hx1)):
                if y > tops[x] + 3:
                    rows[y][x] = mix(rows[y][x], WINDOW, 0.85 * lit)
    return rows


def stars(rng, count=80):
    """(x, y, radius, brightness, twinkle rate, phase) of the stars of the upper sky."""
    out = []
    for _ in range(count):
        y = (rng.random() ** 1.4) * HEIGHT * 0.78
        out.append((rng.random() * WIDTH, y, 0.6 + 1.4 * rng.random() ** 3, 0.35 + 0.65 * rng.random(),
                    0.6 + 1.8 * rng.random(), rng.random() * 2.0 * math.pi))
    return out


# ==== the lantern ===================================================================================

PAPER_EDGE = rgb("#d9702c")
PAPER_CENTRE = rgb("#ffd98a")
RIM = rgb("#7a3a18")
FLAME = rgb("#fff6d0")
GLOW = rgb("#ffae55")

BODY_TOP, BODY_BOTTOM = -72.0, 66.0  # the paper, relative to the lantern's centre (scale 1)
HALF_TOP, HALF_BOTTOM = 58.0, 42.0  # half widths at the top and at the bottom


def lantern_pixel(u, v, px):
    """Colour and coverage of the lantern at (u, v) in its own frame; `px` is one screen pixel in
    lantern units (the width of the soft edge)."""
    t = (v - BODY_TOP) / (BODY_BOTTOM - BODY_TOP)
    half = HALF_TOP + (HALF_BOTTOM - HALF_TOP) * t
    # top corners rounded: the half width narrows over the top 14 units
    if v < BODY_TOP + 14.0:
        k = (BODY_TOP + 14.0 - v) / 14.0
        half -= 14.0 * (1.0 - math.sqrt(max(0.0, 1.0 - k * k)))
    inside = min(half - abs(u), v - BODY_TOP, BODY_BOTTOM + 6.0 - v)
    cover = smoothstep(-px * 0.5, px * 0.5, inside)
    if cover <= 0.0:
        return None, 0.0
    across = clamp(abs(u) / max(half, 1.0))
    colour = mix(PAPER_CENTRE, PAPER_EDGE, across ** 1.6)
    light = 0.72 + 0.4 * clamp(t)
    # the bamboo ribs: two faint darker lines and a band near the top
    rib = min(abs(abs(u) - half * 0.5), abs(v - (BODY_TOP + 16.0)))
    light *= 1.0 - 0.18 * (1.0 - smoothstep(0.0, 2.5 + px, rib))
    colour = (colour[0] * light, colour[1] * light, colour[2] * light)
    if v > BODY_BOTTOM:  # the rim of the opening
        colour = RIM
    # the flame seen through the paper near the opening
    fx, fy = u / 16.0, (v - (BODY_BOTTOM - 16.0)) / 12.0
    flame = math.exp(-(fx * fx + fy * fy) * 1.6)
    colour = mix(colour, FLAME, clamp(flame))
    return colour, cover


# A far glow that falls off smoothly: table by squared distance in glow radii.
GLOW_STEPS = 1024
GLOW_REACH = 3.0  # radii drawn
GLOW_TABLE = [0.55 * math.exp(-((i / GLOW_STEPS) * GLOW_REACH ** 2) * 1.2) +
              0.45 / (1.0 + (i / GLOW_STEPS) * GLOW_REACH ** 2 * 3.0) - 0.45 / (1.0 + GLOW_REACH ** 2 * 3.0)
              for i in range(GLOW_STEPS + 1)]


def add_glow(rows, cx, cy, radius, strength, colour):
    reach = radius * GLOW_REACH
    y0, y1 = max(0, int(cy - reach)), min(HEIGHT, int(cy + reach) + 1)
    x0, x1 = max(0, int(cx - reach)), min(WIDTH, int(cx + reach) + 1)
    inv = GLOW_STEPS / (reach * reach)
    table = GLOW_TABLE
    top = GLOW_STEPS
    gr, gg, gb = colour[0] * strength, colour[1] * strength, colour[2] * strength
    for y in range(y0, y1):
        row = rows[y]
        dy2 = (y + 0.5 - cy) ** 2
        for x in range(x0, x1):
            i = int(((x + 0.5 - cx) ** 2 + dy2) * inv)
            if i >= top:
                continue
            g = table[i]
            r, gn, b = row[x]
            # screen blend: light adds, never past white
            row[x] = (r + gr * g * (1.0 - r), gn + gg * g * (1.0 - gn), b + gb * g * (1.0 - b))


def draw_lantern(rows, cx, cy, size, tilt):
    cos_t, sin_t = math.cos(tilt), math.sin(tilt)
    px = 1.0 / size
    reach = 80.0 * size
    y0, y1 = max(0, int(cy - reach)), min(HEIGHT, int(cy + reach) + 1)
    x0, x1 = max(0, int(cx - reach)), min(WIDTH, int(cx + reach) + 1)
    for y in range(y0, y1):
        row = rows[y]
        dy = (y + 0.5 - cy) / size
        for x in range(x0, x1):
            dx = (x + 0.5 - cx) / size
            u = dx * cos_t + dy * sin_t
            v = -dx * sin_t + dy * cos_t
            colour, cover = lantern_pixel(u, v, px)
            if cover > 0.0:
                row[x] = mix(row[x], colour, cover)


def draw_star(rows, sx, sy, radius, level):
    reach = radius * 2.5
    for y in range(max(0, int(sy - reach)), min(HEIGHT, int(sy + reach) + 1)):
        row = rows[y]
        for x in range(max(0, int(sx - reach)), min(WIDTH, int(sx + reach) + 1)):
            d2 = ((x + 0.5 - sx) ** 2 + (y + 0.5 - sy) ** 2) / (radius * radius)
            g = level * math.exp(-d2 * 1.8)
            if g > 0.003:
                r, gn, b = row[x]
                row[x] = (r + g * (1.0 - r), gn + g * (1.0 - gn), b + 0.9 * g * (1.0 - b))


# ==== frames ========================================================================================

_SCENE = {}


def scene():
    """The still parts, made once per process from the fixed seed."""
    if not _SCENE:
        rng = random.Random(SEED)
        _SCENE["background"] = background(rng)
        _SCENE["stars"] = stars(rng)
        _SCENE["far"] = [(rng.uniform(80, WIDTH - 80), rng.uniform(200, 620), rng.uniform(0.8, 1.4),
                          rng.random() * 6.0) for _ in range(3)]
        _SCENE["dither"] = [rng.random() for _ in range(4096)]
    return _SCENE


def ease(t):
    return t * t * (3.0 - 2.0 * t)


def frame(index):
    """The frame `index` as raw RGB bytes."""
    s = scene()
    t = index / FPS
    u = index / (FRAMES - 1)
    rows = [list(r) for r in s["background"]]
    for sx, sy, radius, level, rate, phase in s["stars"]:
        twinkle = 0.65 + 0.35 * math.sin(2.0 * math.pi * rate * t + phase)
        draw_star(rows, sx, sy, radius, level * twinkle)
    # far lanterns already high up: small warm points rising slowly
    for fx, fy, size, phase in s["far"]:
        y = fy - 14.0 * t
        x = fx + 4.0 * math.sin(t * 1.3 + phase)
        add_glow(rows, x, y, 9.0 * size, 0.55, GLOW)
        draw_star(rows, x, y, 1.6 * size, 0.9)
    # the lantern: rising from the rooftops, drifting away (smaller), swaying
    rise = 0.35 * u + 0.65 * ease(u)
    cx = 392.0 - 70.0 * rise + 20.0 * math.sin(2.0 * math.pi * t / 2.4)
    cy = 1060.0 - 640.0 * rise
    size = 1.0 - 0.42 * rise
    tilt = 0.06 * math.sin(2.0 * math.pi * t / 2.4 + 0.9)
    flicker = 0.88 + 0.08 * math.sin(2.0 * math.pi * 5.3 * t) + 0.04 * math.sin(2.0 * math.pi * 11.7 * t + 1.0)
    add_glow(rows, cx, cy + 10.0 * size, 120.0 * size, 0.85 * flicker, GLOW)
    draw_lantern(rows, cx, cy, size, tilt)
    out = bytearray(WIDTH * HEIGHT * 3)
    dither = s["dither"]
    i = 0
    for y, row in enumerate(rows):
        for x, (r, g, b) in enumerate(row):
            d = dither[(x * 7 + y * 131) & 4095] - 0.5  # a fixed +-half-step dither against banding
            out[i] = min(255, max(0, int(r * 255.0 + 0.5 + d)))
            out[i + 1] = min(255, max(0, int(g * 255.0 + 0.5 + d)))
            out[i + 2] = min(255, max(0, int(b * 255.0 + 0.5 + d)))
            i += 3
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=DEFAULT_OUT, help="the resources folder")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1), help="frames drawn at once")
    args = parser.parse_args()
    path = os.path.join(args.out, "Video", "vd_lantern_flight.mp4")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    cmd = ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "%dx%d" % (WIDTH, HEIGHT),
           "-r", str(FPS), "-i", "-",
           "-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
           "-c:v", "libx264", "-preset", "slow", "-crf", "20", "-tune", "animation", "-g", str(FPS * 2),
           # Main profile at level 3.1: a 720x1280 clip then keeps at most three reference frames,
           # which bounds what a decoder holds while it plays.
           "-profile:v", "main", "-level", "3.1",
           "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
           "-movflags", "+faststart", "-map_metadata", "-1", "-fflags", "+bitexact", "-an", path]
    encoder = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    with multiprocessing.Pool(max(1, args.jobs)) as pool:
        for data in pool.imap(frame, range(FRAMES)):
            encoder.stdin.write(data)
    encoder.stdin.close()
    if encoder.wait() != 0:
        raise SystemExit("ffmpeg failed")
    print(os.path.relpath(path, args.out), os.path.getsize(path), "bytes")


if __name__ == "__main__":
    main()
