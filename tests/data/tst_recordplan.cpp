// backup.xml, backupPeriod.xml and the drive-path store: the structure a save writes, what a load
// keeps and defaults, the error codes, and damaged files.
#include <QtTest>

#include "AdminRights.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "StoreTestUtil.h"
#include "XMLDrivesInfo.h"

using namespace storetest;

namespace {

// The XML declaration put in front of most hand-written fixtures. Fixtures without it, such as
// "<Other/>", still reach the root check and fail with -201.
const QByteArray kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

} // namespace

// Every slot shares one temporary file, plan.xml. The path of a missing or renamed file is derived
// from it with Sibling.
class TstRecordPlan : public QObject {
    Q_OBJECT
    TempStoreFile file{"plan.xml"};
    // This is a reference to the file's path member, so Parsed, ReadAll and WriteAll can use it
    // directly. The Load and Save calls take file.Path() or the result of Write instead.
    const QString& path = file.path;

private slots:
    // QtTest runs this before each slot. Each test therefore starts with no plan.xml on disk, and
    // every save is made with all menu rights held.
    void init()
    {
        file.Remove();
        HoldAllMenuRights(); // the Record Plan page's user saves the plans
    }

    // Save with no known path fails with -101. A Load of a missing file fails with -102 but keeps
    // the path, so the next Save succeeds and writes a fresh file from the defaults.
    void backupRoundTripAndStructure()
    {
        CXmlBackUpManager store;
        QCOMPARE(store.Save(), -101);            // no path yet
        QCOMPARE(store.Load(file.Path()), -102); // no file: the path stays remembered
        QCOMPARE(store.Save(), 0);               // the first save creates it with the defaults
        {
            Parsed xml(path);
            QCOMPARE(xml.Declaration(), QByteArray("xml version=\"1.0\" encoding=\"UTF-8\""));
            QCOMPARE(QString(xml.Root()->Name()), QStringLiteral("BackupManager"));
            QCOMPARE(ChildNames(xml.Root()), QStringList({"Maininfo"})); // no channels: no ChannelS
            tinyxml2::XMLElement* main = xml.Root()->FirstChildElement();
            QCOMPARE(AttributeNames(main),
                     QStringList({"Name", "PacketTime", "Cover", "Reservetime", "Linkpackettime"}));
            // Joining the five values checks all the defaults in one string. PacketTime 15, Cover
            // 0, Reservetime 5, Linkpackettime 1 and an empty Name give "15051".
            QCOMPARE(Attr(main, "PacketTime") + Attr(main, "Cover") + Attr(main, "Reservetime") +
                         Attr(main, "Linkpackettime") + Attr(main, "Name"),
                     QStringLiteral("15051"));
            QVERIFY(ChildNames(main).isEmpty());
        }

        // A UTF-8 name with an accented letter, which must come back byte for byte after the
        // reload below.
        store.strMainName = "Plan \xc3\xa9";
        store.bCover = true;
        // Disks go in as 3 then 1 and are read back in that order. The store keeps insertion order
        // rather than sorting.
        store.AddDisk(3);
        store.AddDisk(1);
        const std::string longName(80, 'n'); // longer names are held whole
        // Channels also keep insertion order. ChannelExists takes the device id first and the
        // channel number second, so (1, 7) does not match the channel added as device 7, channel
        // 1.
        store.AddChannel(7, 2, "Channel2", 2);
        store.AddChannel(7, 1, longName.c_str(), 3);
        QCOMPARE(store.Save(), 0);
        {
            Parsed xml(path);
            QCOMPARE(ChildNames(xml.Root()), QStringList({"Maininfo", "ChannelS"}));
            tinyxml2::XMLElement* main = xml.Root()->FirstChildElement();
            // Each added disk becomes a Disk child of Maininfo. The ChannelS element is written
            // only once at least one channel exists.
            QCOMPARE(ChildNames(main), QStringList({"Disk", "Disk"}));
            QCOMPARE(Attr(main, "Cover"), QStringLiteral("1"));
            tinyxml2::XMLElement* channel = xml.Root()->FirstChildElement("ChannelS")->FirstChildElement();
            QCOMPARE(AttributeNames(channel), QStringList({"DevID", "ChannelNo", "Name", "channeltype"}));
        }

        CXmlBackUpManager back;
        QCOMPARE(back.Load(file.Path()), 0);
        QCOMPARE(back.strMainName, store.strMainName);
        QVERIFY(back.bCover);
        QCOMPARE(back.GetFirstDisk()->nDiskId, 3);
        QCOMPARE(back.GetNextDisk()->nDiskId, 1);
        // Past the last disk, GetNextDisk returns null, and it keeps returning null on later
        // calls.
        QVERIFY(!back.GetNextDisk());
        QVERIFY(!back.GetNextDisk());
        CXmlBackupChannel* c = back.GetFirstChannel();
        QCOMPARE(c->strName, std::string("Channel2"));
        QCOMPARE(c->nChannelType, 2);
        c = back.GetNextChannel();
        QCOMPARE(c->strName, longName);
        QCOMPARE(c->nChannelNo, 1);
        QVERIFY(back.ChannelExists(7, 1));
        QVERIFY(!back.ChannelExists(1, 7));
    }

