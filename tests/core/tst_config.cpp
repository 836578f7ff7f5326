// Config.ini reading rules (flags only for exact "true", whole-text versus leading-digit numbers,
// absent keys, re-reading) and the safe-write helper that every settings and XML writer uses.
#include <QDir>
#include <QRegularExpression>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include "CAppContext.h"
#include "ConfigRepair.h"
#include "ConfigValue.h"
#include "DamagedConfig.h"
#include "InstallDefaults.h"
#include "SafeFile.h"
#include "ScratchTree.h"

class TstConfig : public QObject {
    Q_OBJECT
    ScratchTree* tree = nullptr;

    CAppContext* ContextWith(const QByteArray& config)
    {
        tree->Write(QStringLiteral("Organization/Config.ini"), config);
        return CAppContext::GetInstance();
    }

private slots:
    void init()
    {
        tree = new ScratchTree;
        tree->MakeDir(QStringLiteral("Organization"));
    }
    void cleanup()
    {
        CAppContext::Destroy();
        delete tree;
    }

    void readingRules()
    {
        CAppContext* ctx = ContextWith(
            "[Basic]\nInit=2x\nReplayTime= 3\nAutoPower=True\nRecoverPreview=true\n"
            "[Storage]\nMiniLimitSpace=2x\nHandlePackInterval=  -15min\nPicture=1\n"
            "TimePackInterval=abc\nPicturePath=/srv/pic\n"
            "[Alarm]\nPopDialog=True\nPopEmap=true\nAlarm_DiskError=/s/e.wav\nAlarm_Sys=/s/sys.wav\n"
            "[System]\nCheckDate=3rd\nCheckTime=02:30\nLanguage=English\n"
            "[P2P]\np2p=18\n[pellox]\nServerPort=8000tcp\nServerIP=relay\n"
            "[Login]\nAutoLogin=1\n");
        QCOMPARE(ctx->nInitPage.load(), 0);       // whole text: "2x" is no number
        QCOMPARE(ctx->nReplayTime.load(), 3);     // surrounding blanks are allowed
        QCOMPARE(ctx->nMiniLimitSpace.load(), 2); // leading digits
        QCOMPARE(ctx->nHandlePackInterval.load(), -15);
        QCOMPARE(ctx->nTimePackInterval.load(), 0); // no digits
        QCOMPARE(ctx->nCheckDate.load(), 3);
        QCOMPARE(ctx->nRelayServerPort.load(), 8000);
        QCOMPARE(ctx->nPictureType.load(), 1);
        QCOMPARE(ctx->nP2PMask.load(), 18); // P2P_V3 (bit 1) and P2P_V6 (bit 4)
        QVERIFY(!ctx->bAutoPower);          // "True" is not "true"
        QVERIFY(ctx->bRecoverPreview);
        QVERIFY(!ctx->bPopDialog);
        QVERIFY(ctx->bPopEmap);
        QVERIFY(!ctx->bAutoLogin); // "1" is not "true"
        QCOMPARE(ctx->GetStorageFolders().picture, QString("/srv/pic"));
        QCOMPARE(ctx->strCheckTime, QString("02:30"));
        QCOMPARE(ctx->strLanguage, QString("English"));
        QCOMPARE(ctx->strRelayServerIP, QString("relay"));
        QCOMPARE(ctx->strAlarmSound[5], QString("/s/e.wav"));
        QCOMPARE(ctx->strAlarmSound[10], QString("/s/sys.wav"));
        QVERIFY(ctx->strAlarmSound[9].isEmpty());
    }

