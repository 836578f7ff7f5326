// The texts a person reads in English: every text key of the program and of the video-window library
// has a text in the built Language/English.ini, the English texts carry none of the keys'
// misspellings, and the demo data folder names its first groups in English, not by their keys.
//
// The keys are found in the sources two ways, so that a key the generator of English.ini overlooks
// shows up: every string literal (adjacent literals joined, as the compiler joins them) that begins
// with a language group and a dot, wherever it stands (tables, initialisers, arguments), and every
// literal handed straight to Translate, LangText or TEXT_KEY (group-less keys too).
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "CIniReader.h"
#include "SourceKeys.h"

namespace {
const QString kDist = QStringLiteral(ZORVIK_BIN_DIR "/..");
const QString kSources = QStringLiteral(ZORVIK_SOURCE_DIR);

// The groups of the program's keys and the library's "Paneron".
const char* const kGroups[] = {"Config", "EventCfg", "LiveView", "Login", "Main", "MyCtrl",     "NewTab",
                               "Oper",   "Paneron",  "Playback", "Tip",   "User", "toolFuction"};

// Literals that begin like a key but are none: file names.
const char* const kNotKeys[] = {"Config.ini"};

struct KeyUse {
    QString key;
    QString where; // file:line
};

QString Where(const QString& file, const QString& text, qsizetype pos)
{
    return QStringLiteral("%1:%2")
        .arg(file.mid(kSources.size() + 1))
        .arg(text.left(pos).count(QLatin1Char('\n')) + 1);
}

// Every key use in the .cpp and .h files under the given folders of the source tree.
std::vector<KeyUse> KeysInSources(const QStringList& folders)
{
    QStringList groups;
    for (const char* g : kGroups)
        groups << QRegularExpression::escape(QLatin1String(g));
    const QRegularExpression grouped(QStringLiteral("^(?:%1)\\.\\S").arg(groups.join(QLatin1Char('|'))));
    const QRegularExpression lookup(
        QStringLiteral(R"(\b(?:Translate|LangText|TEXT_KEY)\s*\(\s*(?:QStringLiteral\s*\(\s*)?$)"));
    // "Config.ini: ..." in a log line names the file, not a key of the group Config.
    const QRegularExpression fileName(QStringLiteral(R"(^\w+\.(?:ini|xml|db)\b)"));
    std::vector<KeyUse> uses;
    for (const QString& folder : folders) {
        QDirIterator it(kSources + QLatin1Char('/') + folder,
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString code = SourceKeys::StripComments(QString::fromUtf8(f.readAll()));
            for (qsizetype i = 0; i < code.size(); ++i) {
                if (code.at(i) == QLatin1Char('\'')) { // a character literal: '"' is no string
                    i = code.indexOf(QLatin1Char('\''), i + 1 + (code.mid(i + 1, 1) == QLatin1String("\\")));
                    if (i < 0)
                        break;
                    continue;
                }
                if (code.at(i) != QLatin1Char('"'))
                    continue;
                const qsizetype begin = i;
                QString literal;
                qsizetype end = i;
                if (!SourceKeys::ReadLiteralRun(code, &end, &literal))
                    continue; // not a plain literal (the end of a raw string): read on
                i = end - 1;
                const QString before =
                    code.mid(std::max<qsizetype>(0, begin - 60), std::min<qsizetype>(begin, 60));
                const bool looked = lookup.match(before).hasMatch();
                if (literal.isEmpty() || !(looked || grouped.match(literal).hasMatch()))
                    continue;
                if (!looked && fileName.match(literal).hasMatch())
                    continue;
                if (std::find(std::begin(kNotKeys), std::end(kNotKeys), literal) != std::end(kNotKeys))
                    continue;
                uses.push_back({literal, Where(file, code, begin)});
            }
        }
    }
    return uses;
}

} // namespace

