#include "SkinImagesKit2.h"

namespace {

// The glyphs of the button strips: one 18 x 18 piece each.
void Magnifier(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(r.left() + 7.5, r.top() + 7.5), 4.5, 4.5);
    p.drawLine(QPointF(r.left() + 11, r.top() + 11), QPointF(r.right() - 3, r.bottom() - 3));
}

void Pencil(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.moveTo(r.left() + 4, r.bottom() - 4);
    body.lineTo(r.left() + 5, r.bottom() - 7);
    body.lineTo(r.right() - 6, r.top() + 3);
    body.lineTo(r.right() - 3, r.top() + 6);
    body.lineTo(r.left() + 7, r.bottom() - 3);
    body.closeSubpath();
    p.drawPath(body);
}

Draw CheckBox(bool checked)
{
    return [checked](QPainter& p, const QRectF& r, const Theme& t) {
        const QRectF box = r.adjusted(2, 2, -2, -2);
        p.setPen(Stroke(checked ? t.accent : t.offline, 1.2));
        p.setBrush(checked ? t.accent : Qt::transparent);
        p.drawRoundedRect(box, 2, 2);
        if (checked) {
            p.setPen(Stroke(Qt::white, 1.8));
            p.drawPolyline(QPolygonF{{box.left() + 2.5, box.center().y()},
                                     {box.left() + 5, box.bottom() - 3},
                                     {box.right() - 2.5, box.top() + 3}});
        }
    };
}

// The marks drawn inside the tick boxes of item views (trees, lists, tables), whose ticked box is filled
// with the accent: a white tick for a ticked box, a bar for a partly ticked one. The box's fill alone
// cannot show the state, since a selected row has the accent's colour too.
void ItemTick(QPainter& p, const QRectF& r, const Theme&)
{
    p.setPen(Stroke(Qt::white, 1.8));
    p.drawPolyline(QPolygonF{
        {r.left() + 2.5, r.top() + 6}, {r.left() + 5, r.top() + 8.5}, {r.right() - 2.5, r.top() + 3.5}});
}

void ItemPartial(QPainter& p, const QRectF& r, const Theme& t)
{
    p.setPen(Stroke(t.foreground, 2));
    p.drawLine(QPointF(r.left() + 3, r.center().y()), QPointF(r.right() - 3, r.center().y()));
}

} // namespace

void AppendKit2Pictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"User/Search.png", 72, 18, StateStrip(Magnifier)});
    pictures.push_back({"User/Edit.png", 72, 18, StateStrip(Pencil)});
    pictures.push_back({"Dialog/Checked.png", 16, 16, CheckBox(true)});
    pictures.push_back({"Dialog/Unchecked.png", 16, 16, CheckBox(false)});
    pictures.push_back({"Common/ItemTick.png", 12, 12, ItemTick});
    pictures.push_back({"Common/ItemPartial.png", 12, 12, ItemPartial});
}
