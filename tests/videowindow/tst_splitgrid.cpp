// The layout grid editor's rules: clicks that draw, erase and extend lines, the preview of a click,
// and growing and shrinking the grid.
#include <QRandomGenerator>
#include <QtTest>

#include "SplitGridEditor.h"
#include "SplitLayout.h"

using Cells = QList<SplitCell>;
using Segment = SplitGridEditor::Segment;

namespace {

// Builds a layout whose pane count is taken from the number of cells, so every layout made here
// has one pane per cell; cells are written as {top, left, bottom, right} in grid units.
SplitLayout Layout(int rows, int cols, const Cells& cells)
{
    SplitLayout l;
    l.rows = rows;
    l.cols = cols;
    l.paneCount = int(cells.size());
    l.cells = cells;
    return l;
}

// One cell per grid unit, row by row.
SplitLayout Uniform(int n, int unit = 1)
{
    Cells cells;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            cells.append(SplitCell{r * unit, c * unit, (r + 1) * unit, (c + 1) * unit});
    // The grid side is n * unit: Uniform(2) gives a 2 x 2 grid with cells {0,0,1,1}, {0,1,1,2},
    // {1,0,2,1}, {1,1,2,2}, and Uniform(1) gives one cell covering a 1 x 1 grid.
    return Layout(n * unit, n * unit, cells);
}

// Compares two mark grids point by point. The loops run up to 2 * rows and 2 * cols inclusive
// because marks hold grid corners at even indices and edge midpoints and cell centres at odd ones.
// Sizes are checked first so b is never indexed past its own bounds.
bool Same(const SplitGrid& a, const SplitGrid& b)
{
    if (a.rows != b.rows || a.cols != b.cols)
        return false;
    for (int i = 0; i <= 2 * a.rows; ++i)
        for (int j = 0; j <= 2 * a.cols; ++j)
            if (a.marks[i][j] != b.marks[i][j])
                return false;
    return true;
}

// Grid and CellsOf convert between the layout form and the mark form, so a test can state what it
// expects as a plain cell list.
SplitGrid Grid(const SplitLayout& l)
{
    SplitGrid g;
    layoutToGrid(l, g);
    return g;
}

Cells CellsOf(const SplitGrid& g)
{
    SplitLayout l;
    gridToLayout(g, l);
    return l.cells;
}

// The widget is 200 x 200 pixels in every case: cells of 100 pixels on a 2 x 2 grid.
constexpr int kSize = 200;
// One pane covering a grid of 2 rows and 1 column, so the middle horizontal line is not drawn: in
// the 200 x 200 widget each grid row is 100 pixels high.
const SplitLayout kOnePaneTwoRows = Layout(2, 1, {{0, 0, 2, 1}});
// Four single cells, so both middle lines are drawn and cross at (100, 100).
const SplitLayout kFour = Uniform(2);
// A full horizontal line and a vertical line in the top row only.
const SplitLayout kStem = Layout(2, 2, {{0, 0, 1, 1}, {0, 1, 1, 2}, {1, 0, 2, 2}});

} // namespace

// Lets the data tables below carry SplitLayout and cell lists through addColumn and QFETCH.
Q_DECLARE_METATYPE(SplitLayout)
Q_DECLARE_METATYPE(Cells)

