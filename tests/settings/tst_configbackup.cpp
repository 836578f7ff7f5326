// The configuration backup file without the dialog: a backup read back gives the same settings, the
// marker is compared with its letter case, damaged, foreign, hostile, cut and incomplete files and
// relative paths are refused with a reason, and a backup replaces an existing file whole (none of its
// other keys carried along) or reports why it could not be written.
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
    void backupReplacesAnExistingFileWhole();
    void backupOverAFolderIsReported();
    void refusedFiles_data();
    void refusedFiles();
    void damagedAndTruncatedBackups_data();
    void damagedAndTruncatedBackups();
    void treeSoundsAreWrittenAsConfigStoresThem();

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

void ConfigBackupTest::backupReplacesAnExistingFileWhole()
{
    // A backup aimed at a copy of Config.ini (its login with a password, a group of its own) holds
    // the backup's keys alone: byte for byte what a new file gets.
    const QString path = Write("[Login]\nUser=admin\nPW=8F3A11\n[Notes]\nowner=ops\n[Device]\nPort=1\n"
                               "Extra=kept\n");
    QString error;
    QVERIFY2(ConfigBackup::WriteBackup(path, SampleValues(), &error), qPrintable(error));
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.ini"));
    QVERIFY(ConfigBackup::WriteBackup(fresh, SampleValues()));
    QCOMPARE(Read(path), Read(fresh));
    const QByteArray written = Read(path);
    for (const char* gone : {"PW", "User=", "Notes", "owner", "Extra"})
        QVERIFY2(!written.contains(gone), gone);
    QSettings s(path, QSettings::IniFormat);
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

// A whole backup with one key changed, removed, or the file cut short: a backup is restored only when
// it is whole and every value has the form the backup writes; otherwise it is refused with the key.
void ConfigBackupTest::damagedAndTruncatedBackups_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // "<missing>" removes the key
    QTest::addColumn<int>("cutTo");     // > 0: the file keeps only its first bytes
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown"); // for a refusal: a part of the reason
    auto refused = [](const char* name, const char* key, const char* value, const char* reason) {
        QTest::newRow(name) << QString(key) << QString(value) << 0 << QString("refused") << QString(reason);
    };
    auto shown = [](const char* name, const char* key, const char* value, const char* field,
                    const char* text) {
        QTest::newRow(name) << QString(key) << QString(value) << 0 << QString(field) << QString(text);
    };
    QTest::newRow("cut in the middle")
        << QString() << QString() << 700 << QString("refused") << QString("not whole");
    QTest::newRow("cut to the marker")
        << QString() << QString() << 33 << QString("refused") << QString("not whole");
    refused("storage folder missing", "Storage/PicturePath", "<missing>", "not whole");
    refused("skin missing", "style/style", "<missing>", "not whole");
    refused("flag in capitals", "Alarm/PopDialog", "TRUE", "not valid");
    refused("start page 7", "Basic/Init", "7", "not valid");
    refused("replay empty", "Basic/ReplayTime", "", "not valid");
    refused("picture 2", "Storage/Picture", "2", "not valid");
    refused("record 5", "Storage/Record", "5", "not valid");
    refused("check day with letters", "System/CheckDate", "3rd", "not valid");
    refused("check day 9", "System/CheckDate", "9", "not valid");
    refused("check time 25:99", "System/CheckTime", "25:99", "not valid");
    refused("space with a unit", "Storage/MiniLimitSpace", "12GB", "not valid");
    refused("space negative", "Storage/MiniLimitSpace", "-5", "not valid");
    refused("skin 7", "style/style", "7", "not valid");
    refused("empty storage folder", "Storage/PicturePath", "", "not valid");
    refused("relative storage folder", "Storage/HandleRecordPath", "HandleRecord", "relative");
    refused("storage folder above the program", "Storage/RemoteRecordPath", "../Organization/RemoteRecord",
            "relative");
    refused("absolute folder going up", "Storage/BackupRecordPath", "/data/../etc", "relative");
    refused("relative sound", "Alarm/Alarm_Motion", "sound/en/motion detect.wav", "relative");
    refused("resource picture folder", "Storage/PicturePath", ":/pic", "names no folder");
    refused("resource sound", "Alarm/Alarm_Alarm", ":/sound/alarm.wav", "names no folder");
    refused("sound going up out of the tree's sounds", "Alarm/Alarm_Motion", "../sound/../Organization/x.wav",
            "relative");
    refused("sound of another folder beside the program", "Alarm/Alarm_Motion", "../Organization/x.wav",
            "relative");
    shown("start page none", "Basic/Init", "-1", "init", "-1");
    shown("replay 7 is five minutes", "Basic/ReplayTime", "7", "replay", "1");
    shown("replay 600", "Basic/ReplayTime", "600", "replay", "5");
    shown("space held in range", "Storage/MiniLimitSpace", "500", "space", "99");
    shown("unknown language kept", "System/Language", "Klingon", "language", "English");
    shown("one-digit hour", "System/CheckTime", "7:45", "time", "7:45");
    shown("alarm kind without a sound", "Alarm/Alarm_Motion", "", "sound1", "");
    shown("path with commas", "Storage/PicturePath", "/a,b,c", "picturepath", "/a,b,c");
}

