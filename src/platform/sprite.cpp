/*
 * Turns the sprite or texture chosen for a widget into coloured, textured quads and triangles.
 * Setters store the drawing state and mark the widget changed; OnFill reads that state back
 * together with LocalRect and emits the shapes. A Sprite looks up its atlas entry first and folds
 * mirroring into the UV rectangle, so the sliced, filled and plain paths all work from that one
 * rectangle. A TexturedWidget draws one quad while its UVs stay within one repeat and otherwise
 * cuts itself at whole UV numbers. Positions grow upwards while v grows downwards, so both classes
 * turn the vertical axis over when pairing them.
 */
#include "platform/sprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/log.h"

namespace Quillmoth {

namespace {

// Maps a local point of `r` to the UV rectangle `uv` (v0 at the top edge of r).
Vec2 MapUV(Vec2 p, const Rect& r, const Rect& uv) {
    // A zero width or height gives the fraction 0 instead of a division by zero.
    const float fx = r.w != 0 ? (p.x - r.x) / r.w : 0.0f;
    const float fy = r.h != 0 ? (p.y - r.y) / r.h : 0.0f;
    // With uv.y 0.2 and uv.h 0.4, a point on the top edge (fy 1) gets v 0.2 and one on the bottom
    // edge gets 0.6.
    return {uv.x + fx * uv.w, uv.y + (1.0f - fy) * uv.h};
}

// Fans triangles out from pts[0], so the polygon must be fully visible from that point; n points
// give n - 2 triangles. UVs are measured against the whole rectangle r, not the polygon, so a part
// shows its own piece of the picture unstretched.
void AddPolygon(Geometry& out, const TexturePtr& tex, const std::vector<Vec2>& pts, const Rect& r,
                const Rect& uv, Color c) {
    if (pts.size() < 3) return;
    std::vector<Geometry::Vertex> vs;
    vs.reserve(pts.size());
    for (Vec2 p : pts)
        vs.push_back({p, MapUV(p, r, uv), c});
    std::vector<int> idx;
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        idx.push_back(0);
        idx.push_back(static_cast<int>(i));
        idx.push_back(static_cast<int>(i + 1));
    }
    out.AddTriangles(tex, vs, idx);
}

}  // namespace

// ---- Sprite ---------------------------------------------------------------------------------------

void Sprite::SetAtlas(AtlasPtr atlas) {
    if (atlas == m_Atlas) return;
    m_Atlas = std::move(atlas);
    MarkAsChanged();
}

void Sprite::SetSpriteName(const std::string& name) {
    if (name == m_SpriteName) return;
    m_SpriteName = name;
    MarkAsChanged();
}

bool Sprite::SetSpriteFrame(const std::string& name) {
    SetSpriteName(name);
    return true;
}

const SpriteData* Sprite::GetSpriteData() const {
    if (!m_Atlas || m_SpriteName.empty()) return nullptr;
    const SpriteData* s = m_Atlas->Find(m_SpriteName);
    // The insert succeeds only the first time a name goes in, which keeps a missing sprite from
    // logging at every redraw. The set is keyed by name alone, whatever the atlas.
    if (!s && m_WarnedNames.insert(m_SpriteName).second) {
        Log::Warning("sprite \"" + m_SpriteName + "\" is not in atlas \"" + m_Atlas->Name() + "\"");
    }
    return s;
}

void Sprite::SetType(SpriteType t) {
    if (t != m_Type) {
        m_Type = t;
        MarkAsChanged();
    }
}
void Sprite::SetFillDirection(FillDirection d) {
    if (d != m_FillDirection) {
        m_FillDirection = d;
        MarkAsChanged();
    }
}
void Sprite::SetFillAmount(float a) {
    // Clamped before the comparison, so setting 1.5 on a full sprite counts as no change.
    a = Clamp01(a);
    if (a != m_FillAmount) {
        m_FillAmount = a;
        MarkAsChanged();
    }
}
void Sprite::SetFillInvert(bool i) {
    if (i != m_FillInvert) {
        m_FillInvert = i;
        MarkAsChanged();
    }
}
void Sprite::SetFlip(Flip f) {
    if (f != m_Flip) {
        m_Flip = f;
        MarkAsChanged();
    }
}

