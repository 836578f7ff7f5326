#pragma once
// What the skin picture generator's drawing files share: the colours of a skin, a picture by file
// name with the function that draws it, and the small drawing helpers several files use.
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QtMath>
#include <cstdio>
#include <functional>
#include <vector>

struct Theme {
    QString folder;
    QColor background, foreground, hover, accent, online, offline, warning, danger;
};

using Draw = std::function<void(QPainter&, const QRectF&, const Theme&)>;

struct Picture {
    QByteArray path;
    int width, height;
    Draw draw;
};

inline QPen Stroke(const QColor& c, qreal w = 1.6)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A "_pass" picture is its plain one on the hover background.
inline Draw Hovered(const Draw& draw, bool danger = false)
{
    return [draw, danger](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Qt::NoPen);
        p.setBrush(danger ? t.danger : t.hover);
        p.drawRoundedRect(r, 3, 3);
        draw(p, r, t);
    };
}

// A section header of a side pane (the live view's tabs, the playback query pane's condition button):
// a band with a line along its bottom; the open (checked) one is lighter and has an accent bar on its
// left. Hovered bands are lighter still.
inline Draw SectionTab(bool checked, bool hover)
{
    return [checked, hover](QPainter& p, const QRectF& r, const Theme& t) {
        QColor band = checked ? t.hover : t.background;
        if (hover)
            band = checked ? t.hover.lighter(112) : t.hover;
        p.fillRect(r, band);
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), t.offline);
        if (checked)
            p.fillRect(QRectF(r.left(), r.top(), 4, r.height()), t.accent);
    };
}

// Four button states side by side: normal, hover (on the hover background), pressed (accent, on the
// hover background), disabled. glyph draws one state into its piece in the given colour. With
// lastNormal the fourth piece is drawn like the first (strips whose fourth piece is the light skin's
// normal state, CIconButton).
inline Draw StateStrip(const std::function<void(QPainter&, const QRectF&, const QColor&)>& glyph,
                       bool lastNormal = false)
{
    return [glyph, lastNormal](QPainter& p, const QRectF& r, const Theme& t) {
        const qreal w = r.width() / 4;
        const QColor colours[4] = {t.foreground, t.accent, t.accent, lastNormal ? t.foreground : t.offline};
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

inline void Speaker(QPainter& p, const QRectF& r, const QColor& c, bool on)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal top = r.top() + r.height() * 0.3, bottom = r.bottom() - r.height() * 0.3;
    p.drawPolygon(QPolygonF{{r.left() + 2, top},
                            {r.left() + 6, top},
                            {r.left() + 11, r.top() + 2},
                            {r.left() + 11, r.bottom() - 2},
                            {r.left() + 6, bottom},
                            {r.left() + 2, bottom}});
    if (on) {
        p.setPen(Stroke(c, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(r.left() + 8, r.top() + 5, 6, r.height() - 10), -60 * 16, 120 * 16);
        p.drawArc(QRectF(r.left() + 8, r.top() + 2, 10, r.height() - 4), -60 * 16, 120 * 16);
    } else {
        Cross(p, QRectF(r.left() + 12, r.top() + 6, 7, r.height() - 12), c, 0);
    }
}

// A bell in a 16 x 16 box, with sound arcs when ringing.
inline void Bell(QPainter& p, const QRectF& r, const QColor& c, bool ringing)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath bell;
    const qreal cx = r.center().x();
    bell.moveTo(cx - 5, r.top() + 11);
    bell.cubicTo(cx - 4, r.top() + 8, cx - 5, r.top() + 2, cx, r.top() + 2);
    bell.cubicTo(cx + 5, r.top() + 2, cx + 4, r.top() + 8, cx + 5, r.top() + 11);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QPointF(cx, r.top() + 12.5), 1.5, 1.5);
    if (ringing) {
        p.setPen(Stroke(c, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(r.left(), r.top() + 1, 4, 8), 100 * 16, 160 * 16);
        p.drawArc(QRectF(r.right() - 4, r.top() + 1, 4, 8), -80 * 16, 160 * 16);
    }
}

// The video-window library's tool bars and time line (SkinImagesTools.cpp).
void AppendToolPictures(std::vector<Picture>& pictures);

// Draws one picture of width x height on a transparent background and saves it at path (folders made
// as needed). False, with a line on stderr, when the file cannot be written.
// Two arcs chasing each other round the box, an arrow head at the end of each (a cycle, a tour).
inline void Cycle(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 3));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = r.adjusted(4, 4, -4, -4);
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF a(ring.center().x() + ring.width() / 2 * qCos(qDegreesToRadians(30.0)),
                    ring.center().y() - ring.height() / 2 * qSin(qDegreesToRadians(30.0)));
    p.drawPolygon(QPolygonF{{a.x() - 6, a.y() - 2}, {a.x() + 4, a.y() - 6}, {a.x() + 3, a.y() + 5}});
    const QPointF b(2 * ring.center().x() - a.x(), 2 * ring.center().y() - a.y());
    p.drawPolygon(QPolygonF{{b.x() + 6, b.y() + 2}, {b.x() - 4, b.y() + 6}, {b.x() - 3, b.y() - 5}});
}

inline bool WritePicture(const QString& path, int width, int height,
                         const std::function<void(QPainter&, const QRectF&)>& draw)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(0, 0, width, height));
    painter.end();
    if (!image.save(path)) {
        std::fprintf(stderr, "gen_skin_images: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
