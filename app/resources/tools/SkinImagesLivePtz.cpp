/*
 * Draws the live view's PTZ control icons and adds them to the caller's list. Each glyph draws one
 * 18 x 18 icon in a given colour. The shared shapes Magnifier, Focus, Iris, Chevron and Limit take
 * a flag, and small named functions wrap them so each fits the plain function pointer Glyph.
 * kGlyphs pairs a file name with a glyph, and AppendLivePtzPictures draws each entry twice, in the
 * theme's foreground and offline colours, then adds the cruise editor's two 25-pixel row buttons.
 */
#include "SkinImagesLivePtz.h"

namespace {

using Glyph = void (*)(QPainter&, const QRectF&, const QColor&);

// Draws a "+" with arms of length half around c, or only the horizontal bar, a "-", when vertical
// is false.
void Plus(QPainter& p, const QPointF& c, qreal half, const QColor& colour, bool vertical = true)
{
    p.setPen(Stroke(colour, 1.6));
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    if (vertical)
        p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
}

// A magnifier with "+" or "-" in its glass.
void Magnifier(QPainter& p, const QRectF& r, const QColor& c, bool plus)
{
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    // The glass is 10 x 10 at (2, 2) and centred at (7, 7), which is where the sign goes.
    const QRectF glass(r.left() + 2, r.top() + 2, 10, 10);
    p.drawEllipse(glass);
    // The handle is thicker than the rim and runs from (11, 11) to 2 pixels short of the
    // bottom-right corner.
    p.setPen(Stroke(c, 2.4));
    p.drawLine(QPointF(r.left() + 11, r.top() + 11), QPointF(r.right() - 2, r.bottom() - 2));
    Plus(p, glass.center(), 2.6, c, plus);
}
void ZoomIn(QPainter& p, const QRectF& r, const QColor& c)
{
    Magnifier(p, r, c, true);
}
void ZoomOut(QPainter& p, const QRectF& r, const QColor& c)
{
    Magnifier(p, r, c, false);
}

// Focus: four corner brackets around a "+" or "-".
void Focus(QPainter& p, const QRectF& r, const QColor& c, bool plus)
{
    p.setPen(Stroke(c, 1.5));
    // The brackets sit on a box inset 2 pixels, 14 x 14 in an 18-pixel icon, and each arm is 4
    // pixels long.
    const QRectF b = r.adjusted(2, 2, -2, -2);
    const qreal l = 4;
    p.drawPolyline(QPolygonF{{b.left(), b.top() + l}, b.topLeft(), {b.left() + l, b.top()}});
    p.drawPolyline(QPolygonF{{b.right() - l, b.top()}, b.topRight(), {b.right(), b.top() + l}});
    p.drawPolyline(QPolygonF{{b.left(), b.bottom() - l}, b.bottomLeft(), {b.left() + l, b.bottom()}});
    p.drawPolyline(QPolygonF{{b.right() - l, b.bottom()}, b.bottomRight(), {b.right(), b.bottom() - l}});
    Plus(p, r.center(), 3, c, plus);
}
void FocusIn(QPainter& p, const QRectF& r, const QColor& c)
{
    Focus(p, r, c, true);
}
void FocusOut(QPainter& p, const QRectF& r, const QColor& c)
{
    Focus(p, r, c, false);
}

// Iris: a ring with blades, and a small "+" or "-" in the corner.
void Iris(QPainter& p, const QRectF& r, const QColor& c, bool plus)
{
    p.setPen(Stroke(c, 1.4));
    p.setBrush(Qt::NoBrush);
    // An 11-pixel ring at (1.5, 3.5), centred at (7, 9), sits low and to the left so the top-right
    // corner stays free for the sign.
    const QRectF ring(r.left() + 1.5, r.top() + 3.5, 11, 11);
    p.drawEllipse(ring);
    const QPointF m = ring.center();
    for (int i = 0; i < 6; ++i) {
        // Each blade starts 2 pixels out at a 60-degree step and ends 5.5 pixels out, 0.9 radians
        // further round, so all six blades lean the same way.
        const qreal a = qDegreesToRadians(60.0 * i);
        p.drawLine(QPointF(m.x() + 2 * qCos(a), m.y() + 2 * qSin(a)),
                   QPointF(m.x() + 5.5 * qCos(a + 0.9), m.y() + 5.5 * qSin(a + 0.9)));
    }
    // The sign's centre is 3 pixels in from the top-right corner, with arms of 2.2.
    Plus(p, QPointF(r.right() - 3, r.top() + 3), 2.2, c, plus);
}
void IrisIn(QPainter& p, const QRectF& r, const QColor& c)
{
    Iris(p, r, c, true);
}
void IrisOut(QPainter& p, const QRectF& r, const QColor& c)
{
    Iris(p, r, c, false);
}

// A mouse with its wheel.
void Mouse(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.5));
    p.setBrush(Qt::NoBrush);
    // The body is 9 x 14 with a corner radius of 4.5, half its width, so its ends are fully round.
    // The wheel is a short stroke on the centre line.
    p.drawRoundedRect(QRectF(r.left() + 4.5, r.top() + 2, 9, 14), 4.5, 4.5);
    p.drawLine(QPointF(r.center().x(), r.top() + 4.5), QPointF(r.center().x(), r.top() + 7.5));
}

