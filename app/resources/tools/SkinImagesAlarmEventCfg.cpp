#include "SkinImagesAlarmEventCfg.h"

namespace {

enum class SwitchLook { On, Off, Disabled, OnDisabled };

// A rounded track with a round knob: on, the accent track with the knob at the right; off, an
// outlined track with the knob at the left; disabled, the off look faded; on and disabled (a stored
// value shown read-only), the on look faded.
Draw Switch(SwitchLook look)
{
    return [look](QPainter& p, const QRectF& r, const Theme& t) {
        const QRectF track = r.adjusted(1, 1, -1, -1);
        const qreal radius = track.height() / 2;
        const bool on = look == SwitchLook::On || look == SwitchLook::OnDisabled;
        if (look == SwitchLook::Disabled || look == SwitchLook::OnDisabled)
            p.setOpacity(0.45);
        p.setPen(on ? Qt::NoPen : Stroke(t.offline, 1.2));
        p.setBrush(on ? t.accent : t.hover);
        p.drawRoundedRect(track, radius, radius);
        const qreal knob = radius - 2;
        const QPointF centre(on ? track.right() - radius : track.left() + radius, track.center().y());
        p.setPen(Qt::NoPen);
        p.setBrush(on ? QColor(Qt::white) : t.offline);
        p.drawEllipse(centre, knob, knob);
    };
}

// The mark of an alarm type whose linkage is on: a round badge in the skin's online colour with a
// white rim and check, readable on a plain row and on the selected row's accent alike.
void Mark(QPainter& p, const QRectF& r, const Theme& t)
{
    const QRectF badge = r.adjusted(1, 1, -1, -1);
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(t.online);
    p.drawEllipse(badge);
    p.setPen(Stroke(Qt::white, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{badge.left() + badge.width() * 0.27, badge.top() + badge.height() * 0.52},
                             {badge.left() + badge.width() * 0.44, badge.top() + badge.height() * 0.69},
                             {badge.left() + badge.width() * 0.74, badge.top() + badge.height() * 0.34}});
}

} // namespace

void AppendAlarmEventCfgPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"EventCfg/SwitchOn.png", 36, 18, Switch(SwitchLook::On)});
    pictures.push_back({"EventCfg/SwitchOff.png", 36, 18, Switch(SwitchLook::Off)});
    pictures.push_back({"EventCfg/SwitchDisabled.png", 36, 18, Switch(SwitchLook::Disabled)});
    pictures.push_back({"EventCfg/SwitchOnDisabled.png", 36, 18, Switch(SwitchLook::OnDisabled)});
    pictures.push_back({"EventCfg/Mark.png", 18, 18, Mark});
}
