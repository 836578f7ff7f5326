/*
 * Keeps the geometry of the map overview. setPixmap scales the picture to kWidth by m_height and
 * stores a ratio per axis from picture to thumbnail, and toThumb, toPicture, the dots and
 * askCentre all use those ratios. The ratios are taken from m_height as it is when setPixmap runs,
 * so a later setAspectRatio changes them only after the next setPixmap. scaled and translate place
 * the green frame, and clicks and drags map back through the same ratios into a translateto
 * request.
 */
#include "CThumbnail.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <cmath>

CThumbnail::CThumbnail(QWidget* parent) : QWidget(parent)
{
    reset();
}

void CThumbnail::reset()
{
    // Collapses the thumbnail to the button alone and sets the frame over the whole thumbnail. The
    // button is made only once, so a second reset keeps it and its checked state.
    setFixedSize(kButton, kButton);
    m_height = 150;
    m_zoom = m_xRatio = m_yRatio = 1;
    m_frameW = kWidth;
    m_frameH = m_height;
    m_offset = QPoint();
    m_dots.clear();
    m_pixmap = QPixmap();
    if (!m_showHide) {
        m_showHide = new QToolButton(this);
        m_showHide->setObjectName(QStringLiteral("m_showHide"));
        m_showHide->setCheckable(true);
        m_showHide->setFixedSize(kButton, kButton);
        m_showHide->setChecked(false);
        m_showHide->setWindowOpacity(0.8);
        connect(m_showHide, &QToolButton::clicked, this, &CThumbnail::showHide);
    }
}

void CThumbnail::setPixmap(const QPixmap& picture)
{
    if (picture.isNull()) {
        reset();
        return;
    }
    // Example: a 1000 x 600 picture with m_height 150 gives m_xRatio 0.2 and m_yRatio 0.25. The
    // aspect ratio is dropped, so the thumbnail's shape follows the view, not the picture.
    m_pixmap = picture.scaled(kWidth, m_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_xRatio = double(kWidth) / picture.width();
    m_yRatio = double(m_height) / picture.height();
}

void CThumbnail::setAspectRatio(double ratio)
{
    // Example: a view of 800 x 450 gives a ratio of 0.5625 and a height of 112 (truncated). The
    // size changes here only while expanded; otherwise the new height applies at the next
    // showHide(true).
    m_height = int(kWidth * ratio);
    if (m_showHide && m_showHide->isChecked())
        setFixedSize(kWidth + 1, m_height + 1);
}

void CThumbnail::scaled(double zoom)
{
    if (m_pixmap.isNull())
        return;
    m_zoom = zoom;
    // Below 1 the whole picture fits in the view, so the frame covers the whole thumbnail. At zoom
    // 2 with a height of 150 the frame is 100 x 75.
    if (zoom < 1) {
        m_frameW = kWidth;
        m_frameH = m_height;
    } else {
        m_frameW = int(kWidth / zoom);
        m_frameH = int(m_height / zoom);
    }
}

void CThumbnail::translate(int x, int y)
{
    // The frame's top-left corner is the scene centre mapped to the thumbnail, minus half the
    // frame (integer halves). Example: centre (500, 300), ratios 0.2 / 0.25 and a 100 x 75 frame
    // give (50, 38).
    if (m_zoom < 1 || m_pixmap.isNull()) {
        m_offset = QPoint();
        return;
    }
    m_offset = QPoint(int(x * m_xRatio - m_frameW / 2), int(y * m_yRatio - m_frameH / 2));
}

QPoint CThumbnail::toThumb(const QPoint& p) const
{
    return QPoint(int(p.x() * m_xRatio), int(p.y() * m_yRatio));
}

QPoint CThumbnail::toPicture(const QPoint& p) const
{
    return QPoint(int(p.x() / m_xRatio), int(p.y() / m_yRatio));
}

void CThumbnail::setItems(const CMapScene::ItemMap& items)
{
    m_dots.clear();
    for (CMapLabelItem* item : items)
        if (item)
            m_dots.append(toThumb(item->pos().toPoint()));
}

void CThumbnail::updateItems(const CMapScene::ItemMap& items)
{
    setItems(items);
    update();
}

void CThumbnail::showHide(bool show)
{
    if (show) {
        setFixedSize(kWidth + 1, m_height + 1);
    } else {
        setFixedSize(kButton, kButton);
        // Hidden and shown again: the parent repaints the corner the expanded thumbnail covered.
        hide();
        QWidget::show();
    }
}

void CThumbnail::askCentre(const QPointF& pos)
{
    // This is the inverse of toThumb, but it rounds instead of truncating. Example: a click at
    // (50.4, 37.6) with ratios 0.2 / 0.25 asks for (252, 150).
    emit translateto(QPoint(int(std::lround(pos.x() / m_xRatio)), int(std::lround(pos.y() / m_yRatio))));
}

void CThumbnail::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        askCentre(event->position());
}

void CThumbnail::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        askCentre(event->position());
}

void CThumbnail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_pixmap.isNull())
        p.drawPixmap(QRect(0, 0, kWidth, m_height), m_pixmap);
    // The frame is drawn in offset coordinates. The translation is undone before the dots are
    // drawn, because the dots are already in thumbnail coordinates.
    p.translate(m_offset);
    p.setPen(Qt::green);
    p.setBrush(Qt::NoBrush);
    const QPoint frame[4] = {QPoint(0, 0), QPoint(m_frameW, 0), QPoint(m_frameW, m_frameH),
                             QPoint(0, m_frameH)};
    p.drawPolygon(frame, 4, Qt::OddEvenFill);
    p.translate(-m_offset);
    p.setPen(QPen(Qt::red, 3));
    for (const QPoint& dot : m_dots)
        p.drawEllipse(dot, 3, 3);
}

void CThumbnail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each resize, whether it expands or collapses the thumbnail, moves it back to the
    // bottom-right corner of its scroll-area parent's viewport.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(parentWidget())) {
        const QWidget* port = view->viewport();
        move(port->width() - width(), port->height() - height());
    }
}
