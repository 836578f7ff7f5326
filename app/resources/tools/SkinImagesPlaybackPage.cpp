#include "SkinImagesPlaybackPage.h"

namespace {

// A tab button, 105 x 40 (two share the 210-wide column): a flat band with a line along the bottom;
// the checked tab has an accent bar along its bottom edge. The page's style sheet stretches it.
Draw Tab(bool checked)
{
    return [checked](QPainter& p, const QRectF& r, const Theme& t) {
        p.fillRect(r, checked ? t.hover : t.background);
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), t.offline);
        if (checked)
            p.fillRect(QRectF(r.left(), r.bottom() - 3, r.width(), 3), t.accent);
    };
}

// A recorder: a flat box with a row of lamps and a disc, 16 x 16.
void Recorder(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.4));
    p.setBrush(Qt::NoBrush);
    const QRectF box(r.left() + 1.5, r.top() + 5, r.width() - 3, r.height() - 9);
    p.drawRoundedRect(box, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(box.left() + 3 + i * 2.6, box.center().y()), 0.9, 0.9);
    p.drawEllipse(QPointF(box.right() - 3.5, box.center().y()), 1.6, 1.6);
}

Draw Icon(const std::function<void(QPainter&, const QRectF&, const QColor&)>& glyph, bool bright)
{
    return [glyph, bright](QPainter& p, const QRectF& r, const Theme& t) {
        glyph(p, r, bright ? t.foreground : t.offline);
    };
}

} // namespace

void AppendPlaybackPagePictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"Playback/checktab.png", 105, 40, Tab(true)});
    pictures.push_back({"Playback/unchecktab.png", 105, 40, Tab(false)});
    pictures.push_back({"Playback/TreeDevice_n.png", 16, 16, Icon(Recorder, true)});
    pictures.push_back({"Playback/TreeDevice_d.png", 16, 16, Icon(Recorder, false)});
    pictures.push_back({"Playback/TreeLocal_n.png", 16, 16, Icon(Folder, true)});
    pictures.push_back({"Playback/TreeLocal_d.png", 16, 16, Icon(Folder, false)});
}