void Chevron(QPainter& p, const QRectF& r, const QColor& c, bool down)
{
    p.setPen(Stroke(c, 2));
    // When down is true the arms are at the top and the tip is 6 pixels from the bottom, so "more"
    // points down and "less" points up.
    const qreal y0 = down ? r.top() + 6 : r.bottom() - 6, y1 = down ? r.bottom() - 6 : r.top() + 6;
    p.drawPolyline(QPolygonF{{r.left() + 4, y0}, {r.center().x(), y1}, {r.right() - 4, y0}});
}
void More(QPainter& p, const QRectF& r, const QColor& c)
{
    Chevron(p, r, c, true);
}
void Less(QPainter& p, const QRectF& r, const QColor& c)
{
    Chevron(p, r, c, false);
}

// Locate: a map pin.
void Locate(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath pin;
    const qreal cx = r.center().x();
    pin.moveTo(cx, r.bottom() - 1.5);
    // The outline starts at the pin's point at the bottom and curves up the left side to 6 pixels
    // left of centre, level with the head's centre at top + 7.
    pin.cubicTo(cx - 3, r.top() + 11, cx - 6, r.top() + 9, cx - 6, r.top() + 7);
    // From the left point of the 12-pixel head circle, the negative sweep goes clockwise over the
    // top to its right point.
    pin.arcTo(QRectF(cx - 6, r.top() + 1, 12, 12), 180, -180);
    pin.cubicTo(cx + 6, r.top() + 9, cx + 3, r.top() + 11, cx, r.bottom() - 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(pin);
    p.setBrush(Qt::transparent);
    // Clear mode wipes the pixels under the dot instead of painting them, which leaves a
    // transparent hole in the pin.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(cx, r.top() + 7), 2.2, 2.2);
    // The default mode must be restored: left in Clear mode, anything drawn later with this
    // painter would erase instead of paint.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Set: a pencil.
void Pencil(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The pencil is filled, not outlined, because the glyph sets no pen.
    p.drawPolygon(QPolygonF{{r.left() + 2, r.bottom() - 2},
                            {r.left() + 3, r.bottom() - 6},
                            {r.right() - 6, r.top() + 3},
                            {r.right() - 3, r.top() + 6},
                            {r.left() + 6, r.bottom() - 3}});
}

// Back: an arrow turning back to the left.
void Back(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left() + 4, r.top() + 7);
    // The shaft runs right at top + 7. The arc, on the 8 x 8 circle centred at (right - 6, top +
    // 11), then turns clockwise from the circle's top through its right side to its bottom at top
    // + 15. The lower line goes back to the left from there.
    path.lineTo(r.right() - 6, r.top() + 7);
    path.arcTo(QRectF(r.right() - 10, r.top() + 7, 8, 8), 90, -180);
    path.lineTo(r.left() + 6, r.top() + 15);
    p.drawPath(path);
    // This is the arrow head at the shaft's left end, opening to the right.
    p.drawPolyline(
        QPolygonF{{r.left() + 7, r.top() + 4}, {r.left() + 4, r.top() + 7}, {r.left() + 7, r.top() + 10}});
}

// Save: a check mark.
void Save(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 2.2));
    p.drawPolyline(QPolygonF{
        {r.left() + 3, r.center().y()}, {r.left() + 7.5, r.bottom() - 4}, {r.right() - 3, r.top() + 4}});
}

