#pragma once
// Names of local recordings, built from the device's name: "<family %02d>_<name>_<channel + 1>_
// <yyyyMMdd_hhmmss><extension>", for example 00_Gate_3_20240305_080910.avi.
//
// A device name is outside data (typed by a user, or stored in data.xml): it may hold any byte. The
// name part keeps what can stand in one file name: "/" and "\" (folder separators here or on the
// machine a file is copied to), ":" (a drive or stream separator there), ".." and control characters
// become "_", a byte sequence that is not UTF-8 becomes U+FFFD, and the part is cut to kMaxNameBytes of UTF-8
// at a character's end. So a name never leads out of the record folder, and the whole file name stays far
// below NAME_MAX (255 bytes). Reentrant.
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstddef>

constexpr int kMaxRecordNameBytes = 64;

// The device-name part: at most kMaxRecordNameBytes of UTF-8 read from name (stopping at its first
// zero byte or after size bytes), made safe as above; empty when the name is.
QString RecordNamePart(const char* name, size_t size);

// The whole file name (no folder).
QString RecordFileName(int family, const char* name, size_t nameSize, int channel, const QDateTime& time,
                       const QString& extension);

// A device channel that a recording's file name names: the device-name part as RecordNamePart made it
// and the channel index (0-based).
struct RecordNameChannel {
    QString name;
    int channel = 0;
    bool operator==(const RecordNameChannel& o) const { return name == o.name && channel == o.channel; }
};
// Every device channel the file name (no folder) may name, read the way the program names its
// recordings: RecordFileName's "<family>_<name>_<channel + 1>_<yyyyMMdd_hhmmss>" (live recordings,
// downloads, the record plan's files) and a playback window's "[<family>_]Net_<name>_<channel + 1>_
// <window>_StartTime_<yyyyMMdd_hhmmss>", each with any extension, a number ("_1") a kept download adds
// and a partial download's suffix after it. A device name may hold "_" and digits, so a name can be read
// more than one way: each reading is listed. Empty for a name of no such form. Reentrant.
QList<RecordNameChannel> RecordFileChannels(const QString& fileName);