void ConfigBackupTest::damagedAndTruncatedBackups()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, cutTo);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    const QString path = m_dir.filePath(QStringLiteral("whole%1.ini").arg(QTest::currentDataTag()));
    QVERIFY(ConfigBackup::WriteBackup(path, SampleValues()));
    if (!key.isEmpty()) {
        QSettings file(path, QSettings::IniFormat);
        if (value == "<missing>")
            file.remove(key);
        else
            file.setValue(key, value);
    }
    if (cutTo > 0) {
        // The marker first, as another writer may lay the file out: a cut then keeps the marker and
        // loses settings, which alone must refuse the file.
        const QByteArray marker = "[Zorvik]\nConfigType=SystemConfig\n";
        QByteArray whole = Read(path);
        QVERIFY(whole.contains(marker));
        whole = marker + whole.replace(marker, QByteArray());
        QVERIFY(whole.size() > cutTo);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole.left(cutTo));
    }

    const ConfigBackup::RestoreResult r = ConfigBackup::ReadBackup(path, Before(), kLanguages);
    if (field == "refused") {
        QVERIFY2(!r.ok, "restored");
        QVERIFY2(QString::fromUtf8(r.reasonKey).contains(shown), r.reasonKey);
        if (!key.isEmpty())
            QCOMPARE(r.detail, key);
        return;
    }
    QVERIFY2(r.ok, r.reasonKey ? qPrintable(QString(r.reasonKey) + ' ' + r.detail) : "");
    const SystemConfigValues& v = r.values;
    const QMap<QString, QString> fields = {
        {"replay", QString::number(v.replayIndex)},
        {"init", QString::number(v.initPage)},
        {"language", v.language},
        {"time", CheckTimeText(v.checkTime)},
        {"space", QString::number(v.minLimitSpace)},
        {"picturepath", v.picturePath},
        {"sound1", v.sounds[1]},
    };
    QVERIFY(fields.contains(field));
    QCOMPARE(fields.value(field), shown);
    // The rest is the backup's.
    SystemConfigValues expected = SampleValues();
    expected.sounds[9] = Before().sounds[9];
    QCOMPARE(v.backupRecordPath, expected.backupRecordPath);
    QCOMPARE(v.skin, expected.skin);
}

// A sound of the tree is written relative, as Config.ini stores it, and read back as the sound of the
// tree that restores it; a sound elsewhere stays absolute.
void ConfigBackupTest::treeSoundsAreWrittenAsConfigStoresThem()
{
    SystemConfigFixture f;
    SystemConfigValues saved = SampleValues();
    saved.sounds[1] = f.tree.Path(QStringLiteral("sound/en/motion detect.wav"));
    saved.sounds[5] = QStringLiteral("/sounds/disk error.wav");
    const QString path = m_dir.filePath(QStringLiteral("TreeSounds.ini"));
    QVERIFY(ConfigBackup::WriteBackup(path, saved));
    const QSettings file(path, QSettings::IniFormat);
    QCOMPARE(file.value("Alarm/Alarm_Motion").toString(), QStringLiteral("../sound/en/motion detect.wav"));
    QCOMPARE(file.value("Alarm/Alarm_DiskError").toString(), QStringLiteral("/sounds/disk error.wav"));
    const ConfigBackup::RestoreResult r = ConfigBackup::ReadBackup(path, Before(), kLanguages);
    QVERIFY2(r.ok, r.reasonKey);
    QCOMPARE(r.values.sounds[1], saved.sounds[1]);
    QCOMPARE(r.values.sounds[5], saved.sounds[5]);
}

QTEST_GUILESS_MAIN(ConfigBackupTest)
#include "tst_configbackup.moc"
