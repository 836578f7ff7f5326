#include "RecordFileName.h"

#include <cstring>

QString RecordNamePart(const char* name, size_t size)
{
    if (!name)
        return QString();
    const size_t length = strnlen(name, size);
    const QString decoded = QString::fromUtf8(name, static_cast<qsizetype>(length));
    QString out;
    out.reserve(decoded.size());
    int bytes = 0;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        QString piece(decoded.at(i));
        if (decoded.at(i).isHighSurrogate() && i + 1 < decoded.size() && decoded.at(i + 1).isLowSurrogate())
            piece.append(decoded.at(++i));
        const QChar c = piece.at(0);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control || (c.isSurrogate() && piece.size() == 1))
            piece = QStringLiteral("_");
        // A dot after a dot would form "..": it becomes "_".
        if (c == QLatin1Char('.') && out.endsWith(QLatin1Char('.')))
            piece = QStringLiteral("_");
        const int pieceBytes = static_cast<int>(piece.toUtf8().size());
        if (bytes + pieceBytes > kMaxRecordNameBytes)
            break;
        bytes += pieceBytes;
        out += piece;
    }
    return out;
}

QString RecordFileName(int family, const char* name, size_t nameSize, int channel, const QDateTime& time,
                       const QString& extension)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QString::asprintf("%02d_", family) + RecordNamePart(name, nameSize) +
           QString::asprintf("_%lld_%04d%02d%02d_%02d%02d%02d", static_cast<long long>(channel) + 1, d.year(),
                             d.month(), d.day(), t.hour(), t.minute(), t.second()) +
           extension;
}
