// The save of the system configuration without its dialog: the keys in their order and value forms,
// what the controls show for the context's settings, the in-memory settings, the start-with-the-session
// entry, the restart wish and the write failures.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "SystemConfigFixture.h"
#include "SystemConfigRules.h"

using namespace SystemConfigRules;

class SystemConfigRulesTest : public QObject {
    Q_OBJECT
private slots:
    void keysInTheirOrderAndForms();
    void replayTimeBothWays();
    void controlsShowTheContext_data();
    void controlsShowTheContext();
    void saveWritesFileAndMemoryAndKeepsOtherKeys();
    void restartedProgramFindsEverySavedValue();
    void savingTwiceLeavesTheSameFile();
    void autostartFollowsTheCheckBoxOnEverySave();
    void restartIsWantedForLanguageOrSkin_data();
    void restartIsWantedForLanguageOrSkin();
    void failedWritesAreReported();
    void pathsLeftAsTheyWereKeepTheirForm();
    void treeSoundsFollowTheLanguage();
};

// Pins the exact sequence ConfigEntries returns, so the order in which keys are written is part of
// what is tested, along with the text form of each value.
void SystemConfigRulesTest::keysInTheirOrderAndForms()
{
    SystemConfigValues v = SampleValues();
    // A start page of -1 is written unchanged as "-1", not clamped to a valid page.
    v.initPage = -1;    // the start-page list without a selection
    // A pictureType of -1 is written as "1", while the choice 0 is written as "0" in the second
    // half of this test.
    v.pictureType = -1; // neither picture button: BMP
    // A recordType of -1 is written as "2", while the choice 1 is written as "1" below.
    v.recordType = -1;  // no record button: MP4
    v.replayIndex = 3;
    // The hour is written without a leading zero and the minutes with two digits, so 9:07 becomes
    // "9:07".
    v.checkTime = QTime(9, 7);
    // The list goes from Alarm_Analyze at sounds[8] straight to Alarm_Sys at sounds[10]. Sound
    // entry 9 has no key, and saveWritesFileAndMemoryAndKeepsOtherKeys checks that it lives only
    // in the context. ReplayTime "15" comes from replayIndex 3 through the minutes table in
    // replayTimeBothWays. The password keeps its '#', ';', '=' and ',' as they are in the entry
    // list.
    const QList<QPair<QString, QString>> expected = {
        {"Basic/Init", "-1"},
        {"Basic/AutoPower", "true"},
        {"Login/AutoLogin", "true"},
        {"Basic/StartRecordPlan", "true"},
        {"Basic/RecoverPreview", "true"},
        {"Basic/ReplayTime", "15"},
        {"Alarm/PopDialog", "true"},
        {"Alarm/PopEmap", "true"},
        {"Alarm/AcceptAll", "true"},
        {"Alarm/EventDialog", "true"},
        {"Alarm/Alarm_Alarm", v.sounds[0]},
        {"Alarm/Alarm_Motion", v.sounds[1]},
        {"Alarm/Alarm_Shelter", v.sounds[2]},
        {"Alarm/Alarm_Lost", v.sounds[3]},
        {"Alarm/Alarm_DiskFul", v.sounds[4]},
        {"Alarm/Alarm_DiskError", v.sounds[5]},
        {"Alarm/Alarm_SoundDetect", v.sounds[6]},
        {"Alarm/Alarm_Disconnect", v.sounds[7]},
        {"Alarm/Alarm_Analyze", v.sounds[8]},
        {"Alarm/Alarm_Sys", v.sounds[10]},
        {"Device/AutoFill", "true"},
        {"Device/Port", "8000"},
        {"Device/UserName", v.userName},
        {"Device/PassWord", "p#a;s=s,w"},
        {"System/isCheck", "true"},
        {"System/CheckDate", "6"},
        {"System/CheckTime", "9:07"},
        {"System/Language", "Deutsch"},
        {"System/Maxtype", "true"},
        {"Storage/PicturePath", v.picturePath},
        {"Storage/HandleRecordPath", "/data/manual"},
        {"Storage/RemoteRecordPath", "/data/remote"},
        {"Storage/BackupRecordPath", "/data/timed"},
        {"Storage/Picture", "1"},
        {"Storage/Record", "2"},
        {"Storage/MiniLimitSpace", "42"},
        {"Storage/HandlePackInterval", "33"},
        {"Storage/TimePackInterval", "120"},
        {"Storage/isCover", "true"},
        {"Logs/AlarmLogSaveTime", "7"},
        {"Logs/SystemLogSaveTime", "99"},
        {"style/style", "2"},
    };
    // QCOMPARE on the whole list reports the first differing pair, so a reordered key fails here
    // even when every value is right.
    QCOMPARE(ConfigEntries(v), expected);

    // The off forms and the other choices of the exclusive buttons.
    SystemConfigValues off;
    // Starting from default-constructed values gives every check box its "false" form; only the
    // two exclusive button groups are set to their other choices.
    off.pictureType = 0;
    off.recordType = 1;
    const auto entries = ConfigEntries(off);
    // Returns "<absent>" for a missing key, so a key that was dropped fails with a readable value
    // instead of matching an empty expected string.
    auto value = [&](const char* key) {
        for (const auto& e : entries) {
            if (e.first == QLatin1String(key))
                return e.second;
        }
        return QStringLiteral("<absent>");
    };
    QCOMPARE(value("Basic/StartRecordPlan"), QStringLiteral("false"));
    QCOMPARE(value("System/Maxtype"), QStringLiteral("false"));
    QCOMPARE(value("Storage/Picture"), QStringLiteral("0"));
    QCOMPARE(value("Storage/Record"), QStringLiteral("1"));
    // The default replay choice is written as one minute, the first entry of the minutes table.
    QCOMPARE(value("Basic/ReplayTime"), QStringLiteral("1"));
    QCOMPARE(value("System/CheckTime"), QStringLiteral("0:00"));
    // With no skin chosen, "1" is written, the same value an unknown stored skin is shown as in
    // controlsShowTheContext.
    QCOMPARE(value("style/style"), QStringLiteral("1"));
}