class TstLanguageKeys : public QObject {
    Q_OBJECT
private slots:
    // A key without a text shows as the key itself ("Paneron.Normal Split").
    void everyKeyHasAText()
    {
        const CIniReader english(kDist + QStringLiteral("/Language/English.ini"));
        QVERIFY(!english.Value(QStringLiteral("String/Main.Live View")).isEmpty());
        const std::vector<KeyUse> uses =
            KeysInSources({QStringLiteral("app"), QStringLiteral("shared"), QStringLiteral("videowindow")});
        // Both ways find keys: the library's and those in tables.
        const auto found = [&](const QString& key) {
            return std::any_of(uses.begin(), uses.end(), [&](const KeyUse& u) { return u.key == key; });
        };
        QVERIFY(found(QStringLiteral("Paneron.Snapshot")));
        QVERIFY(found(QStringLiteral("User.Toue&Task")));
        QVERIFY(found(QStringLiteral("DeviceGroud")));
        QStringList missing;
        for (const KeyUse& use : uses)
            if (english.Value(QStringLiteral("String/") + use.key).isEmpty())
                missing << use.where + QStringLiteral(": \"") + use.key + QLatin1Char('"');
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("keys without a text:\n") + missing.join('\n')));
    }

    // Words the keys misspell; the English texts spell them right. A group limits a word to the
    // texts of that group ("Rule" is the users page's misspelt "Role").
    void englishTextsCarryNoMisspelling()
    {
        const struct {
            const char* word;
            const char* group;
        } misspelt[] = {
            {"Groud", ""},   {"Prewset", ""},  {"Imag", ""},        {"Remake", ""},    {"Toue", ""},
            {"Fous", ""},    {"Patten", ""},   {"Cantinue", ""},    {"noy", ""},       {"Curren", ""},
            {"stoped", ""},  {"digi", ""},     {"Informasion", ""}, {"Seach", ""},     {"Configration", ""},
            {"Congfig", ""}, {"Passward", ""}, {"Strengrh", ""},    {"Comfirm", ""},   {"finsh", ""},
            {"siger", ""},   {"Coustom", ""},  {"Prive", ""},       {"btnRemote", ""}, {"UnKnown", ""},
            {"brake", ""},   {"Rule", "User"}, {"sucessfully", ""}, {"Locition", ""},  {"Opreation", ""},
        };
        QFile file(kDist + QStringLiteral("/Language/English.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList wrong;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals < 0 || line.startsWith(QLatin1Char('[')))
                continue;
            const QString key = line.left(equals);
            const QString text = line.mid(equals + 1);
            for (const auto& m : misspelt) {
                const QString group = QLatin1String(m.group);
                if (!group.isEmpty() && !key.startsWith(group + QLatin1Char('.')))
                    continue;
                const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QLatin1String(m.word)));
                if (word.match(text).hasMatch())
                    wrong << line;
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

    // The demo data folder's first device group and view group read in English.
    void demoGroupsAreNamedInEnglish()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Organization")));
        QVERIFY(QFile::link(kDist + QStringLiteral("/Language"), root.filePath(QStringLiteral("Language"))));
        QProcess gen;
        gen.start(QStringLiteral(GEN_DEMO_DATA), {root.filePath(QStringLiteral("Organization"))});
        QVERIFY(gen.waitForFinished(60000));
        QVERIFY2(gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0,
                 gen.readAllStandardError().constData());
        for (const auto& [name, group] :
             {std::pair{"data.xml", "Device Group"}, std::pair{"viewinfo.xml", "View Group"}}) {
            QFile xml(root.filePath(QStringLiteral("Organization/") + QLatin1String(name)));
            QVERIFY2(xml.open(QIODevice::ReadOnly), name);
            const QByteArray content = xml.readAll();
            QVERIFY2(content.contains(QByteArray("\"") + group + '"'), content.constData());
            QVERIFY2(!content.contains("Groud\""), content.constData());
        }
    }
};

QTEST_MAIN(TstLanguageKeys)
#include "tst_language_keys.moc"
