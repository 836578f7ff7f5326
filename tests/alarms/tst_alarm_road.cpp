// Every alarm type the linkage page offers, raised on devsim, comes through the program's plug-in and
// logic layer as a device alarm of the right kind, channel and state; the alarm filter finds the item
// configured on the source the linkage page names for that type (video channel, alarm input or whole
// device), and the alarm-log row in ProcessInfo.db carries the type's code. The recorder has 64
// channels: the upper half's alarms arrive as the lower half's do. While alarmlink.xml cannot be read,
// every alarm that begins reaches the event page and the badge, and none sets off a linked action.
#include "TestPaths.h"
#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
#include <QtTest>
#include <set>
#include <utility>

#include "AlarmLinkItem.h"
#include "AlarmRoadRig.h"
#include "AlarmTexts.h"
#include "CAlarmEventDialog.h"
#include "CEventWidget.h"
#include "CPortTable.h"
#include "DevsimProcess.h"
#include "FrameEmitters.h"
#include "HeldDatabaseLock.h"
#include "LogViewRules.h"
#include "SdkRegistry.h"
#include "SystemConfigRules.h"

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

// alarmlink.xml holding the device's video loss on channel 1, switched on and armed all week, with
// the e-map, a snapshot, the sound, a recording and a target with a preset; then a second source
// without its ChannelType, at which a load stops.
QByteArray LossLinkageThenDamage(int dev)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmLink>\n"
                     "    <AlarmDevice DevID=\"%1\" Channel=\"1\" ChannelType=\"0\">\n"
                     "        <VideoLost AlarmRecord=\"1\" TimeBefore=\"10\" TimeAfter=\"60\" Emap=\"1\" "
                     "Capture=\"1\" Sound=\"1\" WndCount=\"4\" Open=\"1\">\n";
    for (int day = 0; day < DefenceWeek::kDays; ++day)
        xml += QByteArray("            <Time Week=\"") + QByteArray::number(day) +
               "\" BeginHour=\"0\" BeginSec=\"0\" BeginMin=\"0\" EndHour=\"23\" EndSec=\"59\" "
               "EndMin=\"59\"/>\n";
    xml += "            <Policy DevID=\"%1\" Channel=\"2\" window=\"0\" Prepoint=\"3\" stayTime=\"20\" "
           "Decoder=\"0\" DecoderChanner=\"0\" Stream=\"2\"/>\n"
           "        </VideoLost>\n    </AlarmDevice>\n"
           "    <AlarmDevice DevID=\"%1\" Channel=\"2\"/>\n</AlarmLink>\n";
    return xml.replace("%1", QByteArray::number(dev));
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
        registry = std::make_unique<SdkRegistry>(TestPaths::BinDir());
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

    // "Accept undeployed alarms" as the System Config dialog saves it and the next start reads it:
    // on, an alarm that begins without an armed item (none configured, or one switched off) reaches
    // the alarm log that the Log page searches; off, only the armed alarm does. The armed video loss
    // goes last: the filter takes alarms in order, so its row shows the others were decided.
    void undeployedAlarmsFollowTheSetting_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("not accepted") << false;
    }
    void undeployedAlarmsFollowTheSetting()
    {
        QFETCH(bool, accept);
        const int dev = StartRoad();
        QVERIFY(dev > 0);
        CAppContext* ctx = CAppContext::GetInstance();
        CDataManager* mgr = CDataManager::GetInstance();
        // Config.ini of the scratch data folder, not the built tree's.
        const QString builtData = ctx->strDataPath;
        ctx->strDataPath = mgr->strDataPath;
        const auto restore = qScopeGuard([ctx, builtData] {
            ctx->strDataPath = builtData;
            ctx->LoadConfig();
            ctx->bAcceptAll = false;
        });
        SystemConfigValues values = SystemConfigRules::ValuesFromContext(*ctx, 0);
        values.acceptAll = accept;
        ctx->nUserRight = 0xFFFF; // the System Config page's user saves the settings
        QVERIFY(SystemConfigRules::SaveSystemConfig(values, *ctx, nullptr).configWritten);
        ctx->bAcceptAll = !accept;
        ctx->LoadConfig();
        QCOMPARE(ctx->bAcceptAll.load(), accept);

        ArmAllWeek(dev, 0, kLinkVideoChannel, kVideoLost);
        ArmAllWeek(dev, 2, kLinkVideoChannel, kMotionDetect);
        mgr->LockAlarmLinks();
        mgr->GetAlarmLinkStore()
            .FindEntry(dev, 2, kLinkVideoChannel)
            ->FindItem(int16_t(kMotionDetect))
            ->nOpen = 0;
        mgr->UnlockAlarmLinks();
        const int64_t before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(Inject(QStringLiteral("alarm nvr 3 6 0"))); // cover on channel 3: no item
        QCOMPARE(sim.control(QStringLiteral("alarm nvr 2 4 0")), QStringLiteral("OK 1")); // motion, item off
        QCOMPARE(sim.control(QStringLiteral("alarm nvr 0 5 0")), QStringLiteral("OK 1")); // armed loss
        QVERIFY(road->WaitLinks(1));
        QVERIFY(road->WaitLogEntries(accept ? 3 : 1));

        LogSearch search;
        search.kind = kLogAlarm;
        search.alarmType = LOG_ALARM_ANY;
        search.begin = before;
        search.end = QDateTime::currentSecsSinceEpoch() + 1;
        const LogSearchResult found = RunLogSearch(mgr->GetLogStore(), search);
        QCOMPARE(int(found.status), int(LogSearchResult::kRows));
        QStringList rows; // channel and type, newest first as the page shows them
        for (const QStringList& cells : found.rows)
            rows << cells[1] + QLatin1Char('/') + cells[3];
        const QString loss = LogChannelText(0) + QLatin1Char('/') + LogAlarmTypeText(kVideoLost);
        const QString motion = LogChannelText(2) + QLatin1Char('/') + LogAlarmTypeText(kMotionDetect);
        const QString cover = LogChannelText(3) + QLatin1Char('/') + LogAlarmTypeText(kVideoShelter);
        QCOMPARE(rows, accept ? QStringList({loss, motion, cover}) : QStringList({loss}));
        QCOMPARE(road->Links().size(), size_t(1));
    }

    // While alarmlink.xml cannot be read (kept as it is, read part-way or not at all), the linkage of an
    // alarm is unknown: every alarm that begins is listed (the log row, the event row, the badge), as
    // with "Accept undeployed alarms", and none starts a linked action (no link task: no pop-up,
    // preset, snapshot, sound, recording or e-map). A device that repeats an alarm lists it once; its
    // end lists nothing. The whole file, read, still gives only the linked alarm, with its link.
    void damagedLinkageListsEveryAlarmWithoutItsActions_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("whole"); // the file's bytes all there (else its first half)
        QTest::newRow("read part-way") << true << true;
        QTest::newRow("not parsing") << true << false;
        QTest::newRow("sound") << false << true;
    }
    void damagedLinkageListsEveryAlarmWithoutItsActions()
    {
        QFETCH(bool, damaged);
        QFETCH(bool, whole);
        const int dev = StartRoad();
        QVERIFY(dev > 0);
        CDataManager* mgr = CDataManager::GetInstance();
        QByteArray xml = LossLinkageThenDamage(dev);
        if (!damaged) // the same linkage, without the source a load stops at
            xml.replace(QByteArray("    <AlarmDevice DevID=\"") + QByteArray::number(dev) +
                            "\" Channel=\"2\"/>\n",
                        QByteArray());
        if (!whole)
            xml.truncate(xml.size() / 2);
        QFile file(QDir(mgr->strDataPath).filePath(QStringLiteral("alarmlink.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
        file.close();
        QCOMPARE(mgr->LoadAlarmLinks() != 0, damaged);
        QCOMPARE(mgr->IsAlarmLinkFileDamaged(), damaged);
        // Read part-way, the store holds the loss item read before the damage.
        mgr->LockAlarmLinks();
        const bool itemHeld = mgr->GetAlarmLinkStore().FindEntry(dev, 1, kLinkVideoChannel) != nullptr;
        mgr->UnlockAlarmLinks();
        QCOMPARE(itemHeld, whole);

        // The event page and the badge, wired as the main window wires them.
        CAppContext* ctx = CAppContext::GetInstance();
        for (auto& count : ctx->nEventCount)
            count = 0;
        CEventWidget page;
        CAlarmEventDialog badge;
        FrameEmitters frame;
        frame.SetAlarmBadge(&badge, nullptr);
        QObject::connect(&road->Inserts(), &LogInserts::sig_InsertAlarmInfo, &page,
                         &CEventWidget::slot_InsertAlarmInfo);
        QObject::connect(&page, &CEventWidget::sig_RefreshAlarmCount, &frame,
                         &FrameEmitters::RefreshAlarmCount);

        // Video loss on channel 1 begins, the device says so again, it ends; cover on channel 3 (no
        // linkage anywhere) begins; the loss begins again. The filter takes them in this order.
        QVERIFY(Inject(QStringLiteral("alarm nvr 1 5 0")));
        for (const char* command :
             {"alarm nvr 1 5 0", "alarm nvr 1 5 1", "alarm nvr 3 6 0", "alarm nvr 1 5 0"})
            QCOMPARE(sim.control(QLatin1String(command)), QStringLiteral("OK 1"));
        const QStringList listed = damaged ? QStringList{"1/3", "3/2", "1/3"} : QStringList{"1/3", "1/3"};
        QVERIFY(road->WaitLogEntries(size_t(listed.size())));
        QTRY_COMPARE_WITH_TIMEOUT(page.ui.tableEvent->rowCount(), int(listed.size()), 10000);

        int begins = 0, ends = 0;
        for (const DeviceAlarmNotice& n : road->Alarms())
            if (n.channel == 1 && n.kind == kVideoLost)
                ++(n.state == 1 ? begins : ends);
        QCOMPARE(begins, 2);
        QCOMPARE(ends, 1);
        QStringList entries; // channel/type of each alarm-log entry, in order
        for (const EventEntry& e : road->LogEntries())
            entries << QStringLiteral("%1/%2").arg(int(e.nChannel)).arg(int(e.nEventType));
        QCOMPARE(entries, listed);
        QCOMPARE(AlarmLogRows().size(), size_t(listed.size()));
        QCOMPARE(ctx->nEventCount[1].load(), int(listed.size()));
        QCOMPARE(badge.Text(), QString::number(listed.size()));
        // The filter hands a link on before the log row: by the last row every link has come.
        QStringList links; // state of each link task
        for (const AlarmRoadRig::LinkTask& l : road->Links())
            links << QString::number(l.state);
        const QStringList linked = damaged ? QStringList() : QStringList{"1", "0", "1"};
        QCOMPARE(links, linked);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), xml);
    }

    // While another program holds ProcessInfo.db, a burst of alarms still passes the message pump: the
    // filter and the log inserts (which announce each row to the event page) go on without waiting
    // for the file, and every row is written once the file is free.
    void burstNeverWaitsForTheDisk()
    {
        constexpr int kBurst = 200;
        const int dev = StartRoad();
        QVERIFY(dev > 0);
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->bAcceptAll = true;
        const auto restore = qScopeGuard([ctx] { ctx->bAcceptAll = false; });
        HeldDatabaseLock held(
            QDir(CDataManager::GetInstance()->strDataPath).filePath(QStringLiteral("ProcessInfo.db")));
        QVERIFY(held.Held());
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        for (int k = 0; k < kBurst; ++k) {
            Inner_Msg_t alarm = ZeroMsg();
            alarm.id = MSG_GUI_DEVICE_ALARM;
            alarm.kind = MSG_KIND_NOTIFY;
            alarm.param[0] = k % 64;
            alarm.param[1] = kVideoShelter;
            alarm.param[2] = 1;
            alarm.param[6] = dev;
            alarm.param[7] = intptr_t(now);
            ctx->PostGuiMessage(alarm);
        }
        // An insert that waited for the file would wait SQLite's busy time (5 s) for each alarm; the
        // bound is generous for a loaded machine and far below that.
        QVERIFY(road->WaitAlarms(kBurst, 30000));
        QVERIFY(road->WaitLogEntries(kBurst, 30000));
        QVERIFY(CDataManager::GetInstance()->GetLogStore().PendingAdds() > 0);
        held.Release();
        QVERIFY(CDataManager::GetInstance()->GetLogStore().WaitForAdds(30000));
        QCOMPARE(AlarmLogRows(kBurst + 10).size(), size_t(kBurst));
    }
};

QTEST_MAIN(TstAlarmRoad)
#include "tst_alarm_road.moc"
