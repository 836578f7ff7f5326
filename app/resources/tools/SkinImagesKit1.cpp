/*
 * Draws the widget kit's dialog, tip, PTZ pad, pager and playback-arrow pictures and adds them to
 * the caller's list. Strip pictures draw all their frames into one picture that is cut by
 * position: CloseStrip's frames sit side by side and TextTip's are stacked. PtzPad ignores the
 * rectangle and draws at fixed coordinates sized for its 127 x 127 pictures, one picture per
 * state. PagerArrow and Chevron place their strokes by fixed insets from the picture's edges.
 */
#include "SkinImagesKit1.h"

#include <QtMath>

namespace {

// Four 18-pixel frames side by side: 0 normal in the dark skin, 1 hover, 2 pressed, 3 normal in the
// light skin (the style sheets cut them with border-image offsets).
void CloseStrip(QPainter& p, const QRectF& r, const Theme& t)
{
    // A 72-pixel strip gives 18-pixel frames.
    const qreal w = r.width() / 4;
    for (int frame = 0; frame < 4; ++frame) {
        const QRectF cell(r.left() + frame * w, r.top(), w, r.height());
        QColor cross = t.foreground;
        // Only hover and pressed get a background, in the danger colour, darkened for pressed,
        // with a white cross. Frames 0 and 3 draw only the cross, in the foreground colour.
        if (frame == 1 || frame == 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(frame == 1 ? t.danger : t.danger.darker(130));
            p.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 3, 3);
            cross = Qt::white;
        }
        Cross(p, cell, cross, 5);
    }
}

// Three frames stacked: a round "i" (normal, hover, pressed).
void TextTip(QPainter& p, const QRectF& r, const Theme& t)
{
    // The 54-pixel height gives three 18-pixel frames.
    const qreal h = r.height() / 3;
    for (int frame = 0; frame < 3; ++frame) {
        const QRectF cell(r.left(), r.top() + frame * h, r.width(), h);
        p.setPen(Qt::NoPen);
        p.setBrush(frame == 0 ? t.accent : frame == 1 ? t.accent.lighter(120) : t.accent.darker(120));
        p.drawEllipse(cell.adjusted(2, 2, -2, -2));
        p.setBrush(Qt::white);
        // The dot sits about 5.8 pixels below the frame's top (0.32 of 18). The stem starts at 8.1
        // and is about 5.8 long.
        p.drawEllipse(QPointF(cell.center().x(), cell.top() + h * 0.32), 1.3, 1.3);
        p.drawRoundedRect(QRectF(cell.center().x() - 1.1, cell.top() + h * 0.45, 2.2, h * 0.32), 1, 1);
    }
}

void Chevron(QPainter& p, const QRectF& r, const QColor& c, bool left)
{
    p.setPen(Stroke(c, 2));
    // A left chevron's arms start 7 pixels in from the right and its tip is 7 pixels from the
    // left, so in a 20-pixel picture it runs from x 13 to 7.
    const qreal x0 = left ? r.right() - 7 : r.left() + 7;
    const qreal x1 = left ? r.left() + 7 : r.right() - 7;
    p.drawPolyline(QPolygonF{{x0, r.top() + 5}, {x1, r.center().y()}, {x0, r.bottom() - 5}});
}

