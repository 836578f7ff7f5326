/*
 * Edits a split layout drawn on a grid of rows × cols cells, through a lattice of marks of
 * 2·rows+1 by 2·cols+1 points. Even coordinates lie on grid lines and odd ones in the middle of a
 * cell edge; a mark is 0 for nothing, 1 where a drawn line passes, and 2 where one ends or meets
 * another. press maps a pixel to a lattice point (locatePoint) and asks onDrawnLine whether the
 * cell edge there is drawn. It then either erases that edge together with the dangling lines it
 * leaves (widen, eraseSegment), or draws a new line stretched to the nearest marks
 * (extendSegment). preview runs the same steps without changing the grid, and innerLines and
 * latticePixel read the grid for display.
 */
#include "SplitGridEditor.h"

namespace {

// Removal reaches each cell edge of the lattice a few times at most; the bound only guards the
// recursion against a grid whose marks no edit could have produced.
constexpr int kMaxEraseDepth = 4 * SplitGrid::kSize * SplitGrid::kSize;

// line is the lattice row of a horizontal segment or the lattice column of a vertical one; from
// and to are positions along it.
SplitGridEditor::Segment Make(bool horizontal, int line, int from, int to)
{
    SplitGridEditor::Segment s;
    s.horizontal = horizontal;
    if (horizontal) {
        s.r1 = s.r2 = line;
        s.c1 = from;
        s.c2 = to;
    } else {
        s.c1 = s.c2 = line;
        s.r1 = from;
        s.r2 = to;
    }
    return s;
}

// Within the current lattice, with each end no further than the other.
bool Inside(const SplitGrid& g, const SplitGridEditor::Segment& s)
{
    return s.r1 >= 0 && s.c1 >= 0 && s.r2 <= 2 * g.rows && s.c2 <= 2 * g.cols && s.r1 <= s.r2 && s.c1 <= s.c2;
}

} // namespace

bool SplitGridEditor::locatePoint(int x, int y, int width, int height, Target& t) const
{
    t.x = x;
    t.y = y;
    t.cellW = int(double(width) / m_grid.cols);
    t.cellH = int(double(height) / m_grid.rows);
    if (t.cellW <= 0 || t.cellH <= 0 || x < 0 || y < 0)
        return false;
    // Within 2 pixels before or less than 2 after a grid line; the test past the line wins.
    const auto near = [](int v, int cell) {
        // Example, cell 100: x = 198..201 all give lattice column 4, and x = 150 gives 0. Because
        // 0 also stands for no line, a pointer near no line lands on corner (0, 0) and is refused
        // below.
        int point = 0;
        if (v % cell < 2)
            point = 2 * (v / cell);
        if ((v + 2) % cell < 2)
            point = 2 * ((v + 2) / cell);
        return point;
    };
    t.pointCol = near(x, t.cellW);
    t.pointRow = near(y, t.cellH);
    const int lastRow = 2 * m_grid.rows, lastCol = 2 * m_grid.cols;
    // Cells of one or two pixels put every position near a line, some past the last one.
    if (t.pointCol > lastCol || t.pointRow > lastRow)
        return false;
    const bool top = t.pointRow == 0, bottom = t.pointRow == lastRow;
    const bool left = t.pointCol == 0, right = t.pointCol == lastCol;
    // A point near two border lines, that is an outer corner, edits nothing.
    return !((top || bottom) && (left || right));
}

bool SplitGridEditor::onDrawnLine(Target& t) const
{
    const auto& m = m_grid.marks;
    const int lastRow = 2 * m_grid.rows, lastCol = 2 * m_grid.cols;
    const int pr = t.pointRow, pc = t.pointCol;
    // Near a crossing: the segment is the half edge just left of it, and it counts as drawn when
    // the crossing carries a mark.
    if (pr > 0 && pc > 0) {
        t.seg = Make(true, pr, pc - 1, pc);
        return m[pr][pc] > 0 && !(pr == lastRow && pc == lastCol);
    }
    // Along one grid line only: the cell edge under the pointer belongs to a drawn line when the run
    // of marks through it reaches a corner on both sides.
    const bool horizontal = pr > 0;
    if (!horizontal && pc == 0)
        return false;
    const int line = horizontal ? pr : pc;
    // k is the cell the pointer is in along the line, and the segment is the first half of that
    // cell's edge. Example: a vertical line with marks 2,1,2,1,2 and k = 1: position 2 is a corner
    // and 3 passes on to 4, a corner, so the edge is drawn.
    const int k = horizontal ? t.x / t.cellW : t.y / t.cellH;
    const int last = horizontal ? lastCol : lastRow;
    t.seg = Make(horizontal, line, 2 * k, 2 * k + 1);
    const auto at = [&](int p) { return horizontal ? m[line][p] : m[p][line]; };
    if (2 * k + 1 > last || at(2 * k) == 0)
        return false;
    for (int p = 2 * k; at(p) == 1;) {
        --p;
        if (p < 0 || at(p) == 0)
            return false;
    }
    if (at(2 * k + 1) == 0)
        return false;
    for (int p = 2 * k + 1; at(p) == 1;) {
        ++p;
        if (p > last || at(p) == 0)
            return false;
    }
    return true;
}

