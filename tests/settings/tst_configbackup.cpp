// The configuration backup file without the dialog: a backup read back gives the same settings, the
// marker is compared with its letter case, damaged, foreign and hostile files are refused with a
// reason, missing and malformed keys take the restore's values, and a backup keeps the other keys of
// an existing file or reports why it could not be written.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ConfigBackupRules.h"
#include "SystemConfigFixture.h"

using namespace SystemConfigRules;

namespace {

const QStringList kLanguages = {QStringLiteral("English"), QStringLiteral("Deutsch"),
                                QStringLiteral("\u7b80\u4f53\u4e2d\u6587")};

// What the controls show before a restore: unlike SampleValues in every field that has a choice.
SystemConfigValues Before()
{
    SystemConfigValues v;
    v.language = QStringLiteral("English");
    v.checkTime = QTime(23, 59);
    v.pictureType = 0;
    v.recordType = 0;
    v.sounds[9] = QStringLiteral("/entry/nine.wav");
    v.skin = kDarkSkin;
    return v;
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ConfigBackupTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void backupReadsBackTheSameSettings();
    void backupKeepsOtherKeysOfAnExistingFile();
    void backupOverAFolderIsReported();
    void refusedFiles_data();
    void refusedFiles();
    void missingAndMalformedKeys_data();
    void missingAndMalformedKeys();

private:
    QString Write(const QByteArray& bytes)
    {
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("backup%1.ini").arg(++n));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

void ConfigBackupTest::backupReadsBackTheSameSettings()
{
    SystemConfigValues saved = SampleValues();
    saved.initPage = 1; // the start page and the disk-error sound come back with the rest
    saved.sounds[5] = QStringLiteral("/sounds/disk error, \u78c1\u76d8.wav");
    const QString path = m_dir.filePath(QStringLiteral("SystemConfig"));
    QString error;
    QVERIFY2(ConfigBackup::WriteBackup(path, saved, &error), qPrintable(error));
    QVERIFY(Read(path).contains("[Zorvik]\nConfigType=SystemConfig\n"));

    const ConfigBackup::RestoreResult r = ConfigBackup::ReadBackup(path, Before(), kLanguages);
    QVERIFY(r.ok);
    SystemConfigValues expected = saved;
    expected.sounds[9] = Before().sounds[9]; // no key carries entry 9
    QCOMPARE(ConfigEntries(r.values), ConfigEntries(expected));
    QVERIFY(r.values == expected);
}

void ConfigBackupTest::backupKeepsOtherKeysOfAnExistingFile()
{
    const QString path = Write("[Notes]\nowner=ops\n[Device]\nPort=1\nExtra=kept\n");
    QVERIFY(ConfigBackup::WriteBackup(path, SampleValues()));
    QSettings s(path, QSettings::IniFormat);
    QCOMPARE(s.value("Notes/owner").toString(), QStringLiteral("ops"));
    QCOMPARE(s.value("Device/Extra").toString(), QStringLiteral("kept"));
    QCOMPARE(s.value("Device/Port").toString(), QStringLiteral("8000"));
}

void ConfigBackupTest::backupOverAFolderIsReported()
{
    QString error;
    // A folder where the file goes stays a folder.
    const QString folder = m_dir.filePath(QStringLiteral("taken.ini"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!ConfigBackup::WriteBackup(folder, SampleValues(), &error));
    QVERIFY2(error.contains(QStringLiteral("taken.ini")), qPrintable(error));
    QVERIFY(QFileInfo(folder).isDir());
}

void ConfigBackupTest::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray keys = "[Device]\nPort=8000\n[Storage]\nPicturePath=/data/pic\n";
    QTest::newRow("marker in small letters")
        << QByteArray("[Zorvik]\nConfigType=systemconfig\n") + keys << "not a system configuration backup";
    QTest::newRow("marker in capitals")
        << QByteArray("[Zorvik]\nConfigType=SYSTEMCONFIG\n") + keys << "not a system configuration backup";
    QTest::newRow("group in other letters")
        << QByteArray("[zorvik]\nConfigType=SystemConfig\n") + keys << "not a system configuration backup";
    QTest::newRow("marker with a blank") << QByteArray("[Zorvik]\nConfigType=\"SystemConfig \"\n") + keys
                                         << "not a system configuration backup";
    QTest::newRow("Config.ini itself") << kForeignKeys + keys << "not a system configuration backup";
    QTest::newRow("empty file") << QByteArray() << "not a system configuration backup";
    QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\x01=\x02\n[\x05\x80]\n",
                                                  27)
                                    << "";
    QTest::newRow("too large") << QByteArray("[Zorvik]\nConfigType=SystemConfig\n[Pad]\n") +
                                      QByteArray(ConfigBackup::kMaxFileBytes, 'x')
                               << "too large";
    QTest::newRow("overlong path") << QByteArray(
                                          "[Zorvik]\nConfigType=SystemConfig\n[Storage]\nPicturePath=") +
                                          QByteArray(ConfigBackup::kMaxTextChars + 1, 'a') + "\n"
                                   << "too long or has control characters";
    QTest::newRow("escaped line break in a password")
        << QByteArray("[Zorvik]\nConfigType=SystemConfig\n[Device]\nPassWord=a\\nb\n")
        << "too long or has control characters";
    QTest::newRow("escaped zero in a sound path")
        << QByteArray("[Zorvik]\nConfigType=SystemConfig\n[Alarm]\nAlarm_Sys=/x\\0.wav\n")
        << "too long or has control characters";
}

void ConfigBackupTest::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const ConfigBackup::RestoreResult r = ConfigBackup::ReadBackup(Write(bytes), Before(), kLanguages);
    QVERIFY(!r.ok);
    QVERIFY(r.reasonKey);
    QVERIFY2(QString::fromUtf8(r.reasonKey).contains(reason), r.reasonKey);
}

