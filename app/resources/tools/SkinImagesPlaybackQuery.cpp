#include "SkinImagesPlaybackQuery.h"

#include "RecordTypeColors.h"

namespace {

// A rounded square in the time line's colour of a record type, centred with a thin outline so that it
// reads on both skins.
Draw TypeMark(int type)
{
    return [type](QPainter& p, const QRectF& r, const Theme& t) {
        const QRectF mark(r.center().x() - 7, r.center().y() - 7, 14, 14);
        p.setPen(QPen(t.foreground, 1));
        p.setBrush(QColor::fromRgb(RecordTypeColors[type]));
        p.drawRoundedRect(mark, 3, 3);
    };
}

} // namespace

void AppendPlaybackQueryPictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"Playback/Alarm.png", 24, 24, TypeMark(1)});
    pictures.push_back({"Playback/MotionDetect.png", 24, 24, TypeMark(2)});
    pictures.push_back({"Playback/Normal.png", 24, 24, TypeMark(3)});
    pictures.push_back({"Playback/Manual.png", 24, 24, TypeMark(4)});
    pictures.push_back({"Playback/Intelligent.png", 24, 24, TypeMark(5)});
    pictures.push_back({"Playback/checkitem.png", 281, 40, SectionTab(true, false)});
    pictures.push_back({"Playback/checkitem_hover.png", 281, 40, SectionTab(true, true)});
    pictures.push_back({"Playback/uncheckitem.png", 281, 40, SectionTab(false, false)});
    pictures.push_back({"Playback/uncheckitem_hover.png", 281, 40, SectionTab(false, true)});
}