void Sprite::MakePixelPerfect() {
    if (const SpriteData* s = GetSpriteData()) SetSize({static_cast<float>(s->w), static_cast<float>(s->h)});
}

// Needs m_Atlas to be set, which a non-null GetSpriteData result guarantees. A flip starts at the
// far edge and runs backwards: u 0.25 with width 0.5 becomes 0.75 with width -0.5. MapUV and the
// sliced parts only add fractions of the size, so a negative one needs no special case there.
Rect Sprite::SpriteUV(const SpriteData& s) const {
    Rect uv = m_Atlas->UV(s.x, s.y, s.w, s.h);
    if (m_Flip == Flip::Horizontally || m_Flip == Flip::Both) {
        uv.x += uv.w;
        uv.w = -uv.w;
    }
    if (m_Flip == Flip::Vertically || m_Flip == Flip::Both) {
        uv.y += uv.h;
        uv.h = -uv.h;
    }
    return uv;
}

void Sprite::OnFill(Geometry& out) {
    const SpriteData* s = GetSpriteData();
    if (!s) return;
    const TexturePtr& tex = m_Atlas->GetTexture();
    const Rect r = LocalRect();
    const Rect uv = SpriteUV(*s);
    const Color c = m_Color;
    // A sliced sprite without borders falls through to the single stretched quad below.
    if (m_Type == SpriteType::Sliced && s->HasBorder()) {
        // Borders keep their pixel size, shrunk together when the widget is smaller than both.
        float bl = static_cast<float>(s->borderLeft), br = static_cast<float>(s->borderRight);
        float bb = static_cast<float>(s->borderBottom), bt = static_cast<float>(s->borderTop);
        // Borders of 20 and 40 in a width of 30 give k = 0.5, so they become 10 and 20 and the
        // middle column has no width left.
        if (bl + br > r.w && bl + br > 0) {
            const float k = r.w / (bl + br);
            bl *= k;
            br *= k;
        }
        if (bb + bt > r.h && bb + bt > 0) {
            const float k = r.h / (bb + bt);
            bb *= k;
            bt *= k;
        }
        const float xs[4] = {r.x, r.x + bl, r.XMax() - br, r.XMax()};
        const float ys[4] = {r.y, r.y + bb, r.YMax() - bt, r.YMax()};
        // UV columns and rows (v grows downwards: row 0 of ys is the bottom).
        const float sw = static_cast<float>(s->w), sh = static_cast<float>(s->h);
        // UV columns use the unshrunk borders, so a shrunk corner still shows its whole border
        // picture, only smaller.
        const float us[4] = {0.0f, s->borderLeft / sw, 1.0f - s->borderRight / sw, 1.0f};
        // For a sprite 100 high with a bottom border of 20 and a top border of 10 this is 1, 0.8,
        // 0.1, 0. The values fall as ys rises, so vs[row + 1] is the top edge of a part.
        const float vs[4] = {1.0f, 1.0f - s->borderBottom / sh, s->borderTop / sh, 0.0f};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const Rect part{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
                // Drops columns and rows that have no area, such as a missing border or a
                // squeezed-out middle.
                if (part.w <= 0 || part.h <= 0) continue;
                const Rect puv{uv.x + us[col] * uv.w, uv.y + vs[row + 1] * uv.h,
                               (us[col + 1] - us[col]) * uv.w, (vs[row] - vs[row + 1]) * uv.h};
                out.AddRect(tex, part, puv, c);
            }
        }
        return;
    }
    // A full fill needs no cutting and takes the same quad as a simple sprite.
    if (m_Type != SpriteType::Filled || m_FillAmount >= 1.0f) {
        out.AddRect(tex, r, uv, c);
        return;
    }
    const float f = m_FillAmount;
    if (f <= 0.0f) return;
    if (m_FillDirection == FillDirection::Horizontal) {
        // At a width of 200 and a fill of 0.25 the part is 50 wide, starting at the left edge, or
        // 150 further right when inverted.
        const float w = r.w * f;
        const Rect part = m_FillInvert ? Rect{r.XMax() - w, r.y, w, r.h} : Rect{r.x, r.y, w, r.h};
        AddPolygon(
            out, tex,
            {{part.x, part.y}, {part.x, part.YMax()}, {part.XMax(), part.YMax()}, {part.XMax(), part.y}}, r,
            uv, c);
        return;
    }
    if (m_FillDirection == FillDirection::Vertical) {
        const float h = r.h * f;
        const Rect part = m_FillInvert ? Rect{r.x, r.YMax() - h, r.w, h} : Rect{r.x, r.y, r.w, h};
        AddPolygon(
            out, tex,
            {{part.x, part.y}, {part.x, part.YMax()}, {part.XMax(), part.YMax()}, {part.XMax(), part.y}}, r,
            uv, c);
        return;
    }
    // Radial: clockwise from the top around the centre (counter-clockwise when inverted).
    const Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const float hw = r.w * 0.5f, hh = r.h * 0.5f;
    const float kPi = 3.14159265358979f;
    const float end = 2.0f * kPi * f;
    // Point where a ray from the centre, at angle a clockwise from the top, meets the rectangle's
    // edge: the nearer of the side and the top or bottom hit. The 1e-6 tests skip an axis the ray
    // runs parallel to, which would divide by almost zero. With hw 100, hh 50 and a at 45 degrees,
    // t is about 70.7 and the point is (50, 50).
    auto boundary = [&](float a) {
        const float dx = std::sin(a), dy = std::cos(a);
        float t = 1e30f;
        if (std::fabs(dx) > 1e-6f) t = std::min(t, hw / std::fabs(dx));
        if (std::fabs(dy) > 1e-6f) t = std::min(t, hh / std::fabs(dy));
        return Vec2{dx * t, dy * t};
    };
    // Angle from the top to the upper right corner, about 63.4 degrees for hw 100 and hh 50. The
    // four corner angles must stay in rising order, because the loop below adds outline points in
    // sweep order.
    const float corner = std::atan2(hw, hh);
    const float corners[4] = {corner, kPi - corner, kPi + corner, 2.0f * kPi - corner};
    // The centre comes first because AddPolygon fans from it; that keeps fills above one half
    // correct, where the outline is no longer convex. A fill of 0.5 gives the centre, the top, two
    // corners and the bottom: three triangles.
    std::vector<Vec2> pts{{0, 0}, boundary(0.0f)};
    for (float a : corners) {
        if (a < end) pts.push_back(boundary(a));
    }
    pts.push_back(boundary(end));
    // Points are relative to the centre up to here; inverting mirrors x only.
    for (Vec2& p : pts)
        p = {centre.x + (m_FillInvert ? -p.x : p.x), centre.y + p.y};
    // Mirroring turned the winding round, so the outline is reversed to restore it, leaving the
    // centre in front.
    if (m_FillInvert) std::reverse(pts.begin() + 1, pts.end());
    AddPolygon(out, tex, pts, r, uv, c);
}

