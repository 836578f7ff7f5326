/*
 * Draws the playback download list's glyphs, pause, play, download, open folder and bin, and
 * passes each to StateStrip for its button strip. A red error disc is drawn directly with the
 * theme's danger colour. AppendPlaybackDownloadPictures adds them to the picture list under their
 * Playback paths.
 */
#include "SkinImagesPlaybackDownload.h"

namespace {

void PauseGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    const qreal h = r.height() * 0.5;
    const qreal top = r.center().y() - h / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // At 16 pixels, h is 8: two bars 2.5 wide at centre minus 3.5 and centre plus 1, leaving a
    // 2-pixel gap.
    p.drawRect(QRectF(r.center().x() - 3.5, top, 2.5, h));
    p.drawRect(QRectF(r.center().x() + 1, top, 2.5, h));
}

void PlayGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    const qreal h = r.height() * 0.5;
    QPainterPath path;
    // The triangle runs from 0.4 h left of centre to 0.55 h right, so its visible mass sits near
    // the middle; at h = 8 that is -3.2 to +4.4.
    path.moveTo(r.center().x() - h * 0.4, r.center().y() - h / 2);
    path.lineTo(r.center().x() + h * 0.55, r.center().y());
    path.lineTo(r.center().x() - h * 0.4, r.center().y() + h / 2);
    path.closeSubpath();
    p.fillPath(path, c);
}

// An arrow down onto a tray.
void DownloadGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    const qreal cx = r.center().x();
    p.setPen(Stroke(c, 1.6));
    p.drawLine(QPointF(cx, r.top() + 3), QPointF(cx, r.bottom() - 5));
    p.drawLine(QPointF(cx - 3.5, r.bottom() - 8.5), QPointF(cx, r.bottom() - 5));
    p.drawLine(QPointF(cx + 3.5, r.bottom() - 8.5), QPointF(cx, r.bottom() - 5));
    p.drawLine(QPointF(r.left() + 3, r.bottom() - 2.5), QPointF(r.right() - 3, r.bottom() - 2.5));
}

// A folder with an arrow out of it.
void OpenGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    // The folder loses 2 pixels on the right and 1 at the top, so the arrow in the top-right
    // corner does not overlap it.
    Folder(p, r.adjusted(0, 1, -2, 0), c);
    p.setPen(Stroke(c, 1.4));
    // A diagonal shaft to the corner, then two short lines along the top and right edges that form
    // its head.
    p.drawLine(QPointF(r.right() - 6, r.top() + 6), QPointF(r.right() - 1.5, r.top() + 1.5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 1.5), QPointF(r.right() - 1.5, r.top() + 1.5));
    p.drawLine(QPointF(r.right() - 1.5, r.top() + 1.5), QPointF(r.right() - 1.5, r.top() + 5));
}

void BinGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(c, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(r.left() + 3, r.top() + 4), QPointF(r.right() - 3, r.top() + 4));
    p.drawLine(QPointF(r.center().x() - 2, r.top() + 2.5), QPointF(r.center().x() + 2, r.top() + 2.5));
    p.drawRoundedRect(QRectF(r.left() + 4.5, r.top() + 5.5, r.width() - 9, r.height() - 8), 1, 1);
}

// A red disc with a white cross.
void ErrorMark(QPainter& p, const QRectF& r, const Theme& t)
{
    p.setPen(Qt::NoPen);
    p.setBrush(t.danger);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    Cross(p, r, Qt::white, 5);
}

} // namespace

void AppendPlaybackDownloadPictures(std::vector<Picture>& pictures)
{
    // Tool buttons are 64 wide, four 16-pixel frames side by side. Row buttons below are 72 wide,
    // four 18-pixel frames.
    pictures.push_back({"Playback/ToolbarDownloadPause.png", 64, 16, StateStrip(PauseGlyph, true)});
    pictures.push_back({"Playback/ToolbarDownLoad.png", 64, 16, StateStrip(DownloadGlyph, true)});
    pictures.push_back({"Playback/ListDelete.png", 64, 16, StateStrip(BinGlyph, true)});
    pictures.push_back({"Playback/RowPause.png", 72, 18, StateStrip(PauseGlyph)});
    pictures.push_back({"Playback/RowResume.png", 72, 18, StateStrip(PlayGlyph)});
    pictures.push_back({"Playback/RowOpen.png", 72, 18, StateStrip(OpenGlyph)});
    pictures.push_back({"Playback/MentionIconError.png", 16, 16, ErrorMark});
}
