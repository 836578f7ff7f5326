/*
 * Draws the e-map's pictures and adds them to the caller's list. The hot-spot icons use fixed
 * colours and ignore the theme, while the tree, close, pan, zoom and thumbnail pictures take
 * colours from it. MapSheet is shared by the map-link hot spot, in a fixed green, and the tree's
 * map icon, in the theme's accent. PanArrow and PlusMinus each return a drawing bound to their
 * argument.
 */
#include "SkinImagesEmap.h"

namespace {

// A camera body with its lens to the right; hot-spot icons sit on a dark label, so they are bright in
// both skins.
void SpotCamera(QPainter& p, const QRectF& r, const Theme&)
{
    const QColor c(120, 200, 255);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // In the 18 x 16 picture the body spans x 1 to 11 and y 4 to 12. The lens then widens from x
    // 11 to 1 pixel short of the right edge.
    p.drawRoundedRect(QRectF(r.left() + 1, r.top() + 4, 10, 8), 1.5, 1.5);
    QPolygonF lens{{r.left() + 11, r.top() + 7},
                   {r.right() - 1, r.top() + 4},
                   {r.right() - 1, r.top() + 12},
                   {r.left() + 11, r.top() + 9}};
    p.drawPolygon(lens);
    // A dark dot is drawn on the body after it, so it shows on top.
    p.setBrush(QColor(20, 40, 60));
    p.drawEllipse(QPointF(r.left() + 6, r.top() + 8), 2, 2);
}

// A bell-like alarm input: a red dot with a ring.
void SpotAlarm(QPainter& p, const QRectF& r, const Theme&)
{
    const QColor c(255, 96, 80);
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    // The ring has a radius of 6 and the dot a radius of 3, both around the centre, which is (9,
    // 8) in the 18 x 16 picture.
    p.drawEllipse(r.center(), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r.center(), 3, 3);
}

// A folded map sheet.
void MapSheet(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.2));
    p.setBrush(Qt::NoBrush);
    // w is a third of the width less 2 pixels: about 5.33 for the 18-pixel hot spot and 4.67 for
    // the 16-pixel tree icon. The folds lie at 1 + w and 1 + 2w.
    const qreal t = r.top() + 3, b = r.bottom() - 3, w = (r.width() - 2) / 3;
    // The top and bottom edges zigzag by one pixel at each fold, which gives the folded look.
    QPolygonF sheet{{r.left() + 1, t + 1},     {r.left() + 1 + w, t},  {r.left() + 1 + 2 * w, t + 1},
                    {r.right() - 1, t},        {r.right() - 1, b - 1}, {r.left() + 1 + 2 * w, b},
                    {r.left() + 1 + w, b - 1}, {r.left() + 1, b}};
    p.drawPolygon(sheet);
    p.drawLine(QPointF(r.left() + 1 + w, t), QPointF(r.left() + 1 + w, b - 1));
    p.drawLine(QPointF(r.left() + 1 + 2 * w, t + 1), QPointF(r.left() + 1 + 2 * w, b));
}

// A small solid triangle in a 16 x 16 button pointing up (0), right (1), down (2) or left (3).
Draw PanArrow(int direction)
{
    return [direction](QPainter& p, const QRectF& r, const Theme& t) {
        // restore undoes the translation and rotation, so they do not carry over to whatever the
        // painter draws next.
        p.save();
        p.translate(r.center());
        // The triangle is defined pointing up around the origin. With y pointing down, a positive
        // Qt rotation turns it clockwise, so 1 points right, 2 down and 3 left.
        p.rotate(90 * direction);
        p.setPen(Qt::NoPen);
        p.setBrush(t.foreground);
        p.drawPolygon(QPolygonF{{-4, 2.5}, {4, 2.5}, {0, -3}});
        p.restore();
    };
}

Draw PlusMinus(bool plus)
{
    return [plus](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Stroke(t.foreground, 1.8));
        const QPointF c = r.center();
        // Both bars are 8 pixels long; without the vertical one the sign is a minus.
        p.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
        if (plus)
            p.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
    };
}

} // namespace

void AppendEmapPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"Emap/map_camera.png", 18, 16, SpotCamera});
    pictures.push_back({"Emap/map_Alarm.png", 18, 16, SpotAlarm});
    pictures.push_back({"Emap/map_scene.png", 18, 16, [](QPainter& p, const QRectF& r, const Theme&) {
                            MapSheet(p, r, QColor(130, 230, 140));
                        }});
    pictures.push_back({"TreeIcon/Emap.png", 16, 16,
                        [](QPainter& p, const QRectF& r, const Theme& t) { MapSheet(p, r, t.accent); }});
    pictures.push_back({"TreeIcon/close_white.png", 16, 16, [](QPainter& p, const QRectF& r, const Theme&) {
                            p.setPen(Qt::NoPen);
                            p.setBrush(QColor(200, 60, 50));
                            // A red disc is inset by 1 pixel, and the white cross is drawn on top
                            // of it.
                            p.drawEllipse(r.adjusted(1, 1, -1, -1));
                            Cross(p, r, Qt::white, 5);
                        }});
    // The file order must match PanArrow's directions: index 0 up, 1 right, 2 down and 3 left.
    const char* const arrows[4] = {"Emap/up.png", "Emap/right.png", "Emap/down.png", "Emap/left.png"};
    for (int i = 0; i < 4; ++i)
        pictures.push_back({arrows[i], 16, 16, PanArrow(i)});
    pictures.push_back({"Emap/larger.png", 16, 16, PlusMinus(true)});
    pictures.push_back({"Emap/smaller.png", 16, 16, PlusMinus(false)});
    pictures.push_back({"Emap/thumb_show.png", 15, 15, [](QPainter& p, const QRectF& r, const Theme& t) {
                            p.fillRect(r, t.hover);
                            p.setPen(Stroke(t.foreground, 1.2));
                            // In the 15 x 15 picture the square is inset 3 pixels, making it 9 x
                            // 9, and sits over the hover fill.
                            p.drawRect(r.adjusted(3, 3, -3, -3));
                        }});
}
