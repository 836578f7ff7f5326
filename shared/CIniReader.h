#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

// The program's own reader of language files (INI-like text), shared with the video-window library.
// Rules, which the shipped files must respect:
//  - a line containing both "[" and "]" anywhere is a section line: the section becomes the line with
//    every bracket removed (nothing trimmed);
//  - otherwise a line with "=" gives key = text before the first "=", value = text between the first
//    and the second "=" (the rest is dropped), stored under "section/key"; a later line wins;
//  - every other line is ignored; there are no comments and no trimming.
// The text is UTF-8 unless it starts with a byte-order mark, which then decides the encoding.
//
// Threads: built and filled on one thread; afterwards Value() may be called from any thread as long
// as nobody calls SetValue().
class CIniReader {
public:
    // Files above this size are refused (left empty): a language file is a few hundred KiB.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    // Stores the path and loads the file at once. An empty path, or a file that cannot be read or
    // is too large, leaves the dictionary empty.
    explicit CIniReader(const QString& path);

    // The text stored under the full key ("section/key"), or an empty text. Never changes the
    // dictionary.
    QString Value(const QString& fullKey) const;
    void SetValue(const QString& fullKey, const QString& value);

    const QString& Path() const { return m_path; }
    int Count() const { return m_dict.size(); }

    // The parsing rules above, on raw bytes (used by Load and by the fuzz target).
    static QMap<QString, QString> Parse(const QByteArray& bytes);

private:
    void Load();

    QString m_path;
    QMap<QString, QString> m_dict;
};