void Delete(QPainter& p, const QRectF& r, const QColor& c)
{
    Cross(p, r, c, 4.5);
}

void Play(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The triangle runs from x 5 to 3 pixels short of the right edge and points right.
    p.drawPolygon(QPolygonF{
        {r.left() + 5, r.top() + 3}, {r.right() - 3, r.center().y()}, {r.left() + 5, r.bottom() - 3}});
}

void Stop(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The square is inset 4 on each side, giving 10 x 10 in an 18-pixel icon.
    p.drawRoundedRect(r.adjusted(4, 4, -4, -4), 1.5, 1.5);
}

// Cruise configuration: a list of three points.
void CruiseList(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = 0; i < 3; ++i) {
        // The rows sit at top + 4.5, 9 and 13.5. Each bar starts at 6.5 and is 9 pixels narrower
        // than the icon, so it is 9 long at 18 pixels.
        const qreal y = r.top() + 4.5 + i * 4.5;
        p.drawEllipse(QPointF(r.left() + 3.5, y), 1.4, 1.4);
        p.drawRoundedRect(QRectF(r.left() + 6.5, y - 1, r.width() - 9, 2), 1, 1);
    }
}

// Pan: arrows to both sides.
void Pan(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.6));
    const qreal y = r.center().y();
    // A line runs across, with a head at each end.
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    p.drawPolyline(QPolygonF{{r.left() + 5.5, y - 3.5}, {r.left() + 2, y}, {r.left() + 5.5, y + 3.5}});
    p.drawPolyline(QPolygonF{{r.right() - 5.5, y - 3.5}, {r.right() - 2, y}, {r.right() - 5.5, y + 3.5}});
}

// The scan limits: a bar with an arrow running into it.
void Limit(QPainter& p, const QRectF& r, const QColor& c, bool left)
{
    p.setPen(Stroke(c, 1.8));
    // The bar is 3 pixels in from the side named by left. The filled triangle's tip stops 2 pixels
    // short of it and its back is 3 pixels from the other side, so the arrow runs into the bar.
    const qreal bar = left ? r.left() + 3 : r.right() - 3;
    p.drawLine(QPointF(bar, r.top() + 4), QPointF(bar, r.bottom() - 4));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal tip = left ? bar + 2 : bar - 2, back = left ? r.right() - 3 : r.left() + 3;
    p.drawPolygon(QPolygonF{{tip, r.center().y()}, {back, r.top() + 4.5}, {back, r.bottom() - 4.5}});
}
void ScanLeft(QPainter& p, const QRectF& r, const QColor& c)
{
    Limit(p, r, c, true);
}
void ScanRight(QPainter& p, const QRectF& r, const QColor& c)
{
    Limit(p, r, c, false);
}

// Pattern recording: a dot in a ring.
void Record(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(2.5, 2.5, -2.5, -2.5));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r.center(), 3, 3);
}

// Aux: a power symbol.
void Power(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.7));
    p.setBrush(Qt::NoBrush);
    // The arc's box is 12 x 12, centred at (9, 9.5) in an 18-pixel icon. The clockwise sweep from
    // 60 degrees ends at 120, and the bar runs from top + 2 down to the centre through that gap.
    p.drawArc(r.adjusted(3, 3.5, -3, -2.5), 60 * 16, -300 * 16); // open at the top
    p.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), r.center().y()));
}