// ---- TexturedWidget -------------------------------------------------------------------------------

void TexturedWidget::SetTexture(TexturePtr texture) {
    if (texture == m_Texture) return;
    m_Texture = std::move(texture);
    ApplyAspect();
    MarkAsChanged();
}

void TexturedWidget::SetTint(Color rgb) {
    SetColor({rgb.r, rgb.g, rgb.b, m_Color.a});
}

void TexturedWidget::SetUVRect(Rect uv) {
    if (uv == m_UVRect) return;
    m_UVRect = uv;
    MarkAsChanged();
}

void TexturedWidget::SetAspect(AspectMode mode) {
    m_Aspect = mode;
    ApplyAspect();
}

void TexturedWidget::ApplyAspect() {
    // Without a texture, or with an empty one, there is no ratio and the size stays as it is. A
    // 200 by 100 texture has ratio 2, so a height of 50 gives a width of 100, or a width of 50 a
    // height of 25.
    if (!m_Texture || m_Texture->Width() == 0 || m_Texture->Height() == 0) return;
    const float ratio = static_cast<float>(m_Texture->Width()) / static_cast<float>(m_Texture->Height());
    if (m_Aspect == AspectMode::WidthFollowsHeight) SetSize({m_Size.y * ratio, m_Size.y});
    if (m_Aspect == AspectMode::HeightFollowsWidth) SetSize({m_Size.x, m_Size.x / ratio});
}

