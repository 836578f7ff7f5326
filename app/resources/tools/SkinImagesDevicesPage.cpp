/*
 * Draws the device list page's pictures and adds them, in a fixed order, to the caller's list.
 * Each glyph draws one state piece in one colour, and ToolStrip and StateStrip turn a glyph into a
 * drawing of the whole strip. StateDots draws its two dots straight from the theme. The tool bar
 * glyphs scale their geometry by the piece's height over 16, while the pencil, gear and power
 * glyphs use fixed pixel offsets.
 */
#include "SkinImagesDevicesPage.h"

namespace {

using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// Four tool-bar frames: normal (dark skin), hover, pressed, normal (light skin, which shows the last).
Draw ToolStrip(const Glyph& glyph)
{
    return StateStrip(glyph, true);
}

void Magnifier(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // At a height of 16 the scale is 1, which gives a lens of radius 4.2 centred at (6.5, 6.5) and
    // a handle from 9.7 to 14 along the diagonal.
    const qreal s = r.height() / 16.0;
    p.drawEllipse(QPointF(r.left() + 6.5 * s, r.top() + 6.5 * s), 4.2 * s, 4.2 * s);
    p.drawLine(QPointF(r.left() + 9.7 * s, r.top() + 9.7 * s), QPointF(r.left() + 14 * s, r.top() + 14 * s));
}

void PlusGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 2));
    const QPointF m = r.center();
    // At a height of 16 each arm reaches about 5.1 pixels from the centre.
    const qreal a = r.height() * 0.32;
    p.drawLine(QPointF(m.x(), m.y() - a), QPointF(m.x(), m.y() + a));
    p.drawLine(QPointF(m.x() - a, m.y()), QPointF(m.x() + a, m.y()));
}

void Bin(QPainter& p, const QRectF& r, const QColor& c)
{
    const qreal s = r.height() / 16.0;
    // Horizontal positions follow the piece's width and vertical ones follow its height.
    const qreal x = r.left(), y = r.top(), w = r.width();
    p.setPen(Stroke(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(x + w * 0.18, y + 4 * s), QPointF(x + w * 0.82, y + 4 * s));
    p.drawLine(QPointF(x + w * 0.4, y + 2 * s), QPointF(x + w * 0.6, y + 2 * s));
    // The can's path stays open at the top, and with NoBrush only its three sides are stroked.
    QPainterPath can;
    can.moveTo(x + w * 0.26, y + 5 * s);
    can.lineTo(x + w * 0.32, y + 14 * s);
    can.lineTo(x + w * 0.68, y + 14 * s);
    can.lineTo(x + w * 0.74, y + 5 * s);
    p.drawPath(can);
    p.drawLine(QPointF(x + w * 0.5, y + 7 * s), QPointF(x + w * 0.5, y + 12 * s));
}

// A tray with an arrow going down into it (in) or up out of it.
void TrayArrow(QPainter& p, const QRectF& r, const QColor& c, bool in)
{
    const qreal s = r.height() / 16.0;
    const qreal x = r.left(), y = r.top();
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    // At a height of 16 the tray is a U from y 10 to 14, spanning x 2 to 14.
    p.drawPolyline(QPolygonF{{x + 2 * s, y + 10 * s},
                             {x + 2 * s, y + 14 * s},
                             {x + 14 * s, y + 14 * s},
                             {x + 14 * s, y + 10 * s}});
    const qreal cx = x + 8 * s;
    p.drawLine(QPointF(cx, y + 2 * s), QPointF(cx, y + 11 * s));
    // Going in, the head's tip is at the shaft's lower end (11) and its back at 7.5, so it points
    // down. Going out, the tip is at 2 and the back at 5.5.
    const qreal tip = in ? y + 11 * s : y + 2 * s;
    const qreal back = in ? tip - 3.5 * s : tip + 3.5 * s;
    p.drawPolyline(QPolygonF{{cx - 3.5 * s, back}, {cx, tip}, {cx + 3.5 * s, back}});
}

void Pencil(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    const qreal x = r.left(), y = r.top();
    // These offsets are fixed and not scaled: the pencil runs from (4, 14) up to (14.5, 6) inside
    // the piece.
    p.drawPolygon(QPolygonF{
        {x + 4, y + 14}, {x + 4.5, y + 11}, {x + 12, y + 3.5}, {x + 14.5, y + 6}, {x + 7, y + 13.5}});
}

void Gear(QPainter& p, const QRectF& r, const QColor& c)
{
    const QPointF m = r.center();
    p.setPen(Stroke(c, 2.2));
    for (int k = 0; k < 8; ++k) {
        // There are eight teeth, one every 45 degrees, each a thick stroke from radius 4.5 to 6.8,
        // outside the rim of radius 4.3.
        const qreal a = k * M_PI / 4;
        p.drawLine(QPointF(m.x() + 4.5 * std::cos(a), m.y() + 4.5 * std::sin(a)),
                   QPointF(m.x() + 6.8 * std::cos(a), m.y() + 6.8 * std::sin(a)));
    }
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(m, 4.3, 4.3);
    p.drawEllipse(m, 1.6, 1.6);
}

// A power symbol: an open ring with a bar (log in); with a slash through it (log out).
void Power(QPainter& p, const QRectF& r, const QColor& c, bool off)
{
    // The centre moves half a pixel down to leave room for the bar, which reaches 7 pixels above
    // it.
    const QPointF m = r.center() + QPointF(0, 0.5);
    p.setPen(Stroke(c, 1.7));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 120 degrees and sweeps 300 degrees anticlockwise to 60, so its gap is
    // centred on the top, where the bar runs.
    p.drawArc(QRectF(m.x() - 5.5, m.y() - 5.5, 11, 11), 120 * 16, 300 * 16);
    p.drawLine(QPointF(m.x(), m.y() - 7), QPointF(m.x(), m.y() - 1));
    if (off)
        p.drawLine(QPointF(r.left() + 3, r.bottom() - 3), QPointF(r.right() - 3, r.top() + 3));
}

void RowDelete(QPainter& p, const QRectF& r, const QColor& c)
{
    Cross(p, r, c, 5);
}

Draw StateDots()
{
    return [](QPainter& p, const QRectF& r, const Theme& t) {
        // A 32-pixel-wide picture gives two 16-pixel columns. The online dot is centred at 8 and
        // the offline one at 24, each with a radius of 4.5.
        const qreal w = r.width() / 2;
        const QColor colours[2] = {t.online, t.offline};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 2; ++i) {
            p.setBrush(colours[i]);
            p.drawEllipse(QPointF(r.left() + w * i + w / 2, r.center().y()), 4.5, 4.5);
        }
    };
}

} // namespace

