// The notice the start gives before the main window when the start-up load found a store file it
// reads unreadable, or holding text where its records stand (each kept, changes not saved over it;
// alarms listed without their linked actions until a restart reads alarmlink.xml): a line per file,
// nothing when all were read.
#include <QtTest>

#include "AdminRights.h"
#include "CDataManager.h"
#include "LogicTestData.h"
#include "ProgramStart.h"
#include "ScratchTree.h"

class TstDamagedStores : public QObject {
    Q_OBJECT
private slots:
    void init() { HoldAllMenuRights(); }
    void cleanup() { CDataManager::DestroyInstance(); }

    void startTellsEachUnreadableFile_data()
    {
        QTest::addColumn<QStringList>("damaged"); // the files written damaged; the others are sound
        QTest::addColumn<QStringList>("told");
        const QString devices =
            "The device list cannot be read; it is kept, and device changes are not saved.";
        const QString linkage = "The alarm linkage (alarmlink.xml) cannot be read; it is kept, and alarm "
                                "linkage changes are not saved. Every device alarm is listed on the Event "
                                "page without its linked actions; mend the file and restart the program to "
                                "have the linkage again.";
        const QString other = "%1 cannot be read; it is kept, and changes to it are not saved.";
        QTest::newRow("all read") << QStringList() << QStringList();
        QTest::newRow("alarmlink.xml damaged") << QStringList{"alarmlink.xml"} << QStringList{linkage};
        QTest::newRow("data.xml damaged") << QStringList{"data.xml"} << QStringList{devices};
        QTest::newRow("both damaged")
            << QStringList{"data.xml", "alarmlink.xml"} << QStringList{devices, linkage};
        // A device whose '<' became 'x' still parses, as text where the devices stand.
        QTest::newRow("data.xml: a device made text")
            << QStringList{"data.xml: text"} << QStringList{devices};
        QTest::newRow("alarmlink.xml: an entry made text")
            << QStringList{"alarmlink.xml: text"} << QStringList{linkage};
        for (const char* name : {"MonitorScheme.xml", "userlist.xml", "backup.xml", "backupPeriod.xml"})
            QTest::newRow(name) << QStringList{QString::fromLatin1(name) + ": text"}
                                << QStringList{other.arg(QLatin1String(name))};
        QTest::newRow("every file") << QStringList{"data.xml",     "alarmlink.xml", "MonitorScheme.xml",
                                                   "userlist.xml", "backup.xml",    "backupPeriod.xml"}
                                    << QStringList{devices,
                                                   linkage,
                                                   other.arg("MonitorScheme.xml"),
                                                   other.arg("userlist.xml"),
                                                   other.arg("backup.xml"),
                                                   other.arg("backupPeriod.xml")};
    }
    void startTellsEachUnreadableFile()
    {
        QFETCH(QStringList, damaged);
        QFETCH(QStringList, told);
        // Each file read at start, sound, and the record whose '<' a damage turns into text.
        struct File {
            QString name;
            QByteArray sound;
            QByteArray record;
        };
        const QList<File> files{
            {"data.xml",
             QByteArray(kRootOnlyDataXml)
                 .replace("<DeviceInfo/>",
                          "<DeviceInfo>\n    <Device ID=\"2\" bIp=\"0\" Port=\"80\" "
                          "TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" "
                          "DevType=\"0\" OrgID=\"0\"/>\n</DeviceInfo>"),
             "<Device "},
            {"alarmlink.xml",
             "<?xml version=\"1.0\"?>\n<AlarmLink>\n    <AlarmDevice DevID=\"2\" Channel=\"0\" "
             "ChannelType=\"0\"/>\n</AlarmLink>\n",
             "<AlarmDevice "},
            {"MonitorScheme.xml",
             "<MonitorScheme>\n    <Plans idCreator=\"1\">\n        <Plan idPlan=\"1\" name=\"p\"/>\n    "
             "</Plans>\n</MonitorScheme>\n",
             "<Plan "},
            {"userlist.xml",
             "<Userinfo>\n    <GlobalID ID=\"2\"/>\n    <User UserID=\"1\" "
             "UserName=\"admin\"/>\n</Userinfo>\n",
             "<User "},
            {"backup.xml",
             "<BackupManager>\n    <ChannelS>\n        <Channel DevID=\"2\" ChannelNo=\"0\" "
             "Name=\"Channel1\" "
             "channeltype=\"2\"/>\n    </ChannelS>\n</BackupManager>\n",
             "<Channel "},
            {"backupPeriod.xml",
             "<BackupManager>\n    <Weeks>\n        <Week WeekNo=\"0\"/>\n    </Weeks>\n</BackupManager>\n",
             "<Week "},
        };
        ScratchTree tree;
        tree.MakeDir(QStringLiteral("Organization"));
        for (const File& file : files) {
            QByteArray bytes = file.sound;
            if (damaged.contains(file.name))
                bytes.truncate(bytes.size() - 20); // no longer parses
            if (damaged.contains(file.name + QStringLiteral(": text")))
                bytes[bytes.indexOf(file.record)] = 'x';
            tree.Write(QStringLiteral("Organization/") + file.name, bytes);
        }
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        mgr->LoadAll();
        // No language is loaded: each text reads as its key.
        const QString text = DamagedStoreFilesText().remove(QStringLiteral("Main."));
        CDataManager::DestroyInstance(); // before its folder goes
        QCOMPARE(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')), told);
    }
};

QTEST_MAIN(TstDamagedStores)
#include "tst_damaged_stores.moc"
