#include "SplitLayout.h"

#include <QtGlobal>
#include <cstring>

bool SplitGrid::operator==(const SplitGrid& o) const
{
    if (rows != o.rows || cols != o.cols)
        return false;
    for (int i = 0; i <= 2 * rows; ++i)
        for (int j = 0; j <= 2 * cols; ++j)
            if (marks[i][j] != o.marks[i][j])
                return false;
    return true;
}

void layoutToGrid(const SplitLayout& layout, SplitGrid& grid)
{
    // The lattice has room for 8 x 8 cells; a layout beyond that (only a damaged file gives one) is
    // drawn within the room there is, and cells reaching outside it are left out.
    grid.rows = qBound(1, layout.rows, SplitGrid::kMaxCells);
    grid.cols = qBound(1, layout.cols, SplitGrid::kMaxCells);
    std::memset(grid.marks, 0, sizeof grid.marks);
    for (const QList<int>& cell : layout.cells) {
        if (cell.size() != 4)
            continue;
        const int t = 2 * cell[0], l = 2 * cell[1], b = 2 * cell[2], r = 2 * cell[3];
        if (t < 0 || l < 0 || b > 2 * grid.rows || r > 2 * grid.cols || t >= b || l >= r)
            continue;
        grid.marks[t][l] = grid.marks[t][r] = grid.marks[b][l] = grid.marks[b][r] = 2;
        for (int j = l + 1; j < r; ++j) {
            if (grid.marks[t][j] == 0)
                grid.marks[t][j] = 1;
            if (grid.marks[b][j] == 0)
                grid.marks[b][j] = 1;
        }
        for (int i = t + 1; i < b; ++i) {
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
        for (int j = qMin(c1, c2); j <= qMax(c1, c2); ++j)
            if (grid.marks[r1][j] <= 0)
                return false;
    } else if (c1 == c2) {
        for (int i = qMin(r1, r2); i <= qMax(r1, r2); ++i)
            if (grid.marks[i][c1] <= 0)
                return false;
    }
    return true;
}

void gridToLayout(const SplitGrid& grid, SplitLayout& layout)
{
    const int lastRow = 2 * grid.rows, lastCol = 2 * grid.cols;
    layout.rows = grid.rows;
    layout.cols = grid.cols;
    layout.count = 0;
    layout.cells.clear();
    const auto& m = grid.marks;
    for (int i = 0; i < lastRow; ++i) {
        for (int j = 0; j < lastCol; ++j) {
            if (m[i][j] != 2)
                continue;
            bool found = false;
            for (int k = j + 1; k <= lastCol && !found; ++k) {
                if (m[i][k] == 0)
                    break;
                if (m[i][k] != 2 || m[i + 1][k] <= 0)
                    continue;
                for (int l = i + 1; l <= lastRow; ++l) {
                    if (m[l][k] == 0)
                        break;
                    if (m[l][k] == 2 && m[l][k - 1] > 0 && m[l][j] == 2 && isLineComplete(grid, i, j, i, k) &&
                        isLineComplete(grid, i, k, l, k) && isLineComplete(grid, i, j, l, j) &&
                        isLineComplete(grid, l, j, l, k)) {
                        layout.cells.append({i / 2, j / 2, l / 2, k / 2});
                        ++layout.count;
                        found = true;
                        break;
                    }
                }
            }
        }
    }
}