void SystemConfigRulesTest::replayTimeBothWays()
{
    // Index i of this array is the minute count for replay choice i.
    const int minutes[] = {1, 5, 10, 15, 30, 60};
    for (int i = 0; i < kReplayChoices; ++i) {
        QCOMPARE(ReplayMinutes(i), minutes[i]);
        // The two mappings are inverses on every listed choice: ReplayIndex(ReplayMinutes(i))
        // gives back i.
        QCOMPARE(ReplayIndex(minutes[i]), i);
    }
    // A stored value maps to the largest choice not above it, and anything below 1 maps to choice
    // 0. For example, 14 falls between 10 and 15 and gives index 2, 4 gives 0, and 61 and INT_MAX
    // give 5.
    const QList<QPair<int, int>> stored = {{-3, 0}, {0, 0},  {4, 0},  {7, 1},   {9, 1},      {14, 2},
                                           {29, 3}, {59, 4}, {61, 5}, {100, 5}, {INT_MAX, 5}};
    for (const auto& [value, index] : stored)
        QVERIFY2(ReplayIndex(value) == index, qPrintable(QString::number(value)));
}

void SystemConfigRulesTest::controlsShowTheContext_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    // Each row gives the ini text, the name of the field it affects and the text that field should
    // show.
    auto row = [](const char* name, const char* ini, const char* field, const char* shown) {
        QTest::newRow(name) << QByteArray(ini) << QString(field) << QString(shown);
    };
    row("start page 2", "[Basic]\nInit=2\n", "init", "2");
    // Init=2 is shown as stored while 5 selects no page, so pages beyond the list's range fall
    // back to -1.
    row("start page 5 selects none", "[Basic]\nInit=5\n", "init", "-1");
    row("start page -1 selects none", "[Basic]\nInit=-1\n", "init", "-1");
    row("replay 7", "[Basic]\nReplayTime=7\n", "replay", "1");
    row("replay 0", "[Basic]\nReplayTime=0\n", "replay", "0");
    row("replay 100", "[Basic]\nReplayTime=100\n", "replay", "5");
    // A check day of 9 is shown as 0, "every day"; 7 is still a valid day.
    row("check day 9 shows every day", "[System]\nCheckDate=9\n", "day", "0");
    row("check day 7", "[System]\nCheckDate=7\n", "day", "7");
    row("check time one-digit hour", "[System]\nCheckTime=7:05\n", "time", "7:05");
    // A two-digit hour is shown without its leading zero, the same form as written on save.
    row("check time two-digit hour", "[System]\nCheckTime=09:30\n", "time", "9:30");
    // Text that does not read as a time shows as 0:00.
    row("check time unreadable", "[System]\nCheckTime=noon\n", "time", "0:00");
    row("picture BMP", "[Storage]\nPicture=1\n", "picture", "1");
    row("picture unknown checks neither", "[Storage]\nPicture=3\n", "picture", "-1");
    row("record AVI", "[Storage]\nRecord=1\n", "record", "1");
    row("record unknown checks none", "[Storage]\nRecord=7\n", "record", "-1");
    // Storage and log numbers out of range are held at the nearest limit: 150 becomes 99, 999
    // becomes 120, and -4 becomes 0.
    row("space held in range", "[Storage]\nMiniLimitSpace=150\n", "space", "99");
    row("interval held in range", "[Storage]\nTimePackInterval=999\n", "interval", "120");
    row("log days held in range", "[Logs]\nAlarmLogSaveTime=-4\n", "logdays", "0");
    row("light skin", "[style]\nstyle=2\n", "skin", "2");
    row("unknown skin shows dark", "[style]\nstyle=9\n", "skin", "1");
}