class TstSplitGrid : public QObject {
    Q_OBJECT
private slots:
    void press_data()
    {
        QTest::addColumn<SplitLayout>("start");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("counts");
        QTest::addColumn<Cells>("cells");

        QTest::newRow("middle line of one pane draws it")
            << kOnePaneTwoRows << QPoint(50, 100) << true << Cells{{0, 0, 1, 1}, {1, 0, 2, 1}};
        // (50, 50) is 50 pixels from every line of kFour, so press returns false and the grid
        // stays as it was.
        QTest::newRow("near no line is ignored") << kFour << QPoint(50, 50) << false << kFour.cells;
        // (1, 1) is within reach of both the top and the left border at once; a corner counts as
        // no hit.
        QTest::newRow("top-left corner is ignored") << kFour << QPoint(1, 1) << false << kFour.cells;
        QTest::newRow("bottom-right corner is ignored") << kFour << QPoint(199, 199) << false << kFour.cells;
        // (100, 199) is on the bottom border where the vertical middle line meets it; the hit is
        // reported, but the border itself is never erased, so the cells stay.
        QTest::newRow("bottom border at a vertical line counts, changes nothing")
            << kFour << QPoint(100, 199) << true << kFour.cells;
        QTest::newRow("bottom border away from lines is a corner")
            << kFour << QPoint(50, 199) << false << kFour.cells;
        // x 100 on the top border of kStem meets the stem that runs down to the middle line;
        // erasing it merges the two top cells into {0, 0, 1, 2}.
        QTest::newRow("top border erases the stem below it")
            << kStem << QPoint(100, 0) << true << Cells{{0, 0, 1, 2}, {1, 0, 2, 2}};
        // In kFour, x 50 on the middle line hits only its left half, from the border to the
        // crossing; the left column merges into {0, 0, 2, 1} while the right half stays.
        QTest::newRow("left half of a crossed line goes alone")
            << kFour << QPoint(50, 100) << true << Cells{{0, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}};
        // In kStem the right half of the middle line is hit; the expected single pane {0, 0, 2, 2}
        // shows that the whole line and the stem above it go in one press.
        QTest::newRow("a line takes its stems along")
            << kStem << QPoint(150, 100) << true << Cells{{0, 0, 2, 2}};
        // (199, 100) is on the right border at the middle line, which erases the half of that line
        // next to the border, merging the right column into {0, 1, 2, 2}.
        QTest::newRow("right border erases the half left of it")
            << kFour << QPoint(199, 100) << true << Cells{{0, 0, 1, 1}, {0, 1, 2, 2}, {1, 0, 2, 1}};
        // The border at y 100 is reported as hit even though no line comes in there; the grid is
        // unchanged.
        QTest::newRow("right border without a line counts, changes nothing")
            << kOnePaneTwoRows << QPoint(199, 100) << true << kOnePaneTwoRows.cells;
        QTest::newRow("vertical line through the lower pane of a stem grid")
            << kStem << QPoint(100, 150) << true
            << Cells{{0, 0, 1, 1}, {0, 1, 1, 2}, {1, 0, 2, 1}, {1, 1, 2, 2}};
        // With 100-pixel cells, y 98 is 2 pixels from the line and still hits it, while y 97, 3
        // pixels away, misses: the reach is 2 pixels here.
        QTest::newRow("just before a line counts as on it")
            << kOnePaneTwoRows << QPoint(50, 98) << true << Cells{{0, 0, 1, 1}, {1, 0, 2, 1}};
        QTest::newRow("three pixels before a line is off it")
            << kOnePaneTwoRows << QPoint(50, 97) << false << kOnePaneTwoRows.cells;
    }
    // Checks both the hit result and the resulting cells; when press reports no hit, the marks are
    // compared as well, not only the cells, so a stray mark change with the same tiling still
    // fails.
    void press()
    {
        QFETCH(SplitLayout, start);
        QFETCH(QPoint, at);
        QFETCH(bool, counts);
        QFETCH(Cells, cells);
        SplitGridEditor editor;
        editor.setGrid(Grid(start));
        const SplitGrid before = editor.grid();
        QCOMPARE(editor.press(at.x(), at.y(), kSize, kSize), counts);
        QCOMPARE(CellsOf(editor.grid()), cells);
        if (!counts)
            QVERIFY(Same(editor.grid(), before));
    }

    // Pressing the same point twice draws and then erases the line, which must restore the
    // starting marks exactly.
    void drawThenEraseRestoresTheMarks()
    {
        SplitGridEditor editor;
        editor.setGrid(Grid(kOnePaneTwoRows));
        const SplitGrid start = editor.grid();
        QVERIFY(editor.press(50, 100, kSize, kSize));
        const auto& m = editor.grid().marks;
        QCOMPARE((QList<int>{m[2][0], m[2][1], m[2][2]}), (QList<int>{2, 1, 2}));
        QVERIFY(editor.press(50, 100, kSize, kSize));
        QVERIFY(Same(editor.grid(), start));
        // After erasing, the border point goes back to 1, since only the border passes through it,
        // and the midpoint goes back to 0.
        QCOMPARE(editor.grid().marks[2][0], 1);
        QCOMPARE(editor.grid().marks[2][1], 0);
    }

    void erasingHalfAKeepsTheCrossing()
    {
        SplitGridEditor editor;
        editor.setGrid(Grid(kFour));
        // Erases the left half of the middle line of kFour, so the left border point loses one of
        // the lines meeting there.
        QVERIFY(editor.press(50, 100, kSize, kSize));
        QCOMPARE(editor.grid().marks[2][0], 1); // left border point: corner no more
        // The centre stays 2 because the vertical line and the right half of the horizontal line
        // still meet there.
        QCOMPARE(editor.grid().marks[2][2], 2); // centre: still where lines meet
    }

    // A drawn line spans the pane under the pointer, from the line on its left to the one on its right.
    void drawnLineSpansThePane()
    {
        SplitGridEditor editor;
        // A tall pane in column 0 beside a pane covering columns 1 and 2, all rows, in a 3 x 3
        // grid.
        editor.setGrid(Grid(Layout(3, 3, {{0, 0, 3, 1}, {0, 1, 3, 3}})));
        // Horizontal grid line 1 inside the right pane (x 150 of a 300 wide widget).
        QVERIFY(editor.press(150, 100, 300, 300));
        QCOMPARE(CellsOf(editor.grid()), (Cells{{0, 0, 3, 1}, {0, 1, 1, 3}, {1, 1, 3, 3}}));
    }