// The whole PTZ pad in one state (0 normal, 1 hover, 2 pressed): a ring of eight sectors with
// arrows around a round centre; the pad's parts each show their own piece of it.
Draw PtzPad(int state)
{
    return [state](QPainter& p, const QRectF&, const Theme& t) {
        // The centre and the radius of 62 are fixed, so the disc spans 0 to 124 inside the
        // 127-pixel picture.
        const QPointF centre(62, 62);
        const QColor ring = state == 0 ? t.hover : state == 1 ? t.accent.lighter(115) : t.accent;
        const QColor arrows = state == 0 ? t.foreground : QColor(Qt::white);
        p.setPen(Stroke(t.background, 2));
        p.setBrush(ring);
        p.drawEllipse(centre, 62, 62);
        for (int i = 0; i < 8; ++i) {
            // Angles are measured clockwise from the top, which matches the painter's rotation
            // below. The dividers fall at 22.5 degrees plus steps of 45, halfway between the
            // arrows, which sit at 0, 45, 90 and so on.
            const qreal a = qDegreesToRadians(22.5 + 45 * i);
            p.drawLine(centre + QPointF(25 * std::sin(a), -25 * std::cos(a)),
                       centre + QPointF(62 * std::sin(a), -62 * std::cos(a)));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(arrows);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(centre);
            p.rotate(45 * i);
            // Each arrow is a triangle from radius 52 in to 40, 12 pixels wide at its base,
            // rotated into place about the centre.
            p.drawPolygon(QPolygonF{{0, -52}, {6, -40}, {-6, -40}});
            p.restore();
        }
        p.setPen(Stroke(t.background, 2));
        // In the normal state the centre uses a lightened background; in hover and pressed it uses
        // a darkened ring colour.
        p.setBrush(state == 0 ? t.background.lighter(130) : ring.darker(110));
        p.drawEllipse(centre, 25, 25);
        p.setPen(Qt::NoPen);
        p.setBrush(arrows);
        p.drawEllipse(centre, 6, 6);
    };
}

// The pager's buttons: a chevron, with a bar for the first and last page.
Draw PagerArrow(bool left, bool bar)
{
    return [left, bar](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Stroke(t.foreground, 1.6));
        // In a 12-pixel button the left arrow runs from x 9 to its tip at 4 and the right one from
        // 3 to 8. The bar sits at 1.5 or 10.5.
        const qreal x0 = left ? r.right() - 3 : r.left() + 3;
        const qreal x1 = left ? r.left() + 4 : r.right() - 4;
        p.drawPolyline(QPolygonF{{x0, r.top() + 2}, {x1, r.center().y()}, {x0, r.bottom() - 2}});
        if (bar) {
            const qreal xb = left ? r.left() + 1.5 : r.right() - 1.5;
            p.drawLine(QPointF(xb, r.top() + 2), QPointF(xb, r.bottom() - 2));
        }
    };
}

} // namespace

void AppendKit1Pictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"Dialog/close.png", 72, 18, CloseStrip});
    pictures.push_back({"Dialog/file.png", 23, 23, [](QPainter& p, const QRectF& r, const Theme& t) {
                            Folder(p, r.adjusted(2, 3, -2, -1), t.warning);
                        }});
    pictures.push_back({"TabImages/TextTip.png", 18, 54, TextTip});
    // These three files hold the pad's states 0, 1 and 2.
    pictures.push_back({"LiveView/1234567.png", 127, 127, PtzPad(0)});
    pictures.push_back({"LiveView/12345678.png", 127, 127, PtzPad(1)});
    pictures.push_back({"LiveView/123456789.png", 127, 127, PtzPad(2)});
    // First and last add the bar, while previous and next are the bare chevron.
    pictures.push_back({"Common/PageFirst.png", 12, 12, PagerArrow(true, true)});
    pictures.push_back({"Common/PagePrevious.png", 12, 12, PagerArrow(true, false)});
    pictures.push_back({"Common/PageNext.png", 12, 12, PagerArrow(false, false)});
    pictures.push_back({"Common/PageLast.png", 12, 12, PagerArrow(false, true)});
    pictures.push_back({"Playback/al.png", 20, 20, [](QPainter& p, const QRectF& r, const Theme& t) {
                            Chevron(p, r, t.foreground, true);
                        }});
    pictures.push_back({"Playback/ar.png", 20, 20, [](QPainter& p, const QRectF& r, const Theme& t) {
                            Chevron(p, r, t.foreground, false);
                        }});
}
