// The story characters (Textures/Character/Char_{code}/) and their face chips.
//
// Geometry, fixed by the character slot template (Prefabs/UI/Story/UICharacterSlot) and by the way
// the slot paints a face into a body:
//   - a body picture is 600 by 1200 and hangs from its top centre; the face group sits 230 pixels
//     below the top, the eye group 14 above the face group and the mouth group 42 below it;
//   - a face picture is 240 by 240 (even sizes, so it lands on whole pixels); painted with the
//     offset (0, -230) its top-left corner falls on body pixel (180, 110), its centre on (300, 230);
//   - eye frames (200 by 80) and mouth frames (80 by 48) are centred on their groups, so they cover
//     face pixels (20..220, 66..146) and (80..160, 138..186);
//   - the moth spirit (code 6) has a 480 by 560 body moved down on screen by the template; its face
//     still sits 230 below its body's top.
// Faces hold only the features (eyes, brows, nose, mouth, blush) over transparent pixels; the skin
// is the body's. Eye and mouth frames open with a patch of flat skin that hides the painted eyes or
// mouth, so the blink and the talk show over any face; faces keep their skin flat where the
// patches go, and keep brows, blush and hair out of the patch areas.
// Eye frames: 1 open, 2 half-closed, 3 closed. Mouth frames: 1 closed, 2 half open, 3 open.
// Faces: 1 calm, 2 smile, 3 surprised, 4 sad.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ArtScenes.h"