void SystemConfigRulesTest::controlsShowTheContext()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    // The fixture writes the row's ini text as Config.ini and loads a context from it.
    SystemConfigFixture f(config);
    // The skin comes from the saved file through SavedSkin rather than from the context.
    const SystemConfigValues v = ValuesFromContext(*f.context, SavedSkin(f.ConfigPath()));
    // Every field is turned into text, so a single "shown" column serves numbers and the time
    // alike.
    const QMap<QString, QString> fields = {
        {"init", QString::number(v.initPage)},        {"replay", QString::number(v.replayIndex)},
        {"day", QString::number(v.checkDate)},        {"time", CheckTimeText(v.checkTime)},
        {"picture", QString::number(v.pictureType)},  {"record", QString::number(v.recordType)},
        {"space", QString::number(v.minLimitSpace)},  {"interval", QString::number(v.timePackInterval)},
        {"logdays", QString::number(v.alarmLogDays)}, {"skin", QString::number(v.skin)},
    };
    // A field name missing from the map yields an empty string, which fails against every expected
    // value.
    QCOMPARE(fields.value(field), shown);
}

void SystemConfigRulesTest::saveWritesFileAndMemoryAndKeepsOtherKeys()
{
    SystemConfigFixture f;
    const SystemConfigValues v = SampleValues();
    // The message joins both error strings, so either failure shows its reason.
    const SaveOutcome out = SaveSystemConfig(v, *f.context, &f.autostart);
    QVERIFY2(out.Ok(), qPrintable(out.configError + out.autostartError));

    // Each key and value that ConfigEntries lists is read back from the written file.
    for (const auto& [key, value] : ConfigEntries(v))
        QVERIFY2(f.ConfigValue(key) == value, qPrintable(key));
    // Sound entry 9 is not written to the file.
    QVERIFY(!f.ConfigValue("Alarm/Alarm_9").size());
    // Keys the configuration does not own are as they were.
    QCOMPARE(f.ConfigValue("Login/User"), QStringLiteral("admin"));
    QCOMPARE(f.ConfigValue("Login/Password"), QStringLiteral("c2VjcmV0"));
    QCOMPARE(f.ConfigValue("P2P/p2p"), QStringLiteral("3"));
    QCOMPARE(f.ConfigValue("pellox/ServerIP"), QStringLiteral("10.1.2.3"));

    // The running program sees the new values at once, sound entry 9 included.
    CAppContext* c = f.context;
    // The context is updated in the same call, with no reload.
    QCOMPARE(c->nInitPage.load(), 2);
    // nReplayTime holds 30, a value from the minutes table rather than a list index.
    QCOMPARE(c->nReplayTime.load(), 30);
    QCOMPARE(c->strDevPort, QStringLiteral("8000"));
    QCOMPARE(c->strDevUserName, v.userName);
    QCOMPARE(c->strDevPassWord, v.password);
    QCOMPARE(c->strAlarmSound[5], v.sounds[5]);
    // Entry 9 reaches the context even though it has no key in the file.
    QCOMPARE(c->strAlarmSound[9], v.sounds[9]);
    QCOMPARE(c->strCheckTime, QStringLiteral("7:05"));
    QCOMPARE(c->strLanguage, QStringLiteral("Deutsch"));
    QCOMPARE(c->GetStorageFolders().picture, v.picturePath);
    QCOMPARE(c->GetStorageFolders().backupRecord, v.backupRecordPath);
    QCOMPARE(c->nPictureType.load(), 1);
    QCOMPARE(c->nRecordType.load(), 1);
    QCOMPARE(c->nTimePackInterval.load(), 120);
    QCOMPARE(c->nSystemLogSaveTime.load(), 99);
    QVERIFY(c->bMaxtype && c->bEventDialog && c->bIsCover && c->bAutoFill);
}

