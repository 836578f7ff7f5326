/*
 * Paints the login pictures: Card draws the background card with fixed pixel positions that fit
 * its 754 x 478 size, Strips repeats one glyph across four equal strips in each state's colour,
 * and Eye returns a closure for the open or crossed-out eye.
 */
#include "SkinImagesUsers.h"

namespace {

using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// The background card: a rounded panel, a darker band at the top with the program name, and a
// thin accent line under the band.
void Card(QPainter& p, const QRectF& r, const Theme& t)
{
    // A background lightness below 128 counts as dark and picks the band and border shades.
    const bool dark = t.background.lightness() < 128;
    const QRectF card = r.adjusted(4, 4, -4, -4);
    QPainterPath outline;
    outline.addRoundedRect(card, 10, 10);
    p.fillPath(outline, t.background);
    p.save();
    // Clipping to the rounded outline keeps the band and accent line inside the rounded corners;
    // restore removes the clip before the border is drawn.
    p.setClipPath(outline);
    const QColor band = dark ? QColor("#1b1c1f") : QColor("#dfe3e8");
    p.fillRect(QRectF(card.left(), card.top(), card.width(), 96), band);
    p.fillRect(QRectF(card.left(), card.top() + 96, card.width(), 2), t.accent);
    // A lens mark beside the name.
    p.setPen(Qt::NoPen);
    p.setBrush(t.accent);
    // Row 52 is the middle of the 96-pixel band, which starts at row 4; an accent disc, a
    // band-coloured disc and an accent dot make a ring round a centre spot.
    p.drawEllipse(QPointF(320, 52), 17, 17);
    p.setBrush(band);
    p.drawEllipse(QPointF(320, 52), 9, 9);
    p.setBrush(t.accent);
    p.drawEllipse(QPointF(320, 52), 4, 4);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(t.foreground);
    p.drawText(QRectF(346, 28, 220, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zorvik"));
    p.restore();
    p.setPen(QPen(dark ? QColor("#3c3f45") : QColor("#c9ced6"), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel pen on whole pixels along the card edge.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void Person(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF centre = r.center();
    p.drawEllipse(QPointF(centre.x(), centre.y() - 4), 5, 5);
    // Only the upper half of the ellipse is filled, giving the shoulders below the head.
    p.drawChord(QRectF(centre.x() - 9, centre.y() + 3, 18, 16), 0, 180 * 16);
}

void Padlock(QPainter& p, const QRectF& r, const QColor& c)
{
    const QPointF centre = r.center();
    p.setPen(Stroke(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(centre.x() - 5, centre.y() - 11, 10, 12), 0, 180 * 16);
    p.drawLine(QPointF(centre.x() - 5, centre.y() - 5), QPointF(centre.x() - 5, centre.y() - 2));
    p.drawLine(QPointF(centre.x() + 5, centre.y() - 5), QPointF(centre.x() + 5, centre.y() - 2));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(centre.x() - 8, centre.y() - 2, 16, 12), 2, 2);
}

// Four strips side by side: the dark skin's colour, hover, pressed, the light skin's colour.
Draw Strips(const Glyph& glyph)
{
    return [glyph](QPainter& p, const QRectF& r, const Theme& t) {
        // In the 164 x 41 pictures each strip is 41 x 41.
        const qreal w = r.width() / 4;
        // Hover and pressed share the accent, and both skins' strips use the foreground.
        const QColor colours[4] = {t.foreground, t.accent, t.accent, t.foreground};
        for (int i = 0; i < 4; ++i)
            glyph(p, QRectF(r.left() + w * i, r.top(), w, r.height()), colours[i]);
    };
}

Draw Eye(bool open)
{
    return [open](QPainter& p, const QRectF& r, const Theme& t) {
        const QColor c = open ? t.accent : t.offline;
        QPainterPath lid;
        lid.moveTo(r.left() + 2, r.center().y());
        // The control points lie 2 pixels beyond the top and bottom edges, giving the lids' curve.
        lid.quadTo(r.center().x(), r.top() - 2, r.right() - 2, r.center().y());
        lid.quadTo(r.center().x(), r.bottom() + 2, r.left() + 2, r.center().y());
        p.setPen(Stroke(c, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(lid);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(r.center(), 2.6, 2.6);
        // The closed eye adds a slash from lower left to upper right, in the offline colour.
        if (!open) {
            p.setPen(Stroke(c, 1.5));
            p.drawLine(QPointF(r.left() + 4, r.bottom() - 3), QPointF(r.right() - 4, r.top() + 3));
        }
    };
}

} // namespace

void AppendUsersPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"TabImages/bg.png", 754, 478, Card});
    pictures.push_back({"TabImages/UserName.png", 164, 41, Strips(Person)});
    pictures.push_back({"TabImages/Password.png", 164, 41, Strips(Padlock)});
    pictures.push_back({"TabImages/see.png", 20, 20, Eye(false)});
    pictures.push_back({"TabImages/see_on.png", 20, 20, Eye(true)});
}
