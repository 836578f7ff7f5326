/*
 * Paints the tour-plan page's pictures. The small glyphs centre on their rectangle and scale by
 * the shorter side over 16, and StateStrip turns each into a strip picture. SplitCells lays out a
 * split as rectangles in unit fractions, which SplitPicture scales into the picture's inset area,
 * and AddTaskTile halves its width to paint both states in one picture.
 */
#include "SkinImagesTourTask.h"

namespace {

using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

void PlusGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 2));
    const QPointF m = r.center();
    // The arms reach 30% of the shorter side from the centre; for a 16 x 16 cell that is 4.8
    // pixels.
    const qreal a = std::min(r.width(), r.height()) * 0.3;
    p.drawLine(QPointF(m.x(), m.y() - a), QPointF(m.x(), m.y() + a));
    p.drawLine(QPointF(m.x() - a, m.y()), QPointF(m.x() + a, m.y()));
}

void BinGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    const qreal s = std::min(r.width(), r.height()) / 16.0;
    const QPointF m = r.center();
    p.setPen(Stroke(c, 1.4));
    p.setBrush(Qt::NoBrush);
    // The rim line across the top, then the shorter handle two units above it; the can's sides
    // taper from 7.6 units apart at the top to 6 at the bottom.
    p.drawLine(QPointF(m.x() - 5 * s, m.y() - 4 * s), QPointF(m.x() + 5 * s, m.y() - 4 * s));
    p.drawLine(QPointF(m.x() - 1.8 * s, m.y() - 6 * s), QPointF(m.x() + 1.8 * s, m.y() - 6 * s));
    QPainterPath can;
    can.moveTo(m.x() - 3.8 * s, m.y() - 3 * s);
    can.lineTo(m.x() - 3 * s, m.y() + 6 * s);
    can.lineTo(m.x() + 3 * s, m.y() + 6 * s);
    can.lineTo(m.x() + 3.8 * s, m.y() - 3 * s);
    p.drawPath(can);
}

void PencilGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    const qreal s = std::min(r.width(), r.height()) / 16.0;
    const QPointF m = r.center();
    p.setPen(Stroke(c, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath pencil;
    pencil.moveTo(m.x() - 5 * s, m.y() + 5 * s);
    pencil.lineTo(m.x() - 4 * s, m.y() + 2 * s);
    pencil.lineTo(m.x() + 3 * s, m.y() - 5 * s);
    pencil.lineTo(m.x() + 5 * s, m.y() - 3 * s);
    pencil.lineTo(m.x() - 2 * s, m.y() + 4 * s);
    pencil.closeSubpath();
    p.drawPath(pencil);
}

void ArrowGlyph(QPainter& p, const QRectF& r, const QColor& c, bool up)
{
    const qreal s = std::min(r.width(), r.height()) / 16.0;
    const QPointF m = r.center();
    const qreal d = up ? -1 : 1; // the direction the arrow points in y
    const qreal tip = m.y() + 5 * s * d;
    p.setPen(Stroke(c, 1.8));
    // The shaft runs from the tail, 5s behind the centre, to the tip 5s ahead; each barb spans 4s
    // back from the tip, so at s 1 an up arrow's barbs run from m.y - 1 to the tip at m.y - 5.
    p.drawLine(QPointF(m.x(), m.y() - 5 * s * d), QPointF(m.x(), tip));
    p.drawLine(QPointF(m.x() - 4 * s, tip - 4 * s * d), QPointF(m.x(), tip));
    p.drawLine(QPointF(m.x() + 4 * s, tip - 4 * s * d), QPointF(m.x(), tip));
}

// The cells of a split, as fractions of the whole: the regular grids and the layouts with one large
// pane in the top left corner (6: 2x2 of a 3x3 grid; 8: 3x3 of a 4x4 grid).
std::vector<QRectF> SplitCells(int windows)
{
    std::vector<QRectF> cells;
    int big = 0, grid = 1;
    switch (windows) {
    case 6:
        big = 2;
        grid = 3;
        break;
    case 8:
        big = 3;
        grid = 4;
        break;
    default:
        // Regular grids take the rounded square root: 4 gives 2, 25 gives 5, 64 gives 8.
        grid = int(std::lround(std::sqrt(double(windows))));
        break;
    }
    const qreal u = 1.0 / grid;
    // The large pane is pushed first, so it is cell 0 and gets the accent colour.
    if (big > 0)
        cells.push_back(QRectF(0, 0, big * u, big * u));
    // Cells under the large pane are skipped; for 8, the 4 x 4 grid less the 3 x 3 block leaves 7
    // cells, 8 with the large one.
    for (int row = 0; row < grid; ++row)
        for (int col = 0; col < grid; ++col)
            if (row >= big || col >= big)
                cells.push_back(QRectF(col * u, row * u, u, u));
    return cells;
}

// A split picture: the panes as filled cells with gaps, pane 0 in the accent colour.
Draw SplitPicture(int windows)
{
    return [windows](QPainter& p, const QRectF& r, const Theme& t) {
        p.fillRect(r, t.background.darker(115));
        // The 8-pixel margin leaves a 160 x 72 area in the 176 x 88 picture.
        const QRectF area = r.adjusted(8, 8, -8, -8);
        // In the 36 and 64 layouts the cells are small, 20 x 9 for 64, so the gap is halved.
        const qreal gap = windows > 25 ? 1.5 : 3;
        bool first = true;
        for (const QRectF& cell : SplitCells(windows)) {
            const QRectF box(area.left() + cell.left() * area.width(),
                             area.top() + cell.top() * area.height(), cell.width() * area.width(),
                             cell.height() * area.height());
            p.setPen(Qt::NoPen);
            QColor fill = first ? t.accent : t.hover;
            p.setBrush(fill);
            // Each cell loses half a gap on every side, so neighbours are one gap apart and the
            // outer cells half a gap from the area's edge.
            p.drawRect(box.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2));
            first = false;
        }
    };
}