void SystemConfigRulesTest::restartedProgramFindsEverySavedValue()
{
    SystemConfigFixture f;
    SystemConfigValues v = SampleValues();
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok());
    // Reload builds a new context from Config.ini, as a restarted program would.
    f.Reload();
    SystemConfigValues after = ValuesFromContext(*f.context, SavedSkin(f.ConfigPath()));
    // Entry 9 lives only in memory.
    QVERIFY(after.sounds[9].isEmpty());
    after.sounds[9] = v.sounds[9];
    // Comparing the entry lists first gives a key-level difference before operator== checks the
    // whole struct.
    QCOMPARE(ConfigEntries(after), ConfigEntries(v));
    QVERIFY(after == v);

    // Unchecking a box and saving writes "false" and reads back unchecked.
    v.startRecordPlan = false;
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok());
    QCOMPARE(f.ConfigValue("Basic/StartRecordPlan"), QStringLiteral("false"));
    // A skin of 1 is passed directly here, since only startRecordPlan is checked.
    QVERIFY(!ValuesFromContext(*f.Reload(), 1).startRecordPlan);
}

void SystemConfigRulesTest::savingTwiceLeavesTheSameFile()
{
    SystemConfigFixture f;
    const SystemConfigValues v = SampleValues();
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok());
    QFile file(f.ConfigPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The second save of the same values yields a byte-identical file, so both key order and value
    // forms are stable from one save to the next.
    QCOMPARE(file.readAll(), first);
    // The fake autostart ends enabled, so the sample values have the start-with-session box
    // checked.
    QVERIFY(f.autostart.enabled);
}

void SystemConfigRulesTest::autostartFollowsTheCheckBoxOnEverySave()
{
    SystemConfigFixture f;
    SystemConfigValues v;
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok()); // off with no entry: nothing to remove
    v.autoPower = true;
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok());
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok());
    v.autoPower = false;
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok());
    // Every save calls the autostart once with the box's state: the first save calls it with "off"
    // even though no entry exists, and two saves in a row with "on" both call it.
    QCOMPARE(f.autostart.calls, (QList<bool>{false, true, true, false}));
    QVERIFY(!f.autostart.enabled);

    // Through a real session folder: the entry exists exactly while the box is checked.
    QTemporaryDir xdg;
    // Takes the program path and the autostart folder; here the folder lies in a temporary
    // directory, so the real session is never touched.
    XdgAutostartEntry entry(QStringLiteral("/opt/zorvik/bin/Zorvik"),
                            xdg.filePath(QStringLiteral("autostart")));
    v.autoPower = true;
    QVERIFY(SaveSystemConfig(v, *f.context, &entry).Ok());
    QVERIFY(QFile::exists(entry.EntryPath()));
    v.autoPower = false;
    QVERIFY(SaveSystemConfig(v, *f.context, &entry).Ok());
    QVERIFY(!QFile::exists(entry.EntryPath()));
}