// Wiper: an arc swept by a blade.
void Wiper(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.5));
    p.setBrush(Qt::NoBrush);
    // The ellipse is 1.4 times as tall as the icon, so only its upper part lies inside it; the arc
    // from 20 to 160 degrees is that top curve.
    p.drawArc(QRectF(r.left() + 2, r.top() + 4, r.width() - 4, r.height() * 1.4), 20 * 16, 140 * 16);
    p.drawLine(QPointF(r.center().x(), r.bottom() - 2), QPointF(r.right() - 4, r.top() + 4));
}

// Auto focus: the focus brackets round a filled dot.
void AutoFocus(QPainter& p, const QRectF& r, const QColor& c)
{
    // Reuses the brackets and "-" of Focus, then draws a dot of radius 2.6 over the centre.
    Focus(p, r, c, false);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r.center(), 2.6, 2.6);
}

// The cruise editor's row buttons: add and delete a point.
void RowAdd(QPainter& p, const QRectF& r, const QColor& c)
{
    // In the 25-pixel button half is 25 / 2 - 6 = 6.5, so the arms reach 6.5 pixels from the
    // centre at (12.5, 12.5).
    Plus(p, r.center(), r.width() / 2 - 6, c);
}
void RowDelete(QPainter& p, const QRectF& r, const QColor& c)
{
    // This is the same size without the vertical bar, a "-".
    Plus(p, r.center(), r.width() / 2 - 6, c, false);
}

// Binds a file's base name to the glyph that draws it.
struct GlyphFile {
    const char* name;
    Glyph glyph;
};

// There are twenty-four entries, and their names build the file names as they stand. Some names
// differ from their glyph's name: set draws Pencil, aux draws Power and cruise draws CruiseList.
const GlyphFile kGlyphs[] = {
    {"mouse", Mouse},       {"zoomin", ZoomIn}, {"zoomout", ZoomOut},   {"focusin", FocusIn},
    {"focusout", FocusOut}, {"irisin", IrisIn}, {"irisout", IrisOut},   {"more", More},
    {"less", Less},         {"locate", Locate}, {"set", Pencil},        {"back", Back},
    {"save", Save},         {"delete", Delete}, {"play", Play},         {"stop", Stop},
    {"cruise", CruiseList}, {"pan", Pan},       {"scanleft", ScanLeft}, {"scanright", ScanRight},
    {"record", Record},     {"aux", Power},     {"wiper", Wiper},       {"autofocus", AutoFocus},
};

} // namespace

void AppendLivePtzPictures(std::vector<Picture>& pictures)
{
    // LiveView/ptz/<name>.png in the skin's text colour, <name>_dis.png in its muted colour.
    for (const GlyphFile& g : kGlyphs) {
        // The lambdas capture this pointer by value, so they do not depend on the loop variable.
        const Glyph glyph = g.glyph;
        // For example, the zoomin entry gives LiveView/ptz/zoomin.png here and
        // LiveView/ptz/zoomin_dis.png below, so the 24 entries make 48 pictures.
        pictures.push_back(
            {QByteArray("LiveView/ptz/") + g.name + ".png", 18, 18,
             [glyph](QPainter& p, const QRectF& r, const Theme& t) { glyph(p, r, t.foreground); }});
        pictures.push_back(
            {QByteArray("LiveView/ptz/") + g.name + "_dis.png", 18, 18,
             [glyph](QPainter& p, const QRectF& r, const Theme& t) { glyph(p, r, t.offline); }});
    }
    // The row buttons are drawn once, in the foreground colour, with no disabled copy.
    pictures.push_back({"LiveView/ptz/rowadd.png", 25, 25,
                        [](QPainter& p, const QRectF& r, const Theme& t) { RowAdd(p, r, t.foreground); }});
    pictures.push_back({"LiveView/ptz/rowdelete.png", 25, 25,
                        [](QPainter& p, const QRectF& r, const Theme& t) { RowDelete(p, r, t.foreground); }});
}
