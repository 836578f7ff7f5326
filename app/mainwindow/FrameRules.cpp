/*
 * Implements the window's rules that need no window: whether the daily time sync is due, the login
 * log text and message, which channels record, and the bounded recording stop. StopRecordings gets
 * the table read, the stop post and the pause as callbacks, so it holds no state and needs no
 * widgets. TabTypeOfTitle maps a tab title back to its page kind.
 */
#include "FrameRules.h"

#include <QObject>

#include "CInitLanguage.h"
#include "FieldText.h"
#include "Inner_Msg_ID.h"
#include "MsgPayloads.h"
#include "PageTabRules.h"
#include "TabType.h"
#include "UtilityFunctions.h"

namespace FrameRules {

bool TimeSyncDue(bool isCheck, int checkDate, const QString& checkTime, const QDateTime& now)
{
    if (!isCheck)
        return false;
    // 0 means every day; any other value must equal Qt's dayOfWeek, so 3 passes only on a
    // Wednesday.
    if (checkDate != 0 && checkDate != now.date().dayOfWeek())
        return false;
    // Compared to the minute: at 08:30:45 now gives "08:30", which matches a checkTime of "08:30".
    return now.toString(QStringLiteral("hh:mm")) == checkTime;
}

QString LoginLogText(const QString& user)
{
    return QObject::tr("[%1]").arg(user) + Translate("Main.Login System");
}

Inner_Msg_t OperationLogMessage(const QString& text, qint64 seconds)
{
    LogRecordNotice record;
    record.time = seconds;
    record.text = text;
    return record.Pack();
}

std::vector<RecordingChannel> ChannelsRecording(const std::vector<std::pair<std::string, uint8_t>>& table)
{
    std::vector<RecordingChannel> out;
    for (const auto& [key, flag] : table) {
        if (!flag)
            continue;
        QString dev, channel;
        // A nonzero result means the key has no "<device>:<channel>" form. "12:3" gives device 12,
        // channel 3; "12:x" fails toInt and is skipped.
        if (SplitAtColon(QString::fromStdString(key), &dev, &channel) != 0)
            continue;
        bool devOk = false, channelOk = false;
        const int devId = dev.toInt(&devOk);
        const int ch = channel.toInt(&channelOk);
        if (devOk && channelOk)
            out.push_back({devId, ch});
    }
    return out;
}

RecordStopResult StopRecordings(const std::function<std::vector<RecordingChannel>()>& recording,
                                const std::function<void(const RecordingChannel&)>& post,
                                const std::function<void(int ms)>& wait, int maxPasses)
{
    RecordStopResult result;
    for (;;) {
        const std::vector<RecordingChannel> channels = recording();
        // The empty check comes before the pass limit. A table cleared by the last allowed pass
        // still reports stopped, so maxPasses 10 means at most 10 posting passes and 11 walks.
        if (channels.empty()) {
            result.stopped = true;
            return result;
        }
        if (result.passes >= maxPasses)
            return result;
        ++result.passes;
        for (const RecordingChannel& c : channels)
            post(c);
        wait(kRecordStopPassMs);
    }
}

} // namespace FrameRules

namespace FrameRules {

int TabTypeOfTitle(const QString& title)
{
    for (int type : {kTabHome, kTabLiveView, kTabEvent, kTabPlayback, kTabEmap, kTabLog, kTabDeviceCfg,
                     kTabUsers, kTabDevices, kTabTourTask, kTabEventCfg, kTabRecordPlan}) {
        // A live view has one title per page number, so each title from 1 to kLivePages is tried.
        if (type != kTabLiveView) {
            if (title == PageTabRules::Title(type))
                return type;
            continue;
        }
        for (int n = 1; n <= PageTabRules::kLivePages; ++n)
            if (title == PageTabRules::Title(kTabLiveView, n))
                return type;
    }
    return -1;
}

} // namespace FrameRules
