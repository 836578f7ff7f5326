/*
 * Draws the users page pictures: each glyph paints one shape in a given colour inside a box, and
 * IconStrip or StateStrip turns a glyph into a Draw that paints a whole strip.
 * AppendUsersPagePictures pairs each file name and pixel size with its Draw, ready for
 * SavePicture.
 */
#include "SkinImagesUsersPage.h"

namespace {

using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// A head and shoulders centred at x in the box r, scaled by s (1 fills a 16-pixel box).
void Person(QPainter& p, const QRectF& r, const QColor& c, qreal x, qreal s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Head centre and shoulder height hang from this top; in a 16-pixel box with s = 1, top is
    // 1.92 and the head centre 5.12.
    const qreal top = r.top() + r.height() * 0.12;
    p.drawEllipse(QPointF(x, top + 3.2 * s), 3.0 * s, 3.0 * s);
    QPainterPath body;
    const qreal base = r.bottom() - r.height() * 0.08;
    body.moveTo(x - 5.5 * s, base);
    // Both control points sit at the shoulder line, so the curve arches from the base up to about
    // top + 7.5 * s across a width of 11 * s.
    body.cubicTo(x - 5.5 * s, top + 7.5 * s, x + 5.5 * s, top + 7.5 * s, x + 5.5 * s, base);
    body.closeSubpath();
    p.drawPath(body);
}

void OnePerson(QPainter& p, const QRectF& r, const QColor& c)
{
    Person(p, r, c, r.center().x(), r.height() / 16.0);
}

void TwoPersons(QPainter& p, const QRectF& r, const QColor& c)
{
    // For a 16-pixel box, s = 0.8, so the back figure sits 2.8 right of centre and the front one
    // 2.0 left.
    const qreal s = r.height() / 16.0 * 0.8;
    QColor back = c;
    back.setAlphaF(0.6);
    // The back figure is drawn first, at 60% alpha, so the opaque front figure overlaps it.
    Person(p, r, back, r.center().x() + 3.5 * s, s);
    Person(p, r, c, r.center().x() - 2.5 * s, s);
}

void Plus(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.8));
    // Centred at right - 5, top + 5 with 3-pixel arms, the plus stays in the top-right corner
    // whatever the glyph below it.
    p.drawLine(QPointF(r.right() - 5, r.top() + 2), QPointF(r.right() - 5, r.top() + 8));
    p.drawLine(QPointF(r.right() - 8, r.top() + 5), QPointF(r.right() - 2, r.top() + 5));
}

void AddRoleGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    // Trimming 4 pixels off the right keeps the figures clear of the plus.
    TwoPersons(p, r.adjusted(0, 2, -4, 0), c);
    Plus(p, r, c);
}

void AddUserGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    Person(p, r.adjusted(0, 2, -5, 0), c, r.left() + 6.5, 0.85);
    Plus(p, r, c);
}

void DeleteGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(r.left() + 3.5, r.top() + 4.5), QPointF(r.right() - 3.5, r.top() + 4.5));
    p.drawLine(QPointF(r.left() + 7, r.top() + 2.5), QPointF(r.right() - 7, r.top() + 2.5));
    QPainterPath can;
    can.moveTo(r.left() + 5, r.top() + 5.5);
    can.lineTo(r.left() + 6, r.bottom() - 2.5);
    can.lineTo(r.right() - 6, r.bottom() - 2.5);
    can.lineTo(r.right() - 5, r.top() + 5.5);
    p.drawPath(can);
    p.drawLine(QPointF(r.center().x(), r.top() + 7.5), QPointF(r.center().x(), r.bottom() - 4.5));
}

// Three icon strips: plain, accent, plain (the light skin takes the third).
Draw IconStrip(const Glyph& glyph)
{
    return [glyph](QPainter& p, const QRectF& r, const Theme& t) {
        // Each glyph gets a third of the width: 48 pixels give three 16-pixel icons.
        const qreal w = r.width() / 3;
        const QColor colours[3] = {t.foreground, t.accent, t.foreground};
        for (int i = 0; i < 3; ++i)
            glyph(p, QRectF(r.left() + w * i, r.top(), w, r.height()), colours[i]);
    };
}

} // namespace

void AppendUsersPagePictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"User/TreeRole.png", 48, 16, IconStrip(TwoPersons)});
    pictures.push_back({"User/TreeUser.png", 48, 16, IconStrip(OnePerson)});
    pictures.push_back({"User/AddRole.png", 72, 18, StateStrip(AddRoleGlyph)});
    pictures.push_back({"User/AddUser.png", 72, 18, StateStrip(AddUserGlyph)});
    pictures.push_back({"User/Delete.png", 72, 18, StateStrip(DeleteGlyph)});
}
