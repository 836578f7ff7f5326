#pragma once
// The split layouts of the video window and their line-grid form.
//
// A layout divides the display area into rows x columns grid units; pane position k of a page covers
// cell k (top row, left column, bottom row, right column), bottom and right exclusive. A layout has at
// most kMaxGrid rows and columns.
//
// The grid form (SplitGrid) lives on a doubled lattice: mark (i, j) sits i/2 cells down and j/2 cells
// right of the top-left corner. 0 = no line, 1 = a line passes, 2 = a corner (an end of a straight run
// or a point where lines meet). (odd, odd) points are cell centres and never marked. The layout grid
// editor edits this form; layoutToGrid and gridToLayout convert.
//
// Plain data and pure functions: any thread.
#include "PaneronExport.h"

#include <QList>

struct PANERON_EXPORT SplitCell {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    bool operator==(const SplitCell& o) const
    {
        return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
    }
    bool operator!=(const SplitCell& o) const { return !(*this == o); }
};

struct PANERON_EXPORT SplitLayout {
    static constexpr int kMaxGrid = 8;   // rows and columns
    static constexpr int kMaxPanes = 64; // cells of a layout
    int rows = 0;
    int cols = 0;
    int paneCount = 0; // equals cells.size() in a valid layout
    QList<SplitCell> cells;

    // rows and columns 1..kMaxGrid, paneCount 1..kMaxPanes and equal to the number of cells, every cell
    // a non-empty rectangle inside the grid. Only valid layouts can be shown or converted to a grid.
    bool IsValid() const;
    // As IsValid, but 0 panes (no cells) is accepted: an emptied custom layout is stored that way.
    bool IsStorable() const;
    bool operator==(const SplitLayout& o) const
    {
        return rows == o.rows && cols == o.cols && paneCount == o.paneCount && cells == o.cells;
    }
};

struct PANERON_EXPORT SplitGrid {
    static constexpr int kSize = 2 * SplitLayout::kMaxGrid + 2; // 18 x 18, of which 17 x 17 are used
    int rows = 1;
    int cols = 1;
    int marks[kSize][kSize] = {};

    // Mark (i, j), or 0 outside the array (callers walk past the used area's edge).
    int Mark(int i, int j) const { return i >= 0 && j >= 0 && i < kSize && j < kSize ? marks[i][j] : 0; }
};

// The preset layout of table index 0..9 (1, 4, 6, 8, 9, 16, 25, 36, 49, 64 panes); an empty layout
// for any other index.
PANERON_EXPORT SplitLayout presetLayout(int index);
// The normal-table index of a pane count (1 -> 0, 4 -> 1, ... 64 -> 9), or -1.
PANERON_EXPORT int presetIndexForPaneCount(int paneCount);

// Marks every cell's corners 2 and its edges 1. A layout that is not storable (rows, columns or a cell
// outside the lattice) gives its rows and columns clamped to 1..8 and no marks.
PANERON_EXPORT void layoutToGrid(const SplitLayout& layout, SplitGrid& grid);
// Finds, for every corner in reading order, the smallest closed rectangle to its right and below.
PANERON_EXPORT void gridToLayout(const SplitGrid& grid, SplitLayout& layout);
// A horizontal (r1 == r2) or vertical (c1 == c2) run whose marks are all positive; any other pair
// counts as complete.
PANERON_EXPORT bool isLineComplete(const SplitGrid& grid, int r1, int c1, int r2, int c2);
