/*
 * Adds the launcher tiles and the user-menu strips to the picture list. Tile wraps a glyph as a
 * white mark on a rounded plate, and MenuIcon repeats a glyph across four fixed-colour columns.
 * Each glyph draws only into the box it is handed. AppendChromePictures pairs each wrapped glyph
 * with its file path and pixel size, and the drawing happens later, when the caller runs each
 * Draw.
 */
#include "SkinImagesChrome.h"

namespace {

// ---- launcher tiles: a rounded plate in the accent colour with a white glyph -------------------

using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// An invalid QColor, the default, means the skin's accent colour. The plate is inset 2 px and the
// glyph 14 px, so a 70 x 70 tile gives its glyph the 42 x 42 box from (14, 14) to (56, 56).
Draw Tile(const Glyph& glyph, QColor plate = QColor())
{
    // glyph and plate are captured by value, so the returned Draw still works after Tile returns.
    return [glyph, plate](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Qt::NoPen);
        p.setBrush(plate.isValid() ? plate : t.accent);
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 12, 12);
        glyph(p, r.adjusted(14, 14, -14, -14), Qt::white);
    };
}

// A screen split into four panes, with a stand line below it. The screen is 72% of the box height,
// about 30 px of the 42 px tile box, starting 2 px down.
void Screens(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 2.5));
    p.setBrush(Qt::NoBrush);
    const QRectF screen(r.left(), r.top() + 2, r.width(), r.height() * 0.72);
    p.drawRoundedRect(screen, 3, 3);
    p.drawLine(QPointF(screen.center().x(), screen.top()), QPointF(screen.center().x(), screen.bottom()));
    p.drawLine(QPointF(screen.left(), screen.center().y()), QPointF(screen.right(), screen.center().y()));
    p.drawLine(QPointF(r.center().x() - 8, r.bottom() - 2), QPointF(r.center().x() + 8, r.bottom() - 2));
}

void Siren(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath dome;
    dome.moveTo(r.left() + 8, r.bottom() - 8);
    dome.lineTo(r.left() + 8, r.center().y());
    // Starting at 180 degrees and sweeping -180 runs from the left edge over the top to the right
    // edge, so the dome is the upper half of the inset ellipse.
    dome.arcTo(QRectF(r.left() + 8, r.top() + 8, r.width() - 16, r.height() - 16), 180, -180);
    dome.lineTo(r.right() - 8, r.bottom() - 8);
    dome.closeSubpath();
    p.drawPath(dome);
    // The base is a 5 px bar that overhangs the dome by 5 px on each side.
    p.drawRect(QRectF(r.left() + 3, r.bottom() - 6, r.width() - 6, 5));
    p.setPen(Stroke(c, 2.5));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.top() + 4));
    p.drawLine(QPointF(r.left() + 2, r.top() + 8), QPointF(r.left() + 6, r.top() + 12));
    p.drawLine(QPointF(r.right() - 2, r.top() + 8), QPointF(r.right() - 6, r.top() + 12));
}

// An outlined rounded frame with a play triangle. The triangle is 18 px wide and 20 px tall, and
// its point lies 11 px right of centre.
void Film(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0, 4, 0, -4), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF m = r.center();
    p.drawPolygon(QPolygonF{{m.x() - 7, m.y() - 10}, {m.x() + 11, m.y()}, {m.x() - 7, m.y() + 10}});
}

// A map folded into three panels, whose top and bottom edges zigzag by 4 px, with a filled pin
// over it.
void MapPin(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 2.2));
    p.setBrush(Qt::NoBrush);
    const qreal third = r.width() / 3;
    p.drawPolygon(QPolygonF{{r.left(), r.top() + 6},
                            {r.left() + third, r.top() + 2},
                            {r.left() + 2 * third, r.top() + 6},
                            {r.right(), r.top() + 2},
                            {r.right(), r.bottom() - 4},
                            {r.left() + 2 * third, r.bottom()},
                            {r.left() + third, r.bottom() - 4},
                            {r.left(), r.bottom()}});
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF pin(r.center().x(), r.center().y() - 2);
    QPainterPath drop;
    drop.moveTo(pin.x(), pin.y() + 12);
    // The 240 degree arc runs round the top of the pin's head. closeSubpath then joins its end
    // back to the point 12 px below, which forms the drop's tip.
    drop.arcTo(QRectF(pin.x() - 7, pin.y() - 9, 14, 14), 210, -240);
    drop.closeSubpath();
    p.drawPath(drop);
}

