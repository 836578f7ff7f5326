// A page of its own folder hears device alarms (notification 2) through the typed path: the alarm
// service's signal, with its payload, on the GUI thread; a page that takes an id the services do not
// adds its own route. Nothing of the main window is involved beyond the message pump's dispatcher.
#include <QCoreApplication>
#include <QThread>
#include <QtTest>
#include <vector>

#include "AlarmService.h"
#include "CAppContext.h"
#include "LogicDispatcher.h"
#include "LogicFakes.h"
#include "MsgPayloads.h"

namespace {
// The smallest event page: it lists the alarms its service announces, each with the thread it came on.
class EventList : public QObject {
public:
    explicit EventList(AlarmService* service)
    {
        connect(service, &AlarmService::sig_deviceAlarm, this, &EventList::OnAlarm);
    }
    void OnAlarm(const DeviceAlarmNotice& notice)
    {
        rows.push_back(notice);
        onGui.push_back(QThread::currentThread() == thread());
    }
    std::vector<DeviceAlarmNotice> rows;
    std::vector<bool> onGui;
};

DeviceAlarmNotice Alarm(int devId, int channel, int kind, int state, int64_t time)
{
    DeviceAlarmNotice n;
    n.devId = devId;
    n.channel = channel;
    n.kind = kind;
    n.state = state;
    n.time = time;
    return n;
}
} // namespace

class TstAlarmNotices : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CAppContext::Destroy(); }

    // Alarms queued for the GUI reach the page in order, whole and on its thread, after the alarm
    // filter had each one on the pump thread.
    void deviceAlarmsReachThePageThroughTheDispatcher()
    {
        CAppContext* ctx = CAppContext::GetInstance(); // the GUI queue, before the pump reads it
        FakeAlarmService alarms;
        EventList page(&alarms.service);
        LogicDispatcher dispatcher(&alarms.routes);
        dispatcher.Start();
        const std::vector<DeviceAlarmNotice> sent{Alarm(7, 2, 3, 1, 1'773'100'800),
                                                  Alarm(7, 2, 3, 0, 1'773'100'860), Alarm(9, 0, 1, 1, 5)};
        for (const DeviceAlarmNotice& n : sent)
            ctx->PostGuiMessage(n.Pack());
        QTRY_COMPARE_WITH_TIMEOUT(page.rows.size(), sent.size(), 5000);
        dispatcher.Stop();
        for (size_t i = 0; i < sent.size(); ++i) {
            QCOMPARE(page.rows[i].devId, sent[i].devId);
            QCOMPARE(page.rows[i].channel, sent[i].channel);
            QCOMPARE(page.rows[i].kind, sent[i].kind);
            QCOMPARE(page.rows[i].state, sent[i].state);
            QCOMPARE(page.rows[i].time, sent[i].time);
            QVERIFY(page.onGui[i]);
        }
        QCOMPARE(alarms.filtered.size(), sent.size());
        QCOMPARE(int(alarms.filtered[1].param[2]), 0);
    }

    // A page with a message of its own adds a route for it: the routes hand the page's id to it and
    // the alarms to the service, each to its own, and a route that ended takes nothing more.
    void aPageAddsItsOwnRoute()
    {
        FakeAlarmService alarms;
        EventList page(&alarms.service);
        std::vector<int> own;
        LogicRoutes::Route route = alarms.routes.OnNotices(
            MSG_GUI_DEVICE_ALARM, MSG_GUI_LOG, [&](const Inner_Msg_t& m) { own.push_back(m.id); });
        QCOMPARE(alarms.routes.DeliverNotice(Alarm(3, 1, 2, 1, 0).Pack()), 2);
        LogRecordNotice record;
        record.type = 4;
        QCOMPARE(alarms.routes.DeliverNotice(record.Pack()), 2);
        QCOMPARE(alarms.routes.DeliverNotice(PlaybackEventNotice().Pack()), 0);
        route.Reset();
        QCOMPARE(alarms.routes.DeliverNotice(Alarm(3, 1, 2, 0, 0).Pack()), 1);
        QCOMPARE(own, (std::vector<int>{MSG_GUI_DEVICE_ALARM, MSG_GUI_LOG}));
        QCoreApplication::processEvents();
        QCOMPARE(page.rows.size(), size_t(2)); // delivered on this thread: direct
    }

    // A page's test drives it through the service's signal alone, without a dispatcher.
    void theServiceFakeDrivesThePage()
    {
        FakeAlarmService alarms;
        EventList page(&alarms.service);
        emit alarms.service.sig_deviceAlarm(Alarm(5, 4, 2, 1, 99));
        QCOMPARE(page.rows.size(), size_t(1));
        QCOMPARE(page.rows[0].channel, 4);
    }
};

QTEST_GUILESS_MAIN(TstAlarmNotices)
#include "tst_alarm_notices.moc"
