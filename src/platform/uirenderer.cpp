/*
 * Draws a scene's widgets as batched triangles in pixel space. Walk goes down the node tree with
 * the camera, panel, alpha and clip that apply to each subtree, and records an item per active
 * widget. Render sorts the items into drawing order, then Emit refills outdated widget geometry,
 * converts it to pixels and clips it where needed. Vertices and indices gather in shared buffers
 * until the texture changes, when Flush sends them to the canvas. Render flushes once more at the
 * end, so no triangles stay pending between calls.
 */
#include "platform/uirenderer.h"

#include <algorithm>
#include <cmath>

namespace Quillmoth {

namespace {

CanvasVertex LerpVertex(const CanvasVertex& a, const CanvasVertex& b, float t) {
    return {{Lerp(a.pixel.x, b.pixel.x, t), Lerp(a.pixel.y, b.pixel.y, t)},
            {Lerp(a.uv.x, b.uv.x, t), Lerp(a.uv.y, b.uv.y, t)},
            {Lerp(a.color.r, b.color.r, t), Lerp(a.color.g, b.color.g, t), Lerp(a.color.b, b.color.b, t),
             Lerp(a.color.a, b.color.a, t)}};
}

// Keeps the part of `in` where sign * (coord - edge) >= 0 (axis 0: x, 1: y).
void ClipPolygon(const std::vector<CanvasVertex>& in, std::vector<CanvasVertex>& out, int axis, float edge,
                 float sign) {
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const CanvasVertex& a = in[i];
        const CanvasVertex& b = in[(i + 1) % n];
        const float da = sign * ((axis == 0 ? a.pixel.x : a.pixel.y) - edge);
        const float db = sign * ((axis == 0 ? b.pixel.x : b.pixel.y) - edge);
        if (da >= 0) out.push_back(a);
        // An edge that crosses the line adds the crossing point: da = 3 and db = -1 give t = 0.75.
        // One distance is negative and the other is not, so the divisor cannot be zero.
        if ((da >= 0) != (db >= 0)) out.push_back(LerpVertex(a, b, da / (da - db)));
    }
}

// Rises from 0 at the rectangle's edge to 1 at the soft distance inside: with soft.x = 20, a point
// 5 inside the left edge gets 0.25. The smallest factor wins, so a corner is not dimmed twice.
float SoftFactor(Vec2 p, const Rect& r, Vec2 soft) {
    float f = 1.0f;
    if (soft.x > 0) f = std::min({f, Clamp01((p.x - r.x) / soft.x), Clamp01((r.x + r.w - p.x) / soft.x)});
    if (soft.y > 0) f = std::min({f, Clamp01((p.y - r.y) / soft.y), Clamp01((r.y + r.h - p.y) / soft.y)});
    return f;
}

}  // namespace

// Takes s by value, so what a camera or panel changes reaches its own subtree but not its
// siblings.
void UIRenderer::Walk(Node* node, WalkState s) {
    if (!node->ActiveInHierarchy() || node->IsDestroying()) return;
    const int order = m_Order++;
    // A camera or a panel on this node changes what its subtree is drawn with.
    for (size_t i = 0; i < node->ComponentCount(); ++i) {
        Component* c = node->ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* cam = dynamic_cast<Camera*>(c)) {
            s.camera = cam;
            s.cameraDepth = cam->Depth();
            s.cameraOrder = order;
            // A camera starts afresh: panel, alpha and clipping from above it do not reach its
            // subtree.
            s.panel = nullptr;
            s.panelDepth = 0;
            s.panelOrder = -1;
            s.alpha = 1.0f;
            s.clipped = false;
        } else if (auto* panel = dynamic_cast<Panel*>(c)) {
            s.panel = panel;
            s.panelDepth = panel->Depth();
            s.panelOrder = order;
            s.alpha *= panel->Alpha();
            if (panel->Clipping() != ClipMode::None) {
                const Rect r = panel->WorldClipRect();
                const Vec3 ls = node->LossyScale();
                const Vec2 soft{panel->ClipSoftness().x * std::fabs(ls.x),
                                panel->ClipSoftness().y * std::fabs(ls.y)};
                if (s.clipped) {
                    // Nested clips intersect: x 0 to 100 with 60 to 160 leaves 60 to 100.
                    // Rectangles that do not meet get size 0, which Emit skips.
                    const float x0 = std::max(s.clip.x, r.x), y0 = std::max(s.clip.y, r.y);
                    const float x1 = std::min(s.clip.XMax(), r.XMax()),
                                y1 = std::min(s.clip.YMax(), r.YMax());
                    s.clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
                } else {
                    s.clip = r;
                }
                s.softness = soft;
                s.clipped = true;
            }
        }
    }
    // Needs a second pass, so that a widget also gets the state of a camera or panel listed after
    // it on the same node.
    for (size_t i = 0; i < node->ComponentCount(); ++i) {
        auto* w = dynamic_cast<Widget*>(node->ComponentAt(i));
        if (!w || !w->IsActiveAndEnabled()) continue;
        m_Items.push_back({w, s.camera, s.cameraDepth, s.cameraOrder, s.panelDepth, s.panelOrder, m_Order++,
                           s.alpha, s.clipped, s.clip, s.softness});
    }
    for (size_t i = 0; i < node->ChildCount(); ++i)
        Walk(node->Child(i), s);
}

