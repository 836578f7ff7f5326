// Device names come from data.xml and from what users type: whatever bytes a name holds, its part of
// a recording's file name is valid UTF-8 of at most 64 bytes that cannot name another folder (no "/",
// "\", "..", no control characters).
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
    return 0;
}
