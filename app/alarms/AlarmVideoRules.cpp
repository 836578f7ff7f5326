/*
 * Holds the pop-up's decisions that need no widget, each computed only from its arguments, so they
 * can be checked without panes, devices or a clock.
 */
#include "AlarmVideoRules.h"

#include "ResultTexts.h"

namespace AlarmVideoRules {

PaneStep StepForPane(int paneState, int paneDevId, int paneChannel, int devId, int channel)
{
    if (paneState == kPaneIdle)
        return PaneStep::Open;
    if (paneDevId == devId && paneChannel == channel)
        return PaneStep::Restart;
    return PaneStep::Replace;
}

bool StayOver(int wndKind, int linkStart, int stayTime, int64_t now)
{
    constexpr int kAlarmPopupKind = 2;
    if (wndKind != kAlarmPopupKind || linkStart == 0)
        return false;
    // Example: a link start of 1000 with a stay of 10 keeps the pane at 1010 and closes it at
    // 1011.
    const auto passed = static_cast<uint32_t>(now - linkStart);
    return passed > static_cast<uint32_t>(stayTime);
}

int PictureTypeCode(int alarmType, int startValue)
{
    // AlarmKindToType writes into code only for the types it maps, so any other type returns the
    // start value unchanged.
    int code = startValue;
    AlarmKindToType(alarmType, &code, true);
    return code;
}

int OpenStream(int connectMode, int targetStream)
{
    constexpr int kFirstP2pMode = 3;
    constexpr int kSubStream = 2;
    return connectMode >= kFirstP2pMode ? kSubStream : targetStream;
}

QString SourceText(const QString& deviceText, int channel)
{
    return deviceText + QLatin1Char('/') + QString::number(channel + 1);
}

QString HandledTimeText(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss "));
}

} // namespace AlarmVideoRules