namespace Quillmoth::Art {

namespace {

constexpr float kBodyW = 600;
constexpr float kAxis = 300;            // body centre line
constexpr int kFaceTop = 110;           // body row of face row 0 (230 - 240 / 2)
constexpr float kEyeY = 112;            // eye centres in face pixels
constexpr float kEyeDX = 44;            // eye centres left and right of the face centre
constexpr float kMouthY = 162;          // mouth centre in face pixels
constexpr V2 kEyesFrameOrigin{20, 66};  // face pixel of eye-frame pixel (0, 0)
constexpr V2 kMouthFrameOrigin{80, 138};

enum class Expr { Calm, Smile, Surprised, Sad };

struct Look {
    int code;
    Col skin;       // flat skin of the face and hands
    Col skinShade;  // neck under the chin, inner ears
    Col hair, hairShade, hairLight;
    Col eye;   // iris
    Col line;  // outlines
    Col blush;
    float eyeRx;  // eye opening half width
    float eyeRy;  // eye opening half height
    bool glasses;
    bool male;
};

Look LookOf(int code) {
    switch (code) {
        case 1:  // the heroine: chestnut bob, rose palette
            return {1,
                    Hex("#fde6d8"),
                    Hex("#eec0ae"),
                    Hex("#8e4e34"),
                    Hex("#62301f"),
                    Hex("#c98660"),
                    Hex("#b2566e"),
                    Hex("#4a2630"),
                    Hex("#f49aa6"),
                    22,
                    26,
                    false,
                    false};
        case 2:  // Ren: dark teal hair, quiet
            return {2,
                    Hex("#f8e0d2"),
                    Hex("#e2baa8"),
                    Hex("#1f5456"),
                    Hex("#123638"),
                    Hex("#4f8e8c"),
                    Hex("#2c8a86"),
                    Hex("#16292e"),
                    Hex("#eea0a0"),
                    21,
                    21,
                    false,
                    true};
        case 3:  // Dorian: messy amber hair, cheerful
            return {3,
                    Hex("#f7d9c0"),
                    Hex("#e6b796"),
                    Hex("#d88a2e"),
                    Hex("#9a5518"),
                    Hex("#f6c46a"),
                    Hex("#c6781c"),
                    Hex("#4a2a14"),
                    Hex("#f0a08a"),
                    21,
                    24,
                    false,
                    true};
        case 4:  // Mika: long violet hair, round glasses
            return {4,
                    Hex("#fbe6dc"),
                    Hex("#ecc2b4"),
                    Hex("#5a3a8c"),
                    Hex("#3c2466"),
                    Hex("#9a7ac8"),
                    Hex("#7a5ab8"),
                    Hex("#2e2244"),
                    Hex("#f2a2b8"),
                    21,
                    25,
                    true,
                    false};
        case 5:  // Sasha: short navy hair, sailor
            return {5,
                    Hex("#edc6a6"),
                    Hex("#d6a482"),
                    Hex("#24305e"),
                    Hex("#151c3c"),
                    Hex("#4e5e98"),
                    Hex("#3a62a8"),
                    Hex("#1a1e34"),
                    Hex("#e29a88"),
                    21,
                    22,
                    false,
                    true};
        default:  // Lumi: the moth spirit, pale gold
            return {6,
                    Hex("#fff4da"),
                    Hex("#f2dcae"),
                    Hex("#fff4da"),
                    Hex("#e8c98a"),
                    Hex("#ffffff"),
                    Hex("#2a2030"),
                    Hex("#6a5030"),
                    Hex("#ffb0a0"),
                    19,
                    22,
                    false,
                    false};
    }
}

// ---- drawing helpers -------------------------------------------------------------------------------

// A part with an outline: the outline is the shape grown by `line` pixels, painted first.
void Part(Image& img, const Shape& s, const PaintFn& paint, Col line, float width = 3.0f) {
    if (width > 0) img.Fill(Grow(s, width), line);
    img.Fill(s, paint);
}
void Part(Image& img, const Shape& s, Col c, Col line, float width = 3.0f) {
    Part(img, s, Solid(c), line, width);
}

// Cel shading: the part of the shape away from a light at the top left.
void Shade(Image& img, const Shape& s, Col c, V2 by = {-16, -10}, float opacity = 1.0f) {
    img.Fill(Cut(s, Move(s, by)), c, 0.0f, Blend::Normal, opacity);
}

// A closed outline symmetric about the body's centre line, from the right half given top to bottom.
std::vector<V2> Sym(const std::vector<V2>& right) {
    std::vector<V2> pts = right;
    for (auto it = right.rbegin(); it != right.rend(); ++it) {
        if (std::abs(it->x - kAxis) < 0.01f) continue;  // points on the axis appear once
        pts.push_back({2 * kAxis - it->x, it->y});
    }
    return pts;
}

// ---- faces -----------------------------------------------------------------------------------------

// The head's skin: an egg with the chin at 309 and the cheeks at 210..390.
Shape HeadShape() {
    return Blob(Sym(
        {{300, 124}, {354, 134}, {386, 170}, {390, 218}, {381, 258}, {353, 290}, {322, 305}, {300, 309}}));
}

// One eye at `c` (any picture), open by `open` (1 open, 0.45 half, 0 closed).
void PaintEye(Image& img, V2 c, const Look& k, float open, bool right, Expr expr) {
    const float rx = k.eyeRx, ry = k.eyeRy;
    const float side = right ? 1.0f : -1.0f;
    if (open <= 0.01f) {
        // Closed: a lash line bowing downwards, with a small flick at the outer corner.
        img.Fill(Curve({{c.x - rx - 1, c.y + 2}, {c.x, c.y + 9}, {c.x + rx + 1, c.y + 2}}, 4.0f), k.line);
        img.Fill(Curve({{c.x + side * (rx - 1), c.y + 3}, {c.x + side * (rx + 6), c.y - 2}}, 2.6f), k.line);
        return;
    }
    const Shape white = Ellipse({c.x, c.y + 1}, rx, ry);
    // The upper lid comes down to lidY.
    const float lidY = c.y - ry + 1 + (1.0f - open) * ry * 1.15f;
    const Shape opening = Clip(white, Rect({c.x - rx - 4, lidY, c.x + rx + 4, c.y + ry + 4}));
    img.Fill(opening, Hex("#fffaf6"));
    // Iris with a darker top, the pupil and two glints.
    float irisRy = ry * 0.86f, irisRx = rx * 0.8f;
    if (expr == Expr::Surprised) irisRx *= 0.82f, irisRy *= 0.8f;
    const V2 ic{c.x, c.y + 3};
    const Shape iris = Clip(Ellipse(ic, irisRx, irisRy), opening);
    img.Fill(iris, Linear({0, ic.y - irisRy}, {0, ic.y + irisRy},
                          {{0.0f, Darker(k.eye, 0.55f)}, {0.5f, k.eye}, {1.0f, Lighter(k.eye, 0.45f)}}));
    img.Fill(Clip(Ellipse({ic.x, ic.y - 1}, irisRx * 0.45f, irisRy * 0.48f), opening), Darker(k.eye, 0.7f));
    img.Fill(Clip(Hollow(Ellipse(ic, irisRx, irisRy), 1.6f), opening), Darker(k.eye, 0.6f));
    if (open > 0.6f) {
        img.Fill(Circle({ic.x - irisRx * 0.35f, ic.y - irisRy * 0.45f}, irisRx * 0.34f), Hex("#ffffff"));
        img.Fill(Circle({ic.x + irisRx * 0.4f, ic.y + irisRy * 0.45f}, irisRx * 0.16f),
                 WithAlpha(Hex("#ffffff"), 0.85f));
    } else {
        img.Fill(Clip(Circle({ic.x - irisRx * 0.3f, lidY + 5}, irisRx * 0.22f), opening), Hex("#ffffff"));
    }
    // Upper lash along the lid, thicker towards the outer corner; a short lower lash.
    std::vector<V2> lash;
    for (int i = 0; i <= 12; ++i) {
        const float t = static_cast<float>(i) / 12.0f;
        const float x = c.x - rx - 2 + t * (2 * rx + 4);
        const float u = (x - c.x) / (rx + 2);
        const float arc = std::sqrt(std::max(0.0f, 1.0f - u * u));
        const float y =
            open >= 0.99f ? c.y + 1 - ry * arc + 1 : std::max(lidY, c.y + 1 - ry * arc + 1) - 0.5f;
        lash.push_back({x, y});
    }
    img.Fill(Stroke(lash, open >= 0.99f ? 4.5f : 4.0f), k.line);
    if (!k.glasses) {
        // A flick at the outer corner (the rims of glasses take its place).
        const V2 outer = right ? lash.back() : lash.front();
        img.Fill(Curve({outer, {outer.x + side * 5, outer.y - 3}, {outer.x + side * 8, outer.y - 7}}, 3.0f),
                 k.line);
    }
    img.Fill(Curve({{c.x - rx * 0.5f + side * 3, c.y + ry + 1.5f}, {c.x + side * rx * 0.5f, c.y + ry + 0.5f}},
                   1.8f),
             WithAlpha(k.line, 0.6f));
}

// Brows above the eyes: straight and calm, lifted for a smile or surprise, raised inside when sad.
void PaintBrows(Image& img, V2 faceCentre, const Look& k, Expr expr) {
    const Col brow = Mix(k.hairShade, k.line, 0.5f);
    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        const float cx = faceCentre.x + s * kEyeDX;
        float inner = 0, outer = 0, lift = 0;
        switch (expr) {
            case Expr::Calm:
                inner = 0;
                outer = 2;
                lift = 0;
                break;
            case Expr::Smile:
                inner = -2;
                outer = 0;
                lift = -3;
                break;
            case Expr::Surprised:
                inner = -6;
                outer = -4;
                lift = -8;
                break;
            case Expr::Sad:
                inner = -7;
                outer = 4;
                lift = 0;
                break;
        }
        const float y = faceCentre.y + kEyeY - 120 - 44 + lift;  // above the eye patches
        const V2 a{cx - s * 16, y + 4 + inner};
        const V2 m{cx + s * 2, y - 2 + (inner + outer) * 0.4f};
        const V2 b{cx + s * 19, y + 3 + outer};
        img.Fill(Curve({a, m, b}, k.male ? 5.0f : 3.8f), brow);
    }
}

void PaintMouth(Image& img, V2 m, const Look& k, Expr expr) {
    const Col lip = Darker(Mix(k.line, Hex("#c0505a"), 0.55f), 0.1f);
    switch (expr) {
        case Expr::Calm:
            img.Fill(Curve({{m.x - 9, m.y - 1}, {m.x, m.y + 2}, {m.x + 9, m.y - 1}}, 2.4f), lip);
            break;
        case Expr::Smile: {
            const Shape open =
                Clip(Ellipse({m.x, m.y - 4}, 14, 13), Rect({m.x - 16, m.y - 4, m.x + 16, m.y + 12}));
            img.Fill(Grow(open, 1.2f), lip);
            img.Fill(open, Hex("#8a2a3a"));
            img.Fill(Clip(Ellipse({m.x, m.y + 9}, 9, 6), open), Hex("#f08a96"));
            break;
        }
        case Expr::Surprised:
            img.Fill(Ellipse({m.x, m.y + 2}, 6.5f, 8), lip);
            img.Fill(Ellipse({m.x, m.y + 2.5f}, 4.5f, 6), Hex("#8a2a3a"));
            break;
        case Expr::Sad:
            img.Fill(
                Curve({{m.x - 9, m.y + 3}, {m.x - 3, m.y - 1}, {m.x + 3, m.y - 1}, {m.x + 9, m.y + 3}}, 2.4f),
                lip);
            break;
    }
}

// Inner radius of the rims of the glasses, in face pixels (the eye patches stay inside them).
constexpr float kGlassesRim = 33.0f;

// Round glasses: rims larger than the eye patches, so a blink never covers them.
const Col kLensTint = WithAlpha(Hex("#e8f0ff"), 0.12f);  // the glass over the skin

// A glint across the upper lens, inside the eye patch: faces and eye frames both draw it, so a
// blink keeps it.
void PaintLensGlint(Image& img, V2 lensCentre, float side) {
    const V2 c = lensCentre;
    img.Fill(Capsule({c.x - side * 4, c.y - 22}, {c.x - side * 14, c.y - 12}, 1.6f),
             WithAlpha(Hex("#ffffff"), 0.55f));
}

void PaintGlasses(Image& img, V2 faceCentre) {
    const Col rim = Hex("#5a3a2a");
    for (int side : {-1, 1}) {
        const V2 c{faceCentre.x + side * kEyeDX, faceCentre.y + kEyeY - 120 + 1};
        img.Fill(Circle(c, kGlassesRim + 1), kLensTint);
        img.Fill(Ring(c, kGlassesRim + 2, 3.2f), rim);
        PaintLensGlint(img, c, static_cast<float>(side));
    }
    img.Fill(Curve({{faceCentre.x - 10, faceCentre.y - 12},
                    {faceCentre.x, faceCentre.y - 16},
                    {faceCentre.x + 10, faceCentre.y - 12}},
                   3.0f),
             rim);
}

Image PaintFace(const Look& k, Expr expr) {
    Image img(240, 240);
    const V2 centre{120, 120};
    const float open = 1.0f;
    if (k.code == 6) {
        // The moth spirit: big glossy eyes, a tiny mouth, rosy cheeks.
        for (int side : {-1, 1}) {
            const V2 c{centre.x + side * kEyeDX, kEyeY};
            const float ry = expr == Expr::Surprised ? k.eyeRy + 2 : k.eyeRy;
            img.Fill(Ellipse({c.x, c.y + 2}, k.eyeRx, ry),
                     Radial({c.x - 4, c.y - 4}, k.eyeRx * 1.6f, ry * 1.6f,
                            {{0, Hex("#4a3a58")}, {1, Hex("#120c18")}}));
            img.Fill(Circle({c.x - 6, c.y - 7}, 6), Hex("#ffffff"));
            img.Fill(Circle({c.x + 6, c.y + 8}, 2.6f), WithAlpha(Hex("#fff0c0"), 0.9f));
            if (expr == Expr::Smile) {
                // Happy: the lower part of the eye is hidden by the raised cheek.
                img.Fill(Ellipse({c.x, c.y + ry + 10}, k.eyeRx + 4, 12), k.skin);
            }
            if (expr == Expr::Sad) {
                img.Fill(Curve({{c.x - side * 14, c.y - ry - 14}, {c.x + side * 10, c.y - ry - 9}}, 3.0f),
                         k.line);
            }
        }
        const V2 m{centre.x, kMouthY};
        const Col lip = Hex("#8a4a3a");
        if (expr == Expr::Surprised) {
            img.Fill(Ellipse({m.x, m.y + 1}, 4, 5), lip);
        } else if (expr == Expr::Sad) {
            img.Fill(Curve({{m.x - 6, m.y + 2}, {m.x, m.y - 1}, {m.x + 6, m.y + 2}}, 2.2f), lip);
        } else {
            img.Fill(Curve({{m.x - 7, m.y - 1}, {m.x - 3.5f, m.y + 2.5f}, {m.x, m.y}}, 2.2f), lip);
            img.Fill(Curve({{m.x, m.y}, {m.x + 3.5f, m.y + 2.5f}, {m.x + 7, m.y - 1}}, 2.2f), lip);
        }
        for (int side : {-1, 1}) {
            img.Fill(Ellipse({centre.x + side * 64, 156}, 13, 7),
                     WithAlpha(k.blush, expr == Expr::Smile ? 0.6f : 0.4f), 4.0f);
        }
        return img;
    }
    PaintBrows(img, centre, k, expr);
    for (int side : {-1, 1})
        PaintEye(img, {centre.x + side * kEyeDX, kEyeY}, k, open, side > 0, expr);
    // Blush under the eyes, outside the eye and mouth patches.
    const float blush = expr == Expr::Smile ? 0.5f : (expr == Expr::Sad ? 0.18f : 0.3f);
    for (int side : {-1, 1}) {
        img.Fill(Ellipse({centre.x + side * 60, 157}, 17, 7), WithAlpha(k.blush, blush), 4.0f);
        if (expr == Expr::Smile) {
            for (int i = -1; i <= 1; ++i) {
                const float x = centre.x + side * 60 + i * 8;
                img.Fill(Capsule({x + 2, 153}, {x - 2, 160}, 1.0f), WithAlpha(Darker(k.blush, 0.2f), 0.6f));
            }
        }
    }
    // Nose: a small soft tick.
    img.Fill(Curve({{centre.x + 1, 133}, {centre.x + 3, 138}, {centre.x - 1, 140}}, 2.0f),
             WithAlpha(k.skinShade, 0.9f));
    PaintMouth(img, {centre.x, kMouthY}, k, expr);
    if (expr == Expr::Sad) {
        // A shine of a tear at the lower lid of one eye, below the patch.
        img.Fill(Ellipse({centre.x + kEyeDX + 10, 150}, 3, 4.5f), WithAlpha(Hex("#bfe4ff"), 0.9f));
    }
    if (k.glasses) PaintGlasses(img, centre);
    return img;
}

// An eye frame: the skin patches over both eyes, then the eyes at that openness.
Image PaintEyesFrame(const Look& k, int frame) {
    Image img(200, 80);
    const float open = frame == 1 ? 1.0f : (frame == 2 ? 0.45f : 0.0f);
    for (int side : {-1, 1}) {
        const V2 c{120 + side * kEyeDX - kEyesFrameOrigin.x, kEyeY - kEyesFrameOrigin.y};
        // The patch covers the lashes and the corner flick of the painted eye, and stays inside the
        // rims of glasses and below the brows.
        const float rx = k.glasses ? std::min(k.eyeRx + 8, kGlassesRim - 3) : k.eyeRx + 13;
        const float ry = std::min(k.eyeRy + 6, 31.0f);
        // Behind glasses the skin is seen through the lens.
        const Col skin = k.glasses ? Mix(k.skin, WithAlpha(kLensTint, 1), kLensTint.a) : k.skin;
        img.Fill(Ellipse({c.x + side * 2, c.y + 1}, rx, ry), skin, 1.5f);
        if (k.code == 6) {
            if (open >= 0.99f) {
                img.Fill(Ellipse({c.x, c.y + 2}, k.eyeRx, k.eyeRy),
                         Radial({c.x - 4, c.y - 4}, k.eyeRx * 1.6f, k.eyeRy * 1.6f,
                                {{0, Hex("#4a3a58")}, {1, Hex("#120c18")}}));
                img.Fill(Circle({c.x - 6, c.y - 7}, 6), Hex("#ffffff"));
            } else if (open > 0.0f) {
                const Shape half = Clip(Ellipse({c.x, c.y + 2}, k.eyeRx, k.eyeRy),
                                        Rect({c.x - 30, c.y, c.x + 30, c.y + 40}));
                img.Fill(half, Hex("#1a1222"));
                img.Fill(Capsule({c.x - k.eyeRx, c.y}, {c.x + k.eyeRx, c.y}, 2.0f), k.line);
            } else {
                img.Fill(Curve({{c.x - k.eyeRx, c.y + 2}, {c.x, c.y + 8}, {c.x + k.eyeRx, c.y + 2}}, 3.5f),
                         k.line);
            }
            continue;
        }
        PaintEye(img, c, k, open, side > 0, Expr::Calm);
        if (k.glasses) PaintLensGlint(img, {c.x, c.y + 1}, static_cast<float>(side));
    }
    return img;
}

// A mouth frame: a skin patch over the painted mouth, then the mouth at that opening.
Image PaintMouthFrame(const Look& k, int frame) {
    Image img(80, 48);
    const V2 m{120 - kMouthFrameOrigin.x, kMouthY - kMouthFrameOrigin.y};
    img.Fill(Ellipse(m, 34, 18), k.skin, 1.5f);
    const Col lip = Darker(Mix(k.line, Hex("#c0505a"), 0.55f), 0.1f);
    const float scale = k.code == 6 ? 0.7f : 1.0f;
    if (frame == 1) {
        img.Fill(Curve({{m.x - 8 * scale, m.y}, {m.x, m.y + 2}, {m.x + 8 * scale, m.y}}, 2.4f), lip);
        return img;
    }
    const float rx = (frame == 2 ? 7.5f : 10.0f) * scale, ry = (frame == 2 ? 4.5f : 8.0f) * scale;
    const Shape open = Ellipse({m.x, m.y + 1}, rx, ry);
    img.Fill(Grow(open, 1.2f), lip);
    img.Fill(open, Hex("#8a2a3a"));
    img.Fill(Clip(Ellipse({m.x, m.y + 1 + ry * 0.8f}, rx * 0.7f, ry * 0.6f), open), Hex("#f08a96"));
    return img;
}

// ---- hair ------------------------------------------------------------------------------------------

// The face's opening in the front hair: sides along the cheeks, the fringe's lower edge on top
// given as (x, y) points from left to right.
Shape FaceOpening(const std::vector<V2>& fringe, float sideX, float bottom = 460) {
    std::vector<V2> pts = fringe;
    pts.push_back({2 * kAxis - sideX + 2, fringe.back().y + 20});
    pts.push_back({2 * kAxis - sideX, 262});
    pts.push_back({2 * kAxis - sideX - 6, bottom});
    pts.push_back({sideX + 6, bottom});
    pts.push_back({sideX, 262});
    pts.push_back({sideX - 2, fringe.front().y + 20});
    return Polygon(pts);
}

// A fringe edge of `n` locks between x0 and x1: tips at tipY, roots at rootY (each may slope).
std::vector<V2> Locks(float x0, float x1, int n, float tipY0, float tipY1, float rootY0, float rootY1,
                      float lean = 0) {
    std::vector<V2> pts;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({MixF(x0, x1, t), MixF(rootY0, rootY1, t)});
        if (i < n) {
            const float tm = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            pts.push_back({MixF(x0, x1, tm) + lean, MixF(tipY0, tipY1, tm)});
        }
    }
    return SmoothPoints(pts, false, 4);
}

