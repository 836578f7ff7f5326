// The logic layer end to end, driven as the main window drives it (RouterHarness), against devsim
// through the program's plug-in: logins by address, domain name and DDNS id with the configuration
// read after them, refused logins, a dropped link retried until devsim takes the login again, alarms
// through the alarm filter, configuration round trips, PTZ and presets, LAN search, and a shutdown with
// work in flight.
#include "TestPaths.h"
#include <QElapsedTimer>
#include <QtTest>
#include <algorithm>
#include <cstring>

#include "AlarmLinkItem.h"
#include "AlarmLinkTask.h"
#include "CAlarmHandle.h"
#include "CConfigureHandle.h"
#include "CConfigureMdl.h"
#include "CDataManager.h"
#include "CLoginDeviceMdl.h"
#include "DdnsServerInfo.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "LogicTestData.h"
#include "NewPlayer.h"
#include "RouterHarness.h"
#include "SdkRegistry.h"

namespace {

const char* const kFleet =
    "[fleet]\nclip_seconds=1\n"
    "[device.nvr]\nmain=160x120\nsub=96x64\ntype=nvr\ndigital=4\nalarm_in=4\nalarm_out=2\n"
    "[device.dvr]\nmain=160x120\nsub=96x64\ntype=dvr\nanalog=4\ndigital=0\nalarm_in=4\nalarm_out=1\n"
    "[device.ipc]\nmain=160x120\nsub=96x64\ntype=ipc\nanalog=1\nserial=ZVI0001\n";
constexpr int kFleetSize = 3;

bool IsLoggedIn(int devId)
{
    return CDataManager::GetInstance()->GetDeviceLoginState(devId) == 2;
}

} // namespace

class TstLogicDevsim : public QObject {
    Q_OBJECT

    DevsimProcess sim;
    std::unique_ptr<SdkRegistry> registry;
    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<RouterHarness> frame;
    std::unique_ptr<CLogicMdl> router;
    std::unique_ptr<CAlarmHandle> filter;  // driven by hand (ProcessOne)
    std::unique_ptr<NewPlayer> frameStore; // the talk sessions' decoder ports, when a test talks
    std::unique_ptr<DecodeChannelPool> pool;

