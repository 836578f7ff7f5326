// The start-up load after the login: its nine steps in their fixed order whatever fails, what the
// data manager's load really brings in from a data folder (a missing alarmlink.xml stops nothing, a
// damaged data.xml is reported and kept), a second login, and the store facade (IsAdmin, DeleteUser,
// the forwarding operations).
#include <QtTest>
#include <set>
#include <vector>

#include "AdminRights.h"
#include "CDataManager.h"
#include "DataTestUtil.h"
#include "ScratchTree.h"
#include "SqlTestUtil.h"

namespace {

// Stands in for the real load steps. It records each step it is asked to run and fails only the
// steps listed in failing, so the order and the independence of the steps can be checked without
// any files.
class FakeSteps : public IStartupLoadSteps {
public:
    // The steps in the order RunStartupLoad called them. They are compared with kExpectedOrder as
    // a whole vector, so a missing, repeated or moved step fails the test.
    std::vector<LoadStep> ran;
    // Steps that return kStoreFileError. When the set is empty, every step returns kStoreOk.
    std::set<LoadStep> failing;
    int RunLoadStep(LoadStep step) override
    {
        ran.push_back(step);
        return failing.count(step) ? kStoreFileError : kStoreOk;
    }
};

// The nine steps in the order the load must run them. The tests walk this list to check each
// step's result, so a new step has to be added here too.
const std::vector<LoadStep> kExpectedOrder = {
    LoadStep::Orgs,          LoadStep::Devices,     LoadStep::AlarmLinks,
    LoadStep::VideoChannels, LoadStep::StartSaver,  LoadStep::MonitorScheme,
    LoadStep::UserList,      LoadStep::RecordPlans, LoadStep::LogTables,
};

// Builds a user item with the name copied in. A name longer than the field minus one byte is cut
// off.
USERLIST_ITEM User(const char* name)
{
    USERLIST_ITEM item;
    std::strncpy(item.name, name, sizeof item.name - 1);
    return item;
}

} // namespace

// init and cleanup give each test its own scratch tree and its own data manager instance.
class TstStartupLoad : public QObject {
    Q_OBJECT
    ScratchTree* tree = nullptr;
    // Absolute path of the Organization folder in the scratch tree. Every store file the tests
    // name lies under it.
    QString data;

    QString DataFile(const char* name) const { return data + QLatin1Char('/') + QLatin1String(name); }
    QString LogFile() const { return DataFile("ProcessInfo.db"); }
    // The log database's own tables, sorted by name and without sqlite's internal ones, so they
    // can be compared with fixed lists.
    QStringList LogTables() const
    {
        return SqlColumn(LogFile(),
                         QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT "
                                        "LIKE 'sqlite%' ORDER BY name"));
    }

    // The stores' files as their own classes write them; no alarmlink.xml.
    void WriteStoreFiles()
    {
        // data.xml comes from the sample text and is not written through a store class.
        tree->Write(QStringLiteral("Organization/data.xml"), kSampleDataXml);
        XMLMonitorScheme scheme;
        // Save takes no path, so this Load of a file that does not exist yet is what points the
        // scheme at MonitorScheme.xml.
        scheme.Load(DataFile("MonitorScheme.xml").toUtf8().constData());
        QVERIFY(scheme.AddPlan("tour"));
        QCOMPARE(scheme.Save(), 0);
        CXmlUserList list;
        USERLIST_ITEM admin = User("admin"), bob = User("bob");
        // The ids handed out here, 1 for admin and 2 for bob, are what DeleteUser(2) relies on
        // later.
        QCOMPARE(list.AddUser(&admin), 1);
        QCOMPARE(list.AddUser(&bob), 2);
        QCOMPARE(list.Save(DataFile("userlist.xml").toUtf8().constData()), 0);
        CXmlBackUpManager backup;
        backup.Load(DataFile("backup.xml").toUtf8().constData());
        // Channel 10, 1 is the one loadAllBringsInEveryStore looks for with ChannelExists.
        QVERIFY(backup.AddChannel(10, 1, "cam", 2));
        QCOMPARE(backup.Save(), 0);
        CXmlBackupPeriodTimeManager periods;
        periods.Load(DataFile("backupPeriod.xml").toUtf8().constData());
        // Saved with no periods, so the file exists and the store's path can be checked after the
        // load.
        QCOMPARE(periods.Save(), 0);
    }

