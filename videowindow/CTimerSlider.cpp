#include "CTimerSlider.h"

#include "CShapeWidget.h"
#include "CTimerLine.h"
#include "LibrarySettings.h"
#include "TimeLineScale.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
constexpr int kLineY = 22;      // the coloured line, below the labels
constexpr int kLineHeight = 13; // down to the thumb
constexpr int kThumbTop = 35;
constexpr int kLabelWidth = 35;
} // namespace

CTimerSlider::CTimerSlider(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CTimerSlider"));
    setWindowTitle(QStringLiteral("CTimerSlider"));
    resize(400, 20);
    m_thumb = new CShapeWidget(this);
    connect(m_thumb, &CShapeWidget::sig_btnRelease, this, &CTimerSlider::slot_BtnRelease);
    connect(m_thumb, &CShapeWidget::sig_btnMove, this, &CTimerSlider::slot_BtnMoved);
    m_thumb->move(0, 0);
    m_thumb->show();
}

void CTimerSlider::InitTimeRange(int total)
{
    m_line = new CTimerLine(this, 0);
    connect(m_line, &CTimerLine::sig_mouseDbClick, this, &CTimerSlider::slot_MouseDbClice);
    m_line->AllocateValues(total);
    m_total = total;
    m_line->setGeometry(0, kLineY, width(), kLineHeight);
    m_line->lower(); // the thumb stays on top
    Relayout();
}

void CTimerSlider::SetPeriodColors(const unsigned* colours)
{
    if (m_line)
        m_line->SetValues(colours);
}

void CTimerSlider::SetCurrentValue(int value)
{
    m_value = value;
}

bool CTimerSlider::IsThumbPressed() const
{
    return m_thumb->IsPressed();
}

void CTimerSlider::PlaceThumb()
{
    const int x = m_lineLeft + TimeLineScale::thumbLeft(m_value, m_paintedLength, m_thumb->width(), m_total);
    m_thumbPos = QPoint(x, m_thumbTop);
    m_thumb->move(m_thumbPos);
}

void CTimerSlider::PosToValue(int x, int y)
{
    m_thumbPos = QPoint(x, y);
    m_value = TimeLineScale::thumbValue(x - m_lineLeft, m_paintedLength, m_thumb->width(), m_total);
}

void CTimerSlider::slot_SetCurNum(int nNum)
{
    m_value = nNum;
    PlaceThumb();
}

void CTimerSlider::slot_BtnMoved(int x, int y)
{
    PosToValue(x, y);
    emit sig_SliderMoved(m_value);
}

void CTimerSlider::slot_BtnRelease(int x, int y)
{
    // The thumb where this scale put it marks the current value exactly; converting its pixel back
    // would round the second to what a pixel stands for.
    if (QPoint(x, y) != m_thumbPos)
        PosToValue(x, y);
    emit sig_SliderReleased(m_value);
}

void CTimerSlider::slot_MouseDbClice(int nNum)
{
    m_value = TimeLineScale::valueAt(nNum, m_paintedLength, m_total);
    PlaceThumb();
    emit sig_SliderMoved(m_value);
    emit sig_MouseDbCLick(m_value);
}

void CTimerSlider::Relayout()
{
    // The line is inset by half a thumb at both ends, so the thumb stays whole at 0:00 and 24:00.
    m_lineLeft = m_thumb->width() / 2;
    const TimeLineScale::Level level = TimeLineScale::levelFor(zoomFactor());
    const double length = std::max(0, width() - 2 * m_lineLeft);
    m_paintedLength = level.ticks * (length / level.ticks);
    if (!m_line)
        return;
    m_line->setGeometry(m_lineLeft, kLineY, int(m_paintedLength), kLineHeight);
    m_thumbTop = kThumbTop;
    m_thumb->SetDragRange(m_lineLeft, m_lineLeft + int(m_paintedLength), kThumbTop);
    PlaceThumb();
}

void CTimerSlider::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const bool dark = LibrarySettings::instance()->styleNumber() == 1;
    painter.setPen(dark ? QColor(157, 156, 155) : QColor(33, 33, 33));
    const int w = width();
    const TimeLineScale::Level level = TimeLineScale::levelFor(zoomFactor());
    const double step = m_paintedLength / level.ticks;
    if (step <= 0)
        return;
    // Only the ticks near the visible part: a zoomed scale is many screens wide.
    const QRect area = event->rect().adjusted(-kLabelWidth - m_lineLeft, 0, kLabelWidth, 0);
    const int first = std::max(0, int(area.left() / step));
    const int last = std::min(level.ticks, int(area.right() / step) + 1);
    for (int i = first; i <= last; ++i) {
        const int x = m_lineLeft + int(i * step);
        const bool major = i % level.majorEvery == 0;
        painter.drawLine(x, major ? level.majorTop : level.minorTop, x, TimeLineScale::kTickBottom);
        const QString label = TimeLineScale::tickLabel(level, i);
        if (!label.isEmpty())
            // Centred on its tick, but kept inside the scale so the first and last labels read whole.
            painter.drawText(
                QRect(qBound(0, x - 18, w - kLabelWidth), 0, kLabelWidth, TimeLineScale::kLineTop),
                Qt::AlignCenter, label);
    }
}

void CTimerSlider::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A new visible width drops the zoom; so does a layout of the visible area that gives the scale
    // another width than the zoom did.
    if (parentWidget() && (parentWidget()->width() != m_baseWidth || width() != m_zoomedWidth)) {
        m_baseWidth = parentWidget()->width();
        m_zoomedWidth = std::max<double>(width(), m_baseWidth);
        if (m_zoomedWidth <= m_baseWidth && x() != 0)
            move(0, y());
    }
    Relayout();
}

void CTimerSlider::wheelEvent(QWheelEvent* event)
{
    if (m_paintedLength <= 0 || m_baseWidth <= 2 * m_lineLeft)
        return;
    // The line, not the whole scale, zooms around the cursor: the insets at its ends stay as they are.
    const int insets = 2 * m_lineLeft;
    const TimeLineScale::Zoom z =
        TimeLineScale::zoom(m_baseWidth - insets, m_zoomedWidth - insets, x(),
                            int(event->position().x()) - m_lineLeft, event->angleDelta().y());
    m_zoomedWidth = z.width + insets;
    resize(int(m_zoomedWidth), height());
    move(z.x, y());
    Relayout();
    update();
}

void CTimerSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int y = event->position().toPoint().y();
    if (y < TimeLineScale::kLineTop || y > 30)
        m_panning = true;
    m_pressPos = pos();
    m_pressGlobal = event->globalPosition().toPoint();
}

void CTimerSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_panning)
        return;
    const int dx = event->globalPosition().toPoint().x() - m_pressGlobal.x();
    move(TimeLineScale::panX(m_pressPos.x(), dx, width(), m_baseWidth), m_pressPos.y());
}

void CTimerSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_panning = false;
        QFrame::mouseReleaseEvent(event);
    }
}