    void backupReadingRules()
    {
        CXmlBackUpManager store;
        store.strMainName = "ABC";
        // No Maininfo: the main values stay (the first load: the defaults), and no disks.
        QCOMPARE(store.Load(file.Write(kHeader + "<BackupManager/>")), 0);
        QCOMPARE(store.nPacketTime, 15);
        QCOMPARE(store.nLinkPacketTime, 1);
        QCOMPARE(store.nReserveTime, 5);
        QVERIFY(!store.GetFirstDisk());

        // Once Maininfo is present, each attribute it lacks reads as 0. A nonzero Cover such as 7
        // reads as true. A Disk without attributes is still kept, with id 0, and so is a Channel
        // without a DevID.
        QCOMPARE(store.Load(file.Write(kHeader +
                                       "<BackupManager><Maininfo Name=\"B\" Cover=\"7\"><Disk/></Maininfo>"
                                       "<ChannelS><Channel Name=\"x\"/></ChannelS></BackupManager>")),
                 0);
        QCOMPARE(store.nPacketTime, 0); // absent attributes read as 0, not as the defaults
        QCOMPARE(store.nReserveTime, 0);
        QVERIFY(store.bCover);
        QCOMPARE(store.strMainName, std::string("B"));
        QCOMPARE(store.GetFirstDisk()->nDiskId, 0);
        QCOMPARE(store.GetFirstChannel()->nDevID, 0);

        // The second Channel has no Name, so the load stops there with -202.
        QCOMPARE(store.Load(file.Write(kHeader +
                                       "<BackupManager><ChannelS><Channel DevID=\"1\" Name=\"a\"/>"
                                       "<Channel DevID=\"2\"/><Channel DevID=\"3\" Name=\"c\"/></ChannelS>"
                                       "</BackupManager>")),
                 -202);
        QCOMPARE(store.GetFirstChannel()->nDevID, 1); // read before the error: stays
        // Channels after the nameless one are never read, so only the first is held.
        QVERIFY(!store.GetNextChannel());

        // RemoveDisk of an id that is not held changes nothing here. A second AddDisk of the same
        // id is not merged into the first, since one RemoveDisk still leaves a 5 behind.
        store.RemoveDisk(5);
        store.AddDisk(5);
        store.AddDisk(5);
        store.RemoveDisk(5);
        QVERIFY(store.DiskExists(5));
        // A null path is refused with -101, and a root other than BackupManager with -201.
        QCOMPARE(store.Load(nullptr), -101);
        QCOMPARE(store.Load(file.Write("<Other/>")), -201);
    }