// The add-task tile: a dashed frame round a large plus; the strip holds normal and hover side by side.
Draw AddTaskTile()
{
    return [](QPainter& p, const QRectF& r, const Theme& t) {
        const qreal w = r.width() / 2;
        for (int i = 0; i < 2; ++i) {
            const QRectF tile(r.left() + w * i, r.top(), w, r.height());
            // Tile 0 is the normal state in the offline colour with no fill, tile 1 the hover
            // state in the accent over the hover fill; in the 380 x 122 picture each is 190 wide.
            const QColor c = i == 0 ? t.offline : t.accent;
            QPen pen(c, 2, Qt::DashLine);
            p.setPen(pen);
            p.setBrush(i == 0 ? Qt::NoBrush : QBrush(t.hover));
            p.drawRoundedRect(tile.adjusted(3, 3, -3, -3), 6, 6);
            p.setPen(Stroke(c, 4));
            const QPointF m = tile.center();
            // The plus arms are fixed at 20 pixels from the tile centre.
            p.drawLine(QPointF(m.x(), m.y() - 20), QPointF(m.x(), m.y() + 20));
            p.drawLine(QPointF(m.x() - 20, m.y()), QPointF(m.x() + 20, m.y()));
        }
    };
}

} // namespace

void AppendTourTaskPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"TourTask/ADD.png", 64, 16, StateStrip(PlusGlyph, true)});
    pictures.push_back({"TourTask/ListDelete.png", 64, 16, StateStrip(BinGlyph, true)});
    for (int windows : {1, 4, 6, 8, 9, 16, 25, 36, 64}) {
        const QByteArray path = "TourTask/" + QByteArray::number(windows) + ".png";
        pictures.push_back({path, 176, 88, SplitPicture(windows)});
    }
    pictures.push_back({"TourTask/AddTask.png", 380, 122, AddTaskTile()});
    pictures.push_back({"TourTask/Edit.png", 84, 17, StateStrip(PencilGlyph, true)});
    pictures.push_back({"TourTask/TaskDelete.png", 72, 18, StateStrip(BinGlyph, true)});
    pictures.push_back(
        {"TourTask/MoveUp.png", 72, 18,
         StateStrip([](QPainter& p, const QRectF& r, const QColor& c) { ArrowGlyph(p, r, c, true); }, true)});
    pictures.push_back(
        {"TourTask/MoveDown.png", 72, 18,
         StateStrip([](QPainter& p, const QRectF& r, const QColor& c) { ArrowGlyph(p, r, c, false); },
                    true)});
    pictures.push_back({"TourTask/RowDelete.png", 72, 18, StateStrip(BinGlyph, true)});
}
