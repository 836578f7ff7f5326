#pragma once
// The road of a device alarm below the pages, wired as the main window wires it but without a window:
// the logic router (the login module hears the plug-in's alarm callback) hands every message for the
// GUI to the application context's GUI queue; the message pump (LogicDispatcher) delivers it to the
// alarm service, which queues device alarms (notification 2) for a running alarm filter (CAlarmHandle)
// and hands alarm-log records (notification 5) to the main window's log inserts (a row in
// ProcessInfo.db of a scratch data folder, user "admin"); a route of the rig takes the link tasks of
// notification 4. Every device alarm, link task and alarm-log entry is recorded in arrival order.
// Link zorvik_mainwindow, zorvik_logic and devsim_testsupport.
//
// Threads: construct, Start, Stop and destroy on the GUI thread (the alarm service lives there).
// The records are written on the pump thread and read under the Waiter's mutex (the accessors copy).
#include <QString>
#include <ctime>
#include <memory>
#include <vector>

#include "AlarmLinkTask.h"
#include "AlarmLogRows.h"
#include "AlarmService.h"
#include "CAlarmHandle.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CLogicMdl.h"
#include "CallbackWaiter.h"
#include "LogInserts.h"
#include "LogicDispatcher.h"
#include "LogicMessages.h"
#include "LogicRoutes.h"
#include "LogicTestData.h"
#include "MsgPayloads.h"
#include "ProgramPoster.h"

class AlarmRoadRig {
public:
    // What notification 4 carried: the task taken from the application context.
    struct LinkTask {
        int devId = 0;
        int channel = 0;
        int alarmType = 0;
        int state = 0;
        bool hadItem = false;
    };

    AlarmRoadRig() = default;
    ~AlarmRoadRig() { Stop(); }
    AlarmRoadRig(const AlarmRoadRig&) = delete;
    AlarmRoadRig& operator=(const AlarmRoadRig&) = delete;

    // Builds the road on a fresh data folder; false when the log database cannot be opened.
    bool Start(const LogicEnvironment& env)
    {
        CAppContext* ctx = CAppContext::GetInstance();
        DrainGuiQueue();
        m_data = std::make_unique<LogicTestData>();
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        CLogStore& logs = mgr->GetLogStore();
        if (!logs.Open(mgr->strDataPath))
            return false;
        logs.SetUser(mgr->currentUserName);
        if (!logs.CreateUserTables())
            return false;
        m_filter = std::make_unique<CAlarmHandle>();
        m_filter->Start();
        m_service = std::make_unique<AlarmService>(
            m_routes, AlarmService::Targets{[this](const Inner_Msg_t& m) { m_filter->AddAlarm(m); }});
        // Direct, as the main window connects them: on the pump thread, in arrival order.
        QObject::connect(
            m_service.get(), &AlarmService::sig_deviceAlarm, &m_inserts,
            [this](const DeviceAlarmNotice& n) { waiter.update([&] { m_alarms.push_back(n); }); },
            Qt::DirectConnection);
        QObject::connect(
            m_service.get(), &AlarmService::sig_logRecord, &m_inserts,
            [this](const LogRecordNotice& record) {
                if (record.IsOperation())
                    return;
                const InsertClock clock;
                m_inserts.InsertAlarmInfo(record);
                waiter.update([&] { clock.AddTo(&m_insertTime); });
            },
            Qt::DirectConnection);
        QObject::connect(
            &m_inserts, &LogInserts::sig_InsertAlarmInfo, &m_inserts,
            [this](long number) {
                const EventEntry* e = CAppContext::GetInstance()->GetEventEntry(int(number));
                waiter.update([&] { m_entries.push_back(e ? *e : EventEntry()); });
            },
            Qt::DirectConnection);
        m_linkRoute =
            m_routes.OnNotices(MSG_GUI_ALARM_LINK, MSG_GUI_ALARM_LINK, [this](const Inner_Msg_t& m) {
                AlarmLinkTask task;
                LinkTask seen;
                if (CAppContext::GetInstance()->TakeAlarmLinkTask(int(m.param[0]), &task) == 0) {
                    seen = LinkTask{task.lDevID, task.nChannel, task.nAlarmType, int(m.param[2]),
                                    task.pItem != nullptr};
                    delete task.pItem;
                }
                waiter.update([&] { m_links.push_back(seen); });
            });
        m_dispatcher = std::make_unique<LogicDispatcher>(&m_routes);
        m_dispatcher->Start();
        LogicRoutes::Program().SetPoster(&PostToProgramRouter);
        auto router = std::make_unique<CLogicMdl>(env);
        router->SetGuiCallback(&AlarmRoadRig::GuiCallback, this);
        ctx->SetLogicMdl(std::move(router));
        return true;
    }

