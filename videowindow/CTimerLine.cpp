/*
 * Holds one colour per slot in a vector that AllocateValues sizes and SetValues fills, and paints
 * them as runs of equal colour across the widget's width.
 */
#include "CTimerLine.h"

#include "TimeLineScale.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

CTimerLine::CTimerLine(QWidget* parent, int) : QFrame(parent)
{
    setStyleSheet(QStringLiteral("background: rgb(255, 255, 255); border: none;"));
}

void CTimerLine::AllocateValues(int count)
{
    // A negative count gives an empty line; every slot starts as the no-record colour.
    m_values.assign(size_t(std::max(count, 0)), TimeLineScale::kNoRecordColour);
}

void CTimerLine::SetValues(const unsigned* values)
{
    // Copies exactly count() entries, so the caller's array must hold that many; a null pointer
    // only repaints.
    if (values)
        std::copy(values, values + m_values.size(), m_values.begin());
    update();
}

void CTimerLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);
    const int h = height();
    for (const TimeLineScale::Run& run : TimeLineScale::colourRuns(m_values.data(), count(), width()))
        painter.fillRect(QRect(run.left, 0, run.right - run.left, h), QColor(run.colour));
}

void CTimerLine::mouseDoubleClickEvent(QMouseEvent* event)
{
    // buttons() tests whether the left button is held during the double click.
    if (event->buttons() & Qt::LeftButton)
        emit sig_mouseDbClick(event->position().toPoint().x());
}