struct Hair {
    Shape back;   // behind the head and body (may be empty)
    Shape front;  // over the head
    bool hasBack = false;
};

void PaintHairPart(Image& img, const Shape& s, const Look& k, bool front) {
    Part(img, s, Linear({0, 100}, {0, 360}, k.hair, Darker(k.hair, 0.18f)), k.line, 3.0f);
    Shade(img, s, k.hairShade, {-18, -14}, 0.8f);
    if (front) {
        // The shine: a soft band across the crown.
        const Shape band = Clip(Ring({kAxis - 10, 250}, 112, 9), Rect({190, 100, 410, 175}));
        img.Fill(Clip(band, Grow(s, -4)), WithAlpha(k.hairLight, 0.75f), 1.0f);
    }
}

Hair HairOf(const Look& k) {
    Hair h;
    switch (k.code) {
        case 1: {  // chestnut bob: rounded volume to the chin, a soft fringe, locks framing the face
            h.hasBack = true;
            h.back = Blob(Sym({{300, 100},
                               {372, 114},
                               {414, 168},
                               {424, 240},
                               {418, 300},
                               {404, 346},
                               {376, 360},
                               {340, 350},
                               {300, 344}}));
            const Shape outer = Blob(Sym({{300, 98},
                                          {370, 110},
                                          {412, 164},
                                          {422, 236},
                                          {416, 296},
                                          {402, 338},
                                          {380, 352},
                                          {360, 340},
                                          {300, 330}}));
            std::vector<V2> fringe = Locks(222, 378, 5, 186, 184, 170, 172, 3);
            h.front = Cut(outer, FaceOpening(fringe, 214));
            break;
        }
        case 2: {  // Ren: short and neat, swept to one side, ears showing
            h.hasBack = true;
            h.back = Blob(
                Sym({{300, 102}, {364, 114}, {400, 160}, {406, 210}, {396, 246}, {370, 262}, {300, 266}}));
            const Shape outer = Blob(Sym({{300, 100},
                                          {364, 110},
                                          {402, 156},
                                          {410, 206},
                                          {404, 244},
                                          {394, 262},
                                          {386, 246},
                                          {376, 226},
                                          {300, 220}}));
            std::vector<V2> fringe = Locks(216, 386, 5, 186, 166, 158, 144, -10);
            h.front = Cut(outer, FaceOpening(fringe, 212, 300));
            break;
        }
        case 3: {  // Dorian: messy amber tufts
            h.hasBack = true;
            const V2 c{300, 196};
            const float tufts[][2] = {{-178, 112}, {-158, 132}, {-136, 126}, {-114, 142}, {-92, 132},
                                      {-70, 146},  {-48, 128},  {-26, 136},  {-4, 112},   {14, 104}};
            Shape hair = Circle(c, 98);
            for (const auto& t : tufts) {
                const float a = t[0] * 3.14159265f / 180.0f;
                const V2 dir{std::cos(a), std::sin(a)};
                hair = Union(hair, Taper(c + dir * 56, c + dir * t[1], 40, 5));
            }
            h.back = hair;
            const std::vector<V2> fringe = {{214, 204}, {228, 186}, {244, 160}, {260, 186},
                                            {280, 156}, {298, 184}, {318, 154}, {338, 186},
                                            {356, 160}, {372, 184}, {388, 204}};
            h.front = Cut(hair, FaceOpening(fringe, 212, 300));
            break;
        }
        case 4: {  // Mika: long, parted in the middle, locks in front of the shoulders
            h.hasBack = true;
            h.back = Blob(Sym({{300, 98},
                               {372, 112},
                               {418, 168},
                               {430, 260},
                               {440, 420},
                               {450, 620},
                               {452, 800},
                               {420, 830},
                               {360, 810},
                               {300, 800}}));
            const Shape outer = Union(
                Blob(
                    Sym({{300, 98}, {370, 110}, {414, 166}, {424, 250}, {420, 330}, {400, 330}, {300, 320}})),
                Mirror(Blob({{396, 230},
                             {424, 250},
                             {436, 400},
                             {440, 560},
                             {420, 600},
                             {404, 560},
                             {398, 400},
                             {388, 300}}),
                       kAxis));
            std::vector<V2> fringe = {{214, 236}, {224, 194}, {250, 174}, {282, 166}, {300, 156},
                                      {318, 166}, {350, 174}, {376, 194}, {386, 236}};
            h.front = Cut(outer, FaceOpening(SmoothPoints(fringe, false, 6), 214));
            break;
        }
        case 5: {  // Sasha: short and tousled, flicked up at the front
            h.hasBack = true;
            h.back = Blob(
                Sym({{300, 100}, {366, 112}, {402, 166}, {408, 222}, {398, 254}, {366, 270}, {300, 270}}));
            std::vector<V2> top;
            for (int i = 0; i <= 16; ++i) {
                const float a = 3.14159265f * (1.0f + static_cast<float>(i) / 16.0f);
                const float r = (i % 2 == 0) ? 104.0f : 114.0f;
                top.push_back({kAxis + std::cos(a) * r * 1.02f, 212 + std::sin(a) * r});
            }
            top.push_back({400, 262});
            top.push_back({300, 250});
            top.push_back({200, 262});
            std::vector<V2> fringe = Locks(220, 380, 6, 182, 178, 154, 150, 6);
            h.front = Cut(Polygon(top), FaceOpening(fringe, 212, 300));
            break;
        }
        default:
            break;
    }
    return h;
}

