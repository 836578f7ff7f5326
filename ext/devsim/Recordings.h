#pragma once
// The synthetic recordings of a device: on every channel, 10-minute files back to back from three days
// before today's midnight until now, starting at five past (so one file runs across each midnight).
// Each hour holds every record type at the same minutes of local time:
//   hh:05 time (3), hh:15 motion (2), hh:25 alarm (1), hh:35 manual (4), hh:45 intelligent (5),
//   hh:55 time (3).
// A file's name carries its type's tag ("[R]" time, "[D]" motion, "[A]" alarm, "[M]" manual,
// "[I]" intelligent), which the program's time line colours by. Every record file has one picture,
// taken at its start (a picture file spans one second), which the device sends as a JPEG file.
//
// Types are the program's query codes: 0 every record, 1..5 the records of that type, 9 and 10 every
// picture, 11..15 the pictures of type 1..5; any other code finds nothing.

#include <QString>
#include <QVector>

struct RecordFile {
    int channel = 0;
    qint64 start = 0; // time_t
    qint64 end = 0;
    int type = 3; // 1..5 (see above)
    bool picture = false;
    qint64 size = 0;
    QString name;
};

constexpr qint64 kRecordFileSeconds = 600;
constexpr qint64 kPictureBytes = 48 * 1024; // a picture's size here; the device tells its JPEG's own

// The record type of the file that starts at this local time of day (seconds after midnight).
int recordTypeAt(qint64 secondOfDay);
// The name tag of a record type ("[R]" ...), empty for an unknown type.
QString recordTypeTag(int type);

// Files (or pictures) of channel whose span overlaps [from, to], of the query type, sorted by start, at
// most max. bytesPerSecond sizes the record files; now bounds the newest one.
QVector<RecordFile> findRecords(int channel, int type, qint64 from, qint64 to, int max, qint64 bytesPerSecond,
                                qint64 now);
