/*
 * Paints the video-window pane pictures once per skin and writes each to its own file.
 * PanePictures builds the table of relative path, pixel size and draw function. WritePanePictures
 * walks the two skins and, for each, the whole table, handing every entry to WritePicture with
 * that skin's colours. The output path is the given folder, then the skin's folder, then the
 * entry's path. The first failed write ends the run with false.
 */
#include "SkinImagesPanes.h"

#include "SkinImages.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// One skin's colours and output folder: idle fills the pane, glyph is the camera on it, button the
// title-bar glyphs, accent the checked looks and the remote frame, record the record fill and the
// close_pass cross.
struct PaneSkin {
    const char* folder;
    QColor idle, glyph, button, accent, record;
};

using PaneDraw = std::function<void(QPainter&, const QRectF&, const PaneSkin&)>;

QPen Line(const QColor& c, qreal w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An arrow from the centre towards angle (degrees, 0 = right, counter-clockwise), on a dark disc so
// that the cursor shows on any picture.
void Arrow(QPainter& p, const QRectF& r, qreal angle)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    // The arrow polygon points right around the origin; since Qt's y axis points down, rotating by
    // minus the angle turns it counter-clockwise, so 90 points up.
    p.translate(r.center());
    p.rotate(-angle);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{{11, 0}, {1, -7}, {1, -3}, {-8, -3}, {-8, 3}, {1, 3}, {1, 7}});
    // This clears the whole transform, not only the translate and rotate above, so later drawing
    // with this painter starts from device coordinates.
    p.resetTransform();
}

