// Device names come from data.xml and from what users type: whatever bytes a name holds, its part of
// a recording's file name is valid UTF-8 of at most 64 bytes that cannot name another folder (no "/",
// "\", "..", no control characters), and the file name reads back to that part and its channel. File
// names on the disk are outside data too: any bytes read as one give only readings of a channel.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "FuzzRequire.h"
#include "RecordFileName.h"

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString part = RecordNamePart(reinterpret_cast<const char*>(data), size);
    const QByteArray utf8 = part.toUtf8();
    Require(utf8.size() <= kMaxRecordNameBytes);
    Require(QString::fromUtf8(utf8) == part);
    Require(!part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\')));
    Require(!part.contains(QLatin1String("..")));
    for (QChar c : part)
        Require(c.category() != QChar::Other_Control);
    const QString name = RecordFileName(0, reinterpret_cast<const char*>(data), size, 0,
                                        QDateTime::fromSecsSinceEpoch(0), QStringLiteral(".mp4"));
    Require(name.toUtf8().size() < 255);
    Require(!name.contains(QLatin1Char('/')));
    // The name reads back to the device-name part and the channel it was made of.
    if (!part.isEmpty())
        Require(RecordFileChannels(name).contains(RecordNameChannel{part, 0}));
    // Whatever the bytes, a reading of them as a file name names a channel from the first.
    for (const RecordNameChannel& r :
         RecordFileChannels(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))))
        Require(!r.name.isEmpty() && r.channel >= 0);
    return 0;
}
