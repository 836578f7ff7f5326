/*
 * Holds the record query pane's rules that need no widgets: the record type table and the mapping
 * from combo-box user data to device codes, the checks of a search span, the filling of a zeroed
 * query record, the day span used to play by time, and a local file's play position. The functions
 * keep no state. The offset QUEN_RECORD_PICTURE_BASE ties RecordTypeCode, RecordTypeCodeFor and
 * MakeQueryRecord together, and MakeQueryRecord derives its picture flag from the code it is
 * given.
 */
#include "PlaybackQueryRules.h"

#include <algorithm>
#include <cstring>

#include "TextKey.h"

// All Records carries item data 0, which RecordTypeCode maps to code 0; the All and Intelligent
// entries are the two that the Local pane does not offer.
const RecordTypeEntry kRecordTypeEntries[6] = {
    {TEXT_KEY("PlayBack.All Records"), "", 0, true, false},
    {TEXT_KEY("PlayBack.Time Records"), "/Playback/Normal.png", 1, true, true},
    {TEXT_KEY("PlayBack.Manual Record"), "/Playback/Manual.png", 2, true, true},
    {TEXT_KEY("PlayBack.Alarm Sensor"), "/Playback/Alarm.png", 3, true, true},
    {TEXT_KEY("PlayBack.Montion Record"), "/Playback/MotionDetect.png", 4, true, true},
    {TEXT_KEY("PlayBack.Intelligent Record"), "/Playback/Intelligent.png", 5, true, false},
};

int RecordTypeCode(int itemData, bool picture)
{
    // Item data 1..5 stand for time, manual, alarm, motion and intelligent records; the device knows
    // them as 3, 4, 1, 2 and 5.
    static const int kCodes[6] = {0, 3, 4, 1, 2, 5};
    // Out-of-range item data such as -1 or 6 falls back to code 0, like All Records, instead of
    // reading past the table; item data 3 gives code 1.
    const int code = itemData >= 0 && itemData < 6 ? kCodes[itemData] : 0;
    // A picture search shifts every code, including 0, by the picture base.
    return picture ? code + QUEN_RECORD_PICTURE_BASE : code;
}

int RecordTypeCodeFor(int code, bool picture)
{
    // Both tests leave a code that is already on the requested side unchanged, so calling this
    // twice with picture true raises the code only once.
    if (picture && code < QUEN_RECORD_PICTURE_BASE)
        return code + QUEN_RECORD_PICTURE_BASE;
    if (!picture && code >= QUEN_RECORD_PICTURE_BASE)
        return code - QUEN_RECORD_PICTURE_BASE;
    return code;
}

const char* QueryCheckFailure(const QDateTime& start, const QDateTime& finish, bool noChannel,
                              bool ticksOffline)
{
    // The comparison is in whole seconds, so an equal start and finish is refused too. This check
    // runs first, so a reversed span across two days reports the order, not the day.
    if (start.toSecsSinceEpoch() >= finish.toSecsSinceEpoch())
        return TEXT_KEY("PlayBack.End time earlier than the start time!");
    if (start.date() != finish.date())
        return TEXT_KEY("PlayBack.Start time and end times need to be on the same day!");
    // The channel is checked only after both time checks pass.
    if (noChannel)
        return ticksOffline ? TEXT_KEY("toolFuction.The device is not online!")
                            : TEXT_KEY("PlayBack.Please select one channel to search!");
    return nullptr;
}

QString QuerySpanText(const QDateTime& start, const QDateTime& finish)
{
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    // The two times are joined by a hyphen with no spaces around it.
    return QStringLiteral("%1-%2").arg(start.toString(format), finish.toString(format));
}

VG_Record_Query_Info MakeQueryRecord(const QueryTarget& target, const QDateTime& start,
                                     const QDateTime& finish, int recordType, bool local)
{
    VG_Record_Query_Info q;
    // Zeroing first leaves every field not set below at 0 and fills szDeviceAddress with NULs,
    // which the copy below relies on for its terminator.
    std::memset(&q, 0, sizeof q);
    q.byPicture = QuenIsPictureRecordType(recordType) ? 1 : 0;
    q.byDeviceFlag = target.deviceFlag;
    q.nDeviceId = target.devId;
    q.nChannel = target.channel;
    // Seconds since 1970, narrowed to 32 bits.
    q.tBegin = uint32_t(start.toSecsSinceEpoch());
    q.tEnd = uint32_t(finish.toSecsSinceEpoch());
    q.nRecordType = recordType;
    q.nMaxEntries = kQueryMaxEntries;
    q.nClientMark = local ? 1 : 0;
    // At most the array size minus one byte is copied, so the last byte keeps the NUL from the
    // memset and a longer address is cut.
    const size_t n = std::min(size_t(target.address.size()), sizeof q.szDeviceAddress - 1);
    std::memcpy(q.szDeviceAddress, target.address.constData(), n);
    return q;
}

TimePlaySpan TimePlaySpanOf(const QDateTime& start, const QDateTime& finish, int hour, int minute, int second)
{
    const QDate day = start.date();
    TimePlaySpan span;
    span.dayBegin = uint32_t(QDateTime(day, QTime(0, 0)).toSecsSinceEpoch());
    // The end takes the start's date with the finish's time of day. QueryCheckFailure requires
    // both to fall on one day, so for a span that passed the checks this equals the finish.
    span.end = uint32_t(QDateTime(day, finish.time()).toSecsSinceEpoch());
    // A time of day that does not exist is never before the end.
    span.position = QTime::isValid(hour, minute, second)
                        ? uint32_t(QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch())
                        : span.end;
    return span;
}

int LocalPlayPermille(double fraction)
{
    const double permille = fraction * 1000.0;
    // The negated test also rejects NaN, because every comparison with NaN is false. A fraction of
    // 0.4567 gives 456.7, truncated to 456; a fraction of 1.2 gives 1200, which returns 0.
    if (!(permille >= 0.0) || permille > 1000.0)
        return 0;
    return int(permille);
}
