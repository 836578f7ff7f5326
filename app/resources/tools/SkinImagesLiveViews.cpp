/*
 * Draws the view tree's saved-view item, a 16 x 16 screen in the accent colour split into four
 * panes with its top-left pane filled in the foreground colour, and adds it to the picture list.
 */
#include "SkinImagesLiveViews.h"

namespace {

// A saved view: a small screen split into four panes.
void ViewGrid(QPainter& p, const QRectF& r, const Theme& t)
{
    const QRectF screen = r.adjusted(1.5, 2.5, -1.5, -2.5);
    p.setPen(Stroke(t.accent, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(screen, 1.5, 1.5);
    p.setPen(Stroke(t.accent, 1.0));
    p.drawLine(QPointF(screen.center().x(), screen.top()), QPointF(screen.center().x(), screen.bottom()));
    p.drawLine(QPointF(screen.left(), screen.center().y()), QPointF(screen.right(), screen.center().y()));
    p.setPen(Qt::NoPen);
    p.setBrush(t.foreground);
    // The filled pane sits 1.5 pixels inside its quarter on every side, so it clears both the
    // frame and the dividing lines; at 16 x 16 the screen is 13 x 11 and the pane 3.5 x 2.5.
    const QRectF pane(screen.left() + 1.5, screen.top() + 1.5, screen.width() / 2 - 3,
                      screen.height() / 2 - 3);
    p.drawRect(pane);
}

} // namespace

void AppendLiveViewsPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"Common/view.png", 16, 16, ViewGrid});
}