void ConfigBackupTest::missingAndMalformedKeys_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    auto row = [](const char* name, const char* keys, const char* field, const char* shown) {
        QTest::newRow(name) << QByteArray(keys) << QString(field) << QString(shown);
    };
    // Before(): English, 23:59, JPEG, H26X, dark skin; everything else off, empty or 0.
    row("replay 7 is five minutes", "[Basic]\nReplayTime=7\n", "replay", "1");
    row("replay 0", "[Basic]\nReplayTime=0\n", "replay", "0");
    row("replay empty", "[Basic]\nReplayTime=\n", "replay", "0");
    row("replay 600", "[Basic]\nReplayTime=600\n", "replay", "5");
    row("start page 1", "[Basic]\nInit=1\n", "init", "1");
    row("start page 7 selects none", "[Basic]\nInit=7\n", "init", "-1");
    row("start page missing", "", "init", "0");
    row("picture 2 keeps the format", "[Storage]\nPicture=2\n", "picture", "0");
    row("picture 1", "[Storage]\nPicture=1\n", "picture", "1");
    row("record 2", "[Storage]\nRecord=2\n", "record", "2");
    row("record 5 keeps the format", "[Storage]\nRecord=5\n", "record", "0");
    row("unknown language kept", "[System]\nLanguage=Klingon\n", "language", "English");
    row("offered language", "[System]\nLanguage=Deutsch\n", "language", "Deutsch");
    row("language missing kept", "", "language", "English");
    row("check time", "[System]\nCheckTime=7:45\n", "time", "7:45");
    row("check time unreadable kept", "[System]\nCheckTime=25:99\n", "time", "23:59");
    row("check time missing kept", "", "time", "23:59");
    row("check day leading digits", "[System]\nCheckDate=3rd\n", "day", "3");
    row("check day 9 every day", "[System]\nCheckDate=9\n", "day", "0");
    row("space leading digits", "[Storage]\nMiniLimitSpace=12GB\n", "space", "12");
    row("space held in range", "[Storage]\nMiniLimitSpace=500\n", "space", "99");
    row("space negative", "[Storage]\nMiniLimitSpace=-5\n", "space", "0");
    row("log days none", "[Logs]\nSystemLogSaveTime=many\n", "logdays", "0");
    row("flag other than true is off", "[Alarm]\nPopDialog=TRUE\n", "popdialog", "false");
    row("flag true", "[Alarm]\nPopDialog=true\n", "popdialog", "true");
    row("full screen", "[System]\nMaxtype=true\n", "fullscreen", "true");
    row("skin light", "[style]\nstyle=2\n", "skin", "2");
    row("skin unknown kept", "[style]\nstyle=7\n", "skin", "1");
    row("path with commas", "[Storage]\nPicturePath=/a,b,c\n", "picturepath", "/a,b,c");
    row("entry 9 has no key", "[Alarm]\nAlarm_9=/x.wav\n", "sound9", "/entry/nine.wav");
}

void ConfigBackupTest::missingAndMalformedKeys()
{
    QFETCH(QByteArray, keys);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    const ConfigBackup::RestoreResult r = ConfigBackup::ReadBackup(
        Write(QByteArray("[Zorvik]\nConfigType=SystemConfig\n") + keys), Before(), kLanguages);
    QVERIFY(r.ok);
    const SystemConfigValues& v = r.values;
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    const QMap<QString, QString> fields = {
        {"replay", QString::number(v.replayIndex)},
        {"init", QString::number(v.initPage)},
        {"picture", QString::number(v.pictureType)},
        {"record", QString::number(v.recordType)},
        {"language", v.language},
        {"time", CheckTimeText(v.checkTime)},
        {"day", QString::number(v.checkDate)},
        {"space", QString::number(v.minLimitSpace)},
        {"logdays", QString::number(v.systemLogDays)},
        {"popdialog", flag(v.popDialog)},
        {"fullscreen", flag(v.fullScreen)},
        {"skin", QString::number(v.skin)},
        {"picturepath", v.picturePath},
        {"sound9", v.sounds[9]},
    };
    QCOMPARE(fields.value(field), shown);
}

QTEST_GUILESS_MAIN(ConfigBackupTest)
#include "tst_configbackup.moc"
