#include "SkinImagesLiveView.h"

namespace {

void MapPin(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath pin;
    const qreal cx = r.center().x();
    pin.moveTo(cx, r.bottom() - 1);
    pin.cubicTo(cx - 3, r.top() + 10, cx - 6, r.top() + 8, cx - 6, r.top() + 6.5);
    pin.arcTo(QRectF(cx - 6, r.top() + 1, 12, 12), 180, -180);
    pin.cubicTo(cx + 6, r.top() + 8, cx + 3, r.top() + 10, cx, r.bottom() - 1);
    p.drawPath(pin);
    // The hole is punched out, so the bar's colour shows through in either skin.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(cx, r.top() + 7), 2.2, 2.2);
    p.restore();
}

// An 18 x 18 tool button: the glyph on a plain, hover or checked ground.
Draw ToolButton(const std::function<void(QPainter&, const QRectF&, const QColor&)>& glyph, int look)
{
    return [glyph, look](QPainter& p, const QRectF& r, const Theme& t) {
        if (look > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(look == 2 ? t.accent : t.hover);
            p.drawRoundedRect(r, 3, 3);
        }
        glyph(p, r, look == 2 ? QColor(Qt::white) : t.foreground);
    };
}

void TourGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    // Cycle draws for larger boxes: scale an 18-pixel box up.
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 36.0, r.height() / 36.0);
    Cycle(p, QRectF(0, 0, 36, 36), c);
    p.restore();
}

void StopGlyph(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(r.adjusted(5, 5, -5, -5));
}

// The combos' drop-down arrow, 10 x 6.
void ComboArrow(QPainter& p, const QRectF& r, const Theme& t)
{
    p.setPen(Qt::NoPen);
    p.setBrush(t.foreground);
    p.drawPolygon(QPolygonF{
        {r.left() + 1, r.top() + 1}, {r.right() - 1, r.top() + 1}, {r.center().x(), r.bottom() - 0.5}});
}

} // namespace

void AppendLiveViewPictures(std::vector<Picture>& pictures)
{
    // The tab buttons, 210 x 40; the page's style sheet stretches them (border-image) to the button.
    pictures.push_back({"LiveView/checkitem.png", 210, 40, SectionTab(true, false)});
    pictures.push_back({"LiveView/checkitem_hover.png", 210, 40, SectionTab(true, true)});
    pictures.push_back({"LiveView/uncheckitem.png", 210, 40, SectionTab(false, false)});
    pictures.push_back({"LiveView/uncheckitem_hover.png", 210, 40, SectionTab(false, true)});
    pictures.push_back({"LiveView/emap.png", 18, 18, ToolButton(MapPin, 0)});
    pictures.push_back({"LiveView/emap_hover.png", 18, 18, ToolButton(MapPin, 1)});
    pictures.push_back({"LiveView/tour.png", 18, 18, ToolButton(TourGlyph, 0)});
    pictures.push_back({"LiveView/tour_hover.png", 18, 18, ToolButton(TourGlyph, 1)});
    pictures.push_back({"LiveView/tour_on.png", 18, 18, ToolButton(StopGlyph, 2)});
    pictures.push_back({"LiveView/combo_arrow.png", 10, 6, ComboArrow});
}
