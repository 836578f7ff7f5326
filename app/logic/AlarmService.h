#pragma once
// The alarm pages' service object: device alarms (notification 2) and log records (notification 5)
// as signals with typed payloads, which the event page and the main window's log inserts connect with
// pointer-to-member connects. Every device alarm is also queued for the alarm filter (CAlarmHandle).
//
// Threads: Instance, DestroyInstance and construction on the GUI thread, where the object lives; the
// route handlers run on the message-pump thread and only emit (the filter's AddAlarm only queues), so
// a receiver on the GUI thread gets every signal queued, and a receiver connected with
// Qt::DirectConnection runs on the pump thread, in the order the notifications arrived.
#include <QObject>
#include <functional>
#include <vector>

#include "LogicRoutes.h"
#include "MsgPayloads.h"

class AlarmService : public QObject {
    Q_OBJECT
public:
    // Where every device alarm is queued (pump thread). Empty: CAlarmHandle::GetInstance()->AddAlarm.
    struct Targets {
        LogicRoutes::NoticeHandler filter;
    };

    // The program's service on the program's routes, created by the first call on the GUI thread.
    static AlarmService* Instance();
    static void DestroyInstance();

    explicit AlarmService(LogicRoutes& routes, Targets targets = Targets(), QObject* parent = nullptr);
    ~AlarmService() override;

signals:
    void sig_deviceAlarm(DeviceAlarmNotice notice);
    void sig_logRecord(LogRecordNotice record);

private:
    Targets m_targets;
    std::vector<LogicRoutes::Route> m_routes;
};
