#include "Recordings.h"

#include <QDateTime>

namespace {

int typeOf(qint64 index)
{
    if (index % 13 == 0)
        return 4;
    if (index % 7 == 0)
        return 2;
    return 1;
}

} // namespace

QVector<RecordFile> findRecords(int channel, int type, qint64 from, qint64 to, int max, qint64 bytesPerSecond,
                                qint64 now)
{
    QVector<RecordFile> out;
    if (from > to || max <= 0)
        return out;
    // Files are aligned in local time: file k starts at k * 600 + 300 seconds after local midnight of 1970.
    const qint64 tz = QDateTime::fromSecsSinceEpoch(now).offsetFromUtc();
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    const qint64 first = QDateTime(today.addDays(-3), QTime(0, 0)).toSecsSinceEpoch();
    auto startOf = [tz](qint64 k) { return k * kRecordFileSeconds + 300 - tz; };
    auto indexAt = [tz](qint64 t) { return (t + tz - 300) / kRecordFileSeconds; };
    qint64 k = std::max(indexAt(std::max(from, first)) - 1, indexAt(first));
    for (; out.size() < max; ++k) {
        const qint64 s = startOf(k);
        const qint64 e = s + kRecordFileSeconds;
        if (s > to || e > now)
            break;
        if (e < from || s < first)
            continue;
        const int t = typeOf(k);
        if (type != 0 && (type & t) == 0)
            continue;
        RecordFile f;
        f.channel = channel;
        f.start = s;
        f.end = e;
        f.type = t;
        f.size = kRecordFileSeconds * bytesPerSecond;
        f.name = QStringLiteral("%1_%2_%3.zrec")
                     .arg(channel + 1, 2, 10, QLatin1Char('0'))
                     .arg(QDateTime::fromSecsSinceEpoch(s).toString(QStringLiteral("yyyyMMddHHmmss")))
                     .arg(t);
        out.append(f);
    }
    return out;
}
