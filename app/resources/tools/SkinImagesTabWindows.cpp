/*
 * Paints the captioned tab pictures: each glyph function draws into a 32 x 32 box using fixed
 * pixel offsets from its edges. Tile turns such a glyph into a picture callable that passes the
 * picture's GlyphBox and the theme's accent. AppendTabWindowPictures adds each tile as a 100 x 64
 * picture under TabImages/, and composite tiles are lambdas that combine glyphs in the same box.
 */
#include "SkinImagesTabWindows.h"

#include <QtMath>

namespace {

// The glyph box: 32 x 32 centred in the band above the caption.
QRectF GlyphBox(const QRectF& r)
{
    // For a 100 x 64 picture at the origin the box spans x 34 to 66 and y 6 to 38, so it stays
    // clear of the rows below 44 kept for the caption.
    return QRectF(r.center().x() - 16, r.top() + 6, 32, 32);
}

void House(QPainter& p, const QRectF& g, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(
        QPolygonF{{g.center().x(), g.top() + 2}, {g.right(), g.top() + 15}, {g.left(), g.top() + 15}});
    p.drawRect(QRectF(g.left() + 5, g.top() + 15, g.width() - 10, 15));
    p.setBrush(Qt::white);
    // The door is always white, whatever the theme, and is drawn after the walls so it shows on
    // top of them.
    p.drawRect(QRectF(g.center().x() - 3, g.top() + 21, 6, 9));
}

void Screen(QPainter& p, const QRectF& g, const QColor& c)
{
    p.setPen(Stroke(c, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(g.left() + 1, g.top() + 3, g.width() - 2, 20), 2, 2);
    p.drawLine(QPointF(g.center().x(), g.top() + 23), QPointF(g.center().x(), g.top() + 28));
    p.drawLine(QPointF(g.left() + 9, g.top() + 29), QPointF(g.right() - 9, g.top() + 29));
}

// The shared 16 x 16 bell, twice as large in the glyph box.
void BigBell(QPainter& p, const QRectF& g, const QColor& c, bool ringing)
{
    // save and restore keep the translate and scale from leaking into later drawing, which matters
    // where a gear is painted after the bell in the same box.
    p.save();
    p.translate(g.topLeft());
    p.scale(2, 2);
    // A 16 x 16 bell at scale 2 covers exactly the 32 x 32 box.
    Bell(p, QRectF(0, 0, 16, 16), c, ringing);
    p.restore();
}

void PlayDisc(QPainter& p, const QRectF& g, const QColor& c)
{
    p.setPen(Stroke(c, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(g.adjusted(2, 2, -2, -2));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF{
        {g.left() + 12, g.top() + 9}, {g.left() + 24, g.center().y()}, {g.left() + 12, g.bottom() - 9}});
}

void Pin(QPainter& p, const QRectF& g, const QColor& c)
{
    QPainterPath pin;
    const qreal cx = g.center().x();
    pin.moveTo(cx, g.bottom() - 1);
    pin.cubicTo(cx - 6, g.top() + 20, cx - 11, g.top() + 16, cx - 11, g.top() + 11);
    // Sweeping -180 degrees from the left point traces the round head over the top, from cx - 11
    // to cx + 11 at row 11; the two cubics then bring the sides down to the tip one pixel above
    // the box bottom.
    pin.arcTo(QRectF(cx - 11, g.top(), 22, 22), 180, -180);
    pin.cubicTo(cx + 11, g.top() + 16, cx + 6, g.top() + 20, cx, g.bottom() - 1);
    p.fillPath(pin, c);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx, g.top() + 11), 4, 4);
}

void Document(QPainter& p, const QRectF& g, const QColor& c)
{
    p.setPen(Stroke(c, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(g.left() + 5, g.top() + 1, g.width() - 10, g.height() - 2), 2, 2);
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(g.left() + 10, g.top() + 8 + 6 * i), QPointF(g.right() - 10, g.top() + 8 + 6 * i));
}

void Person(QPainter& p, const QRectF& g, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(g.center().x(), g.top() + 9), 7, 7);
    // Only the upper half of the 28 x 26 ellipse is filled, giving shoulders from row 18 to row 31
    // of the box.
    p.drawChord(QRectF(g.center().x() - 14, g.top() + 18, 28, 26), 0, 180 * 16);
}

