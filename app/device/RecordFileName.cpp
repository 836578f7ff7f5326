/*
 * Builds recording file names from a device name and reads device channels back out of them.
 * RecordNamePart makes the name part fit for a file name and bounds it in UTF-8 bytes.
 * RecordFileName puts the family, the one-based channel and the time around it. RecordFileChannels
 * matches both the local form and the playback-window form, and lists every way a name splits into
 * name and channel.
 */
#include "RecordFileName.h"

#include <QRegularExpression>
#include <climits>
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
        // A surrogate pair is kept together as one piece, so the byte limit never splits it; a
        // lone surrogate falls to the check below and becomes "_".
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
        // The limit counts the UTF-8 bytes of each piece as it will be written, so a 4-byte
        // character arriving at 62 bytes ends the part at 62 bytes instead of reaching 66.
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
    // The channel is widened to long long before 1 is added, so INT_MAX prints as 2147483648
    // instead of overflowing.
    return QString::asprintf("%02d_", family) + RecordNamePart(name, nameSize) +
           QString::asprintf("_%lld_%04d%02d%02d_%02d%02d%02d", static_cast<long long>(channel) + 1, d.year(),
                             d.month(), d.day(), t.hour(), t.minute(), t.second()) +
           extension;
}

namespace {

// Adds the reading of name part and channel text to out (once), when the channel is a number from 1.
void AddReading(const QString& name, const QString& channelText, QList<RecordNameChannel>* out)
{
    bool ok = false;
    const qlonglong channel = channelText.toLongLong(&ok);
    // A channel text of 0, or one beyond the range of int, gives no reading; the stored index is
    // the printed number minus 1.
    if (!ok || channel < 1 || channel > INT_MAX || name.isEmpty())
        return;
    const RecordNameChannel reading{name, int(channel - 1)};
    if (!out->contains(reading))
        out->append(reading);
}

} // namespace

QList<RecordNameChannel> RecordFileChannels(const QString& fileName)
{
    // What follows the time: nothing, or an extension, a kept download's number or a partial suffix.
    static const QString kTail = QStringLiteral("(?=$|[._])");
    static const QRegularExpression kFamily(QStringLiteral("^\\d+_"));
    static const QRegularExpression kLocalEnd(QStringLiteral("_(\\d+)_\\d{8}_\\d{6}") + kTail);
    static const QRegularExpression kNetStart(QStringLiteral("^(?:\\d+_)?Net_"));
    static const QRegularExpression kNetEnd(QStringLiteral("_(\\d+)_\\d+_StartTime_\\d{8}_\\d{6}") + kTail);
    QList<RecordNameChannel> out;
    const auto readAll = [&](const QRegularExpression& start, const QRegularExpression& end) {
        const QRegularExpressionMatch head = start.match(fileName);
        if (!head.hasMatch())
            return;
        const qsizetype from = head.capturedEnd();
        // Every place the end's form stands after the head is one reading (overlapping ones included).
        for (qsizetype at = from; at < fileName.size(); ++at) {
            // Anchoring at "at" makes the end form start exactly there, and the name is everything
            // between the head and "at". Example: in 00_A_1_2_<date>_<time> the end form stands
            // only at _2, so the one reading is name A_1, index 1.
            const QRegularExpressionMatch m = end.match(fileName, at, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch())
                AddReading(fileName.mid(from, at - from), m.captured(1), &out);
        }
    };
    readAll(kFamily, kLocalEnd);
    readAll(kNetStart, kNetEnd);
    return out;
}
