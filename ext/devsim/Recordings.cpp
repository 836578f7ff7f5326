/*
 * Derives the synthetic record list from the clock alone, so nothing is stored: findRecords walks
 * fixed 10-minute slots in local time, recordTypeAt picks each slot's type from the hourly
 * pattern, and recordTypeTag names it.
 */
#include "Recordings.h"

#include <QDateTime>

namespace {

// The types of the six files of an hour, in order.
constexpr int kHourPattern[6] = {3, 2, 1, 4, 5, 3};

// Whether a query code asks for pictures, and for which record type (0 every type); false when the
// code finds nothing.
bool queryKind(int code, bool* picture, int* type)
{
    if (code >= 0 && code <= 5) {
        *picture = false;
        *type = code;
        return true;
    }
    // Codes 9 and 10 both ask for every picture; 11..15 map to types 1..5, while 6, 7, 8 and any
    // other code find nothing.
    if (code == 9 || (code >= 10 && code <= 15)) {
        *picture = true;
        *type = code == 9 ? 0 : code - 10;
        return true;
    }
    return false;
}

} // namespace

int recordTypeAt(qint64 secondOfDay)
{
    // Wraps negative or over-long inputs into one day first; a file at 14:25 (51900 s) lies 1500 s
    // into its hour, slot 2, which is type 1.
    const qint64 s = ((secondOfDay % 86400) + 86400) % 86400;
    return kHourPattern[((s % 3600) / kRecordFileSeconds + 6) % 6];
}

QString recordTypeTag(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("[A]");
    case 2:
        return QStringLiteral("[D]");
    case 3:
        return QStringLiteral("[R]");
    case 4:
        return QStringLiteral("[M]");
    case 5:
        return QStringLiteral("[I]");
    default:
        return QString();
    }
}

QVector<RecordFile> findRecords(int channel, int type, qint64 from, qint64 to, int max, qint64 bytesPerSecond,
                                qint64 now)
{
    QVector<RecordFile> out;
    bool picture = false;
    int wanted = 0;
    if (from > to || max <= 0 || !queryKind(type, &picture, &wanted))
        return out;
    // Files are aligned in local time: file k starts at k * 600 + 300 seconds after local midnight of 1970.
    const qint64 tz = QDateTime::fromSecsSinceEpoch(now).offsetFromUtc();
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    const qint64 first = QDateTime(today.addDays(-3), QTime(0, 0)).toSecsSinceEpoch();
    auto startOf = [tz](qint64 k) { return k * kRecordFileSeconds + 300 - tz; };
    auto indexAt = [tz](qint64 t) { return (t + tz - 300) / kRecordFileSeconds; };
    // Starts one slot before the file holding from, so a file that began earlier but still runs at
    // from is found, and never earlier than the slot holding the window's start.
    qint64 k = std::max(indexAt(std::max(from, first)) - 1, indexAt(first));
    for (; out.size() < max; ++k) {
        const qint64 s = startOf(k);
        const qint64 e = picture ? s + 1 : s + kRecordFileSeconds;
        // Only finished files exist: a file still running at now ends the walk, and so does one
        // starting after to.
        if (s > to || s + kRecordFileSeconds > now)
            break;
        // A file whose end equals from still counts; the slot running across midnight three days
        // back is skipped here.
        if (e < from || s < first)
            continue;
        const int t = recordTypeAt(s + tz);
        if (wanted != 0 && wanted != t)
            continue;
        RecordFile f;
        f.channel = channel;
        f.start = s;
        f.end = e;
        f.type = t;
        f.picture = picture;
        f.size = picture ? kPictureBytes : kRecordFileSeconds * bytesPerSecond;
        // The 1-based channel is padded to two digits, e.g. 01_<local yyyyMMddHHmmss>_[D].zrec for
        // a motion file on channel 0.
        f.name = QStringLiteral("%1_%2_%3.%4")
                     .arg(channel + 1, 2, 10, QLatin1Char('0'))
                     .arg(QDateTime::fromSecsSinceEpoch(s).toString(QStringLiteral("yyyyMMddHHmmss")),
                          recordTypeTag(t), picture ? QStringLiteral("jpg") : QStringLiteral("zrec"));
        out.append(f);
    }
    return out;
}
