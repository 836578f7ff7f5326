/*
 * Bridges the logic routes to Qt signals. The constructor subscribes to device-alarm and log
 * notices. Each alarm goes first to the filter target and is then emitted as a typed signal, and
 * the destructor drops both routes.
 */
#include "AlarmService.h"

#include "CAlarmHandle.h"

namespace {
AlarmService* s_instance = nullptr;
} // namespace

AlarmService* AlarmService::Instance()
{
    // No instance is made off the GUI thread, so a first call there returns null.
    if (!s_instance && LogicRoutes::OnGuiThread())
        s_instance = new AlarmService(LogicRoutes::Program());
    return s_instance;
}

void AlarmService::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

AlarmService::AlarmService(LogicRoutes& routes, Targets targets, QObject* parent)
    : QObject(parent), m_targets(std::move(targets))
{
    // Registering the payload types lets them travel through queued connections to receivers on
    // the GUI thread.
    qRegisterMetaType<DeviceAlarmNotice>();
    qRegisterMetaType<LogRecordNotice>();
    if (!m_targets.filter)
        m_targets.filter = [](const Inner_Msg_t& m) { CAlarmHandle::GetInstance()->AddAlarm(m); };
    m_routes.push_back(
        routes.OnNotices(MSG_GUI_DEVICE_ALARM, MSG_GUI_DEVICE_ALARM, [this](const Inner_Msg_t& m) {
            // The filter gets the raw message before the signal is emitted, so it sees the alarms
            // in arrival order.
            m_targets.filter(m);
            emit sig_deviceAlarm(DeviceAlarmNotice::Unpack(m));
        }));
    m_routes.push_back(routes.OnNotices(MSG_GUI_LOG, MSG_GUI_LOG, [this](const Inner_Msg_t& m) {
        emit sig_logRecord(LogRecordNotice::Unpack(m));
    }));
}

AlarmService::~AlarmService()
{
    m_routes.clear(); // waits for a delivery in progress
}