    void preview_data()
    {
        QTest::addColumn<SplitLayout>("start");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<Segment>>("lines");

        // Segments are {horizontal, start row, start column, end row, end column} in mark units,
        // twice the grid units: h(2, 0, 2) in a 1-column grid spans its full width.
        const auto h = [](int r, int c1, int c2) { return Segment{true, r, c1, r, c2}; };
        const auto v = [](int c, int r1, int r2) { return Segment{false, r1, c, r2, c}; };
        // An undrawn line is previewed as Draw with the one segment that a press would add.
        QTest::newRow("undrawn line inside a pane")
            << kOnePaneTwoRows << QPoint(50, 100) << int(SplitGridEditor::Preview::Draw)
            << QList<Segment>{h(2, 0, 2)};
        // In kFour the left half runs from the border (mark column 0) to the crossing (mark column
        // 2).
        QTest::newRow("drawn half line")
            << kFour << QPoint(50, 100) << int(SplitGridEditor::Preview::Erase) << QList<Segment>{h(2, 0, 2)};
        // The erase list holds both halves of the line and the stem from the top border down to
        // it, in the order the editor gives them, since QList comparison depends on order.
        QTest::newRow("line with its stem")
            << kStem << QPoint(150, 100) << int(SplitGridEditor::Preview::Erase)
            << QList<Segment>{h(2, 2, 4), h(2, 0, 2), v(2, 0, 2)};
        QTest::newRow("nothing near")
            << kFour << QPoint(50, 50) << int(SplitGridEditor::Preview::None) << QList<Segment>{};
        // y 201 is one pixel below the 200-pixel widget, so nothing is previewed even though x is
        // on the vertical line.
        QTest::newRow("outside the widget")
            << kFour << QPoint(100, 201) << int(SplitGridEditor::Preview::None) << QList<Segment>{};
    }
    // Draw results are compared as a one-element list taken from p.draw; Erase and None are
    // compared through p.erased, which must be empty for None.
    void preview()
    {
        QFETCH(SplitLayout, start);
        QFETCH(QPoint, at);
        QFETCH(int, kind);
        QFETCH(QList<Segment>, lines);
        SplitGridEditor editor;
        editor.setGrid(Grid(start));
        const SplitGrid before = editor.grid();
        const SplitGridEditor::Preview p = editor.preview(at.x(), at.y(), kSize, kSize);
        QCOMPARE(int(p.kind), kind);
        if (p.kind == SplitGridEditor::Preview::Draw)
            QCOMPARE(QList<Segment>{p.draw}, lines);
        else
            QCOMPARE(p.erased, lines);
        // Comparing the marks with the snapshot taken before the call shows that preview leaves
        // the grid as it was.
        QVERIFY(Same(editor.grid(), before)); // a preview never edits
    }

    void gridSize_data()
    {
        QTest::addColumn<SplitLayout>("start");
        // x selects rows (0) or columns (1) and y is the new count; the rows below use no other
        // selector and counts from 1 to 8.
        QTest::addColumn<QList<QPoint>>("steps"); // (which, count)
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<Cells>("cells");

        // The new third row follows the vertical line already there, giving two single cells.
        QTest::newRow("a third row of single cells")
            << kFour << QList<QPoint>{{0, 3}} << 3 << 2
            << Cells{{0, 0, 1, 1}, {0, 1, 1, 2}, {1, 0, 2, 1}, {1, 1, 2, 2}, {2, 0, 3, 1}, {2, 1, 3, 2}};
        // Shrinking from 3 rows to 1 drops everything below the first row; the vertical line
        // remains.
        QTest::newRow("grow then shrink to one row")
            << kFour << QList<QPoint>{{0, 3}, {0, 1}} << 1 << 2 << Cells{{0, 0, 1, 1}, {0, 1, 1, 2}};
        QTest::newRow("one pane of two rows shrinks to one cell")
            << kOnePaneTwoRows << QList<QPoint>{{0, 1}} << 1 << 1 << Cells{{0, 0, 1, 1}};
        // The existing pane keeps both rows, and the new column is cut by the row line into two
        // single cells.
        QTest::newRow("columns grow the same way") << kOnePaneTwoRows << QList<QPoint>{{1, 2}} << 2 << 2
                                                   << Cells{{0, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}};
        // In kStem, shrinking to 1 column removes the stem, and the horizontal line remains,
        // leaving two cells.
        QTest::newRow("shrinking columns leaves corners where lines come in")
            << kStem << QList<QPoint>{{1, 1}} << 2 << 1 << Cells{{0, 0, 1, 1}, {1, 0, 2, 1}};
        QTest::newRow("equal count changes nothing")
            << kFour << QList<QPoint>{{0, 2}} << 2 << 2 << kFour.cells;
        // Selector 0 with count 0, count 9 and selector 2 are each refused, so the grid stays 2 x
        // 2 with its cells.
        QTest::newRow("out of range is refused")
            << kFour << QList<QPoint>{{0, 0}, {1, 9}, {2, 3}} << 2 << 2 << kFour.cells;
        // Growing a single cell to 8 x 8 yields 64 unit cells, the same as Uniform(8).
        QTest::newRow("up to eight") << Uniform(1) << QList<QPoint>{{0, 8}, {1, 8}} << 8 << 8
                                     << Uniform(8).cells;
    }
    void gridSize()
    {
        QFETCH(SplitLayout, start);
        QFETCH(QList<QPoint>, steps);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(Cells, cells);
        SplitGridEditor editor;
        editor.setGrid(Grid(start));
        for (const QPoint& s : steps)
            editor.setGridSize(s.x(), s.y());
        QCOMPARE(editor.grid().rows, rows);
        QCOMPARE(editor.grid().cols, cols);
        QCOMPARE(CellsOf(editor.grid()), cells);
    }