// ---- bodies ----------------------------------------------------------------------------------------

struct Outfit {
    Col main, mainShade, accent, accentShade, inner, line;
};

// Arms hanging at the sides: sleeves of `sleeve`, hands of skin.
void PaintArms(Image& img, const Look& k, Col sleeve, Col sleeveShade, Col line, bool rolled, Col forearm) {
    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        const float sh = k.male ? 138.0f : 122.0f;
        const V2 shoulder{kAxis + s * sh, 450}, elbow{kAxis + s * (sh + 22), 690},
            wrist{kAxis + s * (sh + 6), 900};
        const Shape upper = Taper(shoulder, elbow, k.male ? 36.0f : 32.0f, k.male ? 30.0f : 27.0f);
        const Shape lower = Taper(elbow, wrist, k.male ? 30.0f : 27.0f, k.male ? 24.0f : 21.0f);
        const Shape hand =
            Ellipse({wrist.x - s * 2, wrist.y + 28}, k.male ? 22.0f : 19.0f, k.male ? 30.0f : 27.0f);
        Part(img, hand, k.skin, k.line, 2.5f);
        Shade(img, hand, k.skinShade, {s * 8, -6});
        if (rolled) {
            Part(img, lower, forearm, k.line, 2.5f);
            Part(img, upper, sleeve, line);
            Part(img, Taper({elbow.x, elbow.y - 14}, {elbow.x + s * 2, elbow.y + 18}, 33, 32),
                 Lighter(sleeve, 0.1f), line, 2.5f);
        } else {
            Part(img, Union(upper, lower), sleeve, line);
            Shade(img, Union(upper, lower), sleeveShade, {-s * 14, -8});
            Part(img,
                 Taper({wrist.x + s * 2, wrist.y - 14}, {wrist.x, wrist.y + 4}, k.male ? 27.0f : 24.0f,
                       k.male ? 26.0f : 23.0f),
                 Mix(sleeve, sleeveShade, 0.6f), line, 2.0f);
        }
    }
}