void TexturedWidget::MakePixelPerfect() {
    if (m_Texture) SetSize(m_Texture->Size());
}

void TexturedWidget::OnFill(Geometry& out) {
    if (!m_Texture) return;
    const Rect r = LocalRect();
    const Rect uv = m_UVRect;
    // UVs inside one repeat of the picture: one quad.
    const float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
    const float umin = std::min(u0, u1), umax = std::max(u0, u1), vmin = std::min(v0, v1),
                vmax = std::max(v0, v1);
    // True when both ranges lie within one whole-number cell: 1.25 to 1.75 passes (1 and 2 - 1),
    // 0.5 to 1.5 does not (0 and 2 - 1).
    if (std::floor(umin) == std::ceil(umax) - 1.0f && std::floor(vmin) == std::ceil(vmax) - 1.0f) {
        // Shifting by whole repeats shows the same picture with UVs in 0 to 1; a negative width or
        // height keeps its sign and so its mirroring.
        const float fu = std::floor(umin), fv = std::floor(vmin);
        out.AddRect(m_Texture, r, {u0 - fu, v0 - fv, uv.w, uv.h}, m_Color);
        return;
    }
    // Repeat: cut the widget where the UVs cross whole numbers, one quad per piece.
    auto cuts = [](float a, float b) {
        // Lists a, the whole numbers strictly between, and b, in the direction of travel: 0.5 to
        // 2.25 gives 0.5, 1, 2, 2.25, and 1 to -0.5 gives 1, 0, -0.5. Starting strictly past a
        // avoids an empty first piece when a is whole.
        std::vector<float> c{a};
        const float step = b > a ? 1.0f : -1.0f;
        for (float k = (b > a ? std::floor(a) + 1.0f : std::ceil(a) - 1.0f); (b > a ? k < b : k > b);
             k += step)
            c.push_back(k);
        c.push_back(b);
        return c;
    };
    const std::vector<float> us = cuts(u0, u1), vs = cuts(v0, v1);
    // Counts cut positions, not pieces: 64 by 64 still draws, as 63 by 63 pieces.
    if (us.size() * vs.size() > 4096) return;  // a UV rectangle repeated thousands of times is a mistake
    for (size_t i = 0; i + 1 < us.size(); ++i) {
        for (size_t j = 0; j + 1 < vs.size(); ++j) {
            const float a = us[i], b = us[i + 1], c = vs[j], d = vs[j + 1];
            // Each cut is placed by its share of the UV range. With a negative range both
            // differences are negative, so positions still run from left to right.
            const float x0 = r.x + (a - u0) / uv.w * r.w, x1 = r.x + (b - u0) / uv.w * r.w;
            // v0 is at the top edge of the widget.
            const float yTop0 = r.YMax() - (c - v0) / uv.h * r.h, yTop1 = r.YMax() - (d - v0) / uv.h * r.h;
            // Moves the piece back into 0 to 1 by its lower end, so 2 to 2.25 becomes 0 to 0.25.
            // The small addition keeps an end a hair below a whole number from landing one repeat
            // too low.
            const float base_u = std::floor(std::min(a, b) + 1e-6f),
                        base_v = std::floor(std::min(c, d) + 1e-6f);
            // Cuts advance downwards, so the second y is the lower edge the rectangle starts from.
            const Rect piece{std::min(x0, x1), std::min(yTop0, yTop1), std::fabs(x1 - x0),
                             std::fabs(yTop1 - yTop0)};
            out.AddRect(m_Texture, piece, {a - base_u, c - base_v, b - a, d - c}, m_Color);
        }
    }
}

}  // namespace Quillmoth
