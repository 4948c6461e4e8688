// uirenderer.h: draws the widgets of a scene on a canvas.
//
// Each frame the renderer walks the active tree once, in tree order, and collects every live widget
// with its camera, its panel, the group alpha of the panels above it and the clip rectangle of the
// clipping panels above it (their intersection; the softness of the innermost clipping panel).
// It sorts by camera depth, panel depth, widget depth (ties in tree order), refills the widgets
// whose revision changed, transforms their local triangles to the screen (widget world matrix, then
// the camera's view, then the canvas mapping of design units to pixels), clips them, fades them
// within the soft edges, and hands them to the canvas batched by texture.
//
// Performance rules: a widget's geometry is refilled only when it changed; the vertex buffers are
// kept between frames, so an idle frame allocates nothing once warmed up.
// Thread rule: main thread only.
#pragma once

#include <vector>

#include "platform/canvas.h"
#include "platform/scene.h"
#include "platform/widget.h"

namespace Quillmoth {

class UIRenderer {
public:
    // Draws every widget of `scene` on `canvas` (not cleared here).
    void Render(Scene& scene, Canvas& canvas);

    // Figures of the last frame, for tests and benchmarks.
    struct Stats {
        int widgets = 0;    // widgets drawn
        int refills = 0;    // widgets whose geometry was rebuilt
        int drawCalls = 0;  // canvas calls
        int triangles = 0;  // triangles handed to the canvas
    };
    const Stats& LastStats() const { return m_Stats; }

private:
    struct Item {
        Widget* widget;
        Camera* camera;  // none: the UI camera
        int cameraDepth;
        int cameraOrder;  // tree order of the camera (UI camera: -1)
        int panelDepth;
        int panelOrder;   // tree order of the panel (no panel: -1)
        int widgetOrder;  // tree order of the widget
        float alpha;      // group alpha of the panels above
        bool clipped;     // a clipping panel is above
        Rect clip;        // world clip rectangle
        Vec2 softness;    // world soft edge widths
    };
    struct WalkState {
        Camera* camera = nullptr;
        int cameraDepth = 0;
        int cameraOrder = -1;
        Panel* panel = nullptr;
        int panelDepth = 0;
        int panelOrder = -1;
        float alpha = 1.0f;
        bool clipped = false;
        Rect clip;
        Vec2 softness;
    };
    void Walk(Node* node, WalkState state);
    void Emit(const Item& item, Canvas& canvas);
    void Flush(Canvas& canvas);
    void ClipAndAdd(const CanvasVertex tri[3], const Rect& clipPx, Vec2 softPx);
    void AddTriangle(const CanvasVertex& a, const CanvasVertex& b, const CanvasVertex& c);

    std::vector<Item> m_Items;                        // widgets of this frame
    int m_Order = 0;                                  // tree-order counter of the walk
    Texture* m_BatchTexture = nullptr;                // texture of the pending batch
    std::vector<CanvasVertex> m_Vertices;             // pending batch
    std::vector<int> m_Indices;                       // pending batch
    std::vector<CanvasVertex> m_Poly;                 // clipping scratch
    std::vector<CanvasVertex> m_PolyOut;              // clipping scratch
    std::vector<std::vector<CanvasVertex>> m_Pieces;  // soft-edge splitting scratch
    Stats m_Stats;                                    // last frame's figures
};

}  // namespace Quillmoth
