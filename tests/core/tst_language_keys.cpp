// The texts a person reads in English: every text key of the program and of the video-window library
// has a text in the built Language/English.ini, the English texts carry none of the keys'
// misspellings, and the demo data folder names its first groups in English, not by their keys.
// The Simplified Chinese file beside it: a text for every key, read whole by the language-file
// reader, with the English text's placeholders and markup, and none left in English.
//
// The keys are found in the sources two ways, so that a key the generator of English.ini overlooks
// shows up: every string literal (adjacent literals joined, as the compiler joins them) that begins
// with a language group and a dot, wherever it stands (tables, initialisers, arguments), and every
// literal handed to Translate, LangText or TEXT_KEY in the forms SourceKeys::LookedUpKeys reads
// (group-less keys too). Keys chosen at run time are checked by tst_text_keys_used from what the
// tests looked up.
#include "TestPaths.h"
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include "CIniReader.h"
#include "CInitLanguage.h"
#include "EnglishCorrections.h"
#include "ScratchTree.h"
#include "SourceKeys.h"

namespace {
const QString kDist = (TestPaths::BinDir() + QStringLiteral("/.."));
const QString kSources = TestPaths::SourceDir();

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

// The groups of the keys in the built English.ini ("Device" of "Device.Add"), with kGroups.
QStringList EnglishGroups()
{
    QStringList groups;
    for (const char* g : kGroups)
        groups << QLatin1String(g);
    QFile file(kDist + QStringLiteral("/Language/English.ini"));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const qsizetype dot = line.indexOf('.');
            const qsizetype equals = line.indexOf('=');
            if (dot > 0 && (equals < 0 || dot < equals) && !line.startsWith('['))
                groups << QString::fromUtf8(line.left(dot));
        }
    }
    groups.removeDuplicates();
    return groups;
}

// Every key use in the .cpp and .h files under the given folders of the source tree.
std::vector<KeyUse> KeysInSources(const QStringList& folders)
{
    QStringList groups;
    for (const QString& g : EnglishGroups())
        groups << QRegularExpression::escape(g);
    const QRegularExpression grouped(QStringLiteral("^(?:%1)\\.\\S").arg(groups.join(QLatin1Char('|'))));
    // "Config.ini: ..." in a log line names the file, not a key of the group Config.
    const QRegularExpression fileName(QStringLiteral(R"(^\w+\.(?:ini|xml|db|qss|png|wav|keys|h|cpp)\b)"));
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
            // The keys handed to a lookup in any form it is written in (group-less keys too).
            QSet<qsizetype> looked;
            for (const SourceKeys::KeyAt& found : SourceKeys::LookedUpKeys(code)) {
                uses.push_back({found.key, Where(file, code, found.pos)});
                looked.insert(found.pos);
            }
            // Any other literal that begins with a group and a dot, wherever it stands.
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
                if (looked.contains(begin) || !grouped.match(literal).hasMatch() ||
                    fileName.match(literal).hasMatch())
                    continue;
                if (std::find(std::begin(kNotKeys), std::end(kNotKeys), literal) != std::end(kNotKeys))
                    continue;
                uses.push_back({literal, Where(file, code, begin)});
            }
        }
    }
    return uses;
}

