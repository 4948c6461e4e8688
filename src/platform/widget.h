// widget.h: the base of the UI toolkit: widgets, panels, the geometry they fill, and cameras.
//
// A Widget is a component that draws: it fills a Geometry (triangles in its node's local space,
// design units) and the renderer places them on screen. A Panel groups the widgets below it in the
// tree (up to the next panel): it has a depth, a group alpha that multiplies every widget and child
// panel below it, and optional clipping to a rectangle with soft edges. A Camera decides where the
// panels below it appear: the UI camera shows the design space as it is; the story camera (tagged
// "MainCamera") has an orthographic size (1 normal, 0.5 a 2x zoom) and a position of its own, which
// move only the panels below its node.
//
// Panels below no Camera are shown by the implicit UI camera, which has depth 0.
// Draw order: cameras by depth (the UI camera at 0; equal depths in tree order); within a camera, panels by
// depth (equal depths in tree order); within a panel, widgets by depth, equal depths in tree order. A widget
// outside every panel belongs to an implicit panel of depth 0 under its camera.
//
// Widgets fill their geometry when something they draw changed (MarkAsChanged), not every frame;
// the renderer reuses the last geometry otherwise.
// Thread rule: main thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace Quillmoth {

class Panel;

// Where a widget's node sits within its rectangle.
enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
// The offset of the rectangle's lower-left corner from the node, as a fraction of the size.
Vec2 PivotOffset(Pivot pivot);

// Triangles in local space, grouped by texture. UVs: u to the right, v down (0 is the top row).
class Geometry {
public:
    struct Vertex {
        Vec2 position;  // local design units
        Vec2 uv;        // texture coordinates
        Color color;    // straight alpha, multiplied with the texture
    };
    struct Batch {
        TexturePtr texture;  // none: a flat colour
        std::vector<Vertex> vertices;
        std::vector<int> indices;  // three per triangle
    };

    // Forgets the triangles but keeps the storage, so a widget that refills every frame (a
    // typewriter, particles) allocates nothing once warmed up.
    void Clear();
    bool Empty() const { return m_Used == 0; }
    // A quad with corners bl, tl, tr, br; uv is (u0, v0, width, height) with v0 the top edge.
    void AddQuad(const TexturePtr& texture, Vec2 bl, Vec2 tl, Vec2 tr, Vec2 br, Rect uv, Color color);
    // An axis-aligned quad.
    void AddRect(const TexturePtr& texture, Rect local, Rect uv, Color color);
    // Triangles with their own vertices (indices refer to `vertices`).
    void AddTriangles(const TexturePtr& texture, const std::vector<Vertex>& vertices,
                      const std::vector<int>& indices);
    std::span<const Batch> Batches() const { return {m_Batches.data(), m_Used}; }

private:
    Batch& BatchFor(const TexturePtr& texture);
    std::vector<Batch> m_Batches;  // in fill order; consecutive quads of one texture share a batch
    size_t m_Used = 0;             // batches in use (the rest keep their storage for later fills)
};

class Widget : public Component {
public:
    const char* ClassName() const override { return "Widget"; }
    void BindFields(FieldBinder& b) override;  // layout fields (layout.cpp)

    int Depth() const { return m_Depth; }
    void SetDepth(int depth) {
        if (depth == m_Depth) return;
        m_Depth = depth;
        MarkSceneChanged();
    }
    // Tint colour with alpha.
    Color GetColor() const { return m_Color; }
    void SetColor(Color c);
    float Alpha() const { return m_Color.a; }
    void SetAlpha(float a);
    Vec2 Size() const { return m_Size; }
    void SetSize(Vec2 size);
    float Width() const { return m_Size.x; }
    float Height() const { return m_Size.y; }
    Pivot GetPivot() const { return m_Pivot; }
    void SetPivot(Pivot p);
    // The rectangle in local units, placed by the pivot.
    Rect LocalRect() const;
    // Whether a world point lies inside the rectangle (through the inverse world transform).
    bool ContainsWorldPoint(Vec3 world) const;

    // The nearest panel at or above this widget's node, or none.
    Panel* GetPanel() const;
    // Own alpha times every panel's group alpha above it.
    float FinalAlpha() const;

    // Asks for a new fill before the next draw.
    void MarkAsChanged() {
        ++m_Revision;
        MarkSceneChanged();
    }
    uint64_t Revision() const { return m_Revision; }
    // Fills the widget's triangles in local space; the renderer calls it when the revision changed.
    virtual void OnFill(Geometry& /*out*/) {}
    // Sets the size to the natural size of what it shows (a texture's or sprite's pixels).
    virtual void MakePixelPerfect() {}
    // Shows another frame by name (a sprite of its atlas); false when the widget has no frames.
    // Animation clips drive frame-by-frame sprites through it.
    virtual bool SetSpriteFrame(const std::string& /*name*/) { return false; }

