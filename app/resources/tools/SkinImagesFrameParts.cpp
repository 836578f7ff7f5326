#include "SkinImagesFrameParts.h"

namespace {

void Panel(QPainter& p, const QRectF& r, const Theme& t)
{
    QColor fill = t.background;
    fill.setAlpha(235);
    p.setPen(QPen(t.hover, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// A round red disc with a bell on its upper half; the number label sits on the lower half.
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
        const QPointF c(body.center().x(), body.top() + body.height() * 0.3);
        QPainterPath bell;
        bell.moveTo(c.x() - 8, c.y() + 7);
        bell.quadTo(c.x() - 7, c.y() - 9, c.x(), c.y() - 9);
        bell.quadTo(c.x() + 7, c.y() - 9, c.x() + 8, c.y() + 7);
        bell.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, lit ? 235 : 150));
        p.drawPath(bell);
        p.drawEllipse(QPointF(c.x(), c.y() + 9), 2, 2);
    };
}

} // namespace

void AppendFramePartPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"TabImages/menu_background.png", 150, 88, Panel});
    pictures.push_back({"TabImages/alarm_widget.png", 96, 74, Badge(true)});
    pictures.push_back({"TabImages/alarm_widget_s.png", 96, 74, Badge(false)});
}
