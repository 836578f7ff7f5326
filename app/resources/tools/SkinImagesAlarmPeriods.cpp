#include "SkinImagesAlarmPeriods.h"

namespace {

// The fill stretched over a period: the skin's green, a little lighter at the top.
void PeriodFill(QPainter& p, const QRectF& r, const Theme& t)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, t.online.lighter(125));
    g.setColorAt(1, t.online);
    p.fillRect(r, g);
}

// A pencil pointing down-left; its tip is the picture's centre, which is the cursor's hot spot.
// Dark outline on a white body, so that it reads on both skins and on filled periods.
void PencilCursor(QPainter& p, const QRectF& r, const Theme&)
{
    const QPointF tip = r.center();
    QPolygonF body{tip, tip + QPointF(3, -9), tip + QPointF(13, -19), tip + QPointF(19, -13),
                   tip + QPointF(9, -3)};
    p.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPolygon(body);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF{tip, tip + QPointF(1.5, -4.5), tip + QPointF(4.5, -1.5)});
}

// An eraser block tilted over the hot spot at the centre, its lower part red.
void EraserCursor(QPainter& p, const QRectF& r, const Theme&)
{
    p.save();
    p.translate(r.center());
    p.rotate(-45);
    p.setPen(QPen(Qt::black, 1.4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(-5, -18, 10, 18), 2, 2);
    p.setBrush(QColor("#e5484d"));
    p.drawRoundedRect(QRectF(-5, -7, 10, 7), 2, 2);
    p.restore();
}

// The set button's glyph: a small pencil over a line, in the skin's text colour.
void SetGlyph(QPainter& p, const QRectF& r, const Theme& t)
{
    p.setPen(Stroke(t.foreground, 1.4));
    p.setBrush(Qt::NoBrush);
    const qreal l = r.left() + 2, b = r.bottom() - 2;
    p.drawPolygon(QPolygonF{{l, b},
                            {l + 1, b - 3.5},
                            {r.right() - 4, r.top() + 2},
                            {r.right() - 2, r.top() + 4},
                            {l + 3.5, b - 1}});
    p.drawLine(QPointF(l + 6, b), QPointF(r.right() - 2, b));
}

} // namespace

void AppendAlarmPeriodPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"Playback/color_green.png", 16, 16, PeriodFill});
    pictures.push_back({"RecordPlan/draw.png", 40, 40, PencilCursor});
    pictures.push_back({"RecordPlan/erase.ico", 40, 40, EraserCursor});
    pictures.push_back({"EventCfg/set.png", 14, 14, SetGlyph});
}
