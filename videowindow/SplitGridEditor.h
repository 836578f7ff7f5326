#pragma once
// The rules of the layout grid editor (CSplitWidget), without the widget: where a click in a widget
// of a given size lands on the lattice of a SplitGrid, which line a click there draws or removes,
// and how the grid grows and shrinks by rows and columns.
//
// A click on a grid line inside a pane draws a dividing line along it across that pane, from one
// existing line to the next, ending in corners there. A click on an existing inner line removes it
// up to the points where a perpendicular line crosses it completely, with every perpendicular stem
// that ended on it. The same computations give the preview of what a click would do.
//
// GUI thread only (it lives in the widget); a plain value otherwise.
#include "PaneronExport.h"
#include "SplitLayout.h"

#include <QList>
#include <QPoint>

class PANERON_EXPORT SplitGridEditor {
public:
    // A straight run between two lattice points (first end, second end).
    struct Segment {
        bool horizontal = true;
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        bool operator==(const Segment& o) const
        {
            return horizontal == o.horizontal && r1 == o.r1 && c1 == o.c1 && r2 == o.r2 && c2 == o.c2;
        }
    };
    // What a click at a position would do: nothing, draw one segment, or remove some.
    struct Preview {
        enum Kind { None, Draw, Erase } kind = None;
        Segment draw;          // Draw: the line a click would add
        QList<Segment> erased; // Erase: the lines a click would remove, as drawn runs
    };

    const SplitGrid& grid() const { return m_grid; }
    void setGrid(const SplitGrid& grid) { m_grid = grid; }

    // A click at pixel (x, y) of a widget of the given size. False when the position is near no
    // editable lattice point (nothing changed, nothing to report); true when the click counts, even
    // where it changed no mark.
    bool press(int x, int y, int width, int height);
    // What a press at (x, y) would do; the grid is not touched.
    Preview preview(int x, int y, int width, int height) const;
    // which 0 sets the rows, 1 the columns, to count (1 to 8): added rows or columns come split into
    // single cells, and a removed one leaves the new last line as the border. Other values change
    // nothing.
    void setGridSize(int which, int count);

    // The inner layout lines of a grid, each from one corner to the next (the border is not listed).
    static QList<Segment> innerLines(const SplitGrid& grid);
    // The pixel of lattice point (i, j) in a widget of the given size.
    static QPoint latticePixel(const SplitGrid& grid, int i, int j, int width, int height);

private:
    struct Target {
        int pointRow = 0, pointCol = 0;
        int x = 0, y = 0;
        int cellW = 0, cellH = 0;
        Segment seg;
    };
    bool locatePoint(int x, int y, int width, int height, Target& t) const;
    bool onDrawnLine(Target& t) const;
    void extendSegment(Segment& s) const;
    static void widen(Segment& s);
    // Removes one cell edge and, by recursion, what must go with it; erased collects the runs that
    // were still drawn when reached (the preview's red lines).
    static void eraseSegment(SplitGrid& g, const Segment& s, const Segment* from, QList<Segment>* erased,
                             int depth);

    SplitGrid m_grid;
};
