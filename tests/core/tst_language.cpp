// The language module: its own INI line reader, the language list, selection from Config.ini,
// translation with fallback to the key, and the first-run flag.
#include <QtTest>

#include "CIniReader.h"
#include "CInitLanguage.h"
#include "ScratchTree.h"

// Each test gets a fresh ScratchTree from init with four files under Language, and cleanup calls
// CInitLanguage::Release before deleting the tree; translateBeforeSelectReturnsKey counts on the
// instance GetInstance hands out holding no selection left by an earlier test.
class TstLanguage : public QObject {
    Q_OBJECT
    ScratchTree* tree = nullptr;

    // Writes Config.ini, runs Init on the tree's bin folder, then selects through a path that
    // passes through bin/.., which is why selectAndTranslate expects the chosen file to end in
    // "/../Language/English.ini". SelectLanguage's result is ignored here, so the callers check
    // the outcome through the module's getters.
    CInitLanguage* Module(const QByteArray& config)
    {
        tree->Write(QStringLiteral("Organization/Config.ini"), config);
        CInitLanguage* lang = CInitLanguage::GetInstance();
        lang->Init(tree->Bin());
        lang->SelectLanguage(tree->Path("bin/../Organization/Config.ini"));
        return lang;
    }

private slots:
    void initTestCase()
    {
        // IsFirstRun keeps its flag in the user's configuration folder: use a scratch one.
        static QTemporaryDir home;
        // The static QTemporaryDir lives until the program ends, so the folder stays the same for
        // every test. firstRunIsRememberedUnderTheValueRead therefore expects that no earlier test
        // has called IsFirstRun.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    }
    void init()
    {
        tree = new ScratchTree;
        tree->Write(QStringLiteral("Language/English.ini"),
                    "[Info]\nLanguage=English\nAuthor=us\n[String]\nMain.Hello=Hello\nMain.Empty=\n"
                    "toolFuction.Success!=Success!\n");
        // The file name has no ".ini", yet languageList still lists it as Deutsch, while
        // readme.txt's "Text" never shows up.
        tree->Write(QStringLiteral("Language/langini"),
                    "[Info]\nLanguage=Deutsch\n[String]\nMain.Hello=Hallo\n");
        // This file has no Info/Language value, so the language list is expected to leave it out.
        tree->Write(QStringLiteral("Language/Nameless.ini"), "[Info]\nAuthor=x\n[String]\nMain.Hello=??\n");
        tree->Write(QStringLiteral("Language/readme.txt"), "[Info]\nLanguage=Text\n");
    }
    void cleanup()
    {
        CInitLanguage::Release();
        delete tree;
    }

    void readerRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Keys are "section/name". Traced through the rows: "[open]" on a line makes that line a
        // section with its brackets removed, so X is found under "Door=open/X". "x]y[z" gives the
        // section "xyz". A line before any section is found under "/k".
        QTest::newRow("second = cuts the text") << QByteArray("[String]\nA=B=C\n") << "String/A"
                                                << "B";
        QTest::newRow("bracket line is a section")
            << QByteArray("[String]\nDoor=[open]\nX=1\n") << "Door=open/X"
            << "1";
        QTest::newRow("no comments") << QByteArray("[String]\n;note=x\n") << "String/;note"
                                     << "x";
        QTest::newRow("later line wins") << QByteArray("[S]\nk=1\nk=2\n") << "S/k"
                                         << "2";
        QTest::newRow("before any section") << QByteArray("k=v\n") << "/k"
                                            << "v";
        QTest::newRow("no trimming") << QByteArray("[S]\n k = v \n") << "S/ k "
                                     << " v ";
        QTest::newRow("CR LF line ends") << QByteArray("[S]\r\nk=v\r\n") << "S/k"
                                         << "v";
        QTest::newRow("brackets anywhere") << QByteArray("x]y[z\nk=v\n") << "xyz/k"
                                           << "v";
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF[S]\nk=\xC3\xA9t\xC3\xA9\n") << "S/k"
                                   << "été";
        QTest::newRow("UTF-8 without BOM") << QByteArray("[S]\nk=\xE4\xB8\xAD\n") << "S/k"
                                           << "中";
        QTest::newRow("last line without line end") << QByteArray("[S]\nk=v") << "S/k"
                                                    << "v";
    }
    void readerRules()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, value);
        tree->Write(QStringLiteral("t.ini"), file);
        const CIniReader reader(tree->Path("t.ini"));
        // Each row writes its bytes to t.ini and compares exactly what Value returns, so blanks
        // and the cut at a second "=" count too.
        QCOMPARE(reader.Value(key), value);
    }

    void readerUtf16WithBom()
    {
        QString text = QStringLiteral("[S]\nk=中文\n");
        // FF FE and then the QString's own two-byte code units, so "中文" only comes back if the
        // reader decodes UTF-16 according to the BOM.
        QByteArray bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        tree->Write(QStringLiteral("u.ini"), bytes);
        QCOMPARE(CIniReader(tree->Path("u.ini")).Value("S/k"), QStringLiteral("中文"));
    }

    void readerMissingFileAndLookupDoesNotInsert()
    {
        const CIniReader none(tree->Path("missing.ini"));
        // A missing file and an empty path both give an empty reader rather than failing. Asking
        // for an absent key returns empty and leaves Count at 1, which shows that a lookup adds
        // nothing.
        QCOMPARE(none.Count(), 0);
        const CIniReader empty{QString()};
        QCOMPARE(empty.Count(), 0);
        tree->Write(QStringLiteral("t.ini"), "[S]\nk=v\n");
        const CIniReader r(tree->Path("t.ini"));
        QVERIFY(r.Value("S/other").isEmpty());
        QCOMPARE(r.Count(), 1);
    }

    void languageList()
    {
        CInitLanguage* lang = CInitLanguage::GetInstance();
        // Init alone fills the list but selects nothing, so the language file stays empty. Index 5
        // is past the two entries and gives an empty string.
        lang->Init(tree->Bin());
        QStringList names;
        for (const LanguageEntry& e : lang->GetLanguages())
            names << e.name;
        names.sort();
        QCOMPARE(names, (QStringList{"Deutsch", "English"})); // "langini" counts, no name: skipped
        QCOMPARE(lang->GetLanguageFileAt(5), QString());
        QVERIFY(lang->GetLanguageFile().isEmpty());
    }

    void selectAndTranslate()
    {
        CInitLanguage* lang = Module("[System]\nLanguage=English\n");
        QVERIFY(lang->GetLanguageFile().endsWith("/../Language/English.ini"));
        QCOMPARE(lang->GetLanguageFilePath(), lang->GetLanguageFile());
        QCOMPARE(lang->Translate("Main.Hello"), QString("Hello"));
        // Main.Empty exists but its text is empty, so it is treated the same as a missing key.
        QCOMPARE(lang->Translate("Main.Empty"), QString("Main.Empty"));     // empty text: the key
        QCOMPARE(lang->Translate("Main.Missing"), QString("Main.Missing")); // missing: the key
        QCOMPARE(lang->GetLanguageName(), QString("English"));
        // English maps to en_US, which is the same locale locales_data expects for any name it
        // does not list.
        QCOMPARE(lang->GetLocale(), QLocale(QLocale::English, QLocale::UnitedStates));
        const int index = lang->GetLanguageIndex();
        QCOMPARE(lang->GetLanguages()[index].name, QString("English"));
    }

    // A language file holding a serialised value (whose lengths would make the settings reader ask
    // for gigabytes) is not offered; the others are.
    void damagedLanguageFileIsNotOffered()
    {
        // Only the Author value is damaged and Language=Damaged can still be read, yet no entry
        // appears, so the whole file is left out, not just the one field.
        tree->Write(QStringLiteral("Language/Damaged.ini"),
                    "[Info]\nLanguage=Damaged\nAuthor=@Variant(\\0\\0\\0\\tem\\0\\0\\x4\\0x)\n[String]\nMain."
                    "Hello=x\n");
        CInitLanguage* lang = CInitLanguage::GetInstance();
        lang->Init(tree->Bin());
        QStringList names;
        for (const LanguageEntry& e : lang->GetLanguages())
            names << e.name;
        names.sort();
        QCOMPARE(names, (QStringList{"Deutsch", "English"}));
    }

    void translateBeforeSelectReturnsKey()
    {
        CInitLanguage* lang = CInitLanguage::GetInstance();
        // Neither Init nor a selection has run, so the key comes back even though English.ini has
        // a text for it.
        QCOMPARE(lang->Translate("toolFuction.Success!"), QString("toolFuction.Success!"));
    }

    void selectionIsCaseSensitiveAndKeepsEarlier()
    {
        // No file is named "english": as any language without a file, it falls back to English.
        CInitLanguage* lang = Module("[System]\nLanguage=english\n");
        QVERIFY(lang->GetLanguageFile().endsWith("/../Language/English.ini"));
        QCOMPARE(lang->Translate("Main.Hello"), QString("Hello"));
        QCOMPARE(lang->GetLanguages()[lang->GetLanguageIndex()].name, QString("English"));

        tree->Write(QStringLiteral("Organization/Config.ini"), "[System]\nLanguage=Deutsch\n");
        QVERIFY(lang->SelectLanguage(tree->Path("Organization/Config.ini")));
        QCOMPARE(lang->Translate("Main.Hello"), QString("Hallo"));
        // A later failed selection keeps the dictionary in force.
        tree->Write(QStringLiteral("Organization/Config.ini"), "[Basic]\nInit=0\n");
        // This Config.ini names no language, yet SelectLanguage still returns true, and Deutsch
        // remains in use.
        QVERIFY(lang->SelectLanguage(tree->Path("Organization/Config.ini")));
        QCOMPARE(lang->Translate("Main.Hello"), QString("Hallo"));
    }

    void locales_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Chinese") << "Chinese" << QLocale(QLocale::Chinese, QLocale::China);
        QTest::newRow("TradChinese") << "TradChinese" << QLocale(QLocale::Chinese, QLocale::Taiwan);
        QTest::newRow("FRANCAIS") << "FRANCAIS" << QLocale(QLocale::French, QLocale::France);
        QTest::newRow("Polan") << "Polan" << QLocale(QLocale::Polish, QLocale::Poland);
        QTest::newRow("Russian") << "Russian" << QLocale(QLocale::Russian, QLocale::Russia);
        QTest::newRow("Spanish") << "Spanish" << QLocale(QLocale::Spanish, QLocale::Spain);
        QTest::newRow("other") << "Klingon" << QLocale(QLocale::English, QLocale::UnitedStates);
    }
    void locales()
    {
        QFETCH(QString, name);
        QFETCH(QLocale, locale);
        // Only SetLanguageName is called, so GetLocale depends on the name alone, matched as
        // written ("FRANCAIS", "Polan").
        CInitLanguage::GetInstance()->SetLanguageName(name);
        QCOMPARE(CInitLanguage::GetInstance()->GetLocale(), locale);
    }

    void firstRunIsRememberedUnderTheValueRead()
    {
        // The first call in a fresh configuration folder reports a first run, and every call after
        // it reports none.
        QVERIFY(CInitLanguage::IsFirstRun());
        QVERIFY(!CInitLanguage::IsFirstRun());
        QVERIFY(!CInitLanguage::IsFirstRun());
    }
};

QTEST_MAIN(TstLanguage)
#include "tst_language.moc"