void AppendDevicesPagePictures(std::vector<Picture>& pictures)
{
    // Each tool bar strip is 64 x 16, four 16-pixel frames.
    pictures.push_back({"Devices/Search.png", 64, 16, ToolStrip(Magnifier)});
    pictures.push_back({"Devices/Add.png", 64, 16, ToolStrip(PlusGlyph)});
    pictures.push_back({"Devices/Delete.png", 64, 16, ToolStrip(Bin)});
    pictures.push_back(
        {"Devices/Import.png", 64, 16,
         ToolStrip([](QPainter& p, const QRectF& r, const QColor& c) { TrayArrow(p, r, c, true); })});
    pictures.push_back(
        {"Devices/export.png", 64, 16,
         ToolStrip([](QPainter& p, const QRectF& r, const QColor& c) { TrayArrow(p, r, c, false); })});
    // The state dots' picture holds only two columns, so it is 32 pixels wide.
    pictures.push_back({"Devices/OnlineState.png", 32, 16, StateDots()});
    // Each row button is 72 x 18, four 18-pixel states, drawn by StateStrip without the extra
    // argument that ToolStrip passes.
    pictures.push_back({"Devices/RowModify.png", 72, 18, StateStrip(Pencil)});
    pictures.push_back({"Devices/RowConfig.png", 72, 18, StateStrip(Gear)});
    // Log in uses the plain power symbol and log out uses the slashed one.
    pictures.push_back(
        {"Devices/RowLogin.png", 72, 18,
         StateStrip([](QPainter& p, const QRectF& r, const QColor& c) { Power(p, r, c, false); })});
    pictures.push_back(
        {"Devices/RowLogout.png", 72, 18,
         StateStrip([](QPainter& p, const QRectF& r, const QColor& c) { Power(p, r, c, true); })});
    pictures.push_back({"Devices/RowDelete.png", 72, 18, StateStrip(RowDelete)});
}
