// ArtScenes.h: the groups of sample pictures the generator draws, and the motifs they share.
//
// Each Make* function draws one group and saves it through the Output, at the resource paths the
// game reads in built-in-resource mode:
//   backgrounds    Textures/BG/*              (720 by 1280; bg_clocktower 640 by 1600)
//   characters     Textures/Character/Char_{1..6}/ body_, face_, eyes_, mouth_ pictures,
//                  face chips (Textures/FaceChip/{n} and the atlas "FaceChip")
//   illustrations  Textures/Illust/*          (stills 720 by 1280, cut-scenes 600 by 400)
//   ui             atlases "Story", "Item", "Emotion"; Textures/Logo/quillmoth_logo;
//                  Textures/Particle/rain_drop
//   effects        Textures/ScreenEffect/*
// Thread rule: single-threaded tool.
#pragma once

#include "ArtCanvas.h"
#include "ArtOutput.h"

namespace Quillmoth::Art {

void MakeBackgrounds(Output& out);
void MakeCharacters(Output& out);
void MakeIllustrations(Output& out);
void MakeStoryUi(Output& out);
void MakeScreenEffects(Output& out);

// ---- motifs shared by several groups (ArtMotifs.cpp)

// A vertical sky gradient over the whole picture.
void PaintSky(Image& img, const Stops& stops);
// Small soft stars scattered over the band y0..y1, brighter ones with a glow.
void PaintStars(Image& img, Rng& rng, int count, float y0, float y1);
// A lantern of the shop: a rounded glass body in a dark frame with a cap and a ring; `lit` adds a
// warm flame and glow. (cx, cy) is the glass centre, `s` the scale (1: 60 pixels tall glass).
void PaintLantern(Image& img, V2 c, float s, Col frame, Col glass, bool lit);
// A row of house fronts along the baseline: gables, chimneys and windows (lit ones warm).
struct TownStyle {
    Col wall;          // house colour
    Col roof;          // roof colour
    Col window;        // unlit window colour
    Col lit;           // lit window colour
    float litShare;    // share of windows lit, 0..1
    float minH, maxH;  // house heights
    float minW, maxW;  // house widths
};
void PaintTown(Image& img, Rng& rng, float baseline, float x0, float x1, const TownStyle& style);
// A soft cloud made of overlapping discs, `w` wide at (cx, cy).
void PaintCloud(Image& img, V2 c, float w, Col top, Col bottom, float opacity);
// A street lamp on a post from `foot` upwards, `h` tall, with a glow when lit.
void PaintStreetLamp(Image& img, V2 foot, float h, Col post, bool lit);
// Water between y0 and the picture's bottom: a gradient with soft horizontal ripples, and the
// reflection of a light column at x = lightX (none when lightX < 0).
void PaintWater(Image& img, Rng& rng, float y0, Col top, Col bottom, Col ripple, float lightX, Col light);
// A gentle darkening towards the picture's edges.
void PaintVignette(Image& img, float strength);

}  // namespace Quillmoth::Art