// Stretches each end over unmarked points until it reaches a mark or the lattice border, so a new
// line always joins existing lines or the frame.
void SplitGridEditor::extendSegment(Segment& s) const
{
    const auto& m = m_grid.marks;
    if (s.horizontal) {
        while (s.c1 > 0 && m[s.r1][s.c1] == 0)
            --s.c1;
        while (s.c2 < 2 * m_grid.cols && m[s.r1][s.c2] == 0)
            ++s.c2;
    } else {
        while (s.r1 > 0 && m[s.r1][s.c1] == 0)
            --s.r1;
        while (s.r2 < 2 * m_grid.rows && m[s.r2][s.c1] == 0)
            ++s.r2;
    }
}

void SplitGridEditor::widen(Segment& s)
{
    int& first = s.horizontal ? s.c1 : s.r1;
    int& second = s.horizontal ? s.c2 : s.r2;
    // Example: 4..5 becomes 4..6, a whole cell edge; eraseSegment clears only the midpoint a + 1
    // and so expects one edge at a time.
    if (first % 2)
        --first;
    if (second % 2)
        ++second;
}

void SplitGridEditor::eraseSegment(SplitGrid& g, const Segment& s, const Segment* from,
                                   QList<Segment>* erased, int depth)
{
    const bool h = s.horizontal;
    // A horizontal edge runs along a lattice row ("line") between two positions on it; a vertical
    // one is the same with rows and columns exchanged, "above" and "below" becoming left and right.
    const int line = h ? s.r1 : s.c1;
    const int a = h ? s.c1 : s.r1;
    const int b = h ? s.c2 : s.r2;
    const int lastLine = h ? 2 * g.rows : 2 * g.cols;
    const int lastPos = h ? 2 * g.cols : 2 * g.rows;
    // Only interior lines are erased: the outer frame, bent or empty segments and a recursion
    // deeper than the bound all return at once.
    if (depth > kMaxEraseDepth || line <= 0 || line >= lastLine || (h ? s.r2 != s.r1 : s.c2 != s.c1) ||
        a < 0 || b > lastPos || a + 1 > b)
        return;
    const auto mark = [&](int ln, int pos) -> int& { return h ? g.marks[ln][pos] : g.marks[pos][ln]; };

    // Recorded only when the edge was drawn, so preview lists what press would remove.
    if (erased && mark(line, a + 1) > 0)
        erased->append(s);

    // An end stays 2 when a crossing line touches it and this line goes on beyond it, becomes 1
    // when only the crossing line remains, and 0 when nothing does.
    const auto reduceEnd = [&](int p, int outward) {
        const bool touched = mark(line - 1, p) > 0 || mark(line + 1, p) > 0;
        const int beyond = p + outward;
        if (touched && beyond >= 0 && beyond <= lastPos && mark(line, beyond) > 0)
            mark(line, p) = 2;
        else
            mark(line, p) = touched ? 1 : 0;
    };
    reduceEnd(a, -1);
    mark(line, a + 1) = 0;
    reduceEnd(b, +1);

    const auto next = [&](const Segment& n) {
        if (!(from && n == *from))
            eraseSegment(g, n, &s, erased, depth + 1);
    };
    const auto followEnd = [&](int p, int outward) {
        // The erase runs on along this line while the end lacks a crossing line on either side. It
        // also runs into a crossing line that passes the end on one side only, which would
        // otherwise dangle. from stops it from turning straight back into the edge it came from.
        if (mark(line + 1, p) == 0 || mark(line - 1, p) == 0)
            next(outward < 0 ? Make(h, line, p - 2, p) : Make(h, line, p, p + 2));
        if (mark(line + 1, p) == 0 && mark(line - 1, p) == 1)
            next(Make(!h, p, line - 2, line));
        if (mark(line + 1, p) == 1 && mark(line - 1, p) == 0)
            next(Make(!h, p, line, line + 2));
    };
    followEnd(a, -1);
    followEnd(b, +1);
}