private slots:
    void init()
    {
        tree = new ScratchTree;
        tree->MakeDir(QStringLiteral("Organization"));
        data = QDir(tree->Path(QStringLiteral("Organization"))).absolutePath();
        HoldAllMenuRights(); // the stores are written as their pages' users write them
    }
    void cleanup()
    {
        // The manager goes before the scratch tree, so its last writes happen while the folder
        // still exists.
        CDataManager::DestroyInstance();
        delete tree;
    }

    void stepsRunInOrderWhateverFails()
    {
        FakeSteps steps;
        // Nothing fails here, so each of the nine results is 0.
        StartupLoadReport report = RunStartupLoad(steps);
        QCOMPARE(steps.ran, kExpectedOrder);
        for (LoadStep step : kExpectedOrder)
            QCOMPARE(report.Result(step), 0);

        FakeSteps failing;
        // The failures are spread from the first step to the last. The run still calls all nine in
        // order, and steps not listed, such as Devices, keep result 0.
        failing.failing = {LoadStep::Orgs, LoadStep::AlarmLinks, LoadStep::UserList, LoadStep::LogTables};
        report = RunStartupLoad(failing);
        QCOMPARE(failing.ran, kExpectedOrder);
        QCOMPARE(report.Result(LoadStep::Orgs), kStoreFileError);
        QCOMPARE(report.Result(LoadStep::Devices), 0);
        QCOMPARE(report.Result(LoadStep::LogTables), kStoreFileError);
        // A failing Orgs step from the fake is a plain error; only damage the real store reports
        // sets deviceFileDamaged.
        QVERIFY(!report.deviceFileDamaged);
    }

    void loadAllBringsInEveryStore()
    {
        WriteStoreFiles();
        CDataManager* mgr = CDataManager::GetInstance();
        // The user name decides which log tables the LogTables step creates: bob gives alarmbob
        // and operaterbob.
        mgr->currentUserName = QStringLiteral("bob");
        const StartupLoadReport report = mgr->LoadAll();

        QCOMPARE(report.Result(LoadStep::AlarmLinks), kStoreFileError); // no alarmlink.xml: the rest loads
        for (LoadStep step : kExpectedOrder)
            if (step != LoadStep::AlarmLinks)
                QVERIFY2(report.Result(step) == 0, LoadStepName(step));
        QVERIFY(!report.deviceFileDamaged);
        QVERIFY(!mgr->IsDeviceFileDamaged());

        // Org 7 and device 14 are ids found in kSampleDataXml.
        QCOMPARE(mgr->GetOrg(7, nullptr), 0);
        DeviceRef device(mgr->GetDevice(14));
        QVERIFY(device);
        int org = 0;
        std::vector<VIDEO_CHANNEL> placed;
        QCOMPARE(mgr->GetFirstVideoGroup(&org, &placed), 0); // channels need groups and devices first
        QVERIFY(!placed.empty());
        // The StartSaver step leaves the device store's saver running.
        QVERIFY(mgr->GetDeviceStore().IsSaverRunning());
        QVERIFY(mgr->GetMonitorScheme().FindPlanByName("tour"));
        QCOMPARE(mgr->GetUserList().Count(), size_t(2));
        QVERIFY(mgr->GetBackupStore().ChannelExists(10, 1));
        QCOMPARE(mgr->GetBackupPeriodStore().GetPath(), DataFile("backupPeriod.xml"));
        // Each user gets one alarm table and one operater table, named with the user name as a
        // suffix.
        QCOMPARE(LogTables(), QStringList({"alarmbob", "operaterbob"}));
        QVERIFY(mgr->GetLogStore().IsPurgerRunning());

        // A later login (a switch of user) adds that user's tables and loads nothing twice.
        mgr->currentUserName = QStringLiteral("carol");
        // The second load creates carol's tables. It also leaves the user count at 2 and the
        // number of placed channels unchanged, so nothing is held twice.
        const StartupLoadReport again = mgr->LoadAll();
        QCOMPARE(again.Result(LoadStep::LogTables), 0);
        QCOMPARE(LogTables(), QStringList({"alarmbob", "alarmcarol", "operaterbob", "operatercarol"}));
        QCOMPARE(mgr->GetUserList().Count(), size_t(2));
        QCOMPARE(mgr->GetFirstVideoGroup(&org, &placed), 0);
        std::vector<VIDEO_CHANNEL> placedAgain;
        mgr->GetFirstVideoGroup(&org, &placedAgain);
        QCOMPARE(placedAgain.size(), placed.size());
        // The add is queued. WaitForAdds lets it land, and the row goes into carol's table, the
        // one for the user who logged in last.
        QVERIFY(mgr->GetLogStore().AddAlarmLog(EventEntry()));
        QVERIFY(mgr->GetLogStore().WaitForAdds());
        QCOMPARE(SqlCount(LogFile(), QStringLiteral("alarmcarol")), 1);

        // Destroying the manager stops its threads.
        CDataManager::DestroyInstance();
    }

    // A damaged alarmlink.xml is reported by the load as a damaged data.xml is, and kept: nothing is
    // saved over it.
    void damagedAlarmLinkFileIsReportedAndKept()
    {
        WriteStoreFiles();
        // The text stops in the middle of an element, so it cannot parse.
        const QByteArray damaged("<?xml version=\"1.0\"?>\n<AlarmLink>\n  <AlarmDevice DevID=\"1\" Ch\x01");
        tree->Write(QStringLiteral("Organization/alarmlink.xml"), damaged);
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        const StartupLoadReport report = mgr->LoadAll();
        QVERIFY(report.alarmLinkFileDamaged);
        QVERIFY(!report.deviceFileDamaged);
        QVERIFY(report.Result(LoadStep::AlarmLinks) != 0);
        QVERIFY(mgr->IsAlarmLinkFileDamaged());
        // While the file is marked damaged, saving is refused with a negative result. The
        // read-back after DestroyInstance shows the file is left byte for byte.
        QVERIFY(mgr->SaveAlarmLinks() < 0);
        CDataManager::DestroyInstance();
        QCOMPARE(ReadFile(DataFile("alarmlink.xml")), damaged);

        // A sound one, and none at all, are no damage.
        for (const QByteArray& sound :
             {QByteArray("<?xml version=\"1.0\"?>\n<AlarmLink/>\n"), QByteArray()}) {
            // Removing the file first means the empty case runs with no alarmlink.xml at all.
            QFile::remove(DataFile("alarmlink.xml"));
            if (!sound.isEmpty())
                tree->Write(QStringLiteral("Organization/alarmlink.xml"), sound);
            // A new instance for each case, so no damage flag carries over from the previous load.
            CDataManager* again = CDataManager::GetInstance();
            again->currentUserName = QStringLiteral("admin");
            QVERIFY(!again->LoadAll().alarmLinkFileDamaged);
            CDataManager::DestroyInstance();
        }
    }

    void damagedDeviceFileIsReportedAndKept()
    {
        WriteStoreFiles();
        // The first 300 bytes of the sample, which is XML cut off mid-document.
        const QByteArray damaged = QByteArray(kSampleDataXml).left(300);
        tree->Write(QStringLiteral("Organization/data.xml"), damaged);
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        const StartupLoadReport report = mgr->LoadAll();
        QVERIFY(report.deviceFileDamaged);
        // The two flags separate a file that does not parse from one refused for its size.
        QVERIFY(!report.deviceFileTooLarge);
        QVERIFY(mgr->IsDeviceFileDamaged());
        QCOMPARE(report.Result(LoadStep::Orgs), kStoreFileError);
        QCOMPARE(mgr->GetUserList().Count(), size_t(2)); // the other stores load all the same
        QVERIFY(mgr->SaveDeviceFile() < 0);
        CDataManager::DestroyInstance(); // the saver's last write is refused too
        QCOMPARE(ReadFile(DataFile("data.xml")), damaged);
    }

    // A fleet whose data.xml passes 70 MB loads whole: every device and every placed channel. (Few
    // channels a device keep the test quick: the size is what counts.)
    void largeFleetLoads()
    {
        // 200000 devices with 2 channels each gives 400000 Video lines.
        constexpr int kDevices = 200000;
        constexpr int kChannels = 2;
        QByteArray text;
        text.reserve(75 * 1000 * 1000);
        text +=
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalID ID=\"" + QByteArray::number(kDevices + 1) +
            "\"/>\n<OrgInfo>\n    <Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"/>\n</OrgInfo>\n"
            "<DeviceInfo>\n";
        char line[400];
        for (int i = 1; i <= kDevices; ++i) {
            // The MAC's last three bytes are taken from the id: 200000 is 0x30D40, which gives
            // 00:11:22:03:0D:40. Name, address and password use the id padded to six digits, for
            // example "NVR 200000 Hall".
            std::snprintf(
                line, sizeof line,
                "    <Device ID=\"%d\" bIp=\"1\" MAC=\"00:11:22:%02X:%02X:%02X\" DevName=\"NVR %06d Hall\" "
                "Adress=\"nvr-%06d.east-wing.site.example.org\" Port=\"37777\" UserName=\"operator\" "
                "PassWord=\"pass%06d\" TotalChannel=\"%d\" DigitChannel=\"%d\" AlarmChannel=\"0\" "
                "DevFac=\"1\" DevType=\"4\" OrgID=\"0\"/>\n",
                i, i >> 16, (i >> 8) & 0xff, i & 0xff, i, i, i, kChannels, kChannels);
            text += line;
        }
        text += "</DeviceInfo>\n<VideoChannelInfo>\n";
        for (int i = 1; i <= kDevices; ++i)
            for (int c = 0; c < kChannels; ++c) {
                std::snprintf(line, sizeof line, "    <Video ID=\"%d\" ChannelNo=\"%d\" OrgID=\"0\"/>\n", i,
                              c);
                text += line;
            }
        text += "</VideoChannelInfo>\n";
        // On failure the actual size is shown.
        QVERIFY2(text.size() > 70 * 1000 * 1000, qPrintable(QString::number(text.size())));
        tree->Write(QStringLiteral("Organization/data.xml"), text);
        // Frees the tens of megabytes of text before the load runs.
        text = QByteArray();

        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        const StartupLoadReport report = mgr->LoadAll();
        QVERIFY(!report.deviceFileDamaged);
        QCOMPARE(report.Result(LoadStep::Devices), 0);
        QCOMPARE(report.Result(LoadStep::VideoChannels), 0);
        int devices = 0;
        // Each device is released once its id is read. GetNextDevice takes the previous device's
        // id, so no reference is held across the walk.
        for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
            const int id = d->nDevID;
            d->Release();
            ++devices;
            d = mgr->GetNextDevice(id);
        }
        QCOMPARE(devices, kDevices);
        int org = 0;
        std::vector<VIDEO_CHANNEL> placed;
        QCOMPARE(mgr->GetFirstVideoGroup(&org, &placed), 0);
        // Every Video line has OrgID 0, so all 400000 channels are placed in the root group.
        QCOMPARE(placed.size(), size_t(kDevices) * kChannels);
        DeviceRef last(mgr->GetDevice(kDevices));
        QVERIFY(last);
        QCOMPARE(QByteArray(last->szDevName), QByteArray("NVR 200000 Hall"));
    }

    // A data.xml past the bound is refused for its size, and the load says so in those words.
    void deviceFileTooLargeIsReportedAsSuch()
    {
        WriteStoreFiles();
        const QString path = DataFile("data.xml");
        // One byte past kMaxStoreFileBytes, reached without writing any content.
        QVERIFY(QFile::resize(path, kMaxStoreFileBytes + 1)); // sparse
        // The expected warning has to be registered before the load; the test fails if it is not
        // emitted.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("start-up load: .*data.xml is too "
                                                               "large to be read; it is kept")));
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        const StartupLoadReport report = mgr->LoadAll();
        QVERIFY(report.deviceFileDamaged);
        QVERIFY(report.deviceFileTooLarge);
        QVERIFY(mgr->IsDeviceFileTooLarge());
        QCOMPARE(mgr->GetUserList().Count(), size_t(2));
        CDataManager::DestroyInstance();
        // The size is unchanged, so nothing was written over the file.
        QCOMPARE(QFileInfo(path).size(), kMaxStoreFileBytes + 1);
    }

    void withoutDataFolderNothingIsTouched()
    {
        // The folder is removed before the singleton is created, so the manager sees no data
        // folder.
        QDir(data).removeRecursively();
        CDataManager* mgr = CDataManager::GetInstance();
        QVERIFY(mgr->strDataPath.isEmpty());
        mgr->currentUserName = QStringLiteral("admin");
        const StartupLoadReport report = mgr->LoadAll();
        for (LoadStep step : {LoadStep::Orgs, LoadStep::Devices, LoadStep::AlarmLinks,
                              LoadStep::MonitorScheme, LoadStep::UserList, LoadStep::RecordPlans})
            QVERIFY2(report.Result(step) == kStoreNoPath, LoadStepName(step));
        // The log tables step reports a file error here, not kStoreNoPath like the steps above.
        QCOMPARE(report.Result(LoadStep::LogTables), kStoreFileError);
        QCOMPARE(mgr->SaveAlarmLinks(), kStoreNoPath);
        QCOMPARE(mgr->SaveUserList(), kStoreNoPath);
        // An empty data path must not turn into files written at the root.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/alarmlink.xml")));
        QVERIFY(!QDir(data).exists());
    }

    void forwardingOperations()
    {
        WriteStoreFiles();
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        mgr->LoadAll();
        QVERIFY(!mgr->HasAlarmLink(9, 0, 2));
        // The store is edited directly, so it is locked for the change and unlocked afterwards.
        mgr->LockAlarmLinks();
        mgr->GetAlarmLinkStore().AddEntry(9, 0, 2)->AddItem(kDisconnect);
        mgr->UnlockAlarmLinks();
        QVERIFY(mgr->HasAlarmLink(9, 0, 2));
        QCOMPARE(mgr->SaveAlarmLinks(), 0);
        // A separate store reading the file shows the entry was really saved.
        AlarmLinkStore reread;
        QCOMPARE(reread.Load(DataFile("alarmlink.xml").toUtf8().constData()), 0);
        QVERIFY(reread.HasEntry(9, 0, 2));
        // Reloading from disk brings the saved entry back.
        QCOMPARE(mgr->LoadAlarmLinks(), 0);
        QVERIFY(mgr->HasAlarmLink(9, 0, 2));

        USERLIST_ITEM carol = User("carol");
        // The next id after admin 1 and bob 2.
        QCOMPARE(mgr->GetUserList().AddUser(&carol), 3);
        QCOMPARE(mgr->SaveUserList(), 0);
        QCOMPARE(mgr->LoadUserList(), 0);
        QCOMPARE(mgr->GetUserList().Count(), size_t(3));
    }

    void isAdmin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("admin");
        QTest::newRow("admin") << "admin" << true;
        // The rows show the match ignores case but covers the whole name: no extra characters and
        // no blanks.
        QTest::newRow("upper case") << "ADMIN" << true;
        QTest::newRow("mixed case") << "AdMiN" << true;
        QTest::newRow("longer") << "admin2" << false;
        QTest::newRow("administrator") << "administrator" << false;
        QTest::newRow("blank before") << " admin" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isAdmin()
    {
        QFETCH(QString, name);
        QFETCH(bool, admin);
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = name;
        QCOMPARE(mgr->IsAdmin(), admin);
    }

    void deleteUserDropsItsLogTables()
    {
        WriteStoreFiles();
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("bob");
        mgr->LoadAll();
        mgr->currentUserName = QStringLiteral("admin");
        mgr->LoadAll();
        QCOMPARE(LogTables(), QStringList({"alarmadmin", "alarmbob", "operateradmin", "operaterbob"}));

        // An unknown id returns kStoreNotFound, and all four tables stay.
        QCOMPARE(mgr->DeleteUser(99), kStoreNotFound); // unknown: nothing dropped
        QCOMPARE(LogTables().size(), 4);
        // Deleting bob drops only bob's two tables and his list entry.
        QCOMPARE(mgr->DeleteUser(2), 0); // bob
        QCOMPARE(LogTables(), QStringList({"alarmadmin", "operateradmin"}));
        QCOMPARE(mgr->GetUserList().Count(), size_t(1));
        QVERIFY(mgr->GetLogStore().AddAlarmLog(EventEntry())); // the logged-in user's logs go on
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstStartupLoad)
#include "tst_startupload.moc"