    // Stops the router (logging every device out), the filter and the pump, then the rest.
    void Stop()
    {
        if (!m_data)
            return;
        LogicRoutes::Program().SetPoster({});
        CAppContext::GetInstance()->DeleteLogicMdl();
        m_filter->Stop(-1);
        m_dispatcher->Stop();
        m_dispatcher.reset();
        m_linkRoute.Reset();
        m_service.reset();
        m_filter.reset();
        CDataManager::GetInstance()->GetLogStore().Close();
        DrainGuiQueue();
        m_data.reset();
    }

    // Adds a device of the scratch folder and logs it in through request 202; its id once it is
    // logged in, 0 when it was refused or the login did not end within ms.
    int AddLoggedInDevice(int port, int ms = 15000)
    {
        const int dev = LogicTestData::AddDevice("127.0.0.1", port);
        if (dev <= 0)
            return 0;
        Inner_Msg_t login = ZeroMsg();
        login.id = MSG_LOGIN_DEVICE;
        login.kind = MSG_KIND_REQUEST;
        login.param[6] = dev;
        PostLogicMsg(&login);
        return WaitLoggedIn(dev, ms) ? dev : 0;
    }
    static bool WaitLoggedIn(int dev, int ms = 15000)
    {
        return QTest::qWaitFor([dev] { return CDataManager::GetInstance()->GetDeviceLoginState(dev) == 2; },
                               ms);
    }

    // Waits until at least n device alarms, link tasks or alarm-log entries were recorded; false
    // when they did not come within ms.
    bool WaitAlarms(size_t n, int ms = 10000)
    {
        return waiter.waitFor([&] { return m_alarms.size() >= n; }, ms);
    }
    bool WaitLinks(size_t n, int ms = 10000)
    {
        return waiter.waitFor([&] { return m_links.size() >= n; }, ms);
    }
    bool WaitLogEntries(size_t n, int ms = 10000)
    {
        return waiter.waitFor([&] { return m_entries.size() >= n; }, ms);
    }

    std::vector<DeviceAlarmNotice> Alarms()
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        return m_alarms;
    }
    std::vector<LinkTask> Links()
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        return m_links;
    }
    // The pooled entries of the alarm-log rows written, in order.
    std::vector<EventEntry> LogEntries()
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        return m_entries;
    }
    size_t LogEntryCount()
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        return m_entries.size();
    }
    void ClearRecords()
    {
        waiter.update([&] {
            m_alarms.clear();
            m_links.clear();
            m_entries.clear();
            m_insertTime = InsertTime();
        });
    }
    // Wall and thread CPU seconds the alarm-log inserts took on the pump thread, and their count.
    struct InsertTime {
        double wall = 0;
        double cpu = 0;
        long count = 0;
    };
    InsertTime InsertTimes()
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        return m_insertTime;
    }
    // Wall nanoseconds the message pump has spent dispatching since Start.
    int64_t PumpBusyNanoseconds() const { return m_dispatcher ? m_dispatcher->BusyNanoseconds() : 0; }
    // The log inserts, whose sig_InsertAlarmInfo a page connects as the main window's page registry does.
    LogInserts& Inserts() { return m_inserts; }

    // Every message still in the GUI queue is dropped, with any link task left behind.
    static void DrainGuiQueue()
    {
        Inner_Msg_t msg;
        while (CAppContext::GetInstance()->PopGuiMessage(&msg) == 0) {
        }
        CAppContext::GetInstance()->ClearAlarmLinkTasks();
    }

    Waiter waiter;

private:
    // Both clocks of the calling thread around one insert.
    class InsertClock {
    public:
        InsertClock() : m_wall(Now(CLOCK_MONOTONIC)), m_cpu(Now(CLOCK_THREAD_CPUTIME_ID)) {}
        void AddTo(InsertTime* sum) const
        {
            const double wall = Now(CLOCK_MONOTONIC) - m_wall, cpu = Now(CLOCK_THREAD_CPUTIME_ID) - m_cpu;
            sum->wall += wall;
            sum->cpu += cpu;
            ++sum->count;
        }

    private:
        static double Now(clockid_t clock)
        {
            timespec ts{};
            clock_gettime(clock, &ts);
            return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
        }
        double m_wall, m_cpu;
    };

    static int GuiCallback(const Inner_Msg_Ex_t* env, void*)
    {
        CAppContext::GetInstance()->PostGuiMessage(env->msg);
        return 0;
    }

    std::unique_ptr<LogicTestData> m_data;
    LogicRoutes m_routes;
    LogInserts m_inserts;
    std::unique_ptr<CAlarmHandle> m_filter;
    std::unique_ptr<AlarmService> m_service;
    std::unique_ptr<LogicDispatcher> m_dispatcher;
    LogicRoutes::Route m_linkRoute;
    std::vector<DeviceAlarmNotice> m_alarms;
    std::vector<LinkTask> m_links;
    std::vector<EventEntry> m_entries;
    InsertTime m_insertTime;
};
