/*
 * Appends the system configuration dialog's six pictures, each a name, a size and a callable that
 * paints into the given rectangle with the given theme's colours. Section and PreviewSpeaker serve
 * as such callables or are wrapped in lambdas, while Arrow returns a closure that keeps its
 * direction.
 */
#include "SkinImagesSystemConfig.h"

namespace {

void Section(QPainter& p, const QRectF& r, const QColor& fill, const QColor& edge)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRect(r);
    p.setBrush(edge);
    // QRectF::bottom() is top plus height, so in the 150 x 50 picture this band covers the last
    // row, 49; when fill and edge are equal, as for itemcheck, the whole picture is one colour.
    p.drawRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1));
}

void PreviewSpeaker(QPainter& p, const QRectF& r, const Theme& t)
{
    // The speaker is laid out on an 18-unit grid and s scales it to the rectangle's height, so in
    // the 18 x 18 picture s is 1.
    const qreal s = r.height() / 18.0;
    const qreal x = r.left(), y = r.top();
    QPainterPath body;
    body.moveTo(x + 2 * s, y + 7 * s);
    body.lineTo(x + 5 * s, y + 7 * s);
    body.lineTo(x + 9 * s, y + 3.5 * s);
    body.lineTo(x + 9 * s, y + 14.5 * s);
    body.lineTo(x + 5 * s, y + 11 * s);
    body.lineTo(x + 2 * s, y + 11 * s);
    body.closeSubpath();
    p.fillPath(body, t.foreground);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(t.foreground, 1.4 * s));
    // Qt arc angles are in sixteenths of a degree; a 120-degree span starting at -60 gives two
    // arcs opening to the right of the cone.
    p.drawArc(QRectF(x + 7 * s, y + 6 * s, 6 * s, 6 * s), -60 * 16, 120 * 16);
    p.drawArc(QRectF(x + 6 * s, y + 3 * s, 10 * s, 12 * s), -60 * 16, 120 * 16);
}

// A small solid triangle pointing up or down, for the lists' and spin boxes' buttons.
Draw Arrow(bool up)
{
    return [up](QPainter& p, const QRectF& r, const Theme& t) {
        // The 1-pixel inset: in the 9 x 6 picture the base runs from x 1 to x 8 and the apex sits
        // at x 4.5, with rows 1 and 5 as top and bottom.
        const qreal top = r.top() + 1, bottom = r.bottom() - 1;
        QPainterPath path;
        path.moveTo(r.left() + 1, up ? bottom : top);
        path.lineTo(r.right() - 1, up ? bottom : top);
        path.lineTo(r.center().x(), up ? top : bottom);
        path.closeSubpath();
        p.fillPath(path, t.foreground);
    };
}

} // namespace

void AppendSystemConfigPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"TabImages/itemcheck.png", 150, 50, [](QPainter& p, const QRectF& r, const Theme& t) {
                            Section(p, r, t.accent, t.accent);
                        }});
    pictures.push_back(
        {"TabImages/itemuncheck.png", 150, 50,
         [](QPainter& p, const QRectF& r, const Theme& t) { Section(p, r, t.background, t.hover); }});
    pictures.push_back({"SystemConfig/sound.png", 18, 18, PreviewSpeaker});
    pictures.push_back({"SystemConfig/arrow_up.png", 9, 6, Arrow(true)});
    pictures.push_back({"SystemConfig/arrow_down.png", 9, 6, Arrow(false)});
    pictures.push_back({"SystemConfig/sound_pass.png", 18, 18, Hovered(PreviewSpeaker)});
}