    void noConfigAtAll()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        QVERIFY(!ctx->bAutoLogin && !ctx->bPopDialog && !ctx->bIsCover && !ctx->bMaxtype);
        QCOMPARE(ctx->nInitPage.load(), 0);
        QCOMPARE(ctx->nAlarmLogSaveTime.load(), 0);
        QVERIFY(ctx->strLanguage.isEmpty());
        QVERIFY(ctx->GetStorageFolders().handleRecord.isEmpty());
        QCOMPARE(ctx->nSkinType, 1); // no skin named: the first skin
    }

    void removedKeyResetsOnReload()
    {
        CAppContext* ctx = ContextWith("[Alarm]\nPopDialog=true\n[Basic]\nInit=2\n[Device]\nPort=37777\n");
        QVERIFY(ctx->bPopDialog);
        QCOMPARE(ctx->nInitPage.load(), 2);
        QCOMPARE(ctx->strDevPort, QString("37777"));
        tree->Write(QStringLiteral("Organization/Config.ini"), "[Basic]\nInit=1\n");
        ctx->LoadConfig();
        QVERIFY(!ctx->bPopDialog);
        QCOMPARE(ctx->nInitPage.load(), 1);
        QVERIFY(ctx->strDevPort.isEmpty());
    }

    void valueWithCommaStaysText()
    {
        CAppContext* ctx = ContextWith("[Storage]\nPicturePath=/data/a,b\n");
        QCOMPARE(ctx->GetStorageFolders().picture, QString("/data/a,b"));
    }

    void numberRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("whole");
        QTest::addColumn<int>("leading");
        QTest::newRow("plain") << "42" << 42 << 42;
        QTest::newRow("trailing text") << "42abc" << 0 << 42;
        QTest::newRow("sign") << "-7" << -7 << -7;
        QTest::newRow("leading blanks") << "  9" << 9 << 9;
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("hex is no number") << "0x10" << 0 << 0;
        QTest::newRow("huge") << "99999999999" << 0 << INT_MAX;
    }
    void numberRules()
    {
        QFETCH(QString, text);
        QFETCH(int, whole);
        QFETCH(int, leading);
        QCOMPARE(WholeNumber(text), whole);
        QCOMPARE(LeadingNumber(text), leading);
    }

    void safeIniKeepsOtherKeys()
    {
        const QString path = tree->Path("Organization/Config.ini");
        tree->Write(QStringLiteral("Organization/Config.ini"), "[style]\nstyle=1\n[Login]\nUser=bob\n");
        QString error;
        QVERIFY(SafeWriteIni(
            path,
            [](QSettings& s) {
                s.setValue("Login/First", "false");
                s.setValue("Login/User", "alice");
            },
            &error));
        QSettings check(path, QSettings::IniFormat);
        QCOMPARE(check.value("style/style").toString(), QString("1"));
        QCOMPARE(check.value("Login/User").toString(), QString("alice"));
        QCOMPARE(check.value("Login/First").toString(), QString("false"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(tree->Path("Organization")).entryList(QDir::Files), QStringList{"Config.ini"});
    }

    void safeWritesRefuseAndKeepOldFile()
    {
        // A target that exists but is not a readable file is never replaced.
        tree->MakeDir(QStringLiteral("Organization/Config.ini"));
        QString error;
        QVERIFY(!SafeWriteIni(
            tree->Path("Organization/Config.ini"), [](QSettings& s) { s.setValue("a", 1); }, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!SafeWriteIni(QString(), nullptr, &error));

        // A file holding a serialised value (whose lengths would make the settings reader ask for
        // gigabytes) is left as it is, unread.
        const QByteArray damaged = "[Basic]\nInit=@Variant(\\0\\0\\0\\tem\\0\\0\\x4\\0x)\nReplayTime=15\n";
        tree->Write(QStringLiteral("Organization/Damaged.ini"), damaged);
        QVERIFY(!SafeWriteIni(
            tree->Path("Organization/Damaged.ini"), [](QSettings& s) { s.setValue("a", 1); }, &error));
        QVERIFY2(error.contains("damaged"), qPrintable(error));
        QFile kept(tree->Path("Organization/Damaged.ini"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);

        // A file in a folder that does not exist cannot be written; the error says so.
        QVERIFY(!SafeWriteFile(tree->Path("nowhere/x.xml"), "data", &error));
        QVERIFY(error.contains("x.xml"));

        // Replacing a file: the new content is there, the old one was never truncated in place.
        const QString file = tree->Path("Organization/data.xml");
        QVERIFY(SafeWriteFile(file, "old"));
        QVERIFY(SafeWriteFile(file, "new content"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new content"));
    }

    void damagedValuesTakeTheirAbsentValue_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("replaced"); // "key=used" in the file's key order
        QTest::addColumn<bool>("dropped");
        QTest::newRow("sound file") << QByteArray(
                                           "[style]\nstyle=2\n[Basic]\nInit=2\n[System]\nLanguage=Deutsch\n")
                                    << QStringList{} << false;
        // A damaged file also gets the language it lacks: the windows need their texts.
        // The off that switches of user have left in installations' files is sound.
        QTest::newRow("flase")
            << QByteArray("[style]\nstyle=1\n[Login]\nAutoLogin=flase\n[System]\nLanguage=English\n")
            << QStringList{} << false;
        QTest::newRow("unknown skin") << QByteArray("[style]\nstyle=abc\n")
                                      << QStringList{"style/style=1", "System/Language=English"} << false;
        QTest::newRow("skin 3") << QByteArray("[style]\nstyle=3\n[System]\nLanguage=Deutsch\n")
                                << QStringList{"style/style=1"} << false;
        QTest::newRow("forms")
            << QByteArray(
                   "[Basic]\nInit=2x\nAutoPower=True\n[Storage]\nMiniLimitSpace=2x\nTimePackInterval=abc\n"
                   "Picture=\n[System]\nLanguage=Klingon\nCheckTime=02:30\n")
            << QStringList{"Basic/AutoPower=false", "Basic/Init=0", "Storage/TimePackInterval=0",
                           "style/style=1"}
            << false;
        // A language without its file is no damage (English is used and said so at start); a
        // language of nothing is.
        QTest::newRow("language without file")
            << QByteArray("[style]\nstyle=2\n[System]\nLanguage=Klingon\n") << QStringList{} << false;
        QTest::newRow("empty language") << QByteArray("[style]\nstyle=2\n[System]\nLanguage=\n")
                                        << QStringList{"System/Language=English"} << false;
        QTest::newRow("garbage lines")
            << QByteArray("[style]\nstyle=2\n[Device]\nUserName=ad\x01min\nPort=37777\n[Login]\nPW=\xff\xfe\n"
                          "[System]\nLanguage=English\n")
            << QStringList{} << true;
        // Binary garbage: its lines are dropped; the skin and the language it took with it are set.
        QByteArray garbage(
            "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x01=\x02\x9c\xff\x10\n[\x05\x80]\n\x7f\x01=\x03\n");
        QTest::newRow("binary garbage")
            << garbage << QStringList{"style/style=1", "System/Language=English"} << true;
        QTest::newRow("garbage after sound lines")
            << QByteArray("[style]\nstyle=2\n[System]\nLanguage=English\n") + garbage << QStringList{}
            << true;
    }
    void damagedValuesTakeTheirAbsentValue()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, replaced);
        QFETCH(bool, dropped);
        tree->Write(QStringLiteral("Organization/Config.ini"), config);
        const ConfigCheck check =
            CheckConfigFile(tree->Path("Organization/Config.ini"), {"Deutsch", "English"});
        QStringList got, started;
        for (const ConfigReplacement& r : check.replaced)
            (check.startedKeys.contains(r.key) ? started : got) << r.key + "=" + r.used;
        QCOMPARE(got, replaced);
        QCOMPARE(check.unreadableLines > 0, dropped);
        QCOMPARE(check.Damaged(), dropped || !replaced.isEmpty());
        // A damaged file that lacks the first run's storage folders and alarm sounds gets them: the
        // folders under the data folder, the sounds of the file's language. A sound file is left as
        // it is.
        QStringList firstRun;
        if (check.Damaged()) {
            QString language;
            for (const auto& kv : check.values)
                language = kv.first == "System/Language" ? kv.second : language;
            const QString data = QDir::cleanPath(tree->Path("Organization"));
            for (const auto& kv : FirstRunStorageFolders(data) + FirstRunAlarmSounds(language))
                firstRun << kv.first + "=" + kv.second;
        }
        started.sort();
        firstRun.sort();
        QCOMPARE(started, firstRun);
    }

    // The first run's keys a damaged file still holds stay as they are (an empty alarm sound is the
    // operator's "no sound"); only missing ones, an empty storage folder (which nothing may leave
    // empty) and unreadable values take their starting values.
    void damagedFileKeepsItsFoldersAndSounds()
    {
        tree->Write(QStringLiteral("Organization/Config.ini"),
                    "[style]\nstyle=abc\n[System]\nLanguage=Chinese\n"
                    "[Storage]\nPicturePath=/mine/pictures\nHandleRecordPath=\nRemoteRecordPath=\\x1b\n"
                    "[Alarm]\nAlarm_Motion=\nAlarm_Lost=/mine/lost.wav\nAlarm_Alarm=\\x1b\n");
        const QString path = tree->Path("Organization/Config.ini");
        const ConfigRepair repair = RepairConfigFile(path, {"Chinese", "English"});
        QVERIFY(repair.written);
        const QSettings fresh(path, QSettings::IniFormat);
        const QString data = QDir::cleanPath(tree->Path("Organization"));
        QCOMPARE(fresh.value("Storage/PicturePath").toString(), QString("/mine/pictures"));
        QCOMPARE(fresh.value("Storage/HandleRecordPath").toString(), data + "/HandleRecord");
        QCOMPARE(fresh.value("Storage/RemoteRecordPath").toString(), data + "/RemoteRecord");
        QCOMPARE(fresh.value("Storage/BackupRecordPath").toString(), data + "/BackupRecordPath");
        QCOMPARE(fresh.value("Alarm/Alarm_Motion").toString(), QString());
        QCOMPARE(fresh.value("Alarm/Alarm_Lost").toString(), QString("/mine/lost.wav"));
        QCOMPARE(fresh.value("Alarm/Alarm_Alarm").toString(), QString("../sound/zh_cn/alarm sensor.wav"));
        QCOMPARE(fresh.value("Alarm/Alarm_DiskFul").toString(), QString("../sound/zh_cn/diskfull.wav"));
        QVERIFY(!fresh.contains("Login/Question1") && !fresh.contains("Login/First"));
    }

    // A lost Config.ini where users exist is rebuilt as a damaged file of which nothing was readable
    // (the dark skin, English, the storage folders, the alarm sounds), and the operator is told once,
    // with the loss of the security questions: a missing file, an empty one (a write never flushed,
    // a full disk), one of blanks, and one of unreadable lines only (kept aside). Left as it is where
    // a first run writes it; a link in its place is never written through.
    void lostFileIsRebuilt_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("told");
        QTest::newRow("missing")
            << false << QByteArray()
            << "The settings file was missing and is rebuilt: every setting is at its default.";
        const QString empty = "The settings file was empty and is rebuilt: every setting is at its default.";
        QTest::newRow("empty") << true << QByteArray() << empty;
        QTest::newRow("blanks") << true << QByteArray("\n \r\n\t\n") << empty;
        const QString kept = "The settings file held no readable setting and is rebuilt: every setting is at "
                             "its default. The old one is kept as Config.ini.damaged.";
        QTest::newRow("unreadable lines only") << true << ConfigGarbage() + ConfigGarbage() << kept;
        QTest::newRow("groups without keys") << true << QByteArray("[Login]\n[style]\n; note\n") << kept;
    }
    void lostFileIsRebuilt()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(QString, told);
        const QString path = tree->Path("Organization/Config.ini");
        if (present)
            tree->Write(QStringLiteral("Organization/Config.ini"), content);
        if (content.trimmed().isEmpty()) {
            QVERIFY(!RepairConfigFile(path, {"English"}).written);
            QCOMPARE(QFileInfo::exists(path), present);
        }

        const ConfigRepair repair = RepairConfigFile(path, {"Chinese", "English"}, MissingConfig::Rebuild);
        QVERIFY(repair.written);
        QCOMPARE(repair.missing, !present);
        const QString data = QDir::cleanPath(tree->Path("Organization"));
        QStringList keys;
        {
            const QSettings fresh(path, QSettings::IniFormat);
            QCOMPARE(fresh.value("style/style").toString(), QString("1"));
            QCOMPARE(fresh.value("System/Language").toString(), QString("English"));
            for (const auto& kv : FirstRunStorageFolders(data) + FirstRunAlarmSounds("English"))
                QCOMPARE(fresh.value(kv.first).toString(), kv.second);
            keys = fresh.allKeys();
        }
        QCOMPARE(keys.size(), 2 + 4 + 8);
        QCOMPARE(ConfigRepairText(repair).remove("Main."),
                 told + "\nThe security questions are gone: \"Login.Forget Password\" is not offered.");
        // What held more than blanks is kept as it was.
        if (told.contains("kept as")) {
            QFile kept(path + ".damaged");
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), content);
        } else {
            QVERIFY(!QFileInfo::exists(path + ".damaged"));
        }
        CAppContext* ctx = CAppContext::GetInstance();
        QCOMPARE(ctx->GetStorageFolders().picture, data + "/Picture");
        QCOMPARE(ctx->GetStorageFolders().backupRecord, data + "/BackupRecordPath");
        CAppContext::Destroy();

        // Said once: the rebuilt file is sound.
        const ConfigRepair again = RepairConfigFile(path, {"English"}, MissingConfig::Rebuild);
        QVERIFY(!again.written && ConfigRepairText(again).isEmpty());

        // A link where the file was: its target neither made nor written.
        QVERIFY(QFile::remove(path));
        const QString target = tree->Path("elsewhere.ini");
        if (present)
            tree->Write(QStringLiteral("elsewhere.ini"), content);
        QVERIFY(QFile::link(target, path));
        RepairConfigFile(path, {"English"}, MissingConfig::Rebuild);
        QCOMPARE(QFileInfo::exists(target), present);
        if (present) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
    }

    // A readable file that lacks what the program cannot work without (its language, a storage folder)
    // where users exist is given it as a damaged file is: kept aside, written anew with what it held,
    // and told once. The four keys a login writes are what a start before the rebuild of empty files
    // left of an empty one.
    void fileLackingWhatTheProgramNeedsIsCompleted_data()
    {
        const QByteArray login = "[Login]\nAutoLogin=false\nPW=99\nRemeberPW=true\nUser=bob\n";
        const QByteArray rest = "[Storage]\nBackupRecordPath=/d/b\nHandleRecordPath=/d/h\nPicturePath=/d/p\n"
                                "RemoteRecordPath=/d/r\n[System]\nLanguage=English\n[style]\nstyle=2\n";
        const QString gone = "\nThe security questions are gone: \"Login.Forget Password\" is not offered.";
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("told");
        QTest::newRow("a login's keys only")
            << login << "Back at their defaults: alarm sounds, storage folders, language, skin." + gone;
        QTest::newRow("no language") << login + QByteArray(rest).replace("Language=English\n", "")
                                     << "Back at their defaults: alarm sounds, language." + gone;
        QTest::newRow("a storage folder empty")
            << login + QByteArray(rest).replace("PicturePath=/d/p", "PicturePath=")
            << "Back at their defaults: alarm sounds, storage folders (in part)." + gone;
        QTest::newRow("no storage folder") << QByteArray(rest).replace("[Storage]", "[Elsewhere]")
                                           << "Back at their defaults: alarm sounds, storage folders." + gone;
    }
    void fileLackingWhatTheProgramNeedsIsCompleted()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, told);
        const QString path = tree->Path("Organization/Config.ini");
        tree->Write(QStringLiteral("Organization/Config.ini"), config);
        // Where the first run is due, it writes them: the file stays as it is.
        QVERIFY(!RepairConfigFile(path, {"English"}).written);
        QVERIFY(!QFileInfo::exists(path + ".damaged"));

        const ConfigRepair repair = RepairConfigFile(path, {"Chinese", "English"}, MissingConfig::Rebuild);
        QVERIFY(repair.written);
        QCOMPARE(repair.keptPath, path + ".damaged");
        {
            QFile kept(repair.keptPath);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), config);
        }
        const QString text = ConfigRepairText(repair).remove("Main.");
        QCOMPARE(text,
                 "The settings file lacked settings the program needs and is rebuilt. The old one is kept "
                 "as Config.ini.damaged.\n" +
                     told);
        const QString data = QDir::cleanPath(tree->Path("Organization"));
        {
            // What the file held stays; what it lacked is there.
            const QSettings old(repair.keptPath, QSettings::IniFormat);
            const QSettings fresh(path, QSettings::IniFormat);
            for (const QString& key : old.allKeys())
                if (!old.value(key).toString().isEmpty())
                    QCOMPARE(fresh.value(key).toString(), old.value(key).toString());
            QCOMPARE(fresh.value("System/Language").toString(), QString("English"));
            for (const auto& kv : FirstRunStorageFolders(data))
                if (old.value(kv.first).toString().isEmpty())
                    QCOMPARE(fresh.value(kv.first).toString(), kv.second);
            for (const auto& kv : FirstRunAlarmSounds("English"))
                QCOMPARE(fresh.value(kv.first).toString(), kv.second);
        }
        CAppContext* ctx = CAppContext::GetInstance();
        QCOMPARE(ctx->strLanguage, QString("English"));
        QVERIFY(!ctx->GetStorageFolders().picture.isEmpty());
        QVERIFY(!ctx->GetStorageFolders().handleRecord.isEmpty());
        CAppContext::Destroy();

        // Said once: the completed file is sound.
        const ConfigRepair again = RepairConfigFile(path, {"English"}, MissingConfig::Rebuild);
        QVERIFY(!again.written && ConfigRepairText(again).isEmpty());
    }

    // The notice names every group of settings that went back to its defaults, whole or in part:
    // values replaced, lines lost with the file's damage (a key missing that is written with others
    // of its group that are left), groups with nothing left.
    void noticeSaysWhatWasReset_data()
    {
        // Every group as the login, the first-run wizard and the system configuration write it.
        const QByteArray whole =
            "[Alarm]\nAcceptAll=true\nAlarm_Alarm=a.wav\nAlarm_Analyze=a.wav\nAlarm_Disconnect=a.wav\n"
            "Alarm_DiskError=a.wav\nAlarm_DiskFul=a.wav\nAlarm_Lost=a.wav\nAlarm_Motion=a.wav\n"
            "Alarm_Shelter=a.wav\nEventDialog=false\nPopDialog=true\nPopEmap=false\n"
            "[Basic]\nAutoPower=false\nInit=0\nRecoverPreview=true\nReplayTime=5\nStartRecordPlan=false\n"
            "[Device]\nAutoFill=true\nPassWord=x\nPort=37777\nUserName=admin\n"
            "[Login]\nAnswer1=A1\nAnswer2=A2\nAnswer3=A3\nAutoLogin=false\nFirst=false\nPW=99\n"
            "Question1=Q1\nQuestion2=Q2\nQuestion3=Q3\nRemeberPW=true\nUser=admin\n"
            "[Logs]\nAlarmLogSaveTime=30\nSystemLogSaveTime=30\n"
            "[Storage]\nBackupRecordPath=/d/b\nHandlePackInterval=30\nHandleRecordPath=/d/h\n"
            "MiniLimitSpace=2\nPicture=0\nPicturePath=/d/p\nRecord=0\nRemoteRecordPath=/d/r\n"
            "TimePackInterval=30\nisCover=true\n"
            "[System]\nCheckDate=0\nCheckTime=02:00:00\nLanguage=English\nMaxtype=false\nisCheck=false\n"
            "[style]\nstyle=2\n";
        // A line of binary garbage in place of each line that holds one of the texts.
        const auto damaged = [whole](const QList<QByteArray>& lines) {
            QByteArray text = whole;
            for (const QByteArray& line : lines)
                text.replace(line, QByteArray("\x89\x01\x00", 3) + line);
            return text;
        };
        // The settings file of the runnable tree: what the install and the first run wrote, and the
        // login's user; no other group.
        const QByteArray shipped =
            "[Alarm]\nAlarm_Alarm=a.wav\nAlarm_Analyze=a.wav\nAlarm_Disconnect=a.wav\nAlarm_DiskError=a.wav\n"
            "Alarm_DiskFul=a.wav\nAlarm_Lost=a.wav\nAlarm_Motion=a.wav\nAlarm_Shelter=a.wav\n"
            "[Login]\nAnswer1=A1\nAnswer2=A2\nAnswer3=A3\nFirst=false\nQuestion1=Q1\nQuestion2=Q2\n"
            "Question3=Q3\nUser=admin\n"
            "[Storage]\nBackupRecordPath=/d/b\nHandleRecordPath=/d/h\nPicturePath=/d/p\nRemoteRecordPath=/d/"
            "r\n"
            "[System]\nLanguage=English\n[style]\nstyle=1\n";
        const QString gone = "\nThe security questions are gone: \"Login.Forget Password\" is not offered.";
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("told");
        // Lines dropped: said once, apart from the groups whose values were replaced or given.
        const QString dropped =
            "\nUnreadable lines were dropped: any setting they held is back at its default.";
        QTest::newRow("questions and storage folders lost")
            << damaged({"Question1=", "Question2=", "Question3=", "Answer1=", "Answer2=", "Answer3=",
                        "PicturePath=", "HandleRecordPath=", "RemoteRecordPath=", "BackupRecordPath="})
            << "Back at their defaults: storage folders." + dropped + gone;
        QTest::newRow("one answer lost") << damaged({"Answer2="}) << dropped.mid(1) + gone;
        QTest::newRow("one alarm switch lost, one value replaced")
            << damaged({"PopDialog="}).replace("Init=0", "Init=x")
            << "Back at their defaults: start-up (in part)." + dropped;
        QTest::newRow("only the skin kept")
            << QByteArray("[style]\nstyle=2\n") + ConfigGarbage()
            << "Back at their defaults: alarm sounds, storage folders, language." + dropped + gone;
        QTest::newRow("garbage after a whole file") << whole + ConfigGarbage() << dropped.mid(1);
        // The shipped file with one unreadable line: the groups it never held are not named.
        QTest::newRow("one unreadable line in the shipped file")
            << QByteArray(shipped).replace("[System]", QByteArray("\x89\x01\x00\n[System]", 4 + 8))
            << dropped.mid(1);
        QTest::newRow("an unknown skin and an alarm sound lost in the shipped file")
            << QByteArray(shipped)
                   .replace("style=1", "style=9")
                   .replace("Alarm_Lost=a.wav", QByteArray("\x89\x01"
                                                           "Alarm_Lost=a.wav"))
            << "Back at their defaults: alarm sounds (in part), skin." + dropped;
        // Values of the wrong form, no line lost: the groups the file never had are not named.
        QTest::newRow("two storage folders of control characters in the shipped file")
            << QByteArray(shipped)
                   .replace("PicturePath=/d/p", "PicturePath=\\x1b\\x1b")
                   .replace("HandleRecordPath=/d/h", "HandleRecordPath=\\x7f")
            << "Back at their defaults: storage folders (in part).";
        QTest::newRow("recording values added to the shipped file")
            << shipped + "[Storage]\nPicture=x\nRecord=y\n"
            << "Back at their defaults: recording.";
    }
    void noticeSaysWhatWasReset()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, told);
        const QString path = tree->Path("Organization/Config.ini");
        tree->Write(QStringLiteral("Organization/Config.ini"), config);
        const ConfigRepair repair = RepairConfigFile(path, {"English"}, MissingConfig::Rebuild);
        QVERIFY(repair.written);
        // No language is loaded: each text reads as its key, whose English follows the group.
        const QStringList lines =
            ConfigRepairText(repair).remove(QStringLiteral("Main.")).split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(1).join(QLatin1Char('\n')), told);
    }

    void repairKeepsTheDamagedFileAndSaysItOnce()
    {
        const QByteArray damaged("[style]\nstyle=abc\n[Login]\nUser=bob\nAutoLogin=yes\n\x01\x02=\x03\n");
        const QString path = tree->Path("Organization/Config.ini");
        tree->Write(QStringLiteral("Organization/Config.ini"), damaged);
        const ConfigRepair repair = RepairConfigFile(path, {"English"});
        QVERIFY(repair.written);
        QCOMPARE(repair.keptPath, path + ".damaged");
        QFile kept(repair.keptPath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        // The new file: the sound values kept, the damaged ones replaced, the first run's storage
        // folders and alarm sounds given, no garbage.
        const QSettings fresh(path, QSettings::IniFormat);
        QCOMPARE(fresh.value("style/style").toString(), QString("1"));
        QCOMPARE(fresh.value("Login/User").toString(), QString("bob"));
        QCOMPARE(fresh.value("Login/AutoLogin").toString(), QString("false"));
        QCOMPARE(fresh.value("System/Language").toString(), QString("English"));
        QCOMPARE(fresh.allKeys().size(), 4 + 4 + 8);
        // The skin, the language and every group with nothing left went back to their defaults; of
        // the login, the user was kept.
        const QString text = ConfigRepairText(repair);
        QVERIFY2(
            text.contains("Config.ini.damaged") &&
                QString(text).remove("Main.").endsWith(
                    "\nBack at their defaults: login (in part), alarm sounds, storage folders, language, "
                    "skin.\nUnreadable lines were dropped: any setting they held is back at its default.\n"
                    "The security questions are gone: \"Login.Forget Password\" is not offered."),
            qPrintable(text));
        CAppContext* ctx = CAppContext::GetInstance();
        QCOMPARE(ctx->nSkinType, 1);
        QCOMPARE(ctx->strLanguage, QString("English"));

        // Said once: the repaired file is sound.
        const ConfigRepair again = RepairConfigFile(path, {"English"});
        QVERIFY(!again.check.Damaged());
        QVERIFY(ConfigRepairText(again).isEmpty());
        // A second damage keeps the first damaged file too.
        tree->Write(QStringLiteral("Organization/Config.ini"), "[Basic]\nInit=x\n");
        QCOMPARE(RepairConfigFile(path, {"English"}).keptPath, path + ".damaged2");
        QVERIFY(QFileInfo::exists(path + ".damaged"));
    }

    // Files beside a store or an export that a save must leave: the operator's copies, whatever their
    // name ("Config.ini.backup" has six letters after the dot, as the temporary names of older saves
    // had), and names that only look like a save's. What a killed save of this program leaves (its
    // temporary file's name, caught from a real save) goes with the next save of that file.
    void savesRemoveOnlyTheirOwnLeftovers_data()
    {
        QTest::addColumn<QString>("target"); // relative to the tree
        QTest::addColumn<bool>("isExport");
        QTest::addColumn<QStringList>("beside"); // names beside the target that stay
        const auto besideOf = [](const QString& name) {
            return QStringList{name + ".backup",
                               name + ".2024v1",
                               name + ".XROyfd",
                               name + ".damaged",
                               "." + name + ".backup",
                               "." + name + ".zorvik-save-Ab12C",
                               "." + name + ".zorvik-save-Ab12Cd7",
                               "." + name + ".zorvik-save-Ab-2Cd",
                               name + ".zorvik-save-Ab12Cd",
                               ".x" + name + ".zorvik-save-Ab12Cd"};
        };
        QTest::addRow("Config.ini, a save") << "Organization/Config.ini" << false << besideOf("Config.ini");
        QTest::addRow("data.xml, a save") << "Organization/data.xml" << false << besideOf("data.xml");
        QTest::addRow("devices.xml, an export") << "op/devices.xml" << true << besideOf("devices.xml");
    }
    void savesRemoveOnlyTheirOwnLeftovers()
    {
        QFETCH(QString, target);
        QFETCH(bool, isExport);
        QFETCH(QStringList, beside);
        const QString path = tree->Path(target);
        const QString folder = QFileInfo(path).absolutePath();
        for (const QString& name : beside)
            tree->Write(QFileInfo(target).path() + "/" + name, "the operator's");
        // The name of this program's temporary file, seen while a save of the target runs; the write
        // is failed there, so the file goes with that save.
        QStringList during;
        SetWriteFaultForTests([&](const QString& written) {
            if (written == path)
                during = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            return written == path ? ENOSPC : 0;
        });
        const WriteFailure mode = isExport ? WriteFailure::Export : WriteFailure::Report;
        const bool failed = !SafeWriteFile(path, "first", nullptr, mode);
        SetWriteFaultForTests({});
        QVERIFY(failed);
        for (const QString& name : beside)
            during.removeOne(name);
        QCOMPARE(during.size(), 1);
        const QString own = during.first();
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                        QRegularExpression::escape("." + QFileInfo(path).fileName()) +
                                        "\\.zorvik-save-[A-Za-z0-9]{6}"))
                     .match(own)
                     .hasMatch(),
                 qPrintable(own));
        // A killed save leaves it; the next save of the file removes it and nothing else.
        tree->Write(QFileInfo(target).path() + "/" + own, "left by a killed save");
        if (target.endsWith(".ini"))
            QVERIFY(SafeWriteIni(path, [](QSettings& s) { s.setValue("a/b", 1); }));
        else
            QVERIFY(SafeWriteFile(path, "<Saved/>", nullptr, mode));
        QStringList expected = beside;
        expected << QFileInfo(path).fileName();
        expected.sort();
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, expected);
        for (const QString& name : beside)
            QCOMPARE(QFile(folder + "/" + name).size(), qint64(qstrlen("the operator's")));
    }

    // A save killed while it edits Config.ini leaves its copy (passwords and all) in the temporary
    // folder. The first edit of a later process removes such a copy once the process that made it has
    // ended, and nothing else: the copy of a save running in another process, a link in its place, a
    // folder of another user, one that holds a link (the file it names keeps its bytes), the form older
    // versions left, and look-alike names stay. The name planted is the one a real save edits in.
    void killedIniEditsAreRemoved()
    {
        const QString savedTemp = qEnvironmentVariable("TMPDIR");
        const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        const auto restore = qScopeGuard([&] {
            if (hadTemp)
                qputenv("TMPDIR", QFile::encodeName(savedTemp));
            else
                qunsetenv("TMPDIR");
        });
        const QString config = tree->Path(QStringLiteral("Organization/Config.ini"));
        tree->Write(QStringLiteral("Organization/Config.ini"), "[Login]\nPassword=secret\n");
        // The folder a real save edits in, caught while it runs in a temporary folder of its own.
        tree->MakeDir(QStringLiteral("seen"));
        qputenv("TMPDIR", QFile::encodeName(tree->Path(QStringLiteral("seen"))));
        QString editFolder;
        SetWriteFaultForTests([&](const QString& written) {
            if (written.endsWith(QStringLiteral("/edit.ini")))
                editFolder = QFileInfo(written).dir().dirName();
            return 0;
        });
        QVERIFY(SafeWriteIni(config, [](QSettings& s) { s.setValue("a/b", 1); }));
        SetWriteFaultForTests({});
        QCOMPARE(QDir(tree->Path(QStringLiteral("seen")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        const QString mark = QStringLiteral(".zorvik-ini-edit-");
        const QRegularExpression form(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(mark + QString::number(::getpid())) + "-[A-Za-z0-9]{6}"));
        QVERIFY2(form.match(editFolder).hasMatch(), qPrintable(editFolder));

        // A process that has ended.
        const pid_t dead = ::fork();
        if (dead == 0)
            ::_exit(0);
        QVERIFY(dead > 0);
        QCOMPARE(::waitpid(dead, nullptr, 0), dead);
        const QString gone = mark + QString::number(dead);
        const QString running = mark + QString::number(::getppid());
        tree->MakeDir(QStringLiteral("tmp"));
        const auto plant = [&](const QString& folder, const QByteArray& file = "edit.ini") {
            tree->Write("tmp/" + folder + "/" + QString::fromLatin1(file), "[Login]\nPassword=secret\n");
        };
        const QString killed = gone + "-Ab12Cd";
        plant(killed);
        plant(killed, "edit.ini.lock");
        QStringList stay;
        stay << running + "-Ef34Gh";
        plant(stay.last());
        tree->Write(QStringLiteral("op/keep/edit.ini"), "the operator's");
        tree->Write(QStringLiteral("op/secret.ini"), "the operator's");
        stay << gone + "-Ij56Kl";
        QVERIFY(QFile::link(tree->Path(QStringLiteral("op/keep")), tree->Path("tmp/" + stay.last())));
        stay << gone + "-Mn78Op";
        plant(stay.last(), "edit.ini.lock");
        QVERIFY(QFile::link(tree->Path(QStringLiteral("op/secret.ini")),
                            tree->Path("tmp/" + stay.last() + "/edit.ini")));
        if (::geteuid() == 0) {
            stay << gone + "-Qr90St";
            plant(stay.last());
            QCOMPARE(::chown(QFile::encodeName(tree->Path("tmp/" + stay.last())).constData(), 65534, 65534),
                     0);
        }
        for (const QString& lookAlike : {QStringLiteral("zorvik-Uv12Wx"), gone + "-Ab12Cd7",
                                         gone + "x-Ab12Cd", mark + "-Ab12Cd", gone + "-Ab-2Cd"}) {
            stay << lookAlike;
            plant(lookAlike);
        }
        stay << gone + "-Yz34Ab";
        tree->Write("tmp/" + stay.last(), "a file, not a folder");

        qputenv("TMPDIR", QFile::encodeName(tree->Path(QStringLiteral("tmp"))));
        QVERIFY(SafeWriteIni(config, [](QSettings& s) { s.setValue("a/b", 2); }));
        QStringList left =
            QDir(tree->Path(QStringLiteral("tmp")))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.sort();
        stay.sort();
        QCOMPARE(left, stay);
        QVERIFY(QFileInfo(tree->Path("tmp/" + gone + "-Ij56Kl")).isSymLink());
        QVERIFY(QFileInfo(tree->Path("tmp/" + gone + "-Mn78Op/edit.ini")).isSymLink());
        for (const char* file : {"op/keep/edit.ini", "op/secret.ini"}) {
            QFile f(tree->Path(QLatin1String(file)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("the operator's"));
        }
    }

    void failedWriteGivesTheSystemsReason()
    {
        // A file size limit makes the kernel refuse the write as a full disk does, without root.
        const QString path = tree->Path("Organization/userinfo.xml");
        QVERIFY(SafeWriteFile(path, "old"));
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool written = SafeWriteFile(path, QByteArray(100000, 'x'), &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!written);
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
        QVERIFY(error.contains("userinfo.xml"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
        QCOMPARE(QDir(tree->Path("Organization")).entryList(QDir::Files), QStringList{"userinfo.xml"});
    }

    void safeXml()
    {
        tinyxml2::XMLDocument doc;
        doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
        tinyxml2::XMLElement* root = doc.NewElement("Root");
        root->SetAttribute("id", 7);
        doc.InsertEndChild(root);
        const QString path = tree->Path("Organization/t.xml");
        QVERIFY(SafeWriteXml(path, doc));
        tinyxml2::XMLDocument back;
        QCOMPARE(back.LoadFile(path.toUtf8().constData()), tinyxml2::XML_SUCCESS);
        QCOMPARE(back.FirstChildElement("Root")->IntAttribute("id"), 7);
    }

    // The stores (data.xml with device passwords, Config.ini with the default one, userinfo.xml) and
    // the configuration backup are written for their owner only, a new file and one that other users
    // could read before; what they hold is unchanged.
    void writtenForTheOwnerOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existed");
        for (const char* name : {"data.xml", "Config.ini", "userinfo.xml", "SystemConfig.ini"}) {
            QTest::addRow("%s, new", name) << QString(name) << false;
            QTest::addRow("%s, was 0644", name) << QString(name) << true;
        }
    }
    void writtenForTheOwnerOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, existed);
        const mode_t umaskBefore = ::umask(022); // the usual one: new files readable by all
        const QString path = tree->Path(QStringLiteral("Organization/") + name);
        if (existed) {
            tree->Write(QStringLiteral("Organization/") + name, "[a]\nb=1\n");
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        bool written = false;
        if (name.endsWith(QLatin1String(".ini"))) {
            written =
                SafeWriteIni(path, [](QSettings& s) { s.setValue(QStringLiteral("Device/PassWord"), "x"); });
        } else {
            tinyxml2::XMLDocument doc;
            doc.InsertEndChild(doc.NewElement("Root"));
            written = SafeWriteXml(path, doc, nullptr, WriteFailure::Keep);
        }
        ::umask(umaskBefore);
        QVERIFY(written);
        QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(name.endsWith(QLatin1String(".ini")) ? "PassWord=x" : "<Root/>"));
    }
};

QTEST_MAIN(TstConfig)
#include "tst_config.moc"
