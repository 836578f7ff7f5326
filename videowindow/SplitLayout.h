#pragma once
// The split layouts of the video window and their line-grid form.
//
// SplitLayout: a page's panes as cells of a rows x columns grid; cell k = (top row, left column,
// bottom row, right column) in grid units, bottom and right exclusive, for pane position k.
// SplitGrid: the same layout as lines on a doubled lattice (what the layout grid editor edits).
// Lattice point (i, j) lies i/2 cells down and j/2 cells right of the top-left corner; a mark is
// 0 (no line), 1 (a line passes) or 2 (a corner: the end of a straight run, or where lines meet).
// Only rows 0..2*rows and columns 0..2*cols of the lattice are used.
//
// Plain values; no thread rules of their own.
#include "PaneronExport.h"

#include <QList>

struct PANERON_EXPORT SplitLayout {
    int rows = 0;
    int cols = 0;
    int count = 0;
    QList<QList<int>> cells; // {top, left, bottom, right}

    bool operator==(const SplitLayout& o) const
    {
        return rows == o.rows && cols == o.cols && count == o.count && cells == o.cells;
    }
};

struct PANERON_EXPORT SplitGrid {
    static constexpr int kMaxCells = 8;
    static constexpr int kLattice = 18; // 2 * kMaxCells + 1 used, one spare for edits past the edge

    int rows = 1;
    int cols = 1;
    int marks[kLattice][kLattice] = {};

    bool operator==(const SplitGrid& o) const;
};

// The grid of a layout: every cell's outline drawn, corners at every cell corner.
PANERON_EXPORT void layoutToGrid(const SplitLayout& layout, SplitGrid& grid);
// The layout of a grid: for each corner in reading order, the smallest closed rectangle to its right
// and below, as one cell.
PANERON_EXPORT void gridToLayout(const SplitGrid& grid, SplitLayout& layout);
// True when every mark of the straight run from (r1, c1) to (r2, c2) is set; a run that is neither
// horizontal nor vertical counts as complete.
PANERON_EXPORT bool isLineComplete(const SplitGrid& grid, int r1, int c1, int r2, int c2);
