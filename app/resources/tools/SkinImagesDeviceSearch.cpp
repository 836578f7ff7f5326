/*
 * Draws the two 64 x 16 button strips of the device search dialog and adds them to the caller's
 * list. ButtonStrip turns a glyph, which draws one piece in one colour, into a drawing of the
 * whole strip. It splits the picture into four 16-pixel pieces, paints the hover background under
 * pieces 1 and 2, and calls the glyph once per piece with that piece's colour.
 */
#include "SkinImagesDeviceSearch.h"

namespace {

using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// A circle open at the top right with an arrow head at its end.
void RefreshGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    // On a 16-pixel piece the ring is 10 x 10 around the piece's centre, for example (8, 8) in the
    // first piece.
    const QRectF ring = r.adjusted(3, 3, -3, -3);
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt angles are sixteenths of a degree, counted anticlockwise from three o'clock. The arc runs
    // from 60 degrees round through the bottom to 350 degrees, which leaves a 70-degree gap at the
    // right and top right.
    p.drawArc(ring, 60 * 16, 290 * 16);
    // This is the arc's start point at 60 degrees. With a radius of 5 it lies 2.5 right of the
    // centre and about 4.33 above it, and the head is drawn there.
    const QPointF end(ring.center().x() + ring.width() / 2 * qCos(qDegreesToRadians(60.0)),
                      ring.center().y() - ring.height() / 2 * qSin(qDegreesToRadians(60.0)));
    QPainterPath head;
    head.moveTo(end + QPointF(-3.5, -1.5));
    head.lineTo(end + QPointF(1.5, 0.5));
    head.lineTo(end + QPointF(-0.5, 4.5));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(head, c);
}

// A small screen with a pencil across its lower right corner.
void EditAddressGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.3));
    // ButtonStrip leaves the hover brush set for pieces 1 and 2, so without NoBrush the screen
    // outline would be filled.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r.left() + 1.5, r.top() + 2.5, 9, 7), 1, 1);
    p.drawLine(QPointF(r.left() + 6, r.top() + 9.5), QPointF(r.left() + 6, r.top() + 12));
    p.drawLine(QPointF(r.left() + 3.5, r.top() + 12.5), QPointF(r.left() + 8.5, r.top() + 12.5));
    p.setPen(Stroke(c, 2.2));
    // The pencil is a thick diagonal, from (14.5, 6.5) to (9.5, 14) in a 16-pixel piece, with a
    // dot for its point just past the lower end.
    p.drawLine(QPointF(r.right() - 1.5, r.top() + 6.5), QPointF(r.left() + 9.5, r.bottom() - 2));
    p.setPen(Stroke(c, 1.0));
    p.drawPoint(QPointF(r.left() + 8.8, r.bottom() - 1.2));
}

// Normal, hover, pressed (both on the hover background), and the light skin's normal.
Draw ButtonStrip(const Glyph& glyph)
{
    return [glyph](QPainter& p, const QRectF& r, const Theme& t) {
        const qreal w = r.width() / 4;
        // Hover and pressed are drawn alike, with the same accent colour and the same background.
        // The light-skin piece differs from the dark one only by its position, since both use the
        // foreground.
        const QColor colours[4] = {t.foreground, t.accent, t.accent, t.foreground};
        for (int i = 0; i < 4; ++i) {
            const QRectF piece(r.left() + w * i, r.top(), w, r.height());
            if (i == 1 || i == 2) {
                p.setPen(Qt::NoPen);
                p.setBrush(t.hover);
                p.drawRoundedRect(piece.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            }
            glyph(p, piece, colours[i]);
        }
    };
}

} // namespace

void AppendDeviceSearchPictures(std::vector<Picture>& pictures)
{
    // A width of 64 and height of 16 give the four 16 x 16 pieces that ButtonStrip cuts.
    pictures.push_back({"Devices/Refresh.png", 64, 16, ButtonStrip(RefreshGlyph)});
    pictures.push_back({"Devices/edit_IP.png", 64, 16, ButtonStrip(EditAddressGlyph)});
}
