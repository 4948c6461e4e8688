// Character pictures drawn in code for the character layer's tests: soft silhouettes of a body, a
// face with hair, eyes and mouth, eye and mouth frames that fit over that face, and a small
// emotion atlas. Everything is drawn with signed distances and a smooth edge, so the saved frames
// look like flat-shaded art rather than hard blocks.
//
// Geometry (pixels, top row first): the body is 600 by 1200 with the head centred 230 below the
// top; the face is 201 by 221, its centre over the head when painted with offset (0, -230); the eyes
// sit 14 above the face centre, 27 to each side, and the mouth 42 below it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/texture.h"

namespace Quillmoth::Testing {

inline constexpr int kBodyWidth = 600;
inline constexpr int kBodyHeight = 1200;
inline constexpr int kFaceWidth = 201;
inline constexpr int kFaceHeight = 221;
inline constexpr float kFaceOffsetY = -230.0f;  // face offset of the test characters, units
inline constexpr float kEyesOffsetY = 14.0f;    // eye group above the face centre
inline constexpr float kMouthOffsetY = -42.0f;  // mouth group below the face centre

struct CharacterLook {
    Color skin{0.97f, 0.84f, 0.74f, 1.0f};   // skin of body and face
    Color cloth{0.28f, 0.42f, 0.78f, 1.0f};  // clothes
    Color hair{0.30f, 0.20f, 0.14f, 1.0f};   // hair
};

// An RGBA canvas with soft shapes painted over each other.
class Canvas2D {
public:
    // `clear`: the colour of the transparent pixels (alpha 0). Giving them the colour of the shapes'
    // edges keeps filtering from darkening the soft edges when the picture is scaled.
    Canvas2D(int w, int h, Color clear = {0, 0, 0, 0})
        : m_W(w), m_H(h), m_Pixels(static_cast<size_t>(w) * h * 4, 0) {
        for (size_t i = 0; i < m_Pixels.size(); i += 4) {
            m_Pixels[i] = static_cast<uint8_t>(std::lround(clear.r * 255.0f));
            m_Pixels[i + 1] = static_cast<uint8_t>(std::lround(clear.g * 255.0f));
            m_Pixels[i + 2] = static_cast<uint8_t>(std::lround(clear.b * 255.0f));
        }
    }