void UIRenderer::Render(Scene& scene, Canvas& canvas) {
    m_Stats = {};
    m_Items.clear();
    m_Order = 0;
    for (size_t i = 0; i < scene.TopCount(); ++i)
        Walk(scene.Top(i), WalkState{});
    // Camera and panel outrank the widget's own depth: depth 9 in a panel of depth 0 draws before
    // depth 0 in a panel of depth 1. Walk order breaks ties, which keeps the widgets of two panels
    // of equal depth from mixing. Widgets without a panel carry order -1, so they come before
    // panels of depth 0.
    std::stable_sort(m_Items.begin(), m_Items.end(), [](const Item& a, const Item& b) {
        if (a.cameraDepth != b.cameraDepth) return a.cameraDepth < b.cameraDepth;
        if (a.cameraOrder != b.cameraOrder) return a.cameraOrder < b.cameraOrder;
        if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
        if (a.panelOrder != b.panelOrder) return a.panelOrder < b.panelOrder;
        if (a.widget->Depth() != b.widget->Depth()) return a.widget->Depth() < b.widget->Depth();
        return a.widgetOrder < b.widgetOrder;
    });
    for (const Item& item : m_Items)
        Emit(item, canvas);
    Flush(canvas);
}

void UIRenderer::AddTriangle(const CanvasVertex& a, const CanvasVertex& b, const CanvasVertex& c) {
    const int base = static_cast<int>(m_Vertices.size());
    m_Vertices.push_back(a);
    m_Vertices.push_back(b);
    m_Vertices.push_back(c);
    m_Indices.push_back(base);
    m_Indices.push_back(base + 1);
    m_Indices.push_back(base + 2);
    ++m_Stats.triangles;
}

void UIRenderer::Flush(Canvas& canvas) {
    if (m_Indices.empty()) return;
    canvas.DrawTriangles(m_BatchTexture, m_Vertices.data(), static_cast<int>(m_Vertices.size()),
                         m_Indices.data(), static_cast<int>(m_Indices.size()));
    ++m_Stats.drawCalls;
    m_Vertices.clear();
    m_Indices.clear();
}

// The four cuts pass the polygon back and forth between two buffers, so the result ends up in
// m_Poly.
void UIRenderer::ClipAndAdd(const CanvasVertex tri[3], const Rect& r, Vec2 soft) {
    m_Poly.assign(tri, tri + 3);
    ClipPolygon(m_Poly, m_PolyOut, 0, r.x, 1.0f);
    ClipPolygon(m_PolyOut, m_Poly, 0, r.x + r.w, -1.0f);
    ClipPolygon(m_Poly, m_PolyOut, 1, r.y, 1.0f);
    ClipPolygon(m_PolyOut, m_Poly, 1, r.y + r.h, -1.0f);
    if (m_Poly.size() < 3) return;
    // Split along the inner edges of the soft band so that the fade is exact per piece.
    m_Pieces.clear();
    m_Pieces.push_back(m_Poly);
    if (soft.x > 0 || soft.y > 0) {
        const float lines[4][3] = {{0, r.x + soft.x, 0},
                                   {0, r.x + r.w - soft.x, 0},
                                   {1, r.y + soft.y, 0},
                                   {1, r.y + r.h - soft.y, 0}};
        for (int l = 0; l < 4; ++l) {
            const int axis = static_cast<int>(lines[l][0]);
            if ((axis == 0 && soft.x <= 0) || (axis == 1 && soft.y <= 0)) continue;
            // The count is fixed first: halves appended for this line already lie on one side of
            // it, and only later lines need to cut them.
            const size_t count = m_Pieces.size();
            for (size_t p = 0; p < count; ++p) {
                std::vector<CanvasVertex> a, b;
                ClipPolygon(m_Pieces[p], a, axis, lines[l][1], 1.0f);
                ClipPolygon(m_Pieces[p], b, axis, lines[l][1], -1.0f);
                // Both halves must be polygons to replace the piece; otherwise it stays whole.
                if (a.size() >= 3 && b.size() >= 3) {
                    m_Pieces[p] = std::move(a);
                    m_Pieces.push_back(std::move(b));
                }
            }
        }
    }
    for (auto& piece : m_Pieces) {
        for (auto& v : piece)
            v.color.a *= SoftFactor(v.pixel, r, soft);
        // The pieces are convex, so a fan covers them: five corners give 0-1-2, 0-2-3 and 0-3-4.
        for (size_t i = 1; i + 1 < piece.size(); ++i)
            AddTriangle(piece[0], piece[i], piece[i + 1]);
    }
}

