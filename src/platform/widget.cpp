/*
 * Builds triangle batches for drawing and answers geometric questions about widgets, panels and
 * cameras. A widget's pivot and size give its local rectangle; node matrices carry that rectangle
 * to world space, or a world point back into it. Alpha, clipping and camera lookup climb the chain
 * of parent nodes on each call and cache nothing, so moving a node needs no bookkeeping here.
 * Widget setters raise the revision only on a real change, since each raise asks for a new fill.
 */
#include "platform/widget.h"

#include <algorithm>
#include <cmath>

#include "platform/label.h"

namespace Quillmoth {

Vec2 PivotOffset(Pivot p) {
    switch (p) {
        case Pivot::TopLeft:
            return {0.0f, 1.0f};
        case Pivot::Top:
            return {0.5f, 1.0f};
        case Pivot::TopRight:
            return {1.0f, 1.0f};
        case Pivot::Left:
            return {0.0f, 0.5f};
        case Pivot::Center:
            return {0.5f, 0.5f};
        case Pivot::Right:
            return {1.0f, 0.5f};
        case Pivot::BottomLeft:
            return {0.0f, 0.0f};
        case Pivot::Bottom:
            return {0.5f, 0.0f};
        case Pivot::BottomRight:
            return {1.0f, 0.0f};
    }
    // Reached only by a value outside the enumerators; it is then treated as Center.
    return {0.5f, 0.5f};
}

// ---- Geometry ---------------------------------------------------------------------------------

void Geometry::Clear() {
    // Batches past m_Used were emptied by an earlier Clear, so only those in use need work.
    // BatchFor hands them out again without clearing, so they must be left empty here.
    for (size_t i = 0; i < m_Used; ++i) {
        m_Batches[i].texture.reset();
        m_Batches[i].vertices.clear();
        m_Batches[i].indices.clear();
    }
    m_Used = 0;
}

// Looks only at the last batch, because merging with an earlier one would change the fill order:
// textures A, B, A give three batches. The reference is good only until the next call, as
// emplace_back can move the batches.
Geometry::Batch& Geometry::BatchFor(const TexturePtr& texture) {
    if (m_Used == 0 || m_Batches[m_Used - 1].texture != texture) {
        if (m_Used == m_Batches.size()) m_Batches.emplace_back();
        m_Batches[m_Used].texture = texture;
        ++m_Used;
    }
    return m_Batches[m_Used - 1];
}

void Geometry::AddQuad(const TexturePtr& texture, Vec2 bl, Vec2 tl, Vec2 tr, Vec2 br, Rect uv, Color color) {
    Batch& b = BatchFor(texture);
    // Indices count from the start of the batch. The second quad of a batch has base 4 and gets 4,
    // 5, 6 and 4, 6, 7: bl-tl-tr, then bl-tr-br.
    const int base = static_cast<int>(b.vertices.size());
    // uv.y is the top edge (v grows downwards).
    b.vertices.push_back({bl, {uv.x, uv.y + uv.h}, color});
    b.vertices.push_back({tl, {uv.x, uv.y}, color});
    b.vertices.push_back({tr, {uv.x + uv.w, uv.y}, color});
    b.vertices.push_back({br, {uv.x + uv.w, uv.y + uv.h}, color});
    for (int i : {0, 1, 2, 0, 2, 3})
        b.indices.push_back(base + i);
}

void Geometry::AddRect(const TexturePtr& texture, Rect r, Rect uv, Color color) {
    AddQuad(texture, {r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, uv, color);
}

void Geometry::AddTriangles(const TexturePtr& texture, const std::vector<Vertex>& vertices,
                            const std::vector<int>& indices) {
    Batch& b = BatchFor(texture);
    // Taken before the insert, while the size is still the position of the first new vertex.
    const int base = static_cast<int>(b.vertices.size());
    b.vertices.insert(b.vertices.end(), vertices.begin(), vertices.end());
    for (int i : indices)
        b.indices.push_back(base + i);
}

// ---- Widget -----------------------------------------------------------------------------------

void Widget::SetColor(Color c) {
    if (c == m_Color) return;
    m_Color = c;
    MarkAsChanged();
}

void Widget::SetAlpha(float a) {
    // Clamped before the comparison, so 1.5 on an opaque widget counts as no change.
    a = Clamp01(a);
    if (a == m_Color.a) return;
    m_Color.a = a;
    MarkAsChanged();
}

void Widget::SetSize(Vec2 size) {
    if (size == m_Size) return;
    m_Size = size;
    MarkAsChanged();
}

void Widget::SetPivot(Pivot p) {
    if (p == m_Pivot) return;
    m_Pivot = p;
    MarkAsChanged();
}

Rect Widget::LocalRect() const {
    const Vec2 o = PivotOffset(m_Pivot);
    // With size 200 x 100, TopLeft (0, 1) gives x 0 and y -100: the rectangle hangs below and to
    // the right of the node. Center gives -100, -50.
    return {-o.x * m_Size.x, -o.y * m_Size.y, m_Size.x, m_Size.y};
}

bool Widget::ContainsWorldPoint(Vec3 world) const {
    if (!GetNode()) return false;
    const Vec3 local = GetNode()->WorldMatrix().InverseAffine().TransformPoint(world);
    return LocalRect().Contains(local.XY());
}

Panel* Widget::GetPanel() const {
    // Starts at the widget's own node, so a panel on the same node counts.
    for (const Node* n = GetNode(); n; n = n->Parent()) {
        if (Panel* p = n->GetComponent<Panel>()) return p;
    }
    return nullptr;
}

float Widget::FinalAlpha() const {
    const Panel* p = GetPanel();
    // An alpha of 0.5 under a panel of 0.5 inside a panel of 0.8 gives 0.5 * 0.4 = 0.2.
    return m_Color.a * (p ? p->FinalAlpha() : 1.0f);
}

// ---- Panel ------------------------------------------------------------------------------------

Panel* Panel::ParentPanel() const {
    const Node* n = GetNode();
    // Starts one node up; starting at its own node would find this panel again, and the loops in
    // FinalAlpha and IsVisible would never end.
    for (n = n ? n->Parent() : nullptr; n; n = n->Parent()) {
        if (Panel* p = n->GetComponent<Panel>()) return p;
    }
    return nullptr;
}

float Panel::FinalAlpha() const {
    float a = m_Alpha;
    for (const Panel* p = ParentPanel(); p; p = p->ParentPanel())
        a *= p->m_Alpha;
    return a;
}

Rect Panel::WorldClipRect() const {
    const Mat4 m = GetNode() ? GetNode()->WorldMatrix() : Mat4::Identity();
    const float cx = m_ClipRegion.x + m_ClipOffset.x, cy = m_ClipRegion.y + m_ClipOffset.y;
    const Vec3 a = m.TransformPoint({cx - m_ClipRegion.w * 0.5f, cy - m_ClipRegion.h * 0.5f, 0});
    const Vec3 b = m.TransformPoint({cx + m_ClipRegion.w * 0.5f, cy + m_ClipRegion.h * 0.5f, 0});
    // A negative scale can swap the two corners, so the minimum and the absolute difference keep
    // the size positive. The default region under an identity matrix gives -360, -640, 720, 1280.
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

bool Panel::IsVisible(Vec3 world) const {
    for (const Panel* p = this; p; p = p->ParentPanel()) {
        // A panel without clipping is passed over, but the panels above it are still tested.
        // Softness plays no part: a point in the soft edge counts as visible.
        if (p->m_Clipping != ClipMode::None && !p->WorldClipRect().Contains(world.XY())) return false;
    }
    return true;
}

// ---- Camera -----------------------------------------------------------------------------------

Vec2 Camera::WorldToView(Vec3 world) const {
    const Vec3 pos = m_ViewPosition;
    // At size 0.5 with the view at x 10, world x 110 becomes (110 - 10) / 0.5 = 200. ViewToWorld
    // turns 200 back into 110, with z set to 0.
    return {(world.x - pos.x) / m_OrthographicSize, (world.y - pos.y) / m_OrthographicSize};
}

Vec3 Camera::ViewToWorld(Vec2 view) const {
    const Vec3 pos = m_ViewPosition;
    return {view.x * m_OrthographicSize + pos.x, view.y * m_OrthographicSize + pos.y, 0.0f};
}

Camera* Camera::For(const Node* node) {
    for (const Node* n = node; n; n = n->Parent()) {
        if (Camera* c = n->GetComponent<Camera>()) return c;
    }
    return nullptr;
}

void AddWidgetBounds(const Node* node, const Mat4& inverse, bool& any, Rect& bounds, bool enabledOnly) {
    // Returning here leaves out the whole subtree, whereas a widget skipped below still lets the
    // node's children count.
    if (!node->ActiveInHierarchy() || node->IsDestroying()) return;
    bool matrixReady = false;
    Mat4 toSpace;
    for (size_t i = 0; i < node->ComponentCount(); ++i) {
        auto* w = dynamic_cast<Widget*>(node->ComponentAt(i));
        if (!w || w->IsDestroying() || (enabledOnly && !w->Enabled())) continue;
        // Must come before LocalRect, which reads the size that the layout may change.
        if (auto* label = dynamic_cast<Label*>(w)) label->UpdateLayout();
        // The matrix is worked out at most once per node, and not at all for nodes without a
        // widget that counts.
        if (!matrixReady) {
            toSpace = inverse * node->WorldMatrix();
            matrixReady = true;
        }
        const Rect r = w->LocalRect();
        const Vec3 corners[4] = {
            {r.x, r.y, 0}, {r.XMax(), r.y, 0}, {r.x, r.YMax(), 0}, {r.XMax(), r.YMax(), 0}};
        // All four corners are needed because a rotation can make any of them the outermost.
        for (const Vec3& c : corners) {
            const Vec3 p = toSpace.TransformPoint(c);
            if (!any) {
                // The first point starts an empty rectangle, so the origin is not drawn into the
                // bounds by mistake.
                bounds = {p.x, p.y, 0, 0};
                any = true;
                continue;
            }
            const float x0 = std::min(bounds.x, p.x), y0 = std::min(bounds.y, p.y);
            const float x1 = std::max(bounds.XMax(), p.x), y1 = std::max(bounds.YMax(), p.y);
            // Bounds 0, 0, 10, 10 and the point (15, -5) give 0, -5, 15, 15.
            bounds = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    for (size_t i = 0; i < node->ChildCount(); ++i)
        AddWidgetBounds(node->Child(i), inverse, any, bounds, enabledOnly);
}

}  // namespace Quillmoth
