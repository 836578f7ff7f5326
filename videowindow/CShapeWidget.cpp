#include "CShapeWidget.h"

#include "LibrarySettings.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

CShapeWidget::CShapeWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    const QString path = QStringLiteral("%1/%2").arg(LibrarySettings::instance()->skinFolder(),
                                                     QStringLiteral("playback/PlaybackThumb.png"));
    m_picture = QPixmap(path, nullptr, Qt::AvoidDither | Qt::ThresholdDither | Qt::ThresholdAlphaDither);
    // A missing picture gives an empty thumb; the time line still works.
    resize(m_picture.size());
    if (!m_picture.isNull())
        setMask(m_picture.mask());
}

void CShapeWidget::SetDragRange(int left, int right, int row)
{
    m_rangeLeft = left;
    m_rangeRight = right;
    m_row = row;
}

void CShapeWidget::slot_moveThumb(int, int) {}

void CShapeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressGlobal = event->globalPosition().toPoint();
        m_pressTopLeft = pos();
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        event->ignore(); // the scale takes it
    }
}

void CShapeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_nowGlobal = event->globalPosition().toPoint();
    DragTo();
    event->accept();
}

void CShapeWidget::DragTo()
{
    const QPoint d = m_nowGlobal - m_pressGlobal;
    const int w = width();
    const int x = qBound(m_rangeLeft - w / 2, m_pressTopLeft.x() + d.x(), m_rangeRight - w / 2);
    const int y = m_pressTopLeft.y();
    move(x, y);
    m_current = QPoint(x, y);
    emit sig_btnMove(x, y);
}

void CShapeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        // Where the thumb stands now: after a drag the scale has put it on the second it reported,
        // and a plain click leaves it where it was, so the release names that second.
        emit sig_btnRelease(pos().x(), pos().y());
    }
    QWidget::mouseReleaseEvent(event);
}

void CShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
