/*
 * Turns the log viewer's filters into log store queries and the store's answers into the rows its
 * tables show. RunLogSearch first asks LogSearchRefusal, then passes the search to SearchAlarms or
 * SearchOperations by kind. Both fill a local buffer of kLogSearchLimit entries, let AnswerMessage
 * turn the store's count into a status and a message, and read the answer backwards so the newest
 * row comes first. The choice tables and header lists hold untranslated text keys, while
 * LogTimeText, LogAlarmTypeText and LogChannelText build the translated cell texts.
 */
#include "LogViewRules.h"

#include <QDateTime>
#include <QHash>
#include <cstring>

#include "CInitLanguage.h"
#include "CLogStore.h"
#include "LogRecords.h"
#include "PlayWndDeviceName.h"
#include "TextKey.h"

const LogChoice kLogKindChoices[2] = {
    {1, TEXT_KEY("Log.Operation Type")},
    {0, TEXT_KEY("Log.Alarm Type")},
};

// The first entry is the "any type" choice, which LogAlarmTypeText skips, so a row's type cell
// never reads as "All".
const LogChoice kLogAlarmChoices[10] = {
    {LOG_ALARM_ANY, TEXT_KEY("Log.All")},
    {LOG_ALARM_SENSOR, TEXT_KEY("Log.AlarmSensor")},
    {LOG_ALARM_MOTION, TEXT_KEY("Log.Motion")},
    {LOG_ALARM_SHELTER, TEXT_KEY("Log.Shelter")},
    {LOG_ALARM_LOST, TEXT_KEY("Log.Lost")},
    {LOG_ALARM_DISK_FULL, TEXT_KEY("Log.DiskFul")},
    {LOG_ALARM_DISK_ERROR, TEXT_KEY("Log.DiskError")},
    {LOG_ALARM_SOUND, TEXT_KEY("Log.SoundDetect")},
    {LOG_ALARM_DISCONNECT, TEXT_KEY("Log.Disconnect")},
    {LOG_ALARM_ANALYZE, TEXT_KEY("Log.Analyze")},
};

std::vector<const char*> LogHeaderKeys(int kind)
{
    // Five alarm headers and three operation headers, matching the share counts of LogColumnWidths
    // for the same kind, so headers and widths pair up one to one.
    if (kind == kLogAlarm)
        return {TEXT_KEY("Log.No."), TEXT_KEY("Log.Device Name"), TEXT_KEY("Log.Channel No"),
                TEXT_KEY("Log.Time"), TEXT_KEY("Log.Event Type")};
    return {TEXT_KEY("Log.No."), TEXT_KEY("Log.Time"), TEXT_KEY("Log.Event Type")};
}

std::vector<int> LogColumnWidths(int kind, int centralWidth)
{
    // Room for the vertical scroll bar and the table's frame.
    const double w = centralWidth - 18;
    // Any kind other than kLogAlarm gets the operation shares. Example: centralWidth 517 gives w
    // 499, and the operation columns 99, 199 and 199 after truncation.
    const std::vector<double> shares =
        kind == kLogAlarm ? std::vector<double>{0.2, 0.2, 0.2, 0.2, 0.2} : std::vector<double>{0.2, 0.4, 0.4};
    std::vector<int> widths;
    for (double share : shares)
        widths.push_back(static_cast<int>(share * w));
    return widths;
}