void Recorders(QPainter& p, const QRectF& g, const QColor& c)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 2; ++i) {
        // Two 9-pixel-high boxes, at rows 5 and 17 of the glyph box.
        const QRectF box(g.left() + 1, g.top() + 5 + 12 * i, g.width() - 2, 9);
        p.setBrush(c);
        p.drawRoundedRect(box, 2, 2);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(box.left() + 5, box.center().y()), 1.5, 1.5);
        p.drawEllipse(QPointF(box.left() + 10, box.center().y()), 1.5, 1.5);
    }
}

// Eight teeth every 45 degrees run from 0.7 to 1.15 of the radius around a ring of 0.65; pen
// widths scale with the radius, so at radius 11 the teeth reach 12.65 pixels from the centre,
// inside the 32 x 32 box.
void Gear(QPainter& p, const QPointF& centre, qreal radius, const QColor& c)
{
    p.setPen(Stroke(c, radius / 3));
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(centre);
        p.rotate(45 * i);
        p.drawLine(QPointF(0, radius * 0.7), QPointF(0, radius * 1.15));
        p.restore();
    }
    p.setPen(Stroke(c, radius / 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius * 0.65, radius * 0.65);
}

void Calendar(QPainter& p, const QRectF& g, const QColor& c)
{
    p.setPen(Stroke(c, 2.5));
    p.setBrush(Qt::NoBrush);
    const QRectF page(g.left() + 2, g.top() + 5, g.width() - 4, g.height() - 7);
    p.drawRoundedRect(page, 2, 2);
    p.drawLine(QPointF(page.left(), page.top() + 7), QPointF(page.right(), page.top() + 7));
    // The two rings start above the page at row 1 and cross its top edge at row 5.
    p.drawLine(QPointF(page.left() + 8, g.top() + 1), QPointF(page.left() + 8, g.top() + 8));
    p.drawLine(QPointF(page.right() - 8, g.top() + 1), QPointF(page.right() - 8, g.top() + 8));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(page.left() + 5 + 8 * col, page.top() + 11 + 7 * row, 5, 4));
}

Draw Tile(std::function<void(QPainter&, const QRectF&, const QColor&)> glyph)
{
    // Only the accent colour reaches the glyph, so every tab glyph is painted in the accent.
    return [glyph](QPainter& p, const QRectF& r, const Theme& t) { glyph(p, GlyphBox(r), t.accent); };
}

} // namespace

void AppendTabWindowPictures(std::vector<Picture>& pictures)
{
    const auto add = [&pictures](const char* name, const Draw& draw) {
        pictures.push_back({QByteArray("TabImages/") + name, 100, 64, draw});
    };
    add("Home.png", Tile(House));
    add("Monitor_normal.png", Tile(Screen));
    add("AlarmInfo_normal.png",
        Tile([](QPainter& p, const QRectF& g, const QColor& c) { BigBell(p, g, c, true); }));
    add("playback_normal.png", Tile(PlayDisc));
    add("Map_normal.png", Tile(Pin));
    add("VersionInfo_normal.png", Tile(Document));
    add("UserManager_normal.png", Tile(Person));
    add("DeviceManager_normal.png", Tile(Recorders));
    add("TourConfig_normal.png", Tile(Cycle));
    add("AlarmConfig_normal.png", Tile([](QPainter& p, const QRectF& g, const QColor& c) {
            BigBell(p, g, c, false);
            Gear(p, QPointF(g.right() - 3, g.bottom() - 6), 6, c);
        }));
    add("RecordPlan_normal.png", Tile(Calendar));
    add("DeviceConfig_normal.png",
        Tile([](QPainter& p, const QRectF& g, const QColor& c) { Gear(p, g.center(), 11, c); }));
}
