/*
 * Converts both ways through QDateTime in the local zone; the reverse builds QDate and QTime from
 * the fields and gives kInvalidTime for invalid fields or a result outside 0 to just below it.
 */
#include "TimeConvert.h"

#include <QDateTime>

void TimeToFields(int fields[6], int64_t timeValue)
{
    // A time value of -1 reads as 4294967295.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(static_cast<uint32_t>(timeValue), Qt::LocalTime);
    const QDate d = t.date();
    const QTime tm = t.time();
    fields[0] = d.year();
    fields[1] = d.month();
    fields[2] = d.day();
    fields[3] = tm.hour();
    fields[4] = tm.minute();
    fields[5] = tm.second();
}

int64_t FieldsToTime(const int fields[6])
{
    const QDate d(fields[0], fields[1], fields[2]);
    const QTime tm(fields[3], fields[4], fields[5]);
    if (!d.isValid() || !tm.isValid())
        return kInvalidTime;
    const int64_t secs = QDateTime(d, tm, Qt::LocalTime).toSecsSinceEpoch();
    if (secs < 0 || secs >= kInvalidTime)
        return kInvalidTime;
    return secs;
}