    // backupPeriod.xml also uses a BackupManager root. A store with no weeks saves just that root,
    // with no Weeks element.
    void periodRoundTripAndStructure()
    {
        CXmlBackupPeriodTimeManager store;
        QCOMPARE(store.Save(), -101);
        QCOMPARE(store.Load(file.Write(kHeader + "<BackupManager/>")), 0);
        QVERIFY(store.Weeks().Empty());
        QCOMPARE(store.Save(), 0);
        QVERIFY(ChildNames(Parsed(path).Root()).isEmpty()); // no weeks: only the root

        // This adds weeks 0 to 6, and week d gets d % 3 periods: 0, 1, 2, 0, 1, 2, 0. Row r runs
        // from r*3600 to r*3600+1800, with status 2 and type equal to the week number.
        for (int day = 0; day < 7; ++day) {
            CXmlBackupWeek* week = store.AddWeek(day);
            for (int row = 0; row < day % 3; ++row)
                week->AddPeriod(row, 2, row * 3600, row * 3600 + 1800, day);
        }
        QCOMPARE(store.Save(), 0);
        {
            Parsed xml(path);
            tinyxml2::XMLElement* weeks = xml.Root()->FirstChildElement("Weeks");
            // All seven weeks are written, including the three without periods.
            QCOMPARE(ChildNames(weeks).size(), 7);
            QCOMPARE(AttributeNames(weeks->FirstChildElement()), QStringList({"WeekNo"}));
            // Week 1 is the first week with a period. Only Status, StartTime, EndTime and type are
            // written for it, with no id attribute.
            tinyxml2::XMLElement* period =
                weeks->FirstChildElement()->NextSiblingElement()->FirstChildElement();
            QCOMPARE(AttributeNames(period), QStringList({"Status", "StartTime", "EndTime", "type"}));
        }
        CXmlBackupPeriodTimeManager back;
        QCOMPARE(back.Load(file.Path()), 0);
        // Week 5 has rows 0 and 1. Its second period is row 1: id 1, start 3600, end 3600 + 1800 =
        // 5400.
        CXmlBackupWeek* week = back.FindWeek(5);
        QVERIFY(week);
        QCOMPARE(week->GetFirstPeriod()->nType, 5);
        CXmlBackupPeriod* second = week->GetNextPeriod();
        QCOMPARE(second->nId, 1);
        QCOMPARE(second->nStartTime, 3600);
        QCOMPARE(second->nEndTime, 5400);
        QCOMPARE(second->nStatus, 2);
        QVERIFY(!week->GetNextPeriod());
        QVERIFY(back.FindWeek(0)->Periods().Empty()); // a week without periods is kept
        // FindWeek returns null for a week number that was never added.
        QVERIFY(!back.FindWeek(7));
    }

    // On load, periods are numbered 0, 1, 2 by their position within their week. A Period with no
    // attributes still takes a number, so FindPeriod(2) is the third element and FindPeriod(3)
    // finds nothing.
    void periodIdsFollowFileOrder()
    {
        CXmlBackupPeriodTimeManager store;
        QCOMPARE(store.Load(file.Write(
                     kHeader + "<BackupManager><Weeks><Week WeekNo=\"2\"><Period StartTime=\"9\"/>"
                               "<Period/><Period type=\"4\"/></Week><Week/></Weeks></BackupManager>")),
                 0);
        CXmlBackupWeek* week = store.FindWeek(2);
        QCOMPARE(week->FindPeriod(0)->nStartTime, 9);
        QCOMPARE(week->FindPeriod(2)->nType, 4);
        QVERIFY(!week->FindPeriod(3));
        QVERIFY(store.FindWeek(0)); // WeekNo absent: 0
        QCOMPARE(store.Save(), 0);
        QVERIFY(!ReadAll(path).contains("id")); // ids are not written
        // A file whose root is Weeks is not a period store, so the load fails with -201.
        QCOMPARE(store.Load(file.Write("<Weeks/>")), -201);
        QCOMPARE(store.Load(nullptr), -101);
    }

    void drives()
    {
        XMLDrivesInfo drives;
        QVERIFY(drives.AddPath("/media/a"));
        // AddPath refuses a path that is already held by returning false.
        QVERIFY(!drives.AddPath("/media/a"));
        QVERIFY(drives.AddPath("/media/A")); // letter case matters
        QVERIFY(drives.Contains("/media/A"));
        // Unlike the other two stores, this one takes its file path on every Save.
        QCOMPARE(drives.Save(file.Path()), 0);
        {
            Parsed xml(path);
            QCOMPARE(QString(xml.Root()->Name()), QStringLiteral("DrivesInfo"));
            QCOMPARE(ChildNames(xml.Root()), QStringList({"Drive", "Drive"}));
            QCOMPARE(AttributeNames(xml.Root()->FirstChildElement()), QStringList({"FilePath"}));
        }
        XMLDrivesInfo back;
        QCOMPARE(back.Load(file.Path()), 0);
        // The preset text shows whether the getters write to out. They return 0 with a path in
        // out, and -1 once the list is exhausted. After -1, out still holds the last path.
        QString out = "unchanged";
        QCOMPARE(back.GetFirstPath(out), 0);
        QCOMPARE(out, QStringLiteral("/media/a"));
        QCOMPARE(back.GetNextPath(out), 0);
        QCOMPARE(back.GetNextPath(out), -1);
        QCOMPARE(out, QStringLiteral("/media/A"));

        QCOMPARE(back.Load(file.Sibling("missing.xml").toUtf8().constData()), -102);
        QVERIFY(back.Contains("/media/a")); // the list stays
        // This load replaces the previous list. The Drive without a FilePath stops it with -202,
        // so /y after it is never read.
        QCOMPARE(back.Load(file.Write(kHeader + "<DrivesInfo><Drive FilePath=\"/x\"/><Drive FilePath=\"/x\"/>"
                                                "<Drive/><Drive FilePath=\"/y\"/></DrivesInfo>")),
                 -202);
        QVERIFY(back.Contains("/x"));
        QVERIFY(!back.Contains("/y"));
        back.RemovePath("/x");
        // After /x is removed the list is empty, so neither /media/a nor a second /x entry
        // remains.
        QCOMPARE(back.GetFirstPath(out), -1);
        QCOMPARE(back.Load(file.Write("<Drives/>")), -201);
        QCOMPARE(back.Load(nullptr), -101);
        QCOMPARE(back.Save(nullptr), -101);
    }