Shape TorsoShape(const Look& k, float flare = 0) {
    if (k.male) {
        return Blob(Sym({{300, 366},
                         {350, 376},
                         {412, 404},
                         {440, 450},
                         {432, 560},
                         {414, 700},
                         {416, 860},
                         {424 + flare, 1060},
                         {428 + flare, 1230},
                         {300, 1230}}));
    }
    return Blob(Sym({{300, 366},
                     {346, 376},
                     {398, 400},
                     {424, 444},
                     {414, 560},
                     {392, 700},
                     {404, 840},
                     {424 + flare, 1040},
                     {436 + flare, 1230},
                     {300, 1230}}));
}

void PaintNeck(Image& img, const Look& k) {
    const Shape neck = RoundRect({kAxis - 27, 280, kAxis + 27, 400}, 14);
    Part(img, neck, k.skin, k.line, 2.5f);
    img.Fill(Clip(Ellipse({kAxis, 300}, 40, 26), neck), k.skinShade);
}

void PaintHead(Image& img, const Look& k) {
    const Shape head = HeadShape();
    for (int side : {-1, 1}) {
        const Shape ear = Ellipse({kAxis + side * 90.0f, 232}, 13, 19);
        Part(img, ear, k.skin, k.line, 2.5f);
        img.Fill(Ellipse({kAxis + side * 91.0f, 234}, 6, 10), k.skinShade);
    }
    Part(img, head, k.skin, k.line, 3.0f);
    // A soft shade along the jaw, well below the eye and mouth patches.
    img.Fill(Clip(Cut(head, Move(head, {0, -8})), Rect({200, 290, 400, 320})), WithAlpha(k.skinShade, 0.6f));
}

// Buttons down a line.
void Buttons(Image& img, float x, float y0, float step, int n, Col c, Col line, float r = 6) {
    for (int i = 0; i < n; ++i) {
        Part(img, Circle({x, y0 + i * step}, r), c, line, 1.5f);
        img.Fill(Circle({x - r * 0.3f, y0 + i * step - r * 0.3f}, r * 0.35f),
                 WithAlpha(Hex("#ffffff"), 0.5f));
    }
}

// Trousers from the waist down, for the outfits whose top ends at the hips.
void PaintTrousers(Image& img, const Look& k, Col c) {
    const Shape legs = Blob(Sym({{300, 790}, {404, 790}, {416, 960}, {412, 1230}, {300, 1230}}));
    Part(img, legs, c, k.line);
    Shade(img, legs, Darker(c, 0.25f));
    img.Fill(Rect({298, 900, 302, 1230}), WithAlpha(k.line, 0.6f));
    img.Fill(Capsule({352, 940}, {358, 1200}, 1.5f), WithAlpha(Lighter(c, 0.3f), 0.5f));
}

