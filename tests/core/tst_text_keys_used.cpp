// Every text key the tests looked up at run time (recorded by TextKeyRecord.h while they ran, whatever
// the form of the call: a literal, a table entry, a "?:" choice, a key put together) has a text in the
// built Language/English.ini and in Language/Chinese.ini, so neither an English nor a Chinese user ever
// reads a key (a file path or a text translated already, which notices look up too, is no key). Runs after
// the other tests (ctest fixture text_keys); with no record it has nothing to check and says so.
#include "TestPaths.h"
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QtTest>

#include "CIniReader.h"

namespace {
const QString kDist = (TestPaths::BinDir() + QStringLiteral("/.."));
const QString kRecord = QStringLiteral(TEXT_KEY_RECORD);

// The keys of every record file, each with the programs that looked it up ("tst_x-123.keys" gives
// "tst_x"). A last line without its line end is still being written and is left out.
QMap<QString, QStringList> RecordedKeys()
{
    QMap<QString, QStringList> keys;
    const QDir folder(kRecord);
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*.keys")}, QDir::Files)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString program = info.completeBaseName();
        program.truncate(program.lastIndexOf(QLatin1Char('-')));
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeLast(); // the text after the last line end
        for (const QByteArray& line : std::as_const(lines)) {
            QStringList& programs = keys[QString::fromUtf8(line)];
            if (!programs.contains(program))
                programs << program;
        }
    }
    return keys;
}

// The texts of a language file: what a lookup of a text already translated finds (none).
QSet<QString> TextsOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QMap<QString, QString> entries = CIniReader::Parse(file.readAll());
    return QSet<QString>(entries.begin(), entries.end());
}

} // namespace

class TstTextKeysUsed : public QObject {
    Q_OBJECT
private slots:
    void everyKeyLookedUpHasItsTexts()
    {
        const QMap<QString, QStringList> keys = RecordedKeys();
        if (keys.isEmpty())
            QSKIP("no test recorded a text key (run with the other tests)");
        const CIniReader english(kDist + QStringLiteral("/Language/English.ini"));
        const CIniReader chinese(kDist + QStringLiteral("/Language/Chinese.ini"));
        QVERIFY(!english.Value(QStringLiteral("String/Main.Live View")).isEmpty());
        QVERIFY(!chinese.Value(QStringLiteral("String/Main.Live View")).isEmpty());
        // Notices go through the lookup whatever they hold: a file path (a snapshot written) or a text
        // translated already is shown as it stands and is no key.
        const QSet<QString> texts = TextsOf(kDist + QStringLiteral("/Language/English.ini")) +
                                    TextsOf(kDist + QStringLiteral("/Language/Chinese.ini"));
        QStringList missing;
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
            if (QDir::isAbsolutePath(it.key()) || texts.contains(it.key()))
                continue;
            const QString full = QStringLiteral("String/") + it.key();
            QStringList files;
            if (english.Value(full).isEmpty())
                files << QStringLiteral("English");
            if (chinese.Value(full).isEmpty())
                files << QStringLiteral("Chinese");
            if (!files.isEmpty())
                missing << QStringLiteral("\"%1\" (no %2 text; looked up by %3)")
                               .arg(it.key(), files.join(QLatin1Char('/')),
                                    it.value().join(QLatin1String(", ")));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 keys looked up have no text:\n")
                                                   .arg(missing.size())
                                                   .arg(keys.size()) +
                                               missing.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TstTextKeysUsed)
#include "tst_text_keys_used.moc"
