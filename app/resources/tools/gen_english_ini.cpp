// Build-time generator of Language/English.ini: collects every text key the code passes literally
// to Translate(...) (the program's lookup) or LangText(...) (the video-window library's), or marks
// with TEXT_KEY(...), in each form SourceKeys::LookedUpKeys reads, and writes "key=English text", the
// English text being the key after its first dot ("Group.English text"), or its correction
// (EnglishCorrections.h) where the key's own English reads wrong. A key the language-file reader
// could not hold (with "=", both brackets or a line break) is reported and left out.
//
// gen_english_ini <output file> <source folder>...
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <cstdio>

#include "EnglishCorrections.h"
#include "SourceKeys.h"

namespace {

// The English text of a key: its correction, else the text after its first dot.
QString EnglishText(const QString& key)
{
    static const QHash<QString, QString> corrected = [] {
        QHash<QString, QString> table;
        for (const EnglishCorrection& c : kEnglishCorrections)
            table.insert(QString::fromUtf8(c.key), QString::fromUtf8(c.text));
        return table;
    }();
    const auto it = corrected.constFind(key);
    if (it != corrected.constEnd())
        return *it;
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    return dot < 0 ? key : key.mid(dot + 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: gen_english_ini <output> <source folder>...\n");
        return 2;
    }
    QSet<QString> keys;
    for (int i = 2; i < args.size(); ++i) {
        QDirIterator it(args[i], {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = SourceKeys::StripComments(QString::fromUtf8(file.readAll()));
            for (const SourceKeys::KeyAt& found : SourceKeys::LookedUpKeys(text)) {
                const QString& key = found.key;
                const bool unfit = key.contains(QLatin1Char('=')) || key.contains(QLatin1Char('\n')) ||
                                   key.contains(QLatin1Char('\r')) ||
                                   (key.contains(QLatin1Char('[')) && key.contains(QLatin1Char(']')));
                if (unfit) {
                    std::fprintf(stderr,
                                 "gen_english_ini: %s: key \"%s\" cannot be stored in a language file\n",
                                 qPrintable(file.fileName()), qPrintable(key));
                    continue;
                }
                keys.insert(key);
            }
        }
    }
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();

    QByteArray out = "[Info]\nLanguage=English\nAuthor=Zorvik\n[String]\n";
    for (const QString& key : sorted) {
        out += (key + QLatin1Char('=') + EnglishText(key) + QLatin1Char('\n')).toUtf8();
    }
    // Leave an unchanged file alone, so nothing that depends on it rebuilds.
    QFile current(args[1]);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == out)
        return 0;
    current.close();
    QSaveFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "gen_english_ini: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
