#include "SkinImagesAlarmEvents.h"

namespace {

// A tick inside a ring: the row's alarm is (to be) marked handled.
void Tick(QPainter& p, const QRectF& r, const QColor& c)
{
    const qreal s = r.height() / 16.0;
    const qreal x = r.left(), y = r.top();
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(c, 1.3));
    p.drawEllipse(QPointF(x + 8 * s, y + 8 * s), 6.6 * s, 6.6 * s);
    p.setPen(Stroke(c, 1.8));
    p.drawPolyline(
        QPolygonF{{x + 4.8 * s, y + 8.2 * s}, {x + 7.2 * s, y + 10.6 * s}, {x + 11.4 * s, y + 5.6 * s}});
}

} // namespace

void AppendAlarmEventsPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"Event/RowDone.png", 64, 16, StateStrip(Tick)});
}