void PaintOutfit(Image& img, const Look& k, int costume) {
    const Col line = k.line;
    Shape torso = TorsoShape(k, k.code == 4 && costume == 2 ? 30 : 0);
    const int outfit = k.code * 10 + costume;
    if (outfit == 21 || outfit == 22 || outfit == 32 || outfit == 52) {
        PaintTrousers(img, k,
                      outfit == 52 ? Hex("#2a3462") : (outfit == 32 ? Hex("#4a5a6a") : Hex("#3a3a44")));
        torso = Clip(torso, RoundRect({0, 0, kBodyW, 870}, 12));
    }
    switch (outfit) {
        case 11: {  // cream coat with a rose scarf
            const Col coat = Hex("#f1e4cc"), coatShade = Hex("#d8c4a2");
            Part(img, torso, coat, line);
            Shade(img, torso, coatShade);
            // Shirt in the neckline and the lapels.
            img.Fill(Polygon({{300, 372}, {334, 380}, {300, 520}, {266, 380}}), Hex("#fff8f2"));
            for (int side : {-1, 1}) {
                const float s = static_cast<float>(side);
                Part(img,
                     Polygon(
                         {{300 + s * 4, 520}, {300 + s * 36, 382}, {300 + s * 74, 398}, {300 + s * 46, 478}}),
                     Lighter(coat, 0.3f), line, 2.5f);
            }
            img.Fill(Rect({298, 520, 302, 1230}), WithAlpha(line, 0.5f));
            Buttons(img, 270, 580, 78, 4, Hex("#a0705a"), line);
            Buttons(img, 330, 580, 78, 4, Hex("#a0705a"), line);
            // Belt.
            const Shape belt = Clip(Rect({0, 712, kBodyW, 744}), torso);
            Part(img, belt, Hex("#d7c0a0"), line, 2.0f);
            Part(img, RoundRect({282, 706, 318, 750}, 5), Hex("#c89060"), line, 2.0f);
            PaintArms(img, k, coat, coatShade, line, false, coat);
            // Scarf: a band around the neck and two tails.
            const Col scarf = Hex("#d8667e"), scarfShade = Hex("#a84258");
            const Shape tail = Polygon({{326, 420}, {356, 440}, {346, 640}, {312, 632}});
            Part(img, tail, scarf, line, 2.5f);
            for (float y = 480; y < 640; y += 34)
                img.Fill(Clip(Rect({300, y, 360, y + 8}), tail), WithAlpha(Hex("#ffffff"), 0.4f));
            const Shape wrap = Blob(Sym({{300, 372}, {346, 366}, {370, 392}, {352, 430}, {300, 440}}));
            Part(img, wrap, scarf, line, 2.5f);
            Shade(img, wrap, scarfShade, {0, -8});
            break;
        }
        case 12: {  // rose knit dress, white collar, a satchel
            const Col knit = Hex("#dc7c92"), knitShade = Hex("#b45a72");
            Part(img, torso, knit, line);
            Shade(img, torso, knitShade);
            for (float x = 200; x < 400; x += 14)
                img.Fill(Clip(Rect({x, 400, x + 3, 1230}), Grow(torso, -4)), WithAlpha(knitShade, 0.35f));
            img.Fill(Clip(Rect({0, 760, kBodyW, 790}), torso), WithAlpha(knitShade, 0.6f));
            PaintArms(img, k, knit, knitShade, line, false, knit);
            for (int side : {-1, 1}) {
                Part(img, Ellipse({300 + side * 34.0f, 392}, 40, 24), Hex("#fffaf4"), line, 2.5f);
            }
            img.Fill(Circle({300, 408}, 7), Hex("#c84a62"));
            // Satchel strap from the right shoulder to the left hip, and the bag.
            Part(img, Stroke({{380, 400}, {220, 860}}, 18), Hex("#8a5a3a"), line, 2.5f);
            Part(img, RoundRect({148, 820, 262, 940}, 14), Hex("#a06a44"), line);
            Part(img, RoundRect({148, 820, 262, 870}, 14), Hex("#b87c52"), line, 2.0f);
            img.Fill(Circle({205, 868}, 6), Hex("#e8c070"));
            break;
        }
        case 21:    // shirt with rolled sleeves and a teal waistcoat
        case 22: {  // shirt and a leather apron with tools
            const Col shirt = Hex("#f6f4ee"), shirtShade = Hex("#d6d4ce");
            Part(img, torso, shirt, line);
            Shade(img, torso, shirtShade);
            PaintArms(img, k, shirt, shirtShade, line, true, k.skin);
            if (costume == 1) {
                const Col vest = Hex("#2e7a78"), vestShade = Hex("#1f5a58");
                const Shape waistcoat = Cut(Clip(Blob(Sym({{300, 470},
                                                           {340, 400},
                                                           {410, 410},
                                                           {424, 560},
                                                           {414, 760},
                                                           {400, 830},
                                                           {300, 860}})),
                                                 torso),
                                            Polygon({{300, 560}, {336, 380}, {264, 380}}));
                Part(img, waistcoat, vest, line);
                Shade(img, waistcoat, vestShade);
                img.Fill(Rect({298, 560, 302, 860}), WithAlpha(line, 0.6f));
                Buttons(img, 314, 600, 60, 4, Hex("#d8b060"), line, 5);
                // Tie and the pocket watch chain.
                Part(img, Polygon({{292, 384}, {308, 384}, {316, 540}, {300, 560}, {284, 540}}),
                     Hex("#2a2a3a"), line, 2.0f);
                Part(img, RoundRect({286, 378, 314, 398}, 5), Hex("#2a2a3a"), line, 2.0f);
                img.Fill(Curve({{316, 690}, {350, 720}, {384, 700}}, 3), Hex("#e0c070"));
                Part(img, Rect({370, 660, 396, 668}), Darker(vest, 0.2f), line, 1.5f);
            } else {
                const Col apron = Hex("#8a5a3a"), apronShade = Hex("#6a4028");
                img.Fill(Curve({{258, 380}, {300, 420}, {342, 380}}, 9), apronShade);
                // The bib over the chest, widening at the waist, down over the trousers.
                const Shape bib = Clip(Polygon({{262, 470},
                                                {338, 470},
                                                {346, 640},
                                                {402, 700},
                                                {408, 1230},
                                                {192, 1230},
                                                {198, 700},
                                                {254, 640}}),
                                       Grow(TorsoShape(k), 4));
                Part(img, bib, apron, line);
                Shade(img, bib, apronShade);
                img.Fill(Clip(Rect({0, 680, kBodyW, 700}), bib), apronShade);
                Part(img, RoundRect({250, 700, 350, 790}, 8), Darker(apron, 0.1f), line, 2.0f);
                // Tools in the pocket: a screwdriver and a small brush.
                Part(img, Capsule({272, 660}, {272, 720}, 5), Hex("#c84a3a"), line, 1.5f);
                Part(img, Capsule({326, 640}, {330, 716}, 4), Hex("#d8b060"), line, 1.5f);
                Part(img, Ellipse({329, 636}, 8, 12), Hex("#5a4030"), line, 1.5f);
                // A loupe on a cord.
                img.Fill(Curve({{286, 390}, {262, 480}, {250, 560}}, 2.5f), Hex("#3a3a3a"));
                Part(img, Ring({246, 580}, 16, 7), Hex("#d8b060"), line, 1.5f);
                img.Fill(Circle({246, 580}, 12), WithAlpha(Hex("#cfe8f0"), 0.8f));
            }
            // Collar.
            for (int side : {-1, 1}) {
                const float s = static_cast<float>(side);
                Part(img,
                     Polygon({{300, 392}, {300 + s * 30, 362}, {300 + s * 52, 386}, {300 + s * 20, 410}}),
                     shirt, line, 2.5f);
            }
            break;
        }
        case 31: {  // courier: brown jacket, amber scarf, bag strap
            const Col jacket = Hex("#7a5a3a"), jacketShade = Hex("#5a3e26");
            Part(img, torso, jacket, line);
            Shade(img, torso, jacketShade);
            img.Fill(Polygon({{300, 372}, {340, 384}, {330, 1230}, {270, 1230}, {260, 384}}), Hex("#f2d8a0"));
            img.Fill(Rect({298, 500, 302, 1230}), WithAlpha(line, 0.4f));
            for (int side : {-1, 1}) {
                const float s = static_cast<float>(side);
                Part(img,
                     Polygon({{300 + s * 30, 384},
                              {300 + s * 80, 400},
                              {300 + s * 60, 1230},
                              {300 + s * 30, 1230}}),
                     jacket, line, 2.5f);
            }
            Part(img, Stroke({{404, 420}, {214, 900}}, 20), Hex("#3a3a2a"), line, 2.5f);
            Part(img, RoundRect({286, 640, 322, 680}, 5), Hex("#c0b090"), line, 2.0f);
            PaintArms(img, k, jacket, jacketShade, line, false, jacket);
            const Col scarf = Hex("#f0a030"), scarfShade = Hex("#c07818");
            const Shape wrap = Blob(Sym({{300, 360}, {356, 362}, {378, 396}, {356, 440}, {300, 448}}));
            Part(img, Polygon({{250, 420}, {284, 430}, {270, 660}, {236, 650}}), scarf, line, 2.5f);
            img.Fill(Rect({236, 630, 286, 640}), scarfShade);
            Part(img, wrap, scarf, line, 2.5f);
            Shade(img, wrap, scarfShade, {0, -10});
            break;
        }
        case 32: {  // amber hoodie
            const Col hoodie = Hex("#f0a838"), hoodieShade = Hex("#c8801c");
            Part(img, Blob(Sym({{300, 340}, {370, 340}, {410, 380}, {380, 420}, {300, 430}})), hoodieShade,
                 line);
            Part(img, torso, hoodie, line);
            Shade(img, torso, hoodieShade);
            Part(img, RoundRect({228, 760, 372, 880}, 24), Darker(hoodie, 0.08f), line, 2.5f);
            for (int side : {-1, 1}) {
                const float x = 300 + side * 16.0f;
                img.Fill(Capsule({x, 400}, {x + side * 4, 520}, 2.5f), Hex("#fff4e0"));
                img.Fill(Circle({x + side * 4, 526}, 5), Hex("#fff4e0"));
            }
            PaintArms(img, k, hoodie, hoodieShade, line, false, hoodie);
            break;
        }
        case 41: {  // violet cardigan over a blouse, holding a book
            const Col cardigan = Hex("#c4b0e6"), cardiganShade = Hex("#9c86c6");
            Part(img, torso, Hex("#fbf6ff"), line);
            Shade(img, torso, Hex("#e0d8ec"));
            for (int side : {-1, 1}) {
                const float s = static_cast<float>(side);
                const Shape half = Clip(torso, Polygon({{300 + s * 26, 370},
                                                        {300 + s * 200, 370},
                                                        {300 + s * 200, 1230},
                                                        {300 + s * 50, 1230},
                                                        {300 + s * 40, 600}}));
                Part(img, half, cardigan, line, 2.5f);
                Shade(img, half, cardiganShade, {-s * 12, -8});
            }
            Buttons(img, 348, 640, 70, 4, Hex("#f0e0ff"), line, 5);
            Part(img, Polygon({{300, 392}, {286, 372}, {266, 400}, {300, 412}, {334, 400}, {314, 372}}),
                 Hex("#b03a5a"), line, 2.0f);
            // Arms bent to hold a book in front.
            for (int side : {-1, 1}) {
                const float s = static_cast<float>(side);
                const V2 shoulder{300 + s * 122, 450}, elbow{300 + s * 146, 660}, hand{300 + s * 54, 690};
                const Shape arm = Union(Taper(shoulder, elbow, 32, 27), Taper(elbow, hand, 27, 22));
                Part(img, arm, cardigan, line);
                Shade(img, arm, cardiganShade, {-s * 12, -10});
            }
            const Shape book = Turn(RoundRect({220, 600, 380, 720}, 6), {300, 660}, -6);
            Part(img, book, Hex("#3a5a8a"), line);
            img.Fill(Turn(Rect({226, 610, 238, 710}), {300, 660}, -6), Hex("#2a4066"));
            img.Fill(Turn(Rect({260, 630, 360, 640}), {300, 660}, -6), Hex("#e8c878"));
            img.Fill(Turn(Rect({260, 680, 340, 686}), {300, 660}, -6), Hex("#e8c878"));
            for (int side : {-1, 1}) {
                const Shape hand = Ellipse({300 + side * 60.0f, 690}, 20, 17);
                Part(img, hand, k.skin, line, 2.5f);
            }
            break;
        }
        case 42: {  // dark violet dress with a lace collar
            const Col dress = Hex("#2e3a66"), dressShade = Hex("#1e2848");
            Part(img, torso, dress, line);
            Shade(img, torso, dressShade);
            img.Fill(Clip(Rect({0, 700, kBodyW, 716}), torso), Hex("#b8a0e0"));
            // A lace collar: two rounded lobes with a scalloped edge.
            for (int side : {-1, 1}) {
                const float s = static_cast<float>(side);
                Shape lobe = Ellipse({300 + s * 40, 392}, 46, 28);
                for (int i = 0; i < 6; ++i) {
                    const float a = 0.15f + 0.14f * static_cast<float>(i) * 3.14159265f;
                    lobe =
                        Union(lobe, Circle({300 + s * (40 + std::cos(a) * 44), 394 + std::sin(a) * 26}, 7));
                }
                Part(img, Clip(lobe, Rect({s < 0 ? 0.0f : 300.0f, 340, s < 0 ? 300.0f : kBodyW, 440})),
                     Hex("#fdfaff"), line, 2.0f);
                for (int i = 0; i < 5; ++i) {
                    const float a = 0.25f + 0.15f * static_cast<float>(i) * 3.14159265f;
                    img.Fill(Circle({300 + s * (40 + std::cos(a) * 34), 393 + std::sin(a) * 18}, 2.2f),
                             Hex("#c8b8e0"));
                }
            }
            Part(img, Ellipse({300, 420}, 11, 13), Hex("#d8b060"), line, 2.0f);
            img.Fill(Ellipse({300, 420}, 6, 8), Hex("#9a6ad8"));
            PaintArms(img, k, dress, dressShade, line, false, dress);
            break;
        }
        case 51: {  // red peacoat over a striped shirt
            const Col coat = Hex("#c83a3a"), coatShade = Hex("#98262a");
            Part(img, torso, coat, line);
            Shade(img, torso, coatShade);
            const Shape vee = Polygon({{300, 372}, {340, 382}, {300, 500}, {260, 382}});
            img.Fill(vee, Hex("#f6f4f0"));
            for (float y = 384; y < 500; y += 22)
                img.Fill(Clip(Rect({250, y, 350, y + 10}), vee), Hex("#24305e"));
            for (int side : {-1, 1}) {
                const float s = static_cast<float>(side);
                Part(img,
                     Polygon(
                         {{300 + s * 2, 500}, {300 + s * 40, 380}, {300 + s * 96, 400}, {300 + s * 60, 490}}),
                     Darker(coat, 0.08f), line, 2.5f);
            }
            Buttons(img, 262, 560, 84, 4, Hex("#e8c060"), line);
            Buttons(img, 338, 560, 84, 4, Hex("#e8c060"), line);
            img.Fill(Rect({298, 500, 302, 1230}), WithAlpha(line, 0.4f));
            PaintArms(img, k, coat, coatShade, line, false, coat);
            break;
        }
        case 52: {  // striped sailor shirt, red neckerchief, rolled sleeves
            const Col white = Hex("#f6f4f0");
            Part(img, torso, white, line);
            for (float y = 430; y < 1230; y += 40)
                img.Fill(Clip(Rect({0, y, kBodyW, y + 16}), Grow(torso, -2)), Hex("#24305e"));
            Shade(img, torso, Hex("#000000"), {-16, -10}, 0.12f);
            PaintArms(img, k, white, Hex("#d0ccc4"), line, true, k.skin);
            for (int side : {-1, 1}) {
                const float sh = 138.0f;
                const V2 shoulder{300 + side * sh, 450}, elbow{300 + side * (sh + 22), 690};
                const Shape upper = Taper(shoulder, elbow, 36, 30);
                for (float y = 470; y < 700; y += 40)
                    img.Fill(Clip(Rect({0, y, kBodyW, y + 14}), Grow(upper, -1)), Hex("#24305e"));
            }
            const Shape kerchief = Polygon({{250, 380}, {350, 380}, {300, 470}});
            Part(img, kerchief, Hex("#d84040"), line, 2.5f);
            Part(img, Circle({300, 402}, 12), Hex("#b02a2a"), line, 2.0f);
            Part(img, Polygon({{292, 410}, {308, 410}, {322, 480}, {300, 470}, {278, 480}}), Hex("#d84040"),
                 line, 2.0f);
            break;
        }
        default:
            break;
    }
}

