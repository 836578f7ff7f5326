/*
 * Turns an alarm log entry and the page's counters into the translated, formatted texts that the
 * event table and its totals line show. Each function stands alone; only EventRowTextsOf combines
 * several of them, to build one row.
 */
#include "EventListRules.h"

#include "AlarmTexts.h"
#include "CInitLanguage.h"
#include "EventEntry.h"
#include "PlayWndDeviceName.h"
#include "TextKey.h"

const char* const kEventHeaderKeys[kEventColumns] = {
    TEXT_KEY("Event.Check All"),    TEXT_KEY("Event.Occur Time"),     TEXT_KEY("Event.Event Type"),
    TEXT_KEY("Event.Device Name"),  TEXT_KEY("Event.Channel Name"),   TEXT_KEY("Event.Handing Preson"),
    TEXT_KEY("Event.Handing Time"), TEXT_KEY("Event.Handing Remake"), TEXT_KEY("Event.Handing Status"),
};

bool EventRowTextsOf(const EventEntry& entry, EventRowTexts* out)
{
    QString device;
    // A device that is no longer stored yields false before any field of out is written, so the
    // caller can drop the row.
    if (!GetDeviceDisplayName(entry.lDevID, &device))
        return false;
    out->occurTime = EventOccurTimeText(entry.nTime);
    out->type = EventTypeText(entry.nEventType);
    out->device = device;
    out->channel = EventChannelText(entry.nChannel);
    return true;
}

QString EventOccurTimeText(int64_t time)
{
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString EventHandleTimeText(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss "));
}

QString EventTypeText(int alarmType)
{
    const char* key = EventTypeKey(alarmType);
    // A code that EventTypeKey does not name gives null, and so an empty cell rather than an
    // untranslated key.
    return key ? Translate(key) : QString();
}

QString EventChannelText(int channel)
{
    return Translate("Event.Channel") + QLatin1Char(' ') + QString::number(channel + 1);
}

QString EventTotalsText(int total, int handled, int unhandled)
{
    const QChar blank(QLatin1Char(' '));
    // With 10, 7 and 3, the English form reads "Total 10 records. Handled: 7, Unhandled: 3".
    return Translate("Event.Total") + blank + QString::number(total) + blank + Translate("Event.records.") +
           blank + Translate("Event.Handled:") + blank + QString::number(handled) + QStringLiteral(", ") +
           Translate("Event.Unhandled:") + blank + QString::number(unhandled);
}