void SystemConfigRulesTest::restartIsWantedForLanguageOrSkin_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("skin");
    QTest::addColumn<bool>("restart");
    QTest::newRow("nothing changed") << "English" << 1 << false;
    QTest::newRow("language") << "Deutsch" << 1 << true;
    QTest::newRow("skin") << "English" << 2 << true;
    QTest::newRow("both") << "Deutsch" << 2 << true;
}

void SystemConfigRulesTest::restartIsWantedForLanguageOrSkin()
{
    QFETCH(QString, language);
    QFETCH(int, skin);
    QFETCH(bool, restart);
    SystemConfigFixture f;
    // The default fixture starts with English and skin 1, which the rows change from.
    SystemConfigValues v = ValuesFromContext(*f.context, SavedSkin(f.ConfigPath()));
    QCOMPARE(v.language, QStringLiteral("English"));
    v.language = language;
    v.skin = skin;
    // A restart is wanted when either the language or the skin differs from what was saved before.
    QCOMPARE(SaveSystemConfig(v, *f.context, &f.autostart).restartWanted, restart);
    // Declined: the next save of the same choice does not ask again.
    QVERIFY(!SaveSystemConfig(v, *f.context, &f.autostart).restartWanted);
}

void SystemConfigRulesTest::failedWritesAreReported()
{
    const SystemConfigValues v = SampleValues();
    {
        SystemConfigFixture f;
        // Config.ini cannot be replaced: a folder stands where the file goes.
        QVERIFY(QFile::remove(f.ConfigPath()));
        // With a directory at the file's path, the config cannot be written.
        QVERIFY(QDir().mkpath(f.ConfigPath()));
        const SaveOutcome out = SaveSystemConfig(v, *f.context, &f.autostart);
        QVERIFY(!out.configWritten);
        QVERIFY(!out.Ok());
        QVERIFY2(out.configError.contains(QStringLiteral("Config.ini")), qPrintable(out.configError));
        // The file holds nothing new, so a restart would show the old language: none is wanted.
        QVERIFY(!out.restartWanted);
        // The running program still works with what the user chose.
        QCOMPARE(f.context->strDevPort, v.port);
        // The autostart write goes ahead even though the config write failed.
        QVERIFY(out.autostartWritten);
    }

    SystemConfigFixture g;
    // The fail flag makes the fake report failure with the message checked below.
    g.autostart.fail = true;
    SaveOutcome out = SaveSystemConfig(v, *g.context, &g.autostart);
    // The config file is still written when only the autostart fails.
    QVERIFY(out.configWritten);
    QVERIFY(!out.autostartWritten);
    QVERIFY(!out.Ok());
    QCOMPARE(out.autostartError, QStringLiteral("autostart folder is read-only"));

    // A null autostart counts as a failure with its own error text, not as a skipped step.
    out = SaveSystemConfig(v, *g.context, nullptr);
    QVERIFY(!out.Ok());
    QVERIFY(!out.autostartError.isEmpty());
}