Image PaintHumanBody(const Look& k, int costume) {
    Image img(600, 1200);
    const Hair hair = HairOf(k);
    if (hair.hasBack) PaintHairPart(img, hair.back, k, false);
    PaintNeck(img, k);
    PaintOutfit(img, k, costume);
    if (k.code == 4) {
        // Long locks fall in front of the shoulders.
        for (int side : {-1, 1}) {
            const Shape lock = Blob({{300 + side * 96.0f, 260},
                                     {300 + side * 136.0f, 300},
                                     {300 + side * 146.0f, 460},
                                     {300 + side * 140.0f, 600},
                                     {300 + side * 118.0f, 630},
                                     {300 + side * 106.0f, 500},
                                     {300 + side * 96.0f, 360}});
            PaintHairPart(img, lock, k, false);
        }
    }
    PaintHead(img, k);
    PaintHairPart(img, hair.front, k, true);
    if (k.code == 1) {
        // A rose hairpin above the left temple.
        for (int i = 0; i < 5; ++i) {
            const float a = i * 2.0f * 3.14159265f / 5.0f;
            Part(img, Circle({236 + std::sin(a) * 9, 150 - std::cos(a) * 9}, 8), Hex("#f08aa0"), k.line,
                 2.0f);
        }
        img.Fill(Circle({236, 150}, 6), Hex("#fff0a0"));
    }
    if (k.code == 5 && costume == 1) {
        // A knitted cap with a rolled brim.
        const Shape cap = Clip(Ellipse({300, 150}, 112, 80), Rect({170, 60, 430, 160}));
        Part(img, cap, Hex("#24305e"), k.line);
        for (float x = 200; x < 410; x += 14)
            img.Fill(Clip(Rect({x, 60, x + 4, 160}), Grow(cap, -3)), WithAlpha(Hex("#3a4a80"), 0.8f));
        Part(img, RoundRect({186, 140, 414, 172}, 14), Hex("#34427a"), k.line);
    }
    return img;
}

// ---- the moth spirit ---------------------------------------------------------------------------------

