// grid.h: lays out the children of its node in cells of a fixed size.
//
// Children are placed in rows (Horizontal: left to right, then the next row below) or columns
// (Vertical: top to bottom, then the next column to the right), at most MaxPerLine per line
// (0: one line). Cell centres are a cell width apart horizontally and a cell height apart
// vertically; the pivot says where the grid's node sits on the block of cell centres (TopLeft: on
// the first cell's centre, Center: in the middle of the block). Only local x and y are set; z stays.
// Inactive children take no cell when HideInactive is on, and are placed like the others when off.
// Sorting decides the order of the cells, not the order of the children: sibling order, names
// compared naturally (digit runs as numbers, so "item2" before "item10"), or a comparator.
// Reposition() places the children now; RepositionNextFrame() asks for it in this frame's late step
// (the next one when asked outside a frame), after every change of the frame; Start places them once.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "platform/widget.h"

namespace Quillmoth {

// Natural name order: case-insensitive, runs of digits compared by value (fewer leading zeros first
// when equal), ties broken by the plain byte order.
bool NaturalLess(std::string_view a, std::string_view b);

class Grid : public Component {
public:
    enum class Arrangement { Horizontal, Vertical };
    enum class Sorting { None, Alphabetic, Custom };
    using Comparator = std::function<bool(const Node*, const Node*)>;

    Grid() = default;
    // Copies the settings; the reposition callback belongs to the original and is not copied.
    Grid(const Grid& o);
    const char* ClassName() const override { return "Grid"; }
    QM_CLONEABLE(Grid)

    float CellWidth() const { return m_CellWidth; }
    float CellHeight() const { return m_CellHeight; }
    void SetCellSize(float width, float height) {
        m_CellWidth = width;
        m_CellHeight = height;
    }
    Arrangement GetArrangement() const { return m_Arrangement; }
    void SetArrangement(Arrangement a) { m_Arrangement = a; }
    int MaxPerLine() const { return m_MaxPerLine; }
    void SetMaxPerLine(int n) { m_MaxPerLine = n < 0 ? 0 : n; }
    Pivot GetPivot() const { return m_Pivot; }
    void SetPivot(Pivot p) { m_Pivot = p; }
    bool HideInactive() const { return m_HideInactive; }
    void SetHideInactive(bool hide) { m_HideInactive = hide; }
    Sorting GetSorting() const { return m_Sorting; }
    void SetSorting(Sorting s) { m_Sorting = s; }
    // The order for Sorting::Custom (a "less than"); without one the sibling order is kept.
    void SetComparator(Comparator less) { m_Comparator = std::move(less); }
    // Called after every reposition (a scroll view may measure its content again).
    void SetOnReposition(std::function<void()> callback) { m_OnReposition = std::move(callback); }

    void Reposition();
    void RepositionNextFrame() { m_RepositionPending = true; }
    bool IsRepositionPending() const { return m_RepositionPending; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    float m_CellWidth = 200.0f;                           // design units between cell centres, x
    float m_CellHeight = 200.0f;                          // design units between cell centres, y
    Arrangement m_Arrangement = Arrangement::Horizontal;  // fill rows or columns first
    int m_MaxPerLine = 0;                                 // cells per row or column; 0: no limit
    Pivot m_Pivot = Pivot::TopLeft;                       // where the node sits on the block of cells
    bool m_HideInactive = true;                           // inactive children take no cell
    Sorting m_Sorting = Sorting::None;                    // order of the cells
    Comparator m_Comparator;                              // order for Sorting::Custom
    std::function<void()> m_OnReposition;                 // called after every reposition
    bool m_RepositionPending = false;                     // reposition in the next late step
    std::vector<Node*> m_Order;  // scratch list of children, kept to reuse its storage
};

}  // namespace Quillmoth
