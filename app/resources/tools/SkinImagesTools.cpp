// The pictures of the video-window library's tool bars and time line: the playback tool bar's
// buttons (playback/), the live tool bar's split and page buttons (liveview/) and the time line's
// thumb. Each button picture comes in three states: plain, "_pass" (hover) and "_dis" (disabled).
#include "SkinImages.h"

#include <QPainterPath>
#include <QPolygonF>

namespace {

using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// Fills the whole rectangle with a triangle: with right true the base lies on the left edge and
// the tip at the middle of the right edge; otherwise the shape is mirrored.
void Triangle(QPainter& p, const QRectF& r, const QColor& c, bool right)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal l = r.left(), t = r.top(), w = r.width(), h = r.height();
    if (right)
        p.drawPolygon(QPolygonF{{l, t}, {l + w, t + h / 2}, {l, t + h}});
    else
        p.drawPolygon(QPolygonF{{l + w, t}, {l, t + h / 2}, {l + w, t + h}});
}

// A miniature split: the outline and the inner lines of the panes of a page.
Glyph Split(int panes)
{
    return [panes](QPainter& p, const QRectF& r, const QColor& c) {
        // The glyph is inset 15% on each side; in an 18 x 18 picture it spans 2.7 to 15.3.
        const QRectF g =
            r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.15, -r.height() * 0.15);
        p.setPen(QPen(c, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(g);
        const auto vline = [&](qreal f, qreal from = 0, qreal to = 1) {
            p.drawLine(QPointF(g.left() + g.width() * f, g.top() + g.height() * from),
                       QPointF(g.left() + g.width() * f, g.top() + g.height() * to));
        };
        const auto hline = [&](qreal f, qreal from = 0, qreal to = 1) {
            p.drawLine(QPointF(g.left() + g.width() * from, g.top() + g.height() * f),
                       QPointF(g.left() + g.width() * to, g.top() + g.height() * f));
        };
        // Count 1 is the outline alone, 6 and 8 have their own layouts, and any other count draws
        // a regular grid.
        switch (panes) {
        case 1:
            break;
        case 6: // one large pane, five small along the right and bottom
            // The large pane takes two thirds each way; the short lines then split the bottom row
            // and the right column in thirds, which with the shared corner gives five small panes.
            vline(2 / 3.0);
            hline(2 / 3.0);
            vline(1 / 3.0, 2 / 3.0, 1);
            hline(1 / 3.0, 2 / 3.0, 1);
            break;
        case 8: // one large pane, seven small along the right and bottom
            vline(0.75);
            hline(0.75);
            // Lines at a quarter and a half split the bottom row and the right column into four
            // each, seven small panes with the shared corner.
            for (qreal f : {0.25, 0.5})
                vline(f, 0.75, 1), hline(f, 0.75, 1);
            break;
        default: {
            // 4 gives a 2 x 2 grid and 9 a 3 x 3; 16 and any other count fall to 4, three lines
            // each way.
            const int n = panes == 4 ? 2 : panes == 9 ? 3 : 4;
            for (int i = 1; i < n; ++i)
                vline(qreal(i) / n), hline(qreal(i) / n);
        }
        }
    };
}

void Download(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.6));
    const qreal cx = r.center().x();
    p.drawLine(QPointF(cx, r.top() + 2), QPointF(cx, r.bottom() - 5));
    p.drawPolyline(QPolygonF{{cx - 4, r.bottom() - 9}, {cx, r.bottom() - 5}, {cx + 4, r.bottom() - 9}});
    p.drawPolyline(QPolygonF{{r.left() + 2, r.bottom() - 5},
                             {r.left() + 2, r.bottom() - 2},
                             {r.right() - 2, r.bottom() - 2},
                             {r.right() - 2, r.bottom() - 5}});
}

void Snapshot(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath body;
    // With OddEvenFill the lens circle, radius 0.2 of the width (3.2 in a 16 x 16 button), is left
    // as a hole in the body.
    body.addRoundedRect(QRectF(r.left() + 1, r.top() + 4, r.width() - 2, r.height() - 6), 2, 2);
    body.addEllipse(r.center() + QPointF(0, 1), r.width() * 0.2, r.width() * 0.2);
    body.setFillRule(Qt::OddEvenFill);
    p.drawPath(body);
    // The 6 x 2 block covers rows 2 to 4, directly on top of the body.
    p.drawRect(QRectF(r.center().x() - 3, r.top() + 2, 6, 2));
}