// Four text lines at i / 5.5 of the sheet's height, with the last one shorter. For a 42 px sheet
// the lines fall about 7.6, 15.3, 22.9 and 30.5 px down, and the fourth ends 14 px rather than 6
// px from the right.
void Page(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 2.5));
    p.setBrush(Qt::NoBrush);
    const QRectF sheet = r.adjusted(6, 0, -6, 0);
    p.drawRoundedRect(sheet, 3, 3);
    for (int i = 1; i <= 4; ++i) {
        const qreal y = sheet.top() + sheet.height() * i / 5.5;
        p.drawLine(QPointF(sheet.left() + 6, y), QPointF(sheet.right() - (i == 4 ? 14 : 6), y));
    }
}

// Two figures, each a head over a half-disc body. The second figure is drawn at 70% opacity so
// that it reads as standing behind the first.
void People(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal cx = r.center().x();
    p.drawEllipse(QPointF(cx - 7, r.top() + 10), 7, 7);
    p.drawChord(QRectF(cx - 20, r.top() + 19, 26, 26), 0, 180 * 16);
    p.setOpacity(0.7);
    p.drawEllipse(QPointF(cx + 10, r.top() + 13), 6, 6);
    p.drawChord(QRectF(cx, r.top() + 21, 22, 22), 0, 180 * 16);
    // Opacity is reset to full so that anything drawn later with this painter is not faded.
    p.setOpacity(1);
}

// Two stacked boxes, 12 px tall, at 6 and 22 px down. Each has a slot line at the left and a dot
// at the right; drawPoint with the 2.5 px round-cap pen gives a round dot.
void Recorders(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 2.5));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
        const QRectF box(r.left(), r.top() + 6 + i * 16, r.width(), 12);
        p.drawRoundedRect(box, 2, 2);
        p.drawPoint(QPointF(box.right() - 5, box.center().y()));
        p.drawLine(QPointF(box.left() + 5, box.center().y()), QPointF(box.left() + 16, box.center().y()));
    }
}

// Three tracks 14 px apart. Each knob sits 11 px further right than the one above, at 10, 21 and
// 32 px from the left.
void Sliders(QPainter& p, const QRectF& r, const QColor& c)
{
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.top() + 6 + i * 14;
        p.setPen(Stroke(c, 2.5));
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(r.left() + 10 + i * 11, y), 5, 5);
    }
}

// The calendar's red dot uses a fixed colour and ignores the plate colour passed in.
void Calendar(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 2.5));
    p.setBrush(Qt::NoBrush);
    const QRectF sheet = r.adjusted(2, 4, -2, 0);
    p.drawRoundedRect(sheet, 3, 3);
    p.drawLine(QPointF(sheet.left(), sheet.top() + 9), QPointF(sheet.right(), sheet.top() + 9));
    p.drawLine(QPointF(sheet.left() + 9, r.top()), QPointF(sheet.left() + 9, r.top() + 7));
    p.drawLine(QPointF(sheet.right() - 9, r.top()), QPointF(sheet.right() - 9, r.top() + 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#e5484d"));
    p.drawEllipse(QPointF(sheet.center().x(), sheet.center().y() + 5), 6, 6);
}

// ---- user-menu icons: one glyph in four columns ------------------------------------------------

Draw MenuIcon(const Glyph& glyph)
{
    // The theme is ignored, so every skin gets the same four colours. A 64 px wide strip gives 16
    // px columns. Unlike StateStrip, no hover background is drawn behind any column.
    return [glyph](QPainter& p, const QRectF& r, const Theme&) {
        // Column colours follow the strip rule: normal on dark, hover, pressed, normal on light.
        const QColor colours[4] = {QColor("#e6e6e6"), QColor("#3d8bfd"), QColor("#2a6fd6"),
                                   QColor("#1f2328")};
        const qreal w = r.width() / 4;
        for (int i = 0; i < 4; ++i)
            glyph(p, QRectF(r.left() + i * w, r.top(), w, r.height()), colours[i]);
    };
}

// A padlock: the shackle is the upper half of a 7 x 9 ellipse, with short legs down to the filled
// body.
void Lock(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(r.left() + 4.5, r.top() + 1.5, 7, 9), 0, 180 * 16);
    p.drawLine(QPointF(r.left() + 4.5, r.top() + 6), QPointF(r.left() + 4.5, r.top() + 7.5));
    p.drawLine(QPointF(r.right() - 4.5, r.top() + 6), QPointF(r.right() - 4.5, r.top() + 7.5));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(r.left() + 3, r.top() + 7.5, 10, 7), 1.5, 1.5);
}

