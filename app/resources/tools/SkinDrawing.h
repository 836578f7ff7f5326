#pragma once
// Drawing helpers shared by the skin-picture generators (gen_skin_images and the per-slice picture
// files beside it): the skin's colours and a few glyphs.
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <functional>

struct Theme {
    QString folder;
    QColor background, foreground, hover, accent, online, offline, warning, danger;
};

using Draw = std::function<void(QPainter&, const QRectF&, const Theme&)>;

// One picture file of a skin: its path below the skin folder, its size and how to draw it.
struct Picture {
    const char* path;
    int width, height;
    Draw draw;
};

inline QPen Stroke(const QColor& c, qreal w = 1.6)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

inline void Folder(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath path;
    path.moveTo(r.left() + 1, r.top() + 4);
    path.lineTo(r.left() + 6, r.top() + 4);
    path.lineTo(r.left() + 7.5, r.top() + 5.5);
    path.lineTo(r.right() - 1, r.top() + 5.5);
    path.lineTo(r.right() - 1, r.bottom() - 2);
    path.lineTo(r.left() + 1, r.bottom() - 2);
    path.closeSubpath();
    p.fillPath(path, c);
}

inline void Cross(QPainter& p, const QRectF& r, const QColor& c, qreal inset)
{
    p.setPen(Stroke(c, 1.8));
    const QRectF g = r.adjusted(inset, inset, -inset, -inset);
    p.drawLine(g.topLeft(), g.bottomRight());
    p.drawLine(g.topRight(), g.bottomLeft());
}
