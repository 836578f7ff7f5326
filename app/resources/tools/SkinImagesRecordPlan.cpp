/*
 * Draws the record plan page's pictures and adds them to the picture list. These are three
 * record-type colour swatches, the channel and plan tool strips, the channel tile picture and the
 * Run switch in its on and off states. The swatches use a pointer to a Theme colour member, so
 * each skin paints its own online, warning and danger colours.
 */
#include "SkinImagesRecordPlan.h"

#include <algorithm>

namespace {

// A record type's fill, a little lighter at the top.
Draw TypeFill(QColor Theme::*colour)
{
    // The top is 25 percent lighter than the base colour and fades to it at the bottom.
    return [colour](QPainter& p, const QRectF& r, const Theme& t) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, (t.*colour).lighter(125));
        g.setColorAt(1, t.*colour);
        p.fillRect(r, g);
    };
}

// Channel management: a camera over a list line.
void ChannelGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    const QRectF g = r.adjusted(r.width() * 0.12, r.height() * 0.18, -r.width() * 0.12, -r.height() * 0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(g.left(), g.top(), g.width() * 0.62, g.height() * 0.55), 2, 2);
    p.drawPolygon(QPolygonF{{g.left() + g.width() * 0.64, g.top() + g.height() * 0.18},
                            {g.right(), g.top()},
                            {g.right(), g.top() + g.height() * 0.55},
                            {g.left() + g.width() * 0.64, g.top() + g.height() * 0.37}});
    // A 3-pixel bar along the bottom of the inset box forms the list line under the camera.
    p.drawRoundedRect(QRectF(g.left(), g.bottom() - 3, g.width(), 3), 1, 1);
}

// The weekly plan: a sheet with three coloured bars.
void PlanGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    const QRectF g = r.adjusted(r.width() * 0.1, r.height() * 0.14, -r.width() * 0.1, -r.height() * 0.14);
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(g, 2, 2);
    // The bars sit on the quarter lines of the sheet, at one, two and three quarters of its
    // height.
    const qreal step = g.height() / 4;
    const QColor bars[3] = {QColor("#3ecf5a"), QColor("#f0b429"), QColor("#e5484d")};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(bars[i]);
        const qreal left = g.left() + 3 + i * 2.5;
        // Each bar starts 2.5 further right and ends 2.5 further right, so all three have the
        // sheet's width minus 11 and step down diagonally.
        p.drawRect(QRectF(left, g.top() + step * (i + 1) - 1.5, g.right() - 3 - left - (2 - i) * 2.5, 3));
    }
}

// A channel tile's picture: a camera on a darker panel.
void TilePicture(QPainter& p, const QRectF& r, const Theme& t)
{
    p.setPen(Qt::NoPen);
    p.setBrush(t.hover);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    // The glyph box is 60 percent of the shorter side; 48 x 48 in the 120 x 80 tile.
    const qreal s = std::min(r.width(), r.height()) * 0.6;
    ChannelGlyph(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), t.foreground);
}

// The Run switch, 36 x 18: a track with the knob at the left (off) or right and green (on).
Draw Switch(bool on)
{
    return [on](QPainter& p, const QRectF& r, const Theme& t) {
        const QRectF track = r.adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(on ? t.online : t.offline);
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // At 36 x 18 the track is 34 x 16 and the knob 12 wide, at x = 3 when off and x = 21 when
        // on.
        const qreal d = track.height() - 4;
        const qreal x = on ? track.right() - 2 - d : track.left() + 2;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    };
}

} // namespace

void AppendRecordPlanPictures(std::vector<Picture>& pictures)
{
    // Green, yellow and red map to the theme's online, warning and danger colours.
    pictures.push_back({"RecordPlan/color_green.png", 16, 16, TypeFill(&Theme::online)});
    pictures.push_back({"RecordPlan/color_yellow.png", 16, 16, TypeFill(&Theme::warning)});
    pictures.push_back({"RecordPlan/color_red.png", 16, 16, TypeFill(&Theme::danger)});
    pictures.push_back({"RecordPlan/channelmgr.png", 104, 26, StateStrip(ChannelGlyph, true)});
    pictures.push_back({"RecordPlan/record_plan.png", 104, 26, StateStrip(PlanGlyph, true)});
    pictures.push_back({"RecordPlan/channel.png", 120, 80, TilePicture});
    pictures.push_back({"RecordPlan/run_on.png", 36, 18, Switch(true)});
    pictures.push_back({"RecordPlan/run_off.png", 36, 18, Switch(false)});
}