    // Renderer cache (internal).
    Geometry m_Geometry;            // last fill
    uint64_t m_FilledRevision = 0;  // revision of m_Geometry

protected:
    int m_Depth = 0;                // draw order within the panel
    Color m_Color;                  // tint and alpha
    Vec2 m_Size{100.0f, 100.0f};    // design units
    Pivot m_Pivot = Pivot::Center;  // where the node sits in the rectangle
    uint64_t m_Revision = 1;        // grows with every change that needs a new fill
};

enum class ClipMode { None, SoftClip };

class Panel : public Component {
public:
    const char* ClassName() const override { return "Panel"; }
    void BindFields(FieldBinder& b) override;  // layout fields (layout.cpp)
    QM_CLONEABLE(Panel)

    int Depth() const { return m_Depth; }
    void SetDepth(int depth) { Set(m_Depth, depth); }
    float Alpha() const { return m_Alpha; }
    void SetAlpha(float a) { Set(m_Alpha, Clamp01(a)); }
    ClipMode Clipping() const { return m_Clipping; }
    void SetClipping(ClipMode mode) { Set(m_Clipping, mode); }
    // Clip region in the panel's local space: centre and size; may change every frame.
    Rect ClipRegion() const { return m_ClipRegion; }
    void SetClipRegion(Vec2 center, Vec2 size) {
        Set(m_ClipRegion, Rect{center.x, center.y, size.x, size.y});
    }
    Vec2 ClipSoftness() const { return m_Softness; }
    void SetClipSoftness(Vec2 s) { Set(m_Softness, s); }
    // Shifts the clip region (what a scroll view moves against its content).
    Vec2 ClipOffset() const { return m_ClipOffset; }
    void SetClipOffset(Vec2 o) { Set(m_ClipOffset, o); }

    // The clip rectangle in world space (lower-left corner and size), axis-aligned.
    Rect WorldClipRect() const;
    // Group alpha times the alphas of the panels above.
    float FinalAlpha() const;
    Panel* ParentPanel() const;
    // Whether a world point is inside this panel's clip rectangle and every clipping panel above.
    bool IsVisible(Vec3 world) const;

private:
    int m_Depth = 0;                       // draw order among panels
    float m_Alpha = 1.0f;                  // group alpha
    ClipMode m_Clipping = ClipMode::None;  // clipping mode
    Rect m_ClipRegion{0, 0, 720, 1280};    // x, y: centre; w, h: size (local units)
    Vec2 m_Softness;                       // soft edge width, local units
    Vec2 m_ClipOffset;                     // added to the region's centre
};

class Camera : public Component {
public:
    const char* ClassName() const override { return "Camera"; }
    void BindFields(FieldBinder& b) override;  // layout fields (layout.cpp)
    QM_CLONEABLE(Camera)

    // 1: design units as they are; 0.5: everything twice as large.
    float OrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float s) { Set(m_OrthographicSize, s > 0.0001f ? s : 0.0001f); }
    int Depth() const { return m_Depth; }
    void SetDepth(int d) { Set(m_Depth, d); }
    // Where the camera looks, in world units: the centre of its view. It is a property of the view,
    // not of the camera's node, because the panels it shows sit below that node.
    Vec3 ViewPosition() const { return m_ViewPosition; }
    void SetViewPosition(Vec3 p) { Set(m_ViewPosition, p); }

    // From world space to the camera's view (design units on the screen, origin at the centre).
    Vec2 WorldToView(Vec3 world) const;
    Vec3 ViewToWorld(Vec2 view) const;
    // The camera that shows a node: the nearest Camera at or above it, or none (the UI camera).
    static Camera* For(const Node* node);

private:
    float m_OrthographicSize = 1.0f;  // view height / 1280 design units
    Vec3 m_ViewPosition;              // centre of the view, world units
    int m_Depth = 0;                  // cameras with a greater depth draw later (on top)
};

// Grows `bounds` by the rectangles of the active widgets at and below `node`, in the space that
// `inverse` maps world points into; `any` says whether `bounds` holds a rectangle yet. Labels lay
// their text out first, so a label that resizes to its text counts at its new size. With
// `enabledOnly`, disabled widgets are left out.
void AddWidgetBounds(const Node* node, const Mat4& inverse, bool& any, Rect& bounds,
                     bool enabledOnly = false);

}  // namespace Quillmoth