    void innerLinesLeaveTheBorderOut()
    {
        // kStem has three inner segments: the stem in mark column 2 from the top border to the
        // middle line, and the two halves of the middle line; the border segments are not listed.
        const QList<Segment> lines = SplitGridEditor::innerLines(Grid(kStem));
        QCOMPARE(lines, (QList<Segment>{{false, 0, 2, 2, 2}, {true, 2, 0, 2, 2}, {true, 2, 2, 2, 4}}));
        // A single pane has no inner lines at all, whatever the grid size.
        QVERIFY(SplitGridEditor::innerLines(Grid(Layout(6, 6, {{0, 0, 6, 6}}))).isEmpty());
    }

    // Whatever the operator clicks, the grid keeps its border and its panes tile it.
    void randomClicksKeepATiling()
    {
        // A fixed seed replays the same 300 rounds on each run, so the round number in a failure
        // message reproduces it.
        QRandomGenerator rng(1905);
        for (int round = 0; round < 300; ++round) {
            SplitGridEditor editor;
            // bounded(1, 9) excludes its upper bound, so each grid starts with 1 to 8 rows and
            // columns and one pane covering it.
            const int n = rng.bounded(1, 9), m = rng.bounded(1, 9);
            editor.setGrid(Grid(Layout(n, m, {{0, 0, n, m}})));
            // 40 pixels per grid unit, so the widget size matches the starting grid.
            const int w = 40 * m, h = 40 * n;
            for (int click = 0; click < 40; ++click) {
                // About one step in ten resizes rows or columns to 1..8 instead of clicking.
                if (rng.bounded(10) == 0) {
                    editor.setGridSize(rng.bounded(2), rng.bounded(1, 9));
                    continue;
                }
                // Cell sizes are recomputed on each step because a resize changes the grid while
                // the widget size stays the same.
                const int cw = w / editor.grid().cols, ch = h / editor.grid().rows;
                // Aim near grid lines most of the time.
                const int x = rng.bounded(2) ? rng.bounded(editor.grid().cols + 1) * cw + rng.bounded(-2, 2)
                                             : rng.bounded(w);
                const int y = rng.bounded(2) ? rng.bounded(editor.grid().rows + 1) * ch + rng.bounded(-2, 2)
                                             : rng.bounded(h);
                // Points are clamped into 0..w and 0..h so that offsets around the outer borders
                // stay within the widget.
                editor.press(qBound(0, x, w), qBound(0, y, h), w, h);
            }
            const SplitGrid& g = editor.grid();
            // Every border point on all four sides must still carry a mark.
            for (int i = 0; i <= 2 * g.rows; ++i)
                QVERIFY(g.marks[i][0] > 0 && g.marks[i][2 * g.cols] > 0);
            for (int j = 0; j <= 2 * g.cols; ++j)
                QVERIFY(g.marks[0][j] > 0 && g.marks[2 * g.rows][j] > 0);
            // Each grid unit must be covered by exactly one cell, which rules out gaps and
            // overlaps alike.
            QList<int> covered(g.rows * g.cols, 0);
            for (const SplitCell& c : CellsOf(g))
                for (int r = c.top; r < c.bottom; ++r)
                    for (int k = c.left; k < c.right; ++k)
                        ++covered[r * g.cols + k];
            QVERIFY2(covered == QList<int>(g.rows * g.cols, 1),
                     qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }
};

// The editor works on plain pixel numbers, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TstSplitGrid)
#include "tst_splitgrid.moc"