void Dot(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r.center(), r.width() * 0.32, r.height() * 0.32);
}

void Play(QPainter& p, const QRectF& r, const QColor& c)
{
    // The triangle's box runs from 30% to 80% across and 20% to 80% down; in the 30 x 30 button
    // that is x 9 to 24 and y 6 to 24.
    Triangle(p, r.adjusted(r.width() * 0.3, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2), c, true);
}

void Pause(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Each bar is 16% of the width and the gap between them equals one bar; in the 30 x 30 button
    // the bars are 4.8 wide and 18 high, at x 7.8 and 17.4.
    const qreal w = r.width() * 0.16, h = r.height() * 0.6, t = r.top() + r.height() * 0.2;
    p.drawRect(QRectF(r.center().x() - w * 1.5, t, w, h));
    p.drawRect(QRectF(r.center().x() + w * 0.5, t, w, h));
}

void Stop(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // A 28% inset on each side leaves a 10.56-pixel square in the 24 x 24 button.
    p.drawRect(r.adjusted(r.width() * 0.28, r.height() * 0.28, -r.width() * 0.28, -r.height() * 0.28));
}

// Two triangles pointing the way the speed goes.
Glyph Speed(bool faster)
{
    return [faster](QPainter& p, const QRectF& r, const QColor& c) {
        const QRectF g =
            r.adjusted(r.width() * 0.15, r.height() * 0.28, -r.width() * 0.15, -r.height() * 0.28);
        const qreal half = g.width() / 2;
        // The two triangles share the height and each takes half the inset width, both pointing
        // the same way.
        Triangle(p, QRectF(g.left(), g.top(), half, g.height()), c, faster);
        Triangle(p, QRectF(g.left() + half, g.top(), half, g.height()), c, faster);
    };
}

void FullScreen(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.6));
    const QRectF g = r.adjusted(r.width() * 0.18, r.height() * 0.18, -r.width() * 0.18, -r.height() * 0.18);
    // k is the length of each corner bracket's arms, 35% of the inner width.
    const qreal k = g.width() * 0.35;
    p.drawPolyline(QPolygonF{{g.left(), g.top() + k}, g.topLeft(), {g.left() + k, g.top()}});
    p.drawPolyline(QPolygonF{{g.right() - k, g.top()}, g.topRight(), {g.right(), g.top() + k}});
    p.drawPolyline(QPolygonF{{g.right(), g.bottom() - k}, g.bottomRight(), {g.right() - k, g.bottom()}});
    p.drawPolyline(QPolygonF{{g.left() + k, g.bottom()}, g.bottomLeft(), {g.left(), g.bottom() - k}});
}

Glyph Chevron(bool right)
{
    return [right](QPainter& p, const QRectF& r, const QColor& c) {
        p.setPen(Stroke(c, 2));
        const qreal cx = r.center().x(), cy = r.center().y(), d = r.width() * 0.16;
        const qreal s = right ? 1 : -1;
        // s mirrors the chevron; d is 16% of the width, so in a 24 x 24 button the chevron is 7.68
        // wide and 15.36 high.
        p.drawPolyline(QPolygonF{{cx - s * d, cy - 2 * d}, {cx + s * d, cy}, {cx - s * d, cy + 2 * d}});
    };
}

void SaveView(QPainter& p, const QRectF& r, const QColor& c)
{
    const QRectF g = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(g);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Inside the outline: a filled tab over the middle half of the top 30%, and a filled block
    // over the middle 60% of the lower 40%.
    p.drawRect(QRectF(g.left() + g.width() * 0.25, g.top(), g.width() * 0.5, g.height() * 0.3));
    p.drawRect(
        QRectF(g.left() + g.width() * 0.2, g.top() + g.height() * 0.6, g.width() * 0.6, g.height() * 0.4));
}

void More(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(r.center().x() + i * r.width() * 0.22, r.center().y()), 1.8, 1.8);
}

void Pencil(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 2));
    p.drawLine(QPointF(r.left() + 5, r.bottom() - 3), QPointF(r.right() - 5, r.top() + 3));
    p.setPen(Stroke(c, 1));
    p.drawLine(QPointF(r.left() + 4, r.bottom() - 2), QPointF(r.left() + 8, r.bottom() - 2));
}

