// Every alarm type the linkage page offers, raised on devsim, comes through the program's plug-in and
// logic layer as a device alarm of the right kind, channel and state; the alarm filter finds the item
// configured on the source the linkage page names for that type (video channel, alarm input or whole
// device), and the alarm-log row in ProcessInfo.db carries the type's code. The recorder has 64
// channels: the upper half's alarms arrive as the lower half's do.
#include <QDateTime>
#include <QtTest>
#include <set>
#include <utility>

#include "AlarmLinkItem.h"
#include "AlarmRoadRig.h"
#include "AlarmTexts.h"
#include "DevsimProcess.h"
#include "SdkRegistry.h"

namespace {

const char* const kFleet =
    "[fleet]\nclip_seconds=1\n"
    "[device.nvr]\nmain=160x120\nsub=96x64\ntype=nvr\ndigital=64\nalarm_in=4\nalarm_out=2\n";

// Arms the alarm type on the source for the whole week, without targets.
void ArmAllWeek(int dev, int channel, int sourceKind, int alarmType)
{
    CDataManager* mgr = CDataManager::GetInstance();
    mgr->LockAlarmLinks();
    AlarmLinkEntry* entry = mgr->GetAlarmLinkStore().FindEntry(dev, channel, sourceKind);
    if (!entry)
        entry = mgr->GetAlarmLinkStore().AddEntry(dev, channel, sourceKind);
    AlarmLinkItem* item = entry->FindItem(int16_t(alarmType));
    if (!item)
        item = entry->AddItem(int16_t(alarmType));
    item->nOpen = 1;
    item->ResetSchedule();
    mgr->UnlockAlarmLinks();
}

} // namespace

class TstAlarmRoad : public QObject {
    Q_OBJECT

    DevsimProcess sim;
    std::unique_ptr<SdkRegistry> registry;
    std::unique_ptr<AlarmRoadRig> road;

    int StartRoad()
    {
        LogicEnvironment env;
        env.registry = registry.get();
        road = std::make_unique<AlarmRoadRig>();
        if (!road->Start(env))
            return 0;
        return road->AddLoggedInDevice(sim.port(QStringLiteral("nvr")));
    }
    // Sends a control command until a login hears it: the login opens the device's alarm channel
    // just after it answers.
    bool Inject(const QString& command)
    {
        return QTest::qWaitFor([&] { return sim.control(command) == QStringLiteral("OK 1"); }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start(QString::fromLatin1(kFleet)), qPrintable(sim.error()));
        registry = std::make_unique<SdkRegistry>(QStringLiteral(ZORVIK_BIN_DIR));
        QCOMPARE(registry->LoadAll(), 0);
        CAppContext::GetInstance()->bAcceptAll = false;
    }
    void cleanup() { road.reset(); }
    void cleanupTestCase() { CAppContext::Destroy(); }