    // Each row is a file that the chosen store fails to load. The cut rows end partway through an
    // element.
    void damagedFilesAreNeverReplaced_data()
    {
        QTest::addColumn<int>("store"); // 0 backup.xml, 1 backupPeriod.xml, 2 drives
        QTest::addColumn<QByteArray>("text");
        const QByteArray backup = kHeader + "<BackupManager><Maininfo PacketTime=\"3\"/><ChannelS><Channel "
                                            "Name=\"a\"/><Channel/></ChannelS></BackupManager>";
        const QByteArray period =
            kHeader + "<BackupManager><Weeks><Week WeekNo=\"1\"/></Weeks></BackupManager>";
        QTest::newRow("backup truncated") << 0 << backup.left(60);
        QTest::newRow("backup wrong root") << 0 << QByteArray("<Backup/>");
        // This text is well-formed, but its second Channel has no Name, so the load fails with
        // -202.
        QTest::newRow("backup channel without name") << 0 << backup;
        QTest::newRow("period truncated") << 1 << period.left(70);
        QTest::newRow("period wrong root") << 1 << QByteArray("<MonitorScheme/>");
        QTest::newRow("drives truncated") << 2 << QByteArray("<DrivesInfo><Drive FilePath=\"/a\"");
        QTest::newRow("drives wrong root") << 2 << QByteArray("<Drive FilePath=\"/a\"/>");
    }
    // After a failed load, saving to the same file is refused with -102, and the file keeps its
    // exact bytes. The partial data read before the failure never overwrites it.
    void damagedFilesAreNeverReplaced()
    {
        QFETCH(int, store);
        QFETCH(QByteArray, text);
        CXmlBackUpManager backup;
        CXmlBackupPeriodTimeManager period;
        XMLDrivesInfo drives;
        const char* stored = file.Write(text);
        switch (store) {
        case 0:
            QVERIFY(backup.Load(stored) != 0);
            QCOMPARE(backup.Save(), -102);
            break;
        case 1:
            QVERIFY(period.Load(stored) != 0);
            QCOMPARE(period.Save(), -102);
            break;
        default:
            QVERIFY(drives.Load(stored) != 0);
            // The drive store refuses the path it failed to load, even though the path is passed
            // in again.
            QCOMPARE(drives.Save(stored), -102);
            QCOMPARE(drives.Save(file.Sibling("other.xml").toUtf8().constData()), 0); // elsewhere it may
            break;
        }
        QCOMPARE(ReadAll(path), text);
    }

    // SecondName keeps hold of the file as it was before the save. After Save it still reads the
    // old bytes, so the new contents went to a new file that took over the path rather than being
    // written in place.
    void savesReplaceByRename()
    {
        CXmlBackUpManager backup;
        QCOMPARE(backup.Load(file.Write(kHeader + "<BackupManager/>")), 0);
        SecondName old(path);
        QVERIFY(old.Ok());
        backup.AddChannel(1, 1, "Channel1", 2);
        QCOMPARE(backup.Save(), 0);
        QCOMPARE(old.OldBytes(), kHeader + "<BackupManager/>");

        // The period store's own file: backup.xml's elements are no records of it.
        CXmlBackupPeriodTimeManager period;
        const QString periodPath = file.Sibling("period.xml");
        WriteAll(periodPath, kHeader + "<BackupManager/>");
        // This loads the period store's own file, which also has a BackupManager root.
        QCOMPARE(period.Load(periodPath.toUtf8().constData()), 0);
        SecondName old2(periodPath);
        QVERIFY(old2.Ok());
        period.AddWeek(1);
        QCOMPARE(period.Save(), 0);
        QCOMPARE(old2.OldBytes(), kHeader + "<BackupManager/>");
        // The replacement file holds the week added before the save.
        QVERIFY(ReadAll(periodPath).contains("Weeks"));
    }
};

// The test main runs without creating a QApplication.
QTEST_APPLESS_MAIN(TstRecordPlan)
#include "tst_recordplan.moc"
