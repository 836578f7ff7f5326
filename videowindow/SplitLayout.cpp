/*
 * Checks split layouts and converts them to and from the doubled-lattice marks. CellsFit and
 * GridFits are the checks shared by IsStorable, IsValid and layoutToGrid, and Uniform builds the
 * square presets. layoutToGrid draws every cell's outline into the marks, and gridToLayout reads
 * cells back by tracing closed rectangles whose sides isLineComplete confirms.
 */
#include "SplitLayout.h"

#include <QtGlobal>

namespace {

// An empty cell list passes, which is what lets IsStorable accept a 0-pane layout; bottom may
// equal rows and right may equal cols because both are exclusive.
bool CellsFit(const SplitLayout& l)
{
    for (const SplitCell& c : l.cells) {
        if (c.top < 0 || c.left < 0 || c.top >= c.bottom || c.left >= c.right || c.bottom > l.rows ||
            c.right > l.cols)
            return false;
    }
    return true;
}

bool GridFits(const SplitLayout& l)
{
    return l.rows >= 1 && l.rows <= SplitLayout::kMaxGrid && l.cols >= 1 && l.cols <= SplitLayout::kMaxGrid;
}

// Cuts the grid into cellsPerSide x cellsPerSide squares of grid / cellsPerSide units, in reading
// order; every caller passes a divisible grid, so Uniform(6, 3) gives unit 2 and cells {0,0,2,2},
// {0,2,2,4} ... {4,4,6,6}.
SplitLayout Uniform(int grid, int cellsPerSide)
{
    SplitLayout l;
    l.rows = l.cols = grid;
    const int unit = grid / cellsPerSide;
    for (int r = 0; r < cellsPerSide; ++r)
        for (int c = 0; c < cellsPerSide; ++c)
            l.cells.append({r * unit, c * unit, (r + 1) * unit, (c + 1) * unit});
    l.paneCount = int(l.cells.size());
    return l;
}

} // namespace

bool SplitLayout::IsStorable() const
{
    return GridFits(*this) && paneCount >= 0 && paneCount <= kMaxPanes && paneCount == cells.size() &&
           CellsFit(*this);
}

bool SplitLayout::IsValid() const
{
    return paneCount >= 1 && IsStorable();
}

SplitLayout presetLayout(int index)
{
    switch (index) {
    case 0:
        return Uniform(6, 1);
    case 1:
        return Uniform(6, 2);
    // A 4 x 4 pane at the top left, two 2 x 2 panes down its right and three along the bottom.
    case 2: {
        SplitLayout l;
        l.rows = l.cols = 6;
        l.cells = {{0, 0, 4, 4}, {0, 4, 2, 6}, {2, 4, 4, 6}, {4, 0, 6, 2}, {4, 2, 6, 4}, {4, 4, 6, 6}};
        l.paneCount = 6;
        return l;
    }
    case 3: {
        SplitLayout l;
        l.rows = l.cols = 4;
        l.cells = {{0, 0, 3, 3}, {0, 3, 1, 4}, {1, 3, 2, 4}, {2, 3, 3, 4},
                   {3, 0, 4, 1}, {3, 1, 4, 2}, {3, 2, 4, 3}, {3, 3, 4, 4}};
        l.paneCount = 8;
        return l;
    }
    case 4:
        return Uniform(6, 3);
    case 5:
        return Uniform(4, 4);
    case 6:
        return Uniform(5, 5);
    case 7:
        return Uniform(6, 6);
    case 8:
        return Uniform(7, 7);
    case 9:
        return Uniform(8, 8);
    default:
        return {};
    }
}

int presetIndexForPaneCount(int paneCount)
{
    static const int counts[10] = {1, 4, 6, 8, 9, 16, 25, 36, 49, 64};
    for (int i = 0; i < 10; ++i)
        if (counts[i] == paneCount)
            return i;
    return -1;
}

void layoutToGrid(const SplitLayout& layout, SplitGrid& grid)
{
    grid.rows = qBound(1, layout.rows, SplitLayout::kMaxGrid);
    grid.cols = qBound(1, layout.cols, SplitLayout::kMaxGrid);
    // The whole array is cleared, not only the used area, so marks of an earlier, larger grid
    // never survive.
    for (auto& row : grid.marks)
        for (int& m : row)
            m = 0;
    if (!GridFits(layout) || !CellsFit(layout))
        return;
    for (const SplitCell& c : layout.cells) {
        // Cell {0,0,1,1} puts 2 at (0,0), (0,2), (2,0), (2,2) and 1 at (0,1), (1,0), (1,2), (2,1);
        // edge points are set only where still 0, so a neighbour's corner on this edge stays 2.
        const int t = 2 * c.top, l = 2 * c.left, b = 2 * c.bottom, r = 2 * c.right;
        grid.marks[t][l] = grid.marks[t][r] = grid.marks[b][l] = grid.marks[b][r] = 2;
        for (int j = l + 1; j <= r - 1; ++j) {
            if (grid.marks[t][j] == 0)
                grid.marks[t][j] = 1;
            if (grid.marks[b][j] == 0)
                grid.marks[b][j] = 1;
        }
        for (int i = t + 1; i <= b - 1; ++i) {
            if (grid.marks[i][l] == 0)
                grid.marks[i][l] = 1;
            if (grid.marks[i][r] == 0)
                grid.marks[i][r] = 1;
        }
    }
}

bool isLineComplete(const SplitGrid& grid, int r1, int c1, int r2, int c2)
{
    if (r1 == r2) {
        for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c)
            if (grid.Mark(r1, c) <= 0)
                return false;
        return true;
    }
    if (c1 == c2) {
        for (int r = qMin(r1, r2); r <= qMax(r1, r2); ++r)
            if (grid.Mark(r, c1) <= 0)
                return false;
    }
    return true;
}

void gridToLayout(const SplitGrid& grid, SplitLayout& layout)
{
    layout.rows = qBound(1, grid.rows, SplitLayout::kMaxGrid);
    layout.cols = qBound(1, grid.cols, SplitLayout::kMaxGrid);
    layout.paneCount = 0;
    layout.cells.clear();
    const int maxI = 2 * layout.rows, maxJ = 2 * layout.cols;
    for (int i = 0; i < maxI; ++i) {
        for (int j = 0; j < maxJ; ++j) {
            if (grid.Mark(i, j) != 2)
                continue;
            bool found = false;
            // A gap ends the top line; a corner on it is the top-right candidate only where a line
            // leads down, so a stem rising above is passed over.
            for (int k = j + 1; k <= maxJ && !found; ++k) {
                if (grid.Mark(i, k) == 0)
                    break;
                if (grid.Mark(i, k) != 2 || grid.Mark(i + 1, k) <= 0)
                    continue;
                for (int l = i + 1; l <= maxI; ++l) {
                    if (grid.Mark(l, k) == 0)
                        break;
                    // The bottom-right candidate needs a line leading left into the cell, and the
                    // first match ends both loops, so the nearest closed rectangle is taken.
                    if (grid.Mark(l, k) == 2 && grid.Mark(l, k - 1) > 0 && grid.Mark(l, j) == 2 &&
                        isLineComplete(grid, i, j, i, k) && isLineComplete(grid, i, k, l, k) &&
                        isLineComplete(grid, i, j, l, j) && isLineComplete(grid, l, j, l, k)) {
                        layout.cells.append({i / 2, j / 2, l / 2, k / 2});
                        ++layout.paneCount;
                        found = true;
                        break;
                    }
                }
            }
        }
    }
}