// The lines of a language file's section String in file order, as key and text split at the first
// "=" (the whole rest of the line is the text, so a second "=" stays visible).
std::vector<std::pair<QString, QString>> StringLines(const QString& path)
{
    std::vector<std::pair<QString, QString>> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    bool inStrings = false;
    for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.contains(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            inStrings = line == QLatin1String("[String]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inStrings && equals >= 0)
            lines.emplace_back(line.left(equals), line.mid(equals + 1));
    }
    return lines;
}

// What a translation must carry over unchanged: placeholders (%1 .. %99) and markup tags, sorted.
QStringList Carried(const QString& text)
{
    static const QRegularExpression carried(QStringLiteral(R"(%\d{1,2}|<[^<>]*>)"));
    QStringList found;
    for (const auto& m : carried.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

// Words that stay as they are in any language: names of protocols, device kinds, units (sizes too) and
// products. A word here may be written in any letter case ("Ip", "cpu").
const char* const kNames[] = {"IP",   "P2P",    "DDNS", "DVR",     "NVR", "HVR", "IPC",
                              "MAC",  "SN",     "PTZ",  "CPU",     "RAM", "XML", "ID",
                              "RTSP", "Zorvik", "Quen", "Merocam", "KB",  "MB",  "GB"};

// The words of a text that are not names: runs of Latin letters of two or more, file names, the file
// patterns of a chooser's filter ("*.jpg") and placeholders left out, and words with digits ("P2P",
// "V1", "H264") taken as names.
QStringList PlainWords(const QString& text)
{
    static const QRegularExpression word(QStringLiteral(R"([A-Za-z][A-Za-z0-9]*)"));
    static const QRegularExpression fileName(
        QStringLiteral(R"([\w*]+\.(?:xml|ini|info|db|wav|png)\b|\*\.\w+)"));
    QString rest = text;
    rest.remove(fileName);
    QStringList words;
    for (const auto& m : word.globalMatch(rest)) {
        const QString w = m.captured();
        if (w.size() < 2 || std::any_of(w.begin(), w.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        const bool name = std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) {
            return w.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
        });
        if (!name)
            words << w;
    }
    return words;
}

bool HasHan(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(),
                       [](uint c) { return QChar::script(c) == QChar::Script_Han; });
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

    // The table of English corrections is what English.ini holds for its keys, and every key of it is
    // still in use (a correction of a key the code no longer has corrects nothing).
    void correctionsAreApplied()
    {
        const CIniReader english(kDist + QStringLiteral("/Language/English.ini"));
        QSet<QString> used;
        for (const KeyUse& use :
             KeysInSources({QStringLiteral("app"), QStringLiteral("shared"), QStringLiteral("videowindow")}))
            used.insert(use.key);
        QStringList wrong;
        for (const EnglishCorrection& c : kEnglishCorrections) {
            const QString key = QString::fromUtf8(c.key);
            if (!used.contains(key))
                wrong << key + QStringLiteral(": no code uses the key");
            else if (english.Value(QStringLiteral("String/") + key) != QString::fromUtf8(c.text))
                wrong << key + QStringLiteral(": English.ini has \"") +
                             english.Value(QStringLiteral("String/") + key) + QLatin1Char('"');
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

    // Words the keys misspell; the English texts spell them right. A group limits a word to the
    // texts of that group ("Rule" is the users page's misspelt "Role"). The last row: words that read
    // wrong beside the other pages' ("Sub Stream", "Alarm Input", the tile's "Event Config").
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
            {"Finsh", ""},   {"Selete", ""},   {"Forget", ""},      {"configure", ""}, {"Multiplaying", ""},
            {"Extern", ""},  {"Emap", ""},     {"Occur", ""},       {"Sensor", ""},    {"Event CFG", ""},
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
        // The event configuration's tab reads as its tile on the home page.
        const CIniReader english(kDist + QStringLiteral("/Language/English.ini"));
        QCOMPARE(english.Value(QStringLiteral("String/Main.Event CFG")),
                 english.Value(QStringLiteral("String/NewTab.Event Congfig")));
    }

    // The English texts read as words of English: none runs words together ("StartTalk", "DiskFull"),
    // and each begins with a capital, except the pieces the program puts after other text and those
    // that begin with a file name.
    void englishTextsReadAsText()
    {
        QSet<QString> pieces = {QStringLiteral("Event.records."), QStringLiteral("channels"),
                                QStringLiteral("channel"),
                                QStringLiteral("User.role and all users under this role?")};
        // The groups of settings a repaired Config.ini names within its notice's sentence.
        for (const char* group :
             {"login", "security questions", "start-up", "alarm switches", "alarm sounds", "device defaults",
              "system", "storage folders", "recording", "logs", "language", "skin"})
            pieces.insert(QStringLiteral("Main.") + QLatin1String(group));
        static const QRegularExpression joined(QStringLiteral(R"(\b[A-Za-z][a-z]+[A-Z]\w*)"));
        static const QRegularExpression fileName(QStringLiteral(R"(\w+\.(?:xml|ini|db)\b)"));
        QStringList wrong;
        for (const auto& [key, text] : StringLines(kDist + QStringLiteral("/Language/English.ini"))) {
            QString words = text;
            words.remove(fileName);
            if (const auto m = joined.match(words); m.hasMatch())
                wrong << key + QLatin1Char('=') + text + QStringLiteral("  (\"") + m.captured() +
                             QStringLiteral("\" runs words together)");
            if (!words.isEmpty() && words.at(0).isLower() && !pieces.contains(key))
                wrong << key + QLatin1Char('=') + text + QStringLiteral("  (begins in lower case)");
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

    // The Chinese file beside English.ini: every key the program uses has a text there, and the
    // reader gets each text whole (no second "=", no line it would take for a section, no key
    // given twice, where the later line would silently win).
    void chineseHasEveryKey()
    {
        const QString path = kDist + QStringLiteral("/Language/Chinese.ini");
        const QSettings info(path, QSettings::IniFormat); // as the language list reads it
        QCOMPARE(info.value(QStringLiteral("Info/Language")).toString(), QStringLiteral("Chinese"));
        const CIniReader chinese(path);
        const CIniReader english(kDist + QStringLiteral("/Language/English.ini"));
        QStringList missing;
        for (const KeyUse& use :
             KeysInSources({QStringLiteral("app"), QStringLiteral("shared"), QStringLiteral("videowindow")}))
            if (chinese.Value(QStringLiteral("String/") + use.key).isEmpty())
                missing << use.where + QStringLiteral(": \"") + use.key + QLatin1Char('"');
        for (const auto& [key, text] : StringLines(english.Path()))
            if (chinese.Value(QStringLiteral("String/") + key).isEmpty())
                missing << QStringLiteral("English.ini: \"") + key + QLatin1Char('"');
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("keys without a Chinese text:\n") + missing.join('\n')));

        QStringList unreadable;
        QSet<QString> seen;
        for (const auto& [key, text] : StringLines(path)) {
            if (text.contains(QLatin1Char('=')))
                unreadable << key + QStringLiteral(": a second \"=\" cuts the text");
            if (seen.contains(key))
                unreadable << key + QStringLiteral(": given twice");
            seen.insert(key);
        }
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        for (const QByteArray& line : raw.readAll().split('\n'))
            if (line.contains('[') && line.contains(']') && !line.startsWith('['))
                unreadable << QString::fromUtf8(line) + QStringLiteral(": read as a section line");
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join('\n')));
    }

    // Each Chinese text keeps the English text's placeholders and markup, and the blanks at its ends
    // that the program joins texts with; no text is left in English where the English one has a
    // word that is not a name.
    void chineseTextsAreTranslated()
    {
        const CIniReader chinese(kDist + QStringLiteral("/Language/Chinese.ini"));
        QStringList wrong;
        for (const auto& [key, englishText] : StringLines(kDist + QStringLiteral("/Language/English.ini"))) {
            const QString text = chinese.Value(QStringLiteral("String/") + key);
            if (text.isEmpty())
                continue; // listed by chineseHasEveryKey
            const QString line = key + QLatin1Char('=') + text;
            if (Carried(text) != Carried(englishText))
                wrong << line + QStringLiteral("  (placeholders or markup differ from \"") + englishText +
                             "\")";
            if (text.endsWith(QLatin1Char(' ')) != englishText.endsWith(QLatin1Char(' ')) ||
                text.startsWith(QLatin1Char(' ')) != englishText.startsWith(QLatin1Char(' ')))
                wrong << line + QStringLiteral("  (blanks at the ends differ from the English text)");
            const QStringList english = PlainWords(text);
            if (!english.isEmpty())
                wrong << line + QStringLiteral("  (English words: ") + english.join(QStringLiteral(", ")) +
                             QLatin1Char(')');
            else if (!PlainWords(englishText).isEmpty() && !HasHan(text))
                wrong << line + QStringLiteral("  (not translated)");
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

    // The language choice is real: a Config.ini naming Chinese selects the file by its name, and the
    // program's keys and the video-window library's read in Chinese, with the Chinese locale.
    void chineseIsSelectedByName()
    {
        ScratchTree tree;
        QVERIFY(QFile::link(kDist + QStringLiteral("/Language"), tree.Path(QStringLiteral("Language"))));
        tree.Write(QStringLiteral("Organization/Config.ini"), "[System]\nLanguage=Chinese\n");
        CInitLanguage* language = CInitLanguage::GetInstance();
        auto release = qScopeGuard([] { CInitLanguage::Release(); });
        language->Init(tree.Bin());
        QVERIFY(language->SelectLanguage(tree.Path(QStringLiteral("Organization/Config.ini"))));
        QCOMPARE(QFileInfo(language->GetLanguageFile()).fileName(), QStringLiteral("Chinese.ini"));
        QCOMPARE(language->Translate("Login.Login"), QStringLiteral("登录"));
        QCOMPARE(language->Translate("Paneron.Snapshot"), QStringLiteral("抓图"));
        QCOMPARE(language->GetLocale(), QLocale(QLocale::Chinese, QLocale::China));
        // A key no file has still falls back to itself.
        QCOMPARE(language->Translate("Main.No such key"), QStringLiteral("Main.No such key"));
        // Qt's own texts (the file chooser's "Look in:", "Directory:", "Choose") follow the language.
        QVERIFY(language->InstallQtTranslations());
        for (const char* text : {"Look in:", "Directory:", "&Choose"}) {
            const QString translated = QCoreApplication::translate("QFileDialog", text);
            QVERIFY2(translated != QLatin1String(text) && HasHan(translated), text);
        }
        CInitLanguage::Release();
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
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
        gen.start((TestPaths::BuildDir() + QStringLiteral("/" GEN_DEMO_DATA)),
                  {root.filePath(QStringLiteral("Organization"))});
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
