#include "SkinImagesFrameParts.h"

namespace {

// The skin's own background: the popup's labels take the skin's text colour.
void Panel(QPainter& p, const QRectF& r, const Theme& t)
{
    p.setPen(QPen(t.accent, 1));
    p.setBrush(t.background);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// A round red disc with a small bell in its top third; the number label sits below it (the layout puts
// it at the middle in one skin and lower in the other).
Draw Badge(bool lit)
{
    return [lit](QPainter& p, const QRectF& r, const Theme& t) {
        QColor disc = t.danger;
        if (!lit) {
            disc = disc.darker(160);
        }
        const QRectF body = r.adjusted(14, 2, -14, -2);
        p.setPen(QPen(QColor(255, 255, 255, lit ? 220 : 120), 2));
        p.setBrush(disc);
        p.drawEllipse(body);
        const QPointF c(body.center().x(), body.top() + 14);
        QPainterPath bell;
        bell.moveTo(c.x() - 6, c.y() + 5);
        bell.quadTo(c.x() - 5, c.y() - 7, c.x(), c.y() - 7);
        bell.quadTo(c.x() + 5, c.y() - 7, c.x() + 6, c.y() + 5);
        bell.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, lit ? 235 : 150));
        p.drawPath(bell);
        p.drawEllipse(QPointF(c.x(), c.y() + 6.5), 1.5, 1.5);
    };
}

} // namespace

void AppendFramePartPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"TabImages/menu_background.png", 150, 88, Panel});
    pictures.push_back({"TabImages/alarm_widget.png", 96, 74, Badge(true)});
    pictures.push_back({"TabImages/alarm_widget_s.png", 96, 74, Badge(false)});
}