// A figure at the left with two arrows beside it: one points right along the top, the other points
// left lower down.
void SwitchUser(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(r.left() + 6, r.top() + 5), 3, 3);
    p.drawChord(QRectF(r.left() + 1, r.top() + 9, 10, 10), 0, 180 * 16);
    p.setPen(Stroke(c, 1.4));
    p.drawLine(QPointF(r.left() + 10, r.top() + 4), QPointF(r.right() - 1, r.top() + 4));
    p.drawLine(QPointF(r.right() - 3.5, r.top() + 1.5), QPointF(r.right() - 1, r.top() + 4));
    p.drawLine(QPointF(r.left() + 10, r.top() + 9), QPointF(r.right() - 1, r.top() + 9));
    p.drawLine(QPointF(r.left() + 12.5, r.top() + 11.5), QPointF(r.left() + 10, r.top() + 9));
}

void Document(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF{{r.left() + 3, r.top() + 1.5},
                            {r.left() + 10, r.top() + 1.5},
                            {r.right() - 2.5, r.top() + 5},
                            {r.right() - 2.5, r.bottom() - 1.5},
                            {r.left() + 3, r.bottom() - 1.5}});
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(r.left() + 5.5, r.top() + 7 + 2.5 * i),
                   QPointF(r.right() - 5, r.top() + 7 + 2.5 * i));
}

// An "i" in a circle: a dot 3 px above centre over a 5 px stem.
void About(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.center(), 6.2, 6.2);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(r.center().x(), r.center().y() - 3), 1.1, 1.1);
    p.drawRect(QRectF(r.center().x() - 0.9, r.center().y() - 0.8, 1.8, 5));
}

} // namespace

// Tiles are 70 x 70 and menu strips are 64 x 16 (four 16 px columns). The paths are relative to
// the skin folder.
void AppendChromePictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"Newtab/LiveView.png", 70, 70, Tile(Screens)});
    pictures.push_back({"Newtab/Event.png", 70, 70, Tile(Siren, QColor("#e5484d"))});
    pictures.push_back({"Newtab/Playback.png", 70, 70, Tile(Film, QColor("#1f9d6a"))});
    pictures.push_back({"Newtab/Map.png", 70, 70, Tile(MapPin, QColor("#1f9d6a"))});
    pictures.push_back({"Newtab/Log.png", 70, 70, Tile(Page, QColor("#1f9d6a"))});
    pictures.push_back({"Newtab/User2.png", 70, 70, Tile(People, QColor("#d98a00"))});
    pictures.push_back({"Newtab/Devices.png", 70, 70, Tile(Recorders, QColor("#d98a00"))});
    // Cycle comes from the shared header and draws with its own 3 px stroke.
    pictures.push_back({"Newtab/TourTask.png", 70, 70, Tile(Cycle, QColor("#d98a00"))});
    pictures.push_back({"Newtab/EventConfig.png", 70, 70, Tile(Sliders, QColor("#d98a00"))});
    pictures.push_back({"Newtab/RecordPlan.png", 70, 70, Tile(Calendar, QColor("#d98a00"))});
    pictures.push_back({"TabImages/lock.png", 64, 16, MenuIcon(Lock)});
    pictures.push_back({"TabImages/switchuser.png", 64, 16, MenuIcon(SwitchUser)});
    pictures.push_back({"TabImages/Document.png", 64, 16, MenuIcon(Document)});
    pictures.push_back({"TabImages/about.png", 64, 16, MenuIcon(About)});
}