    // Paints every pixel whose signed distance (negative inside) is below zero, with a one-and-a-half
    // pixel soft edge; `shade` may darken the colour by position.
    template <class Sdf>
    void Fill(Sdf sdf, Color c, float edge = 1.5f) {
        for (int y = 0; y < m_H; ++y) {
            for (int x = 0; x < m_W; ++x) {
                const float d = sdf(x + 0.5f, y + 0.5f);
                const float cover = std::clamp(0.5f - d / (2.0f * edge), 0.0f, 1.0f);
                if (cover <= 0.0f) continue;
                Blend(x, y, c, cover * c.a);
            }
        }
    }
    TexturePtr Make(const std::string& name) const {
        return Quillmoth::Texture::FromRGBA(m_W, m_H, m_Pixels.data(), name);
    }

private:
    void Blend(int x, int y, Color c, float a) {
        uint8_t* p = &m_Pixels[(static_cast<size_t>(y) * m_W + x) * 4];
        const float da = p[3] / 255.0f;
        const float oa = a + da * (1.0f - a);
        auto mix = [&](float src, uint8_t dst) {
            const float d = dst / 255.0f;
            return oa > 0.0f ? (src * a + d * da * (1.0f - a)) / oa : d;
        };
        const float r = mix(c.r, p[0]), g = mix(c.g, p[1]), b = mix(c.b, p[2]);
        p[0] = static_cast<uint8_t>(std::lround(r * 255.0f));
        p[1] = static_cast<uint8_t>(std::lround(g * 255.0f));
        p[2] = static_cast<uint8_t>(std::lround(b * 255.0f));
        p[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
    }
    int m_W, m_H;                   // pixels
    std::vector<uint8_t> m_Pixels;  // RGBA, top row first
};

inline auto Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
inline auto Ellipse(float cx, float cy, float rx, float ry) {
    // Approximate distance: scaled radial distance, good enough for soft edges.
    return [=](float x, float y) {
        const float k = std::hypot((x - cx) / rx, (y - cy) / ry);
        return (k - 1.0f) * std::min(rx, ry);
    };
}
inline auto RoundRect(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

inline Color Darker(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// Drawing a picture costs far more than copying it: each distinct picture is drawn once per test
// program, and every call gets a fresh texture with its pixels.
template <class Draw>
TexturePtr Drawn(const std::string& key, const std::string& name, Draw draw) {
    struct Pixels {
        int w, h;                   // pixels
        std::vector<uint8_t> rgba;  // top row first
    };
    static std::map<std::string, Pixels> drawn;
    auto it = drawn.find(key);
    if (it == drawn.end()) {
        TexturePtr t = draw();
        it = drawn.emplace(key, Pixels{t->Width(), t->Height(), t->Pixels()}).first;
    }
    return Texture::FromRGBA(it->second.w, it->second.h, it->second.rgba.data(), name);
}

inline std::string Key(const char* kind, const CharacterLook& l, int variant) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s/%d/%.3f,%.3f,%.3f/%.3f,%.3f,%.3f/%.3f,%.3f,%.3f", kind, variant,
                  l.skin.r, l.skin.g, l.skin.b, l.cloth.r, l.cloth.g, l.cloth.b, l.hair.r, l.hair.g,
                  l.hair.b);
    return buf;
}

// The body: head, neck, shoulders and a long coat, on a transparent 600 by 1200 canvas.
inline TexturePtr MakeBody(const CharacterLook& look, const std::string& name) {
    return Drawn(Key("body", look, 0), name, [&] {
        Canvas2D c(kBodyWidth, kBodyHeight, look.cloth);
        c.Fill(RoundRect(150, 360, 450, 1260, 80), look.cloth);                // coat
        c.Fill(RoundRect(232, 360, 368, 700, 40), Darker(look.cloth, 0.82f));  // lapels
        c.Fill(RoundRect(268, 290, 332, 390, 20), Darker(look.skin, 0.92f));   // neck
        c.Fill(Circle(300, 230, 96), look.skin);                               // head
        return c.Make(name);
    });
}

// The face: hair, skin, eyes, mouth and blush, centred on the 201 by 221 canvas.
inline TexturePtr MakeFace(const CharacterLook& look, const std::string& name, bool smiling = false) {
    return Drawn(Key("face", look, smiling), name, [&] {
        Canvas2D c(kFaceWidth, kFaceHeight, look.hair);
        const float cx = 100.5f, cy = 110.5f;
        c.Fill(Circle(cx, cy - 12, 104), look.hair);                            // hair behind
        c.Fill(Ellipse(cx, cy + 8, 82, 92), look.skin);                         // face
        c.Fill(RoundRect(cx - 96, cy - 118, cx + 96, cy - 52, 30), look.hair);  // fringe
        for (float side : {-27.0f, 27.0f}) {
            c.Fill(Ellipse(cx + side, cy - kEyesOffsetY, 9, 12), {0.16f, 0.12f, 0.14f, 1});    // eye
            c.Fill(Circle(cx + side + 3, cy - kEyesOffsetY - 4, 3), {1, 1, 1, 1});             // shine
            c.Fill(Ellipse(cx + side * 1.45f, cy + 14, 12, 6), {0.95f, 0.55f, 0.55f, 0.45f});  // blush
        }
        const float mouthRy = smiling ? 6.0f : 2.5f;
        c.Fill(Ellipse(cx, cy - kMouthOffsetY, 13, mouthRy), {0.62f, 0.22f, 0.26f, 1});  // mouth
        return c.Make(name);
    });
}

// Eye frames over the face's eyes (90 by 30, centred on the eye group): 1 half shut, 2 shut.
inline TexturePtr MakeEyesFrame(const CharacterLook& look, bool shut, const std::string& name) {
    return Drawn(Key("eyes", look, shut), name, [&] {
        Canvas2D c(90, 30, look.skin);
        for (float side : {-27.0f, 27.0f}) {
            const float ex = 45 + side;
            c.Fill(Ellipse(ex, 15, 12, 14), look.skin);  // lid over the open eye
            if (shut) {
                c.Fill(Ellipse(ex, 17, 11, 2), {0.16f, 0.12f, 0.14f, 1});
            } else {
                c.Fill(Ellipse(ex, 19, 9, 6), {0.16f, 0.12f, 0.14f, 1});
            }
        }
        return c.Make(name);
    });
}

// Mouth frames over the face's mouth (40 by 24): 1 wide open, 2 half open.
inline TexturePtr MakeMouthFrame(const CharacterLook& look, bool wide, const std::string& name) {
    return Drawn(Key("mouth", look, wide), name, [&] {
        Canvas2D c(40, 24, look.skin);
        c.Fill(Ellipse(20, 12, 17, 10), look.skin);
        c.Fill(Ellipse(20, 12, 12, wide ? 8.0f : 4.5f), {0.55f, 0.16f, 0.22f, 1});
        if (wide) c.Fill(Ellipse(20, 17, 7, 3), {0.93f, 0.45f, 0.5f, 1});  // tongue
        return c.Make(name);
    });
}

// Puts body `body`, faces 1 (calm) and 2 (smiling), eye frames 1-2 and mouth frames 1-2 of
// character `code` into the engine's texture cache under the paths the slot loads, and returns
// them (the cache releases what nothing else holds, so the caller keeps them).
inline std::vector<TexturePtr> PutCharacter(int code, int body, const CharacterLook& look) {
    TextureCache& cache = Engine::Current()->GetTextures();
    const std::string folder = "Textures/Character/Char_" + std::to_string(code) + "/";
    std::vector<TexturePtr> made;
    auto put = [&](const std::string& file, TexturePtr t) {
        cache.Put(folder + file, t);
        made.push_back(std::move(t));
    };
    put("body_" + std::to_string(body), MakeBody(look, folder + "body_" + std::to_string(body)));
    put("face_1", MakeFace(look, folder + "face_1"));
    put("face_2", MakeFace(look, folder + "face_2", true));
    put("eyes_1", MakeEyesFrame(look, false, folder + "eyes_1"));
    put("eyes_2", MakeEyesFrame(look, true, folder + "eyes_2"));
    put("mouth_1", MakeMouthFrame(look, true, folder + "mouth_1"));
    put("mouth_2", MakeMouthFrame(look, false, folder + "mouth_2"));
    return made;
}

// The "Emotion" atlas with emotion 1 (a sweat drop, two frames of 32 by 40).
inline void PutEmotionAtlas() {
    Canvas2D c(64, 40, {0.45f, 0.75f, 1.0f, 0});
    auto drop = [](float cx, float s) {
        return [=](float x, float y) {
            const float body = std::hypot(x - cx, y - 26) - 10 * s;
            const float tip = std::fabs(x - cx) * 1.6f + (y - 26) * -0.9f - 14 * s;
            return std::min(body, std::max(tip, y - 26 - 1));
        };
    };
    c.Fill(drop(16, 1.0f), {0.45f, 0.75f, 1.0f, 1});
    c.Fill(drop(48, 0.85f), {0.45f, 0.75f, 1.0f, 1});
    auto atlas = std::make_shared<Atlas>("Atlas/Emotion", c.Make("Atlas/Emotion"));
    SpriteData one;
    one.name = "Emotion1_1";
    one.w = 32;
    one.h = 40;
    SpriteData two = one;
    two.name = "Emotion1_2";
    two.x = 32;
    atlas->Add(one);
    atlas->Add(two);
    Engine::Current()->GetAtlases().Put("Atlas/Emotion", atlas);
}

}  // namespace Quillmoth::Testing
