/*
 * Loads a language file into a map from "section/key" to its value text, decoding the bytes by
 * their byte-order mark or else as UTF-8, and answers lookups from that map. SetValue changes only
 * the map, never the file.
 */
#include "CIniReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QtDebug>

CIniReader::CIniReader(const QString& path) : m_path(path)
{
    Load();
}

QString CIniReader::Value(const QString& fullKey) const
{
    const auto it = m_dict.constFind(fullKey);
    return it == m_dict.constEnd() ? QString() : it.value();
}

void CIniReader::SetValue(const QString& fullKey, const QString& value)
{
    m_dict.insert(fullKey, value);
}

void CIniReader::Load()
{
    m_dict.clear();
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() > kMaxFileBytes) {
        qWarning("CIniReader: %s is larger than %lld bytes; not read", qPrintable(m_path), kMaxFileBytes);
        return;
    }
    m_dict = Parse(file.read(kMaxFileBytes + 1));
}

QMap<QString, QString> CIniReader::Parse(const QByteArray& bytes)
{
    QMap<QString, QString> dict;
    // A byte-order mark decides the encoding (and is dropped by the decoder); otherwise UTF-8.
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);

    QString section;
    qsizetype start = 0;
    // The <= lets a last line with no newline be parsed; the empty piece after a final newline is
    // ignored.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        start = end + 1;

        // Example: "[Main]" gives the section "Main", but "x=[y]" is also a section line and gives
        // "x=y".
        if (line.contains(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            section = line.toString();
            section.remove(QLatin1Char('['));
            section.remove(QLatin1Char(']'));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const qsizetype eq2 = line.indexOf(QLatin1Char('='), eq + 1);
        const QStringView key = line.left(eq);
        // Example: in section Main, "Title=Hello=x" stores "Hello" under "Main/Title"; a line
        // before any section is stored under "/key".
        const QStringView value = eq2 < 0 ? line.mid(eq + 1) : line.mid(eq + 1, eq2 - eq - 1);
        dict.insert(section + QLatin1Char('/') + key.toString(), value.toString());
    }
    return dict;
}