QString LogTimeText(int64_t time)
{
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString LogAlarmTypeText(int alarmType)
{
    // A code equal to LOG_ALARM_ANY, or one found in no entry, gives an empty text.
    for (const LogChoice& c : kLogAlarmChoices)
        if (c.value == alarmType && c.value != LOG_ALARM_ANY)
            return Translate(c.key);
    return QString();
}

QString LogChannelText(int channel)
{
    // A blank between word and number, as the event list writes it (a language file cannot end a text
    // with one).
    return Translate("Log.Channel") + QLatin1Char(' ') + QString::number(channel + 1);
}

const char* LogSearchRefusal(const LogSearch& search)
{
    // The alarm type is checked first, so an alarm search with neither a type nor a valid range
    // reports the missing type. A begin equal to end is refused too, since end is excluded and the
    // range would be empty.
    if (search.kind == kLogAlarm && !search.alarmTypeChosen)
        return TEXT_KEY("Log.Please select the search alarm type!");
    if (search.begin >= search.end)
        return TEXT_KEY("Log.Please make sure the search time is right!");
    return nullptr;
}

namespace {

LogSearchResult Message(LogSearchResult::Status status, const char* key)
{
    LogSearchResult r;
    r.status = status;
    r.messageKey = key;
    return r;
}

// The store's answer n: a failure and an empty answer each give their message; else null.
const char* AnswerMessage(int n, LogSearchResult* result)
{
    // The status is set in every branch, so the caller only stores the returned key and returns
    // early when it is not null.
    if (n < 0) {
        result->status = LogSearchResult::kFailed;
        return TEXT_KEY("Log.The log query failed!");
    }
    if (n == 0) {
        result->status = LogSearchResult::kEmpty;
        return TEXT_KEY("Log.No log info!");
    }
    result->status = LogSearchResult::kRows;
    return nullptr;
}

LogSearchResult SearchAlarms(CLogStore& store, const LogSearch& search)
{
    LOG_QUERY_INFO query;
    query.nDevID = search.devId;
    query.nChannelNo = -1;
    query.nAlarmType = search.alarmType;
    query.tBegin = search.begin;
    query.tEnd = search.end;
    // The limit equals the size of the buffer allocated on the next line.
    query.nLimit = kLogSearchLimit;
    std::vector<EventEntry> found(kLogSearchLimit);
    const int n = store.QueryAlarmLogs(query, found.data());
    LogSearchResult result;
    result.messageKey = AnswerMessage(n, &result);
    if (result.messageKey)
        return result;
    // One name lookup per device of the answer; a deleted device's rows are left out.
    struct Device {
        bool stored = false;
        QString name;
    };
    // Each device is looked up once. A failed lookup is remembered with stored false, so three
    // rows of the same deleted device cost one GetDeviceDisplayName call and are all skipped.
    QHash<int, Device> devices;
    // The store hands the rows oldest first: the newest goes on top.
    for (int i = n - 1; i >= 0; --i) {
        const EventEntry& e = found[size_t(i)];
        auto device = devices.constFind(e.lDevID);
        if (device == devices.constEnd()) {
            Device d;
            d.stored = GetDeviceDisplayName(e.lDevID, &d.name);
            device = devices.insert(e.lDevID, d);
        }
        if (!device->stored)
            continue;
        // Four cells (device, channel, time, type), matching the alarm headers without the row
        // number.
        result.rows.push_back(
            {device->name, LogChannelText(e.nChannel), LogTimeText(e.nTime), LogAlarmTypeText(e.nEventType)});
    }
    return result;
}

LogSearchResult SearchOperations(CLogStore& store, const LogSearch& search)
{
    std::vector<EventEntry> events(kLogSearchLimit);
    std::vector<OPERATE_LOG_INFO> found(kLogSearchLimit);
    // Each slot's pEvent points into events, which lives as long as found, so the event time can
    // be read from it after the query.
    for (int i = 0; i < kLogSearchLimit; ++i)
        found[size_t(i)].pEvent = &events[size_t(i)];
    const int n =
        store.QueryOperationLogs(QString(), search.begin, search.end, found.data(), kLogSearchLimit);
    LogSearchResult result;
    result.messageKey = AnswerMessage(n, &result);
    if (result.messageKey)
        return result;
    for (int i = n - 1; i >= 0; --i) {
        const OPERATE_LOG_INFO& slot = found[size_t(i)];
        // strnlen bounds the length by the array, so a description filling the whole array is
        // still read only within it.
        const QString description = QString::fromUtf8(
            slot.szDescription, qsizetype(strnlen(slot.szDescription, sizeof slot.szDescription)));
        // Two cells (time, description), matching the operation headers without the row number.
        result.rows.push_back({LogTimeText(slot.pEvent->nTime), description});
    }
    return result;
}

} // namespace

LogSearchResult RunLogSearch(CLogStore& store, const LogSearch& search)
{
    // A refusal returns before the store is touched.
    if (const char* refusal = LogSearchRefusal(search))
        return Message(LogSearchResult::kRefused, refusal);
    return search.kind == kLogAlarm ? SearchAlarms(store, search) : SearchOperations(store, search);
}
