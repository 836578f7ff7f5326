#pragma once
// The synthetic recordings of a device: on every channel, 10-minute files back to back from three days
// before today's midnight until now, starting at five past (so one file runs across each midnight).
// Most are scheduled recordings; every 7th is a motion and every 13th an alarm recording.

#include <QString>
#include <QVector>

struct RecordFile {
    int channel = 0;
    qint64 start = 0; // time_t
    qint64 end = 0;
    int type = 1; // LW_RECTYPE_*
    qint64 size = 0;
    QString name;
};

constexpr qint64 kRecordFileSeconds = 600;

// Files of channel whose span overlaps [from, to], of the type (0 = every type, else a bit mask), sorted
// by start, at most max. bytesPerSecond sizes the files; now bounds the newest one.
QVector<RecordFile> findRecords(int channel, int type, qint64 from, qint64 to, int max, qint64 bytesPerSecond,
                                qint64 now);