// Lumi, 480 by 560: the fluffy head centred 230 below the top, antennae above, wings around.
Image PaintMoth(const Look& k, int costume) {
    Image img(480, 560);
    const float cx = 240, hy = 230;
    const bool bright = costume == 2;
    if (bright) img.Glow({cx, 300}, 240, 240, Hex("#fff0b0"), 0.55f);
    // Wings: upper pair large, lower pair rounder, with glowing eye spots.
    const Col wingA = bright ? Hex("#fff6d0") : Hex("#fffaec"),
              wingB = bright ? Hex("#ffd878") : Hex("#efd8a4");
    const Col line = k.line;
    const Shape upper = Blob(
        {{cx + 20, 300}, {cx + 120, 170}, {cx + 210, 150}, {cx + 228, 230}, {cx + 180, 330}, {cx + 60, 350}});
    const Shape lower = Blob(
        {{cx + 20, 330}, {cx + 120, 360}, {cx + 170, 440}, {cx + 130, 510}, {cx + 60, 480}, {cx + 16, 400}});
    for (const Shape& w : {lower, upper}) {
        const Shape both = Mirror(w, cx);
        Part(img, both,
             Radial({cx, 310}, 230, 230, {{0.0f, wingA}, {0.7f, wingB}, {1.0f, Darker(wingB, 0.15f)}}), line,
             3.0f);
    }
    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        const V2 spot{cx + s * 150, 230}, spot2{cx + s * 110, 430};
        img.Fill(Circle(spot, 26), WithAlpha(Hex("#ffffff"), 0.6f), 4.0f);
        img.Fill(Circle(spot, 15), bright ? Hex("#ffc040") : Hex("#d8a050"));
        img.Fill(Circle(spot, 6), Hex("#fff8e0"));
        img.Fill(Circle(spot2, 16), bright ? Hex("#ffc040") : Hex("#d8a050"));
        img.Fill(Circle(spot2, 6), Hex("#fff8e0"));
        for (int i = 0; i < 3; ++i) {
            img.Fill(Curve({{cx + s * 30, 290 + i * 8.0f},
                            {cx + s * (100 + i * 20), 220 + i * 24.0f},
                            {cx + s * (170 + i * 10), 180 + i * 40.0f}},
                           2.0f),
                     WithAlpha(Darker(wingB, 0.2f), 0.45f));
        }
        if (bright) img.Glow(spot, 60, 60, Hex("#ffe090"), 0.7f);
    }
    // Body: a fuzzy thorax and a striped abdomen.
    const Shape abdomen = Ellipse({cx, 400}, 34, 70);
    Part(img, abdomen, Linear({0, 330}, {0, 470}, Hex("#fff2d0"), Hex("#e8c890")), line, 3.0f);
    for (float y = 380; y < 470; y += 22)
        img.Fill(Clip(Rect({cx - 40, y, cx + 40, y + 6}), abdomen), WithAlpha(Hex("#d8b070"), 0.7f));
    Part(img, Circle({cx, 318}, 50), Hex("#fff8e8"), line, 3.0f);
    // Antennae: feathery curves.
    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        const std::vector<V2> stalk = {
            {cx + s * 30, 160}, {cx + s * 58, 100}, {cx + s * 96, 70}, {cx + s * 124, 72}};
        img.Fill(Curve(stalk, 4.0f), line);
        const std::vector<V2> pts = SmoothPoints(stalk, false, 6);
        for (size_t i = 2; i < pts.size(); i += 2) {
            img.Fill(Capsule(pts[i], pts[i] + V2{s * 6, -10}, 1.6f), line);
            img.Fill(Capsule(pts[i], pts[i] + V2{s * 10, 4}, 1.6f), line);
        }
    }
    // The fluffy head: a round face with a tufted rim.
    std::vector<V2> tufts;
    for (int i = 0; i < 28; ++i) {
        const float a = i * 2.0f * 3.14159265f / 28.0f;
        const float r = i % 2 ? 92.0f : 100.0f;
        tufts.push_back({cx + std::cos(a) * r, hy - 6 + std::sin(a) * r * 0.9f});
    }
    const Shape fluff = Blob(tufts, 4);
    Part(img, fluff, Radial({cx, hy - 30}, 120, 120, {{0.0f, Hex("#ffffff")}, {1.0f, Hex("#f0dcaa")}}), line,
         3.0f);
    // The face itself is flat, so eye and mouth frames blend in.
    img.Fill(Ellipse({cx, hy + 4}, 90, 78), k.skin, 6.0f);
    img.Fill(Clip(Clip(Ring({cx - 10, hy + 10}, 84, 8), Rect({cx - 90, hy - 110, cx + 30, hy - 50})),
                  Grow(fluff, -6)),
             WithAlpha(Hex("#ffffff"), 0.9f), 1.0f);
    if (bright) {
        // Sparkles of light around the glowing wings.
        Rng rng(66);
        for (int i = 0; i < 14; ++i) {
            const V2 p{rng.Uniform(20, 460), rng.Uniform(60, 540)};
            if (std::abs(p.x - cx) < 110 && p.y < 340) continue;  // keep the face clear
            const float r = rng.Uniform(5, 11);
            img.Glow(p, r * 3, r * 3, Hex("#fff0b0"), 0.6f);
            img.Fill(Star(p, 4, r, r * 0.3f), Hex("#fffbe8"));
        }
    }
    return img;
}

// ---- composition -----------------------------------------------------------------------------------

Image BodyOf(const Look& k, int costume) {
    return k.code == 6 ? PaintMoth(k, costume) : PaintHumanBody(k, costume);
}

// The body with a face painted in the way the slot paints it (the face centred 230 below the top).
Image Composed(const Look& k, int costume, Expr expr) {
    Image body = BodyOf(k, costume);
    const Image face = PaintFace(k, expr);
    body.Draw(face, body.W() / 2 - face.W() / 2, kFaceTop);
    return body;
}

// A round portrait of the head for the dialogue box: 128 by 128, transparent outside the disc.
Image FaceChip(const Look& k) {
    const Image body = Composed(k, 1, Expr::Smile);
    const float cx = static_cast<float>(body.W()) / 2;
    const float half = k.code == 6 ? 132.0f : 124.0f;  // half the body square shown in the chip
    const float cy = k.code == 6 ? 222.0f : 224.0f;
    Image chip(128, 128);
    chip.Fill(Circle({64, 64}, 62),
              Radial({64, 40}, 90, 90, {{0.0f, Lighter(k.hairLight, 0.6f)}, {1.0f, Lighter(k.hair, 0.35f)}}));
    Image portrait(128, 128);
    const float scale = 64.0f / half;  // chip pixels per body pixel
    portrait.DrawScaled(body,
                        {64 - cx * scale, 64 - cy * scale, 64 + (static_cast<float>(body.W()) - cx) * scale,
                         64 + (static_cast<float>(body.H()) - cy) * scale});
    chip.Draw(portrait, 0, 0);
    Image mask(128, 128);
    mask.Fill(Circle({64, 64}, 62), Hex("#ffffff"));
    chip.MaskBy(mask);
    chip.Fill(Ring({64, 64}, 61, 3), Hex("#ffffff"));
    return chip;
}

}  // namespace

void MakeCharacters(Output& out) {
    std::vector<AtlasSprite> chips;
    for (int code = 1; code <= 6; ++code) {
        const Look k = LookOf(code);
        const std::string folder = "Textures/Character/Char_" + std::to_string(code) + "/";
        for (int costume = 1; costume <= 2; ++costume)
            out.Save(folder + "body_" + std::to_string(costume), BodyOf(k, costume));
        // body_0: the default look with its calm face, for screens that show a character whole.
        out.Save(folder + "body_0", Composed(k, 1, Expr::Calm));
        const Expr exprs[] = {Expr::Calm, Expr::Smile, Expr::Surprised, Expr::Sad};
        for (int f = 1; f <= 4; ++f)
            out.Save(folder + "face_" + std::to_string(f), PaintFace(k, exprs[f - 1]));
        for (int e = 1; e <= 3; ++e)
            out.Save(folder + "eyes_" + std::to_string(e), PaintEyesFrame(k, e));
        for (int m = 1; m <= 3; ++m)
            out.Save(folder + "mouth_" + std::to_string(m), PaintMouthFrame(k, m));
        Image chip = FaceChip(k);
        out.Save("Textures/FaceChip/" + std::to_string(code), chip);
        chips.push_back({std::to_string(code), std::move(chip), {}});
    }
    out.SaveAtlas("FaceChip", std::move(chips), 400);
}

}  // namespace Quillmoth::Art
