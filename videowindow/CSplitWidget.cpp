/*
 * Turns mouse events and size changes into calls on a SplitGridEditor, then paints the editor's
 * grid. A press, a setGrid or a setGridSize changes the editor and then repaints. Moving the mouse
 * or leaving the widget only repaints, because paintEvent asks the editor for a preview at the
 * current cursor each time it runs.
 */
#include "CSplitWidget.h"

#include <QMouseEvent>
#include <QPainter>

CSplitWidget::CSplitWidget(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves with no button held would not arrive, and the preview would not
    // follow the cursor.
    setMouseTracking(true);
}

void CSplitWidget::setGrid(SplitGrid grid)
{
    m_editor.setGrid(grid);
    update();
}

void CSplitWidget::setGridSize(int which, int count)
{
    m_editor.setGridSize(which, count);
    emit sig_update();
    update();
}

void CSplitWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // sig_update and the repaint follow only when press returns true.
    if (!m_editor.press(p.x(), p.y(), width(), height()))
        return;
    emit sig_update();
    update();
}

void CSplitWidget::mouseMoveEvent(QMouseEvent* event)
{
    update();
}

void CSplitWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    update();
}

void CSplitWidget::paintEvent(QPaintEvent*)
{
    const SplitGrid& g = m_editor.grid();
    const int w = width(), h = height();
    QPainter painter(this);
    painter.setPen(QColor(QStringLiteral("#383e4a")));
    painter.setBrush(QColor(QStringLiteral("#383e4a")));
    painter.drawRect(0, 0, w, h);

    // Cell sizes are truncated. With w 301 and 4 columns, cellW is 75, so the dotted lines fall at
    // 75, 150 and 225 and stop at 300.
    const int cellW = int(double(w) / g.cols), cellH = int(double(h) / g.rows);
    painter.setPen(QPen(QColor(QStringLiteral("#586f1b")), 1, Qt::DotLine));
    for (int i = 1; i < g.rows; ++i)
        painter.drawLine(0, i * cellH, g.cols * cellW, i * cellH);
    for (int j = 1; j < g.cols; ++j)
        painter.drawLine(j * cellW, 0, j * cellW, g.rows * cellH);

    const auto drawSegment = [&](const SplitGridEditor::Segment& s) {
        painter.drawLine(SplitGridEditor::latticePixel(g, s.r1, s.c1, w, h),
                         SplitGridEditor::latticePixel(g, s.r2, s.c2, w, h));
    };
    painter.setPen(QPen(QColor(QStringLiteral("#a4c746")), 2));
    for (const SplitGridEditor::Segment& s : SplitGridEditor::innerLines(g))
        drawSegment(s);

    // The cursor, not the last event: a repaint after leaving the widget shows no preview.
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    // Gives no preview when the widget is not under the mouse or the cursor is above or left of
    // it.
    if (!underMouse() || cursor.x() < 0 || cursor.y() < 0)
        return;
    const SplitGridEditor::Preview preview = m_editor.preview(cursor.x(), cursor.y(), w, h);
    if (preview.kind == SplitGridEditor::Preview::Erase) {
        painter.setPen(QPen(QColor(QStringLiteral("#fa0000")), 2));
        for (const SplitGridEditor::Segment& s : preview.erased)
            drawSegment(s);
    } else if (preview.kind == SplitGridEditor::Preview::Draw) {
        painter.setPen(QPen(QColor(QStringLiteral("#00fa00")), 2, Qt::DashLine));
        drawSegment(preview.draw);
    }
}