    void StartLogic(LoginTiming timing = LoginTiming(), int searchWaitMs = 7000)
    {
        LogicEnvironment env;
        env.registry = registry.get();
        env.login = timing;
        env.searchWaitMs = searchWaitMs;
        env.pool = pool.get();
        frame = std::make_unique<RouterHarness>();
        router = std::make_unique<CLogicMdl>(env);
        frame->Attach(router.get());
    }
    int Ask(int id, std::initializer_list<std::pair<int, intptr_t>> params, const char* text1 = nullptr,
            int ms = 15000)
    {
        RouterHarness::Answer a;
        if (!frame->WaitAnswer(frame->Request(id, params, text1), &a, ms))
            return -100;
        return a.response.result;
    }
    int LoggedInDevice(const char* name)
    {
        const int dev = LogicTestData::AddDevice("127.0.0.1", sim.port(QString::fromLatin1(name)));
        if (dev <= 0 || Ask(MSG_LOGIN_DEVICE, {{6, dev}}) != 0)
            return 0;
        return dev;
    }
    void DrainGuiQueue()
    {
        Inner_Msg_t msg;
        while (CAppContext::GetInstance()->PopGuiMessage(&msg) == 0) {
        }
        CAppContext::GetInstance()->ClearAlarmLinkTasks();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start(QString::fromLatin1(kFleet)), qPrintable(sim.error()));
        registry = std::make_unique<SdkRegistry>(TestPaths::BinDir());
        QCOMPARE(registry->LoadAll(), 0);
        QVERIFY(registry->GetNetSdk(0));
    }
    void init()
    {
        data = std::make_unique<LogicTestData>();
        DrainGuiQueue();
    }
    void cleanup()
    {
        if (frame)
            frame->Attach(nullptr);
        router.reset(); // logs out what is still logged in
        frame.reset();
        filter.reset();
        pool.reset();
        frameStore.reset();
        data.reset();
    }

    // A login by address reaches "logged in", reads the channel names and talk abilities, and tells
    // the GUI (17 updated, 10 changed counts, 1 login state); a second login answers 1 without a new
    // connection.
    void loginByAddress()
    {
        StartLogic();
        const int dev = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("nvr")));
        QVERIFY(dev > 0);
        QCOMPARE(Ask(MSG_LOGIN_DEVICE, {{6, dev}}), 0);
        QVERIFY(IsLoggedIn(dev));
        const DEVICE_INFO rec = LogicTestData::Snapshot(dev);
        QVERIFY(rec.lLoginHandle != 0);
        QCOMPARE(rec.nLoginState, 11);
        QCOMPARE(rec.nTotalChannel, 4);
        QCOMPARE(rec.nAlarmInChannel, 4);
        QCOMPARE(rec.devcType, 4); // NVR
        VG_CHANNELNAME_CFG names;
        QCOMPARE(CDataManager::GetInstance()->GetDeviceChannelNames(dev, &names), 0);
        TALK_AUDIO_ABILITY talk;
        QCOMPARE(CDataManager::GetInstance()->GetDeviceTalkAbility(dev, &talk), 0);
        QVERIFY(frame->WaitNotices(MSG_GUI_LOGIN_STATE, 1));
        QCOMPARE(frame->Count(MSG_GUI_DEVICE_UPDATED), 1);
        QCOMPARE(frame->Count(MSG_GUI_DEVICE_SAVE), 1);
        QCOMPARE(sim.control(QStringLiteral("connections nvr")).section(QLatin1Char(' '), 1, 1),
                 QStringLiteral("1"));

        QCOMPARE(Ask(MSG_LOGIN_DEVICE, {{6, dev}}), 1);
        QVERIFY(frame->WaitNotices(MSG_GUI_LOGIN_STATE, 2));
        QCOMPARE(frame->Count(MSG_GUI_DEVICE_UPDATED), 1); // the plug-in was not asked
        QCOMPARE(sim.control(QStringLiteral("connections nvr")).section(QLatin1Char(' '), 1, 1),
                 QStringLiteral("1"));
        QCOMPARE(Ask(MSG_LOGIN_DEVICE, {{6, 4242}}), -1);
    }

    void loginByDomainName()
    {
        StartLogic();
        const int dev =
            LogicTestData::AddDevice("localhost", sim.port(QStringLiteral("dvr")), CONNECT_DOMAIN);
        QVERIFY(dev > 0);
        QCOMPARE(Ask(MSG_LOGIN_DEVICE, {{6, dev}}), 0);
        QVERIFY(IsLoggedIn(dev));
        QCOMPARE(LogicTestData::Snapshot(dev).nTotalChannel, 4);
        QCOMPARE(QByteArray(LogicTestData::Snapshot(dev).szDevIP), QByteArray("localhost")); // kept
    }

    // A device registered by its serial: devsim's DDNS server gives its address and port, which the
    // record takes; an id the server does not know refuses the login and changes nothing.
    void loginByDdnsId()
    {
        DdnsServerInfo* server = DdnsServerInfo::GetInstance();
        std::strcpy(server->szServer, "127.0.0.1");
        server->bHostName = false;
        server->nPort = sim.ddnsPort();
        StartLogic();
        const int unknown = LogicTestData::AddDevice("", 0, CONNECT_SERIAL, "admin", "admin", "UNKNOWN-ID");
        QVERIFY(unknown > 0);
        QCOMPARE(Ask(MSG_LOGIN_DEVICE, {{6, unknown}}), -2);
        QCOMPARE(LogicTestData::Snapshot(unknown).dwPort, 0);
        QCOMPARE(LogicTestData::Snapshot(unknown).nLoginState, 0);
        QCOMPARE(frame->Count(MSG_GUI_DEVICE_UPDATED), 0);

        const int dev = LogicTestData::AddDevice("", 0, CONNECT_SERIAL, "admin", "admin", "ZVI0001");
        QVERIFY(dev > 0);
        QCOMPARE(Ask(MSG_LOGIN_DEVICE, {{6, dev}}), 0);
        QVERIFY(IsLoggedIn(dev));
        const DEVICE_INFO rec = LogicTestData::Snapshot(dev);
        QCOMPARE(QByteArray(rec.szDevIP), QByteArray("127.0.0.1"));
        QCOMPARE(rec.dwPort, sim.port(QStringLiteral("ipc")));
        QCOMPARE(rec.nTotalChannel, 1);
    }

    void refusedLoginsGiveTheirState_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("state");
        QTest::newRow("wrong password") << "admin"
                                        << "nope" << QString() << 3;
        QTest::newRow("no such user") << "ghost"
                                      << "admin" << QString() << 4;
        QTest::newRow("busy") << "admin"
                              << "admin"
                              << "7" << 9;
        QTest::newRow("in use") << "admin"
                                << "admin"
                                << "-11305" << 6;
    }
    void refusedLoginsGiveTheirState()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, failure);
        StartLogic();
        const int dev =
            LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("dvr")), CONNECT_IP,
                                     user.toLatin1().constData(), password.toLatin1().constData());
        // The device keeps refusing, so that the retry thread's attempts meanwhile cannot log it in
        // before the checks; taken back afterwards for the other tests.
        const auto refuseNoMore = qScopeGuard([&] {
            if (!failure.isEmpty())
                sim.control(QStringLiteral("fail dvr login 0"));
        });
        if (!failure.isEmpty())
            QCOMPARE(sim.control(QStringLiteral("fail dvr login %1 1000").arg(failure)),
                     QStringLiteral("OK"));
        QCOMPARE(Ask(MSG_LOGIN_DEVICE, {{6, dev}}), -2);
        QTEST(LogicTestData::Snapshot(dev).nLoginState, "state");
        QVERIFY(frame->WaitNotices(MSG_GUI_DEVICE_UPDATED, 1));
        QVERIFY(router->LoginModule()->IsQueuedForRetry(dev));
        QVERIFY(!IsLoggedIn(dev));
    }

    // devsim drops the link: the GUI hears of the loss (alarm kind 7, login state with the lost handle),
    // logs the login out (206, reason 16), and the retry thread logs the device in again once devsim
    // takes a login: the first retry is refused as busy, the next succeeds.
    void droppedLinkIsRetried()
    {
        LoginTiming fast;
        fast.retryPassMs = 50;
        StartLogic(fast);
        const int dev = LoggedInDevice("dvr");
        QVERIFY(dev > 0);
        const int lost = LogicTestData::Snapshot(dev).lLoginHandle;
        QVERIFY(frame->WaitNotices(MSG_GUI_DEVICE_UPDATED, 1));
        QCOMPARE(sim.control(QStringLiteral("fail dvr login 7")), QStringLiteral("OK"));
        QCOMPARE(sim.control(QStringLiteral("drop dvr")), QStringLiteral("OK 1"));
        QVERIFY(frame->WaitNotices(MSG_GUI_DEVICE_ALARM, 1, [&](const Inner_Msg_t& m) {
            return m.param[6] == dev && m.param[1] == 7 && m.param[2] == 1;
        }));
        QVERIFY(frame->WaitNotices(MSG_GUI_LOGIN_STATE, 1,
                                   [&](const Inner_Msg_t& m) { return m.param[7] == lost; }));
        // Refused once (busy), then logged in: two more login attempts, then state 1 with no handle.
        QVERIFY(frame->WaitNotices(MSG_GUI_DEVICE_UPDATED, 3, 20000));
        QVERIFY(frame->WaitNotices(MSG_GUI_LOGIN_STATE, 2,
                                   [&](const Inner_Msg_t& m) { return m.param[7] == 0; }));
        QVERIFY(IsLoggedIn(dev));
        const DEVICE_INFO rec = LogicTestData::Snapshot(dev);
        QVERIFY(rec.lLoginHandle != 0 && rec.lLoginHandle != lost);
        QCOMPARE(rec.nLoginState, 11);
        QVERIFY(!router->LoginModule()->IsQueuedForRetry(dev));

        // A late second report of the lost login leaves the new one alone: the login request behind it
        // (same module, same queue) finds the device logged in with the same handle.
        frame->Notify(MSG_LOGOUT_DEVICE, {{6, dev}, {7, lost}, {1, 16}});
        QCOMPARE(Ask(MSG_LOGIN_DEVICE, {{6, dev}}), 1);
        QVERIFY(IsLoggedIn(dev));
        QCOMPARE(LogicTestData::Snapshot(dev).lLoginHandle, rec.lLoginHandle);
        QVERIFY(!router->LoginModule()->IsQueuedForRetry(dev));
    }

    // An alarm injected on devsim comes through the login module as notification 2 and through the
    // filter: with the item armed now, it gives a link task and message 4 (and an alarm-log message 5);
    // with nothing armed, neither.
    void deviceAlarmReachesTheFilter()
    {
        StartLogic();
        filter = std::make_unique<CAlarmHandle>();
        frame->SetAlarmFilter(filter.get());
        const int dev = LoggedInDevice("nvr");
        QVERIFY(dev > 0);
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->LockAlarmLinks();
        AlarmLinkItem* item =
            mgr->GetAlarmLinkStore().AddEntry(dev, 3, kLinkAlarmInput)->AddItem(kAlarmSensor);
        item->nOpen = 1;
        item->ResetSchedule();
        mgr->UnlockAlarmLinks();
        CAppContext::GetInstance()->bAcceptAll = false;

        // The login opens the device's alarm channel; inject until the alarm reaches it (repeats of an
        // alarm that is on change nothing).
        QVERIFY(QTest::qWaitFor(
            [&] { return sim.control(QStringLiteral("alarm nvr 3 1 0")) == QStringLiteral("OK 1"); }, 10000));
        QVERIFY(frame->WaitNotices(MSG_GUI_DEVICE_ALARM, 1, [&](const Inner_Msg_t& m) {
            return m.param[0] == 3 && m.param[1] == 0 && m.param[2] == 1 && m.param[6] == dev;
        }));
        QCOMPARE(filter->ProcessOne(), 0);
        Inner_Msg_t msg;
        QCOMPARE(CAppContext::GetInstance()->PopGuiMessage(&msg), 0);
        QCOMPARE(msg.id, int(MSG_GUI_ALARM_LINK));
        QCOMPARE(int(msg.param[2]), 1);
        AlarmLinkTask task;
        QCOMPARE(CAppContext::GetInstance()->TakeAlarmLinkTask(int(msg.param[0]), &task), 0);
        QCOMPARE(task.lDevID, dev);
        QCOMPARE(task.nChannel, 3);
        QCOMPARE(task.nAlarmType, 0);
        QVERIFY(task.pItem);
        delete task.pItem;
        QCOMPARE(CAppContext::GetInstance()->PopGuiMessage(&msg), 0);
        QCOMPARE(msg.id, int(MSG_GUI_LOG));
        QCOMPARE(int(msg.param[6]), dev);
        QCOMPARE(CAppContext::GetInstance()->PopGuiMessage(&msg), -1);

        // Disarmed: the alarm ends and begins again, and the filter posts nothing.
        mgr->LockAlarmLinks();
        item->schedule = DefenceWeek();
        mgr->UnlockAlarmLinks();
        QCOMPARE(sim.control(QStringLiteral("alarm nvr 3 1 1")), QStringLiteral("OK 1"));
        QCOMPARE(sim.control(QStringLiteral("alarm nvr 3 1 0")), QStringLiteral("OK 1"));
        QVERIFY(frame->WaitNotices(MSG_GUI_DEVICE_ALARM, 3));
        while (filter->ProcessOne() == 0) {
        }
        QCOMPARE(CAppContext::GetInstance()->PopGuiMessage(&msg), -1);
    }

    // The arming check on the filter's own path: a task and message 4 only inside the period.
    void filterArmsOnlyInsideThePeriod_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("acceptAll");
        QTest::addColumn<int>("linkMessages");
        QTest::addColumn<int>("logMessages");
        // The period is Sunday (day 0) 08:00:00 to 09:00:00; 2026-12-13 is a Sunday.
        const QDate sunday(2026, 12, 13), monday(2026, 12, 14);
        QTest::newRow("begin, Sunday") << QDateTime(sunday, QTime(8, 0, 0)) << 1 << false << 1 << 1;
        QTest::newRow("end, Sunday") << QDateTime(sunday, QTime(9, 0, 0)) << 1 << false << 1 << 1;
        QTest::newRow("after the end") << QDateTime(sunday, QTime(9, 0, 1)) << 1 << false << 0 << 0;
        QTest::newRow("Monday") << QDateTime(monday, QTime(8, 30, 0)) << 1 << false << 0 << 0;
        QTest::newRow("ended, armed") << QDateTime(sunday, QTime(8, 30, 0)) << 0 << false << 1 << 0;
        QTest::newRow("outside, accept all") << QDateTime(monday, QTime(8, 30, 0)) << 1 << true << 0 << 1;
        QTest::newRow("ended outside, accept all")
            << QDateTime(monday, QTime(8, 30, 0)) << 0 << true << 0 << 0;
    }
    void filterArmsOnlyInsideThePeriod()
    {
        QFETCH(QDateTime, when);
        QFETCH(int, state);
        QFETCH(bool, acceptAll);
        const int dev = LogicTestData::AddDevice("10.1.1.1", 8000);
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->LockAlarmLinks();
        AlarmLinkItem* item =
            mgr->GetAlarmLinkStore().AddEntry(dev, 2, kLinkVideoChannel)->AddItem(kVideoLost);
        item->nOpen = 1;
        item->schedule.day[0][0] = DefencePeriod{8, 0, 0, 9, 0, 0};
        mgr->UnlockAlarmLinks();
        CAppContext::GetInstance()->bAcceptAll = acceptAll;
        CAlarmHandle filter;
        filter.CheckAlarm(dev, 2, kVideoLost, state, when.toSecsSinceEpoch());
        CAppContext::GetInstance()->bAcceptAll = false;
        int link = 0, log = 0;
        Inner_Msg_t msg;
        while (CAppContext::GetInstance()->PopGuiMessage(&msg) == 0) {
            if (msg.id == MSG_GUI_ALARM_LINK) {
                ++link;
                AlarmLinkTask task;
                QCOMPARE(CAppContext::GetInstance()->TakeAlarmLinkTask(int(msg.param[0]), &task), 0);
                QCOMPARE(task.nAlarmType, int(kVideoLost));
                delete task.pItem;
            }
            log += msg.id == MSG_GUI_LOG;
        }
        QTEST(link, "linkMessages");
        QTEST(log, "logMessages");
    }

    // 262/263 through the configuration handle with the caller's buffer: a block written (id 116, 16
    // bytes) reaches the device and comes back on the next read. A device that is not logged in, and a
    // channel outside 0..31, answer -1. Channel names read (264) land in the data manager; written (265)
    // from there, they reach the device's names record; a write the device refuses answers -1.
    void configurationRoundTrip()
    {
        StartLogic();
        const int dev = LoggedInDevice("nvr");
        QVERIFY(dev > 0);
        CConfigureHandle* handle = CConfigureHandle::GetInstance();
        frame->Clear();
        int32_t block[4] = {};
        handle->GetDevConfig(dev, -1, 116, 0, block, 0);
        QVERIFY(frame->waiter.waitFor([&] { return frame->answers.size() == 1; }, 15000));
        QCOMPARE(frame->answers[0].response.result, 0);
        block[1] = 1234;
        block[3] = -5;
        handle->SetDevConfig(dev, -1, 116, block, 0);
        QVERIFY(frame->waiter.waitFor([&] { return frame->answers.size() == 2; }, 15000));
        QCOMPARE(frame->answers[1].response.result, 0);
        QCOMPARE(int(frame->answers[1].response.param[4]), 0); // the buffer is the caller's again
        int32_t back[4] = {};
        handle->GetDevConfig(dev, -1, 116, 0, back, 0);
        QVERIFY(frame->waiter.waitFor([&] { return frame->answers.size() == 3; }, 15000));
        QCOMPARE(frame->answers[2].response.result, 0);
        QCOMPARE(std::memcmp(back, block, sizeof back), 0);
        QVERIFY(sim.control(QStringLiteral("lastwrite nvr 65")).contains(QStringLiteral("d2040000")));

        QCOMPARE(Ask(MSG_CFG_GET, {{6, dev}, {1, 40}, {7, 116}, {4, intptr_t(back)}}), -1);
        const int offline = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("dvr")));
        QCOMPARE(Ask(MSG_CFG_GET, {{6, offline}, {1, -1}, {7, 116}, {4, intptr_t(back)}}), -1);
        QCOMPARE(Ask(MSG_CFG_GET_CHANNEL_NAMES, {{6, dev}}), 0);
        VG_CHANNELNAME_CFG names;
        QCOMPARE(CDataManager::GetInstance()->GetDeviceChannelNames(dev, &names), 0);
        QCOMPARE(QByteArray(names.entries[3].szName), QByteArray("Camera 04"));
        std::memset(names.entries[3].szName, 0, sizeof names.entries[3].szName);
        std::strcpy(names.entries[3].szName, "Yard");
        CDataManager::GetInstance()->SetDeviceChannelNames(dev, names);
        QCOMPARE(Ask(MSG_CFG_SET_CHANNEL_NAMES, {{6, dev}}), 0);
        const QString written = sim.control(QStringLiteral("lastwrite nvr 31"));
        const QByteArray record = QByteArray::fromHex(written.section(QLatin1Char(' '), 2).toLatin1());
        QCOMPARE(record.mid(3 * 64, 64), QByteArray("Yard").leftJustified(64, '\0'));
        QCOMPARE(record.left(10), QByteArray("Camera 01\0", 10));
        QCOMPARE(sim.control(QStringLiteral("fail nvr write:31 -10004")), QStringLiteral("OK"));
        QCOMPARE(Ask(MSG_CFG_SET_CHANNEL_NAMES, {{6, dev}}), -1);
        CConfigureHandle::DestroyInstance();
    }

    // 267 with one channel changes only that channel's entry in the caller's block (the rest keeps the
    // caller's bytes); a channel outside 0..31 is refused before anything is read or written.
    void digitalChannelEntryOfOneChannel()
    {
        StartLogic();
        const int dev = LoggedInDevice("nvr");
        QVERIFY(dev > 0);
        constexpr size_t kEntry = 21208, kBlock = 4 + 32 * kEntry;
        std::vector<unsigned char> block(kBlock, 0xEE);
        QCOMPARE(Ask(MSG_CFG_GET_DIGI_TOUR, {{6, dev}, {7, 2}, {4, intptr_t(block.data())}}), 1);
        const size_t at = 4 + 2 * kEntry;
        QVERIFY(
            std::all_of(block.begin(), block.begin() + long(at), [](unsigned char b) { return b == 0xEE; }));
        QVERIFY(std::all_of(block.begin() + long(at + kEntry), block.end(),
                            [](unsigned char b) { return b == 0xEE; }));
        QVERIFY(std::any_of(block.begin() + long(at), block.begin() + long(at + kEntry),
                            [](unsigned char b) { return b != 0xEE; }));
        std::vector<unsigned char> untouched(kBlock, 0xEE);
        QCOMPARE(Ask(MSG_CFG_GET_DIGI_TOUR, {{6, dev}, {7, 32}, {4, intptr_t(untouched.data())}}), -1);
        QCOMPARE(Ask(MSG_CFG_LINK_DECODER, {{6, dev}, {7, 40}, {8, dev}}), -1);
        QVERIFY(std::all_of(untouched.begin(), untouched.end(), [](unsigned char b) { return b == 0xEE; }));
    }

    // 203 puts a device into the retry queue, which logs it in; 205 for a logged-in device has the GUI
    // log it out, and it comes back through the queue; 204 takes a refused device out of the queue.
    void retryQueueNotifications()
    {
        LoginTiming fast;
        fast.retryPassMs = 20;
        StartLogic(fast);
        const int dev = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("dvr")));
        frame->Notify(MSG_DEVICE_ADDED, {{6, dev}});
        QVERIFY(frame->WaitNotices(MSG_GUI_LOGIN_STATE, 1));
        QVERIFY(IsLoggedIn(dev));
        const int first = LogicTestData::Snapshot(dev).lLoginHandle;
        frame->Notify(MSG_DEVICE_MODIFIED, {{6, dev}});
        QVERIFY(frame->WaitNotices(MSG_GUI_LOGIN_STATE, 1,
                                   [&](const Inner_Msg_t& m) { return m.param[7] == first; }));
        QVERIFY(
            frame->WaitNotices(MSG_GUI_LOGIN_STATE, 2, [](const Inner_Msg_t& m) { return m.param[7] == 0; }));
        QVERIFY(IsLoggedIn(dev));

        const int refused = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("nvr")), CONNECT_IP,
                                                     "admin", "nope");
        frame->Notify(MSG_DEVICE_ADDED, {{6, refused}});
        QVERIFY(frame->WaitNotices(MSG_GUI_DEVICE_UPDATED, 1,
                                   [&](const Inner_Msg_t& m) { return m.param[6] == refused; }));
        frame->Notify(MSG_DEVICE_DELETED, {{6, refused}});
        QVERIFY(QTest::qWaitFor([&] { return !router->LoginModule()->IsQueuedForRetry(refused); }, 5000));
    }

    // A PTZ movement and a preset reach the device; the preset is kept for the PTZ panel. Channels
    // outside 0..31 are refused.
    void ptzAndPresetReachTheDevice()
    {
        StartLogic();
        const int dev = LoggedInDevice("nvr");
        QVERIFY(dev > 0);
        QCOMPARE(Ask(MSG_PTZ_MOVE, {{6, dev}, {0, 1}, {1, 2}, {2, 6}}), 0);
        QCOMPARE(sim.control(QStringLiteral("lastptz nvr")), QStringLiteral("OK 1 2 4 6 0 0"));
        QCOMPARE(Ask(MSG_PTZ_SET_PRESET, {{6, dev}, {0, 1}, {7, 5}}, "door"), 0);
        QVERIFY(sim.control(QStringLiteral("lastptz nvr")).startsWith(QStringLiteral("OK 1 17 5 ")));
        PTZ_PRESET preset;
        QVERIFY(CDataManager::GetInstance()->FindPtzPreset(std::to_string(dev) + ":1", 5, &preset));
        QCOMPARE(QByteArray(preset.szName), QByteArray("door"));
        QCOMPARE(Ask(MSG_PTZ_MOVE, {{6, dev}, {0, 32}, {1, 2}, {2, 6}}), -1);
        QCOMPARE(Ask(MSG_PTZ_MOVE, {{6, dev}, {0, -1}, {1, 2}, {2, 6}}), -1);
        QCOMPARE(Ask(MSG_PTZ_MOVE, {{6, dev}, {0, 1}, {1, 999}, {2, 6}}),
                 -1); // the plug-in has no such command
    }

    // A click on the device's own screen: button and phase give the action (button 1, phase 1: 5).
    void mouseClickReachesTheDevice()
    {
        StartLogic();
        const int dev = LoggedInDevice("nvr");
        QVERIFY(dev > 0);
        frame->Notify(MSG_MOUSE_CLICK, {{6, dev}, {0, 10}, {1, 20}, {2, 1}, {3, 1}});
        // The module handles its messages in order: once a later request is answered, the click is sent.
        QCOMPARE(Ask(MSG_CFG_GET, {{6, dev}, {1, 40}}), -1);
        QCOMPARE(sim.control(QStringLiteral("lastmouse nvr")), QStringLiteral("OK 10 20 5"));
        frame->Notify(MSG_MOUSE_CLICK, {{6, dev}, {0, 1}, {1, 2}, {2, 0}, {3, 0}});
        QCOMPARE(Ask(MSG_CFG_GET, {{6, dev}, {1, 40}}), -1);
        QCOMPARE(sim.control(QStringLiteral("lastmouse nvr")), QStringLiteral("OK 1 2 1"));
    }

    // 261 for a device that is not logged in asks the login module first, then sends the command.
    void ptzControlLogsInFirst()
    {
        StartLogic();
        const int dev = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("nvr")));
        QVERIFY(!IsLoggedIn(dev));
        QCOMPARE(Ask(MSG_PTZ_CONTROL, {{6, dev}, {0, 2}, {1, 40}, {2, 3}}), 0);
        QVERIFY(IsLoggedIn(dev));
        QVERIFY(sim.control(QStringLiteral("lastptz nvr")).startsWith(QStringLiteral("OK 2 20 ")));
        PTZ_STATUS status;
        QCOMPARE(CDataManager::GetInstance()->GetPtzStatus(std::to_string(dev) + ":2", &status), 0);
        QCOMPARE(status.nFunction, 4);
        QCOMPARE(status.nDevID, dev);
        const int refused = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("dvr")), CONNECT_IP,
                                                     "admin", "nope");
        QCOMPARE(Ask(MSG_PTZ_CONTROL, {{6, refused}, {0, 0}, {1, 40}}), -1);
    }

    // Talk through the device layer's session: it opens with 0, a second talk is refused with -2 while
    // it runs, it closes with 0; a device that is not logged in cannot talk (-3).
    void talkOpensAndCloses()
    {
        frameStore = std::make_unique<NewPlayer>();
        pool = std::make_unique<DecodeChannelPool>(registry.get(), frameStore.get(), nullptr);
        QVERIFY(pool->CreateChannels(DecodeChannelPool::kMaxChannels));
        StartLogic();
        const int dev = LoggedInDevice("nvr");
        QVERIFY(dev > 0);
        const int other = LoggedInDevice("dvr");
        QVERIFY(other > 0);
        QCOMPARE(Ask(MSG_TALK_START, {{6, dev}, {0, 2}}), 0);
        QCOMPARE(Ask(MSG_TALK_START, {{6, other}, {0, 2}}), -2);
        QCOMPARE(Ask(MSG_TALK_STOP, {{6, other}}), -1);
        QCOMPARE(Ask(MSG_TALK_STOP, {{6, dev}}), 0);
        QCOMPARE(Ask(MSG_TALK_START, {{6, other}, {0, 2}}), 0);
        QCOMPARE(Ask(MSG_TALK_STOP, {{6, other}}), 0);
        const int offline = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("ipc")));
        QCOMPARE(Ask(MSG_TALK_START, {{6, offline}, {0, 2}}), -3);
    }

    // LAN search of every family: one start notice announcing one search, one end of family 0, and the
    // whole fleet in the data manager's search table (each device answers from an address of its own).
    void lanSearchFindsTheFleet()
    {
        qputenv("LINKWRIGHT_DISCOVERY_PORT", QByteArray::number(sim.discoveryPort()));
        int last = 10;
        for (const char* name : {"nvr", "dvr", "ipc"}) {
            const QString answer = sim.control(QStringLiteral("getrecord %1 20 -1").arg(QLatin1String(name)));
            QVERIFY2(answer.startsWith(QStringLiteral("OK ")), qPrintable(answer));
            QByteArray record = QByteArray::fromHex(answer.mid(3).toLatin1());
            QVERIFY(record.size() > 68);
            record[67] = char(++last); // 127.0.0.11, .12, .13
            QCOMPARE(sim.control(QStringLiteral("setrecord %1 20 -1 %2")
                                     .arg(QLatin1String(name), QString::fromLatin1(record.toHex()))),
                     QStringLiteral("OK"));
        }
        StartLogic(LoginTiming(), 1000);
        CDataManager::GetInstance()->ClearSearchResults();
        frame->Notify(MSG_SEARCH_DEVICE, {{1, 16}});
        QVERIFY(frame->WaitNotices(MSG_GUI_SEARCH_RESULT, 2));
        const std::vector<Inner_Msg_t> notices = frame->Notices();
        QCOMPARE(int(notices[0].param[1]), -1);
        QCOMPARE(int(notices[0].param[0]), 1);
        QCOMPARE(int(notices[1].param[1]), 0);
        QCOMPARE(notices[1].result, 0);
        CDataManager::SearchResultWalk walk;
        SEARCH_DEVICE_INFO found;
        int count = 0;
        for (int r = CDataManager::GetInstance()->GetFirstSearchResult(&found, 0, &walk); r == 0;
             r = CDataManager::GetInstance()->GetNextSearchResult(&found, &walk))
            ++count;
        QCOMPARE(count, kFleetSize);
        // A family that is not loaded still ends its announced search.
        frame->Notify(MSG_SEARCH_DEVICE, {{1, 4}});
        QVERIFY(frame->WaitNotices(MSG_GUI_SEARCH_RESULT, 1,
                                   [](const Inner_Msg_t& m) { return m.param[1] == 4 && m.result == -1; }));
    }

    // Shutdown while a login hangs on a silent device, refused devices wait in the retry queue and a LAN
    // search runs: the router and every thread end within the plug-in's connect wait (5 s).
    void shutdownWithWorkInFlight()
    {
        qputenv("LINKWRIGHT_DISCOVERY_PORT", QByteArray::number(sim.discoveryPort()));
        LoginTiming fast;
        fast.retryPassMs = 20;
        fast.statusPassMs = 20;
        StartLogic(fast, 2000);
        for (int i = 0; i < 4; ++i) {
            const int refused = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("dvr")),
                                                         CONNECT_IP, "admin", i % 2 ? "nope" : "admin");
            frame->Notify(MSG_DEVICE_ADDED, {{6, refused}});
        }
        const int hanging = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("ipc")));
        QCOMPARE(sim.control(QStringLiteral("fail ipc login silent")), QStringLiteral("OK"));
        frame->Request(MSG_LOGIN_DEVICE, {{6, hanging}});
        frame->Notify(MSG_SEARCH_DEVICE, {{1, 16}});
        QVERIFY(frame->WaitNotices(MSG_GUI_SEARCH_RESULT, 1));
        QVERIFY(frame->WaitNotices(MSG_GUI_DEVICE_UPDATED, 2));
        QElapsedTimer clock;
        clock.start();
        frame->Attach(nullptr);
        router.reset();
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TstLogicDevsim)
#include "tst_logic_devsim.moc"