    void everyOfferedTypeReachesTheLog_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("sourceKind");
        QTest::addColumn<int>("entryChannel"); // where the linkage page keeps the item
        QTest::addColumn<int>("channel");      // the alarm's channel, as the log keeps it
        QTest::addColumn<int>("alarmType");
        // devsim's types: 1 alarm input, 4 motion, 5 video loss, 6 cover, 11 disk error, 12 disk full,
        // 25 analysis; status 0 is "began". A dropped link is the disconnect.
        const int video = kLinkVideoChannel, input = kLinkAlarmInput, device = kLinkDevice;
        QTest::newRow("motion") << "alarm nvr 2 4 0" << video << 2 << 2 << int(kMotionDetect);
        QTest::newRow("video cover") << "alarm nvr 1 6 0" << video << 1 << 1 << int(kVideoShelter);
        QTest::newRow("video loss") << "alarm nvr 3 5 0" << video << 3 << 3 << int(kVideoLost);
        QTest::newRow("motion, channel 41") << "alarm nvr 40 4 0" << video << 40 << 40 << int(kMotionDetect);
        QTest::newRow("analysis") << "alarm nvr 0 25 0" << video << 0 << 0 << int(kAnalyze);
        QTest::newRow("sensor") << "alarm nvr 2 1 0" << input << 2 << 2 << int(kAlarmSensor);
        QTest::newRow("disk full") << "alarm nvr 0 12 0" << device << 0 << 0 << int(kDiskFull);
        QTest::newRow("disk error") << "alarm nvr 0 11 0" << device << 0 << 0 << int(kDiskError);
        QTest::newRow("disconnect") << "drop nvr" << device << 0 << 0 << int(kDisconnect);
        // A device that names the disk: the device's linkage applies; disk full is the device's.
        QTest::newRow("disk full, third disk") << "alarm nvr 2 12 0" << device << 0 << 0 << int(kDiskFull);
        QTest::newRow("disk error, third disk") << "alarm nvr 2 11 0" << device << 0 << 2 << int(kDiskError);
    }
    void everyOfferedTypeReachesTheLog()
    {
        QFETCH(QString, command);
        QFETCH(int, sourceKind);
        QFETCH(int, entryChannel);
        QFETCH(int, channel);
        QFETCH(int, alarmType);
        const int dev = StartRoad();
        QVERIFY(dev > 0);
        ArmAllWeek(dev, entryChannel, sourceKind, alarmType);
        const int64_t before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(Inject(command));
        QVERIFY(road->WaitLogEntries(1));
        const int64_t after = QDateTime::currentSecsSinceEpoch();

        bool began = false;
        for (const DeviceAlarmNotice& n : road->Alarms())
            began |= n.devId == dev && n.channel == channel && n.kind == alarmType && n.state == 1;
        QVERIFY(began);
        const std::vector<AlarmRoadRig::LinkTask> links = road->Links();
        QCOMPARE(links.size(), size_t(1));
        QCOMPARE(links[0].devId, dev);
        QCOMPARE(links[0].channel, channel);
        QCOMPARE(links[0].alarmType, alarmType);
        QCOMPARE(links[0].state, 1);
        QVERIFY(links[0].hadItem);

        const std::vector<EventEntry> entries = road->LogEntries();
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0].lDevID, dev);
        QCOMPARE(int(entries[0].nChannel), channel);
        QCOMPARE(int(entries[0].nEventType), alarmType);
        QCOMPARE(int(entries[0].bAlarm), 1);
        const std::vector<EventEntry> rows = AlarmLogRows();
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].lDevID, dev);
        QCOMPARE(int(rows[0].nChannel), channel);
        QCOMPARE(int(rows[0].nEventType), alarmType);
        QVERIFY(rows[0].nTime >= before && rows[0].nTime <= after);
    }

    // The table above covers exactly what the linkage page offers for each kind of source.
    void theTableCoversTheLinkagePage()
    {
        std::set<std::pair<int, int>> offered;
        for (int kind : {int(kLinkVideoChannel), int(kLinkAlarmInput), int(kLinkDevice)})
            for (const AlarmTypeChoice& c : AlarmTypesOfSource(kind))
                offered.insert({kind, c.alarmType});
        const std::set<std::pair<int, int>> tested{
            {kLinkVideoChannel, kMotionDetect}, {kLinkVideoChannel, kVideoShelter},
            {kLinkVideoChannel, kVideoLost},    {kLinkVideoChannel, kAnalyze},
            {kLinkAlarmInput, kAlarmSensor},    {kLinkDevice, kDiskFull},
            {kLinkDevice, kDiskError},          {kLinkDevice, kDisconnect}};
        QCOMPARE(offered, tested);
    }

    // An alarm that ends reaches the filter (a link task that stops the pop-up's alarm) and writes no
    // second log row; an alarm outside the armed week writes nothing unless every alarm is accepted.
    void endsAndUnarmedAlarms()
    {
        const int dev = StartRoad();
        QVERIFY(dev > 0);
        ArmAllWeek(dev, 1, kLinkVideoChannel, kVideoLost);
        QVERIFY(Inject(QStringLiteral("alarm nvr 1 5 0")));
        QCOMPARE(sim.control(QStringLiteral("alarm nvr 1 5 1")), QStringLiteral("OK 1"));
        QVERIFY(road->WaitLinks(2));
        QCOMPARE(road->Links()[1].state, 0);
        QCOMPARE(road->LogEntryCount(), size_t(1));

        // Cover on channel 2 has no item: nothing (the filter takes alarms in order, so the armed
        // video loss on channel 0 after it shows that it was done); with every alarm accepted, cover
        // on channel 3 gives the log row alone.
        road->ClearRecords();
        ArmAllWeek(dev, 0, kLinkVideoChannel, kVideoLost);
        QCOMPARE(sim.control(QStringLiteral("alarm nvr 2 6 0")), QStringLiteral("OK 1"));
        QCOMPARE(sim.control(QStringLiteral("alarm nvr 0 5 0")), QStringLiteral("OK 1"));
        QVERIFY(road->WaitLogEntries(1));
        CAppContext::GetInstance()->bAcceptAll = true;
        QCOMPARE(sim.control(QStringLiteral("alarm nvr 3 6 0")), QStringLiteral("OK 1"));
        QVERIFY(road->WaitLogEntries(2));
        CAppContext::GetInstance()->bAcceptAll = false;
        const std::vector<EventEntry> entries = road->LogEntries();
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(int(entries[0].nChannel), 0);
        QCOMPARE(int(entries[0].nEventType), int(kVideoLost));
        QCOMPARE(int(entries[1].nChannel), 3);
        QCOMPARE(int(entries[1].nEventType), int(kVideoShelter));
        QCOMPARE(road->Links().size(), size_t(1));
        QCOMPARE(AlarmLogRows().size(), size_t(3));
    }
};

QTEST_MAIN(TstAlarmRoad)
#include "tst_alarm_road.moc"