// The time line's thumb: an arrow pointing up at its second, its centre column on the second.
void Thumb(QPainter& p, const QRectF& r, const Theme& t)
{
    const qreal cx = r.width() / 2;
    QPainterPath path;
    path.moveTo(cx, 0);
    path.lineTo(r.width(), r.height() * 0.45);
    path.lineTo(r.width(), r.height());
    path.lineTo(0, r.height());
    path.lineTo(0, r.height() * 0.45);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(path, t.accent);
    // Coordinates start at 0 rather than r.left(), so the picture's own origin is assumed; in the
    // 13 x 15 thumb cx is 6.5 and this 1-pixel line fills exactly column 6, from row 2 to row 14.
    p.fillRect(QRectF(cx - 0.5, 2, 1, r.height() - 3), t.foreground);
}

// The three states of a button picture.
void Button(std::vector<Picture>& out, const QByteArray& base, int w, int h, const Glyph& glyph,
            QColor Theme::*colour = &Theme::foreground)
{
    // colour is a pointer to a Theme member, read from the theme passed at paint time; it defaults
    // to foreground, and record_on passes danger.
    const Draw plain = [glyph, colour](QPainter& p, const QRectF& r, const Theme& t) {
        glyph(p, r, t.*colour);
    };
    out.push_back({base + ".png", w, h, plain});
    out.push_back({base + "_pass.png", w, h, Hovered(plain)});
    // The disabled state ignores colour and always paints in the theme's offline colour.
    out.push_back({base + "_dis.png", w, h,
                   [glyph](QPainter& p, const QRectF& r, const Theme& t) { glyph(p, r, t.offline); }});
}

// A checked split button: the accent colour behind the glyph.
void CheckedButton(std::vector<Picture>& out, const QByteArray& base, int w, int h, const Glyph& glyph)
{
    // Only the _on picture is added; its glyph is always white on an accent rounded rectangle of
    // radius 3, whatever the theme's foreground.
    out.push_back({base + "_on.png", w, h, [glyph](QPainter& p, const QRectF& r, const Theme& t) {
                       p.setPen(Qt::NoPen);
                       p.setBrush(t.accent);
                       p.drawRoundedRect(r, 3, 3);
                       glyph(p, r, Qt::white);
                   }});
}

} // namespace

void AppendToolPictures(std::vector<Picture>& out)
{
    // The odd width of 13 lets the thumb's centre line fall on a whole pixel column.
    out.push_back({"playback/PlaybackThumb.png", 13, 15, Thumb});

    Button(out, "playback/download", 16, 16, Download);
    Button(out, "playback/open", 16, 16,
           [](QPainter& p, const QRectF& r, const QColor& c) { Folder(p, r, c); });
    Button(out, "playback/snapshot", 16, 16, Snapshot);
    Button(out, "playback/record", 16, 16, Dot);
    Button(out, "playback/record_on", 16, 16, Dot, &Theme::danger);
    Button(out, "playback/slow", 24, 24, Speed(false));
    Button(out, "playback/play", 30, 30, Play);
    Button(out, "playback/pause", 30, 30, Pause);
    Button(out, "playback/stop", 24, 24, Stop);
    Button(out, "playback/fast", 24, 24, Speed(true));
    Button(out, "playback/audio_off", 18, 18,
           [](QPainter& p, const QRectF& r, const QColor& c) { Speaker(p, r, c, false); });
    Button(out, "playback/audio_on", 18, 18,
           [](QPainter& p, const QRectF& r, const QColor& c) { Speaker(p, r, c, true); });
    Button(out, "playback/fullscreen", 18, 18, FullScreen);
    // Each count adds three playback pictures, such as split4.png, split4_pass.png and
    // split4_dis.png.
    for (int n : {1, 4, 6, 8, 9})
        Button(out, "playback/split" + QByteArray::number(n), 18, 18, Split(n));

    // The live view also has 16 and adds the _on picture, so each count yields four pictures.
    for (int n : {1, 4, 6, 8, 9, 16}) {
        const QByteArray base = "liveview/split" + QByteArray::number(n);
        Button(out, base, 24, 24, Split(n));
        CheckedButton(out, base, 24, 24, Split(n));
    }
    Button(out, "liveview/more", 24, 24, More);
    Button(out, "liveview/prev", 24, 24, Chevron(false));
    Button(out, "liveview/next", 24, 24, Chevron(true));
    Button(out, "liveview/fullscreen", 24, 24, FullScreen);
    Button(out, "liveview/saveview", 24, 24, SaveView);
    // The only non-square button here; Pencil places its ends at fixed pixel insets from the
    // edges.
    Button(out, "liveview/editsplit", 21, 17, Pencil);
}