void CentreMark(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.setPen(Line(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.center(), 5, 5);
    p.drawPoint(r.center());
}

void DragMark(QPainter& p, const QRectF& r)
{
    p.setPen(Line(Qt::white, 1.5));
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawRoundedRect(r.adjusted(4, 7, -4, -7), 2, 2);
    // The second frame has the first's size, shifted 5 right and 5 down and clipped one pixel
    // inside the picture: at 32 x 32 it becomes 22 x 18 at (9, 12).
    p.drawRoundedRect(r.adjusted(9, 12, 1, -2).intersected(r.adjusted(0, 0, -1, -1)), 2, 2);
}

void Camera(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal w = r.width(), h = r.height();
    // The body covers 18 to 62 percent of the width and the lens trapezoid 64 to 82 percent, so
    // the glyph scales with its box.
    p.drawRoundedRect(QRectF(r.left() + w * 0.18, r.top() + h * 0.36, w * 0.44, h * 0.3), 3, 3);
    p.drawPolygon(QPolygonF{{r.left() + w * 0.64, r.top() + h * 0.45},
                            {r.left() + w * 0.82, r.top() + h * 0.36},
                            {r.left() + w * 0.82, r.top() + h * 0.66},
                            {r.left() + w * 0.64, r.top() + h * 0.57}});
}

void Background(QPainter& p, const QRectF& r, const PaneSkin& s)
{
    p.fillRect(r, s.idle);
    // The camera sits in a 60 x 60 box centred on the pane, at (130, 60) in the 320 x 180 picture.
    Camera(p, QRectF(r.center().x() - 30, r.center().y() - 30, 60, 60), s.glyph);
}

// Title-bar buttons, 16 x 16; "on" is the checked look.
void Record(QPainter& p, const QRectF& r, const PaneSkin& s, bool on)
{
    p.setPen(Line(s.button, 1.4));
    // Off, the ring is only outlined; on, it is filled with the skin's record colour.
    p.setBrush(on ? s.record : Qt::transparent);
    p.drawEllipse(r.center(), 5, 5);
}

void Snapshot(QPainter& p, const QRectF& r, const PaneSkin& s)
{
    p.setPen(Line(s.button, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 5, 12, 8), 1.5, 1.5);
    p.drawEllipse(QPointF(r.center().x(), r.top() + 9), 2.2, 2.2);
    p.drawLine(QPointF(r.left() + 6, r.top() + 5), QPointF(r.left() + 7, r.top() + 3));
    p.drawLine(QPointF(r.left() + 7, r.top() + 3), QPointF(r.left() + 9, r.top() + 3));
}

void Audio(QPainter& p, const QRectF& r, const PaneSkin& s, bool on)
{
    const QColor c = on ? s.accent : s.button;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF{{r.left() + 2, r.top() + 6},
                            {r.left() + 5, r.top() + 6},
                            {r.left() + 9, r.top() + 2.5},
                            {r.left() + 9, r.bottom() - 2.5},
                            {r.left() + 5, r.bottom() - 6},
                            {r.left() + 2, r.bottom() - 6}});
    p.setPen(Line(c, 1.2));
    p.setBrush(Qt::NoBrush);
    if (on) {
        // Arc angles are in sixteenths of a degree: each arc runs from -60 to +60 degrees, the
        // right side, drawing two sound waves; muted draws an X instead.
        p.drawArc(QRectF(r.left() + 7, r.top() + 4, 6, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(r.left() + 7, r.top() + 1.5, 9, 13), -60 * 16, 120 * 16);
    } else {
        p.drawLine(QPointF(r.left() + 11, r.top() + 6), QPointF(r.left() + 15, r.top() + 10));
        p.drawLine(QPointF(r.left() + 15, r.top() + 6), QPointF(r.left() + 11, r.top() + 10));
    }
}

void Zoom(QPainter& p, const QRectF& r, const PaneSkin& s, bool on)
{
    const QColor c = on ? s.accent : s.button;
    p.setPen(Line(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(r.left() + 7, r.top() + 7), 4.5, 4.5);
    p.drawLine(QPointF(r.left() + 10.5, r.top() + 10.5), QPointF(r.right() - 1.5, r.bottom() - 1.5));
    p.drawLine(QPointF(r.left() + 5, r.top() + 7), QPointF(r.left() + 9, r.top() + 7));
    p.drawLine(QPointF(r.left() + 7, r.top() + 5), QPointF(r.left() + 7, r.top() + 9));
}

void Close(QPainter& p, const QRectF& r, const PaneSkin& s, const QColor& c)
{
    p.setPen(Line(c, 1.6));
    // Inset by 4, the cross is 8 x 8 in a 16 x 16 picture. Only the colour argument tells
    // close.png from close_pass.png.
    const QRectF g = r.adjusted(4, 4, -4, -4);
    p.drawLine(g.topLeft(), g.bottomRight());
    p.drawLine(g.topRight(), g.bottomLeft());
}

void Remote(QPainter& p, const QRectF& r, const PaneSkin& s)
{
    // A mouse pointer in a frame: the remote-mouse mode; clicking it ends the mode.
    p.setPen(Line(s.accent, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1.5, 2.5, -1.5, -2.5), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(s.button);
    p.drawPolygon(QPolygonF{{r.left() + 5, r.top() + 4},
                            {r.left() + 11, r.top() + 9},
                            {r.left() + 8, r.top() + 9.5},
                            {r.left() + 9.5, r.top() + 12},
                            {r.left() + 8, r.top() + 12.5},
                            {r.left() + 6.5, r.top() + 10},
                            {r.left() + 5, r.top() + 12}});
}

struct PanePicture {
    const char* path;
    int width, height;
    PaneDraw draw;
};

// The table is rebuilt on every call; WritePanePictures calls this once per skin.
std::vector<PanePicture> PanePictures()
{
    std::vector<PanePicture> out{
        {"LiveView/wndBackGround.png", 320, 180, Background},
        {"VideoWidget/ptzcenter.png", 32, 32,
         [](QPainter& p, const QRectF& r, const PaneSkin&) { CentreMark(p, r); }},
        {"VideoWidget/window_Drag.png", 32, 32,
         [](QPainter& p, const QRectF& r, const PaneSkin&) { DragMark(p, r); }},
        {"VideoWidget/record.png", 16, 16,
         [](QPainter& p, const QRectF& r, const PaneSkin& s) { Record(p, r, s, false); }},
        {"VideoWidget/record_on.png", 16, 16,
         [](QPainter& p, const QRectF& r, const PaneSkin& s) { Record(p, r, s, true); }},
        {"VideoWidget/snapshot.png", 16, 16, Snapshot},
        {"VideoWidget/audio.png", 16, 16,
         [](QPainter& p, const QRectF& r, const PaneSkin& s) { Audio(p, r, s, false); }},
        {"VideoWidget/audio_on.png", 16, 16,
         [](QPainter& p, const QRectF& r, const PaneSkin& s) { Audio(p, r, s, true); }},
        {"VideoWidget/zoom.png", 16, 16,
         [](QPainter& p, const QRectF& r, const PaneSkin& s) { Zoom(p, r, s, false); }},
        {"VideoWidget/zoom_on.png", 16, 16,
         [](QPainter& p, const QRectF& r, const PaneSkin& s) { Zoom(p, r, s, true); }},
        {"VideoWidget/close.png", 16, 16,
         [](QPainter& p, const QRectF& r, const PaneSkin& s) { Close(p, r, s, s.button); }},
        {"VideoWidget/close_pass.png", 16, 16,
         [](QPainter& p, const QRectF& r, const PaneSkin& s) { Close(p, r, s, s.record); }},
        {"VideoWidget/remote.png", 16, 16, Remote},
    };
    static const char* const arrows[] = {"ptzright", "ptzrightup",  "ptzup",   "ptzleftup",
                                         "ptzleft",  "ptzleftdown", "ptzdown", "ptzrightdown"};
    // Static, so the constData pointers stored in the table stay valid after return; a later call
    // rewrites the same bytes.
    static QByteArray names[8];
    for (int i = 0; i < 8; ++i) {
        names[i] = QByteArray("VideoWidget/") + arrows[i] + ".png";
        // The angle follows the name order: ptzright at 0 degrees, ptzup at 90, ptzleft at 180,
        // ptzdown at 270, with the diagonals between.
        const qreal angle = 45.0 * i;
        out.push_back({names[i].constData(), 32, 32,
                       [angle](QPainter& p, const QRectF& r, const PaneSkin&) { Arrow(p, r, angle); }});
    }
    return out;
}

} // namespace

bool WritePanePictures(const QString& outFolder)
{
    const PaneSkin skins[] = {
        {"ResourcesBlank", QColor("#15171a"), QColor("#2c3036"), QColor("#e6e6e6"), QColor("#3d8bfd"),
         QColor("#e5484d")},
        {"ResourcesWhite", QColor("#4d5566"), QColor("#687286"), QColor("#f4f5f7"), QColor("#7fb3ff"),
         QColor("#ff5a5f")},
    };
    for (const PaneSkin& skin : skins) {
        for (const PanePicture& picture : PanePictures()) {
            // For example, "out" gives "out/ResourcesBlank/VideoWidget/record.png".
            const QString path = outFolder + QLatin1Char('/') + QLatin1String(skin.folder) +
                                 QLatin1Char('/') + QLatin1String(picture.path);
            // It returns at the first failed write, so the remaining pictures of this and any
            // later skin are not written, while files already written stay.
            if (!WritePicture(path, picture.width, picture.height,
                              [&](QPainter& p, const QRectF& r) { picture.draw(p, r, skin); }))
                return false;
        }
    }
    return true;
}