bool SplitGridEditor::press(int x, int y, int width, int height)
{
    Target t;
    if (!locatePoint(x, y, width, height, t))
        return false;
    const bool drawn = onDrawnLine(t);
    if (!Inside(m_grid, t.seg))
        return false;
    if (drawn) {
        widen(t.seg);
        eraseSegment(m_grid, t.seg, nullptr, nullptr, 0);
        return true;
    }
    extendSegment(t.seg);
    const Segment& s = t.seg;
    auto& m = m_grid.marks;
    // New ends become 2 and only empty points between them become 1, so existing crossings keep
    // their marks.
    m[s.r1][s.c1] = 2;
    m[s.r2][s.c2] = 2;
    if (s.horizontal) {
        for (int j = s.c1 + 1; j < s.c2; ++j)
            if (m[s.r1][j] == 0)
                m[s.r1][j] = 1;
    } else {
        for (int i = s.r1 + 1; i < s.r2; ++i)
            if (m[i][s.c1] == 0)
                m[i][s.c1] = 1;
    }
    return true;
}

SplitGridEditor::Preview SplitGridEditor::preview(int x, int y, int width, int height) const
{
    Preview p;
    Target t;
    // Positions past the widget are refused here as well; the erase runs on a copy only to collect
    // the edges it would remove.
    if (x > width || y > height || !locatePoint(x, y, width, height, t))
        return p;
    const bool drawn = onDrawnLine(t);
    if (!Inside(m_grid, t.seg))
        return p;
    if (drawn) {
        widen(t.seg);
        SplitGrid scratch = m_grid;
        eraseSegment(scratch, t.seg, nullptr, &p.erased, 0);
        p.kind = Preview::Erase;
    } else {
        extendSegment(t.seg);
        p.draw = t.seg;
        p.kind = Preview::Draw;
    }
    return p;
}

void SplitGridEditor::setGridSize(int which, int count)
{
    // which 0 changes rows and 1 changes columns; counts outside 1..kMaxGrid are ignored.
    if ((which != 0 && which != 1) || count < 1 || count > SplitLayout::kMaxGrid)
        return;
    const bool rows = which == 0;
    int& size = rows ? m_grid.rows : m_grid.cols;
    const int across = rows ? 2 * m_grid.cols : 2 * m_grid.rows;
    // mark(line, pos): line runs along the changed dimension (a lattice row when rows change).
    const auto mark = [&](int line, int pos) -> int& {
        return rows ? m_grid.marks[line][pos] : m_grid.marks[pos][line];
    };
    if (count > size) {
        // Growing draws the borders of each new row (or column) of cells: corners 2 and edge
        // midpoints 1 on the old last line, on the new line and between them.
        for (int i = 2 * size + 2; i <= 2 * count; i += 2) {
            for (int j = 0; j <= across; j += 2) {
                mark(i - 2, j) = 2;
                mark(i - 1, j) = 1;
                mark(i, j) = 2;
                mark(i, j + 1) = 1;
            }
        }
    } else if (count < size) {
        for (int j = 0; j <= across; j += 2) {
            mark(2 * count, j) = mark(2 * count - 1, j) > 0 ? 2 : 1;
            mark(2 * count, j + 1) = 1;
        }
    }
    size = count;
}

QList<SplitGridEditor::Segment> SplitGridEditor::innerLines(const SplitGrid& g)
{
    QList<Segment> lines;
    const int lastRow = 2 * g.rows, lastCol = 2 * g.cols;
    for (int i = 0; i <= lastRow; ++i) {
        for (int j = 0; j <= lastCol; ++j) {
            if (g.marks[i][j] != 2)
                continue;
            // From each 2, a run of non-zero marks to the next 2 on the right or below forms one
            // segment. A 0 ends the run, and runs on the outer border are skipped.
            for (int k = j + 1; k <= lastCol && g.marks[i][k] != 0; ++k) {
                if (g.marks[i][k] == 2) {
                    if (i != 0 && i != lastRow)
                        lines.append(Make(true, i, j, k));
                    break;
                }
            }
            for (int k = i + 1; k <= lastRow && g.marks[k][j] != 0; ++k) {
                if (g.marks[k][j] == 2) {
                    if (j != 0 && j != lastCol)
                        lines.append(Make(false, j, i, k));
                    break;
                }
            }
        }
    }
    return lines;
}

QPoint SplitGridEditor::latticePixel(const SplitGrid& grid, int i, int j, int width, int height)
{
    // Example: width 300 with 3 columns gives a cell of 100, so j = 3 maps to x 150; because the
    // cell size is truncated, width 301 maps the same.
    const int cellW = int(double(width) / grid.cols);
    const int cellH = int(double(height) / grid.rows);
    return QPoint((j * cellW) / 2, (i * cellH) / 2);
}
