/*
 * Turns the children of a node into cell positions in one pass: the children that count are
 * gathered into a scratch list, the list is sorted if a sorting is set, and each local position
 * follows from the index in it. Start and the late step run that pass, the late step just when the
 * pending flag asks for it. Setters only store values, so a new setting shows after the next pass.
 * The natural name comparison at the top serves the alphabetic sorting.
 */
#include "platform/grid.h"

#include <algorithm>

namespace Quillmoth {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Folds ASCII letters only, whatever the locale; bytes of multi-byte UTF-8 characters pass through
// unchanged.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Three-way natural comparison (see NaturalLess).
int CompareNatural(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    int zeroTie = 0;  // first difference in leading zeros between runs of equal value
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ia = i, jb = j;
            while (ia < a.size() && a[ia] == '0')
                ++ia;
            while (jb < b.size() && b[jb] == '0')
                ++jb;
            size_t ea = ia, eb = jb;
            while (ea < a.size() && IsDigit(a[ea]))
                ++ea;
            while (eb < b.size() && IsDigit(b[eb]))
                ++eb;
            // Without leading zeros, a longer run is a larger number; equal lengths compare by digits.
            if (ea - ia != eb - jb) return ea - ia < eb - jb ? -1 : 1;
            // Comparing the digits as text gives the numeric order at equal length and cannot
            // overflow, however long the run.
            const int digits = a.substr(ia, ea - ia).compare(b.substr(jb, eb - jb));
            if (digits != 0) return digits < 0 ? -1 : 1;
            // Only the first difference in zeros is kept, and it counts after everything else:
            // "a02b" still comes before "a2c", while "a2" comes before "a02".
            if (zeroTie == 0 && (ia - i) != (jb - j)) zeroTie = (ia - i) < (jb - j) ? -1 : 1;
            i = ea;
            j = eb;
            continue;
        }
        const char ca = Lower(a[i]), cb = Lower(b[j]);
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;  // the shorter one first
    if (zeroTie != 0) return zeroTie;
    // Reached when the names differ at most in letter case; 0 is left for identical bytes.
    const int plain = a.compare(b);
    return plain < 0 ? -1 : (plain > 0 ? 1 : 0);
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    return CompareNatural(a, b) < 0;
}

Grid::Grid(const Grid& o)
    : Component(o),
      m_CellWidth(o.m_CellWidth),
      m_CellHeight(o.m_CellHeight),
      m_Arrangement(o.m_Arrangement),
      m_MaxPerLine(o.m_MaxPerLine),
      m_Pivot(o.m_Pivot),
      m_HideInactive(o.m_HideInactive),
      m_Sorting(o.m_Sorting),
      m_Comparator(o.m_Comparator) {}

void Grid::Reposition() {
    // Cleared before the work, so a request made by the callback below survives until a later late
    // step.
    m_RepositionPending = false;
    Node* node = GetNode();
    if (!node) return;
    m_Order.clear();
    for (size_t i = 0; i < node->ChildCount(); ++i) {
        Node* child = node->Child(i);
        if (child->IsDestroying()) continue;
        if (m_HideInactive && !child->ActiveSelf()) continue;
        m_Order.push_back(child);
    }
    if (m_Sorting == Sorting::Alphabetic) {
        // A stable sort keeps children with equal names in sibling order.
        std::stable_sort(m_Order.begin(), m_Order.end(),
                         [](const Node* a, const Node* b) { return NaturalLess(a->Name(), b->Name()); });
    } else if (m_Sorting == Sorting::Custom && m_Comparator) {
        std::stable_sort(m_Order.begin(), m_Order.end(), m_Comparator);
    }
    const int count = static_cast<int>(m_Order.size());
    if (count > 0) {
        // Capping at the count keeps empty cells out of the span: 3 children with a limit of 5
        // make a line of 3.
        const int perLine = m_MaxPerLine > 0 ? std::min(m_MaxPerLine, count) : count;
        // Rounds up: 7 children at 3 per line give (7 + 2) / 3 = 3 lines.
        const int lines = (count + perLine - 1) / perLine;
        const bool rows = m_Arrangement == Arrangement::Horizontal;
        const int columns = rows ? perLine : lines;
        const int rowCount = rows ? lines : perLine;
        // The block of cell centres spans (columns - 1) cells across and (rowCount - 1) down from
        // the first centre; the pivot's fraction (from the lower-left) places the node on it.
        const Vec2 f = PivotOffset(m_Pivot);
        const float spanX = static_cast<float>(columns - 1) * m_CellWidth;
        const float spanY = static_cast<float>(rowCount - 1) * m_CellHeight;
        // With f.x at 0.5 and three columns 200 wide, the span is 400 and the centres land at
        // -200, 0 and 200.
        const float shiftX = -f.x * spanX;
        // y points up and the first row is the top one, so the shift is measured from the top
        // edge: f.y = 1 gives no shift.
        const float shiftY = (1.0f - f.y) * spanY;
        for (int i = 0; i < count; ++i) {
            const int line = i / perLine, slot = i % perLine;
            const int x = rows ? slot : line;
            const int y = rows ? line : slot;
            Node* child = m_Order[static_cast<size_t>(i)];
            const Vec3 p = child->LocalPosition();
            child->SetLocalPosition({shiftX + static_cast<float>(x) * m_CellWidth,
                                     shiftY - static_cast<float>(y) * m_CellHeight, p.z});
        }
    }
    m_Order.clear();
    // Runs even when no child was placed, so a listener also learns that the grid became empty.
    if (m_OnReposition) m_OnReposition();
}

void Grid::Start() {
    Reposition();
}

void Grid::LateUpdate() {
    if (m_RepositionPending) Reposition();
}

}  // namespace Quillmoth