void UIRenderer::Emit(const Item& item, Canvas& canvas) {
    Widget* w = item.widget;
    // OnFill runs only when the revision differs from the last fill. This comes before the alpha
    // test, so a fully faded widget is refilled too.
    if (w->m_FilledRevision != w->Revision()) {
        w->m_Geometry.Clear();
        w->OnFill(w->m_Geometry);
        w->m_FilledRevision = w->Revision();
        ++m_Stats.refills;
    }
    if (w->m_Geometry.Empty() || item.alpha <= 0.0f) return;
    ++m_Stats.widgets;
    const Mat4 world = w->GetNode()->WorldMatrix();
    const float k = canvas.PixelsPerUnit();
    auto toPixel = [&](Vec2 local) {
        const Vec3 wp = world.TransformPoint({local.x, local.y, 0});
        const Vec2 view = item.camera ? item.camera->WorldToView(wp) : wp.XY();
        return canvas.DesignToPixel(view);
    };
    Rect clipPx;
    Vec2 softPx;
    if (item.clipped) {
        // The clip rectangle is in world space: through the camera, then to pixels (y flips).
        auto worldToPixel = [&](Vec2 p) {
            const Vec2 view = item.camera ? item.camera->WorldToView({p.x, p.y, 0}) : p;
            return canvas.DesignToPixel(view);
        };
        const Vec2 p0 = worldToPixel({item.clip.x, item.clip.y});
        const Vec2 p1 = worldToPixel({item.clip.XMax(), item.clip.YMax()});
        // Corners at (10, 200) and (110, 50) become x 10, y 50, width 100 and height 150.
        clipPx = {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
        const float ortho = item.camera ? item.camera->OrthographicSize() : 1.0f;
        // A length needs only scaling: 10 world units with k = 2 and an orthographic size of 0.5
        // give 40 pixels.
        softPx = {item.softness.x * k / ortho, item.softness.y * k / ortho};
        if (clipPx.w <= 0 || clipPx.h <= 0) return;
    }
    for (const Geometry::Batch& batch : w->m_Geometry.Batches()) {
        Texture* tex = batch.texture.get();
        // Only neighbours in drawing order share a batch: textures A, A, B, A take three draws.
        // Pending triangles must go out under the old texture before it is replaced.
        if (tex != m_BatchTexture) {
            Flush(canvas);
            m_BatchTexture = tex;
        }
        const auto& vs = batch.vertices;
        const auto& is = batch.indices;
        if (!item.clipped) {
            // Shared vertices are transformed once; indices are offset into the pending batch.
            const int base = static_cast<int>(m_Vertices.size());
            for (const Geometry::Vertex& v : vs) {
                m_Vertices.push_back(
                    {toPixel(v.position), v.uv, {v.color.r, v.color.g, v.color.b, v.color.a * item.alpha}});
            }
            for (int i : is)
                m_Indices.push_back(base + i);
            m_Stats.triangles += static_cast<int>(is.size() / 3);
            continue;
        }
        // Clipping can give each triangle new corners, so vertices are not shared here.
        // AddTriangle counts the results, and one source triangle may count as several.
        for (size_t i = 0; i + 2 < is.size(); i += 3) {
            CanvasVertex tri[3];
            for (int c = 0; c < 3; ++c) {
                const Geometry::Vertex& v = vs[static_cast<size_t>(is[i + c])];
                tri[c] = {
                    toPixel(v.position), v.uv, {v.color.r, v.color.g, v.color.b, v.color.a * item.alpha}};
            }
            ClipAndAdd(tri, clipPx, softPx);
        }
    }
}

}  // namespace Quillmoth