// Config.ini may name the tree's own folders and sounds relative to the program's folder (the demo
// tree does, so a copy of it uses its own): the controls show them resolved, and a save keeps the
// stored form of every path the operator left as it was; a changed path is written as chosen.
void SystemConfigRulesTest::pathsLeftAsTheyWereKeepTheirForm()
{
    // kForeignKeys keeps the keys a save must preserve; the storage and sound paths follow them
    // relative to the program's folder.
    SystemConfigFixture f(kForeignKeys +
                          "[System]\nLanguage=English\n[Storage]\n"
                          "PicturePath=../Organization/Picture\nHandleRecordPath=../Organization/Manual\n"
                          "[Alarm]\nAlarm_Motion=../sound/en/motion detect.wav\n");
    SystemConfigValues v = ValuesFromContext(*f.context, SavedSkin(f.ConfigPath()));
    // The context and values hold the resolved path under the tree, not the relative text.
    QCOMPARE(v.picturePath, f.tree.Path(QStringLiteral("Organization/Picture")));
    QCOMPARE(v.sounds[1], f.tree.Path(QStringLiteral("sound/en/motion detect.wav")));
    v.handleRecordPath = QStringLiteral("/records/manual");
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok());
    // This path, left unchanged, is written back in its relative stored form.
    QCOMPARE(f.ConfigValue("Storage/PicturePath"), QStringLiteral("../Organization/Picture"));
    QCOMPARE(f.ConfigValue("Alarm/Alarm_Motion"), QStringLiteral("../sound/en/motion detect.wav"));
    // The changed path is written exactly as chosen.
    QCOMPARE(f.ConfigValue("Storage/HandleRecordPath"), QStringLiteral("/records/manual"));
    // The program reads them back as it showed them.
    QCOMPARE(f.Reload()->GetStorageFolders().picture, f.tree.Path(QStringLiteral("Organization/Picture")));
}

// A change of language moves the alarm sounds of the tree's old language folder to the new one's,
// written relative as the first run writes them; a sound the new folder lacks and the operator's own
// sound stay.
void SystemConfigRulesTest::treeSoundsFollowTheLanguage()
{
    SystemConfigFixture f(kForeignKeys + "[System]\nLanguage=English\n[Alarm]\n"
                                         "Alarm_Motion=../sound/en/motion detect.wav\n"
                                         "Alarm_Analyze=../sound/en/analyze.wav\nAlarm_Lost=/own/lost.wav\n");
    // Only the motion sound exists in both language folders; analyze exists only under en.
    for (const char* file :
         {"sound/en/motion detect.wav", "sound/zh_cn/motion detect.wav", "sound/en/analyze.wav"})
        f.tree.Write(QLatin1String(file), "RIFF");
    SystemConfigValues v = ValuesFromContext(*f.context, SavedSkin(f.ConfigPath()));
    v.language = QStringLiteral("Chinese");
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok());
    // Chinese maps to the zh_cn folder, and the moved sound is written relative, like the other
    // tree paths.
    QCOMPARE(f.ConfigValue("Alarm/Alarm_Motion"), QStringLiteral("../sound/zh_cn/motion detect.wav"));
    // The context gets the resolved form of the same file.
    QCOMPARE(f.context->strAlarmSound[1], f.tree.Path(QStringLiteral("sound/zh_cn/motion detect.wav")));
    // There is no zh_cn file for analyze, so it stays in the old folder.
    QCOMPARE(f.ConfigValue("Alarm/Alarm_Analyze"), QStringLiteral("../sound/en/analyze.wav"));
    // An absolute path outside the tree is never moved.
    QCOMPARE(f.ConfigValue("Alarm/Alarm_Lost"), QStringLiteral("/own/lost.wav"));
    // And back.
    v = ValuesFromContext(*f.context, SavedSkin(f.ConfigPath()));
    v.language = QStringLiteral("English");
    QVERIFY(SaveSystemConfig(v, *f.context, &f.autostart).Ok());
    QCOMPARE(f.ConfigValue("Alarm/Alarm_Motion"), QStringLiteral("../sound/en/motion detect.wav"));
}

// GUILESS_MAIN runs on a QCoreApplication; no widget is created in these tests.
QTEST_GUILESS_MAIN(SystemConfigRulesTest)
#include "tst_systemconfig_rules.moc"
