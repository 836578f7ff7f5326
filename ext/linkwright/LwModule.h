#pragma once
// The module's process-wide state: the logins and handles, the registered callbacks, the connect
// timing, and the two dispatcher threads for notices and alarms.
//
// Created on first use and never destroyed (a client may call in from static destructors); LW_Cleanup
// closes everything and joins the threads. m_mutex guards the two tables; m_cbMutex the callbacks.

#include "Linkwright.h"
#include "LwDispatcher.h"
#include "LwSession.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace linkwright {

class Module {
public:
    static Module& instance();

    int newHandle();
    void addLogin(int handle, const std::shared_ptr<Session>& s);
    std::shared_ptr<Session> login(int handle);
    std::shared_ptr<Session> takeLogin(int handle);
    std::vector<int> loginHandles();

    void addSink(const std::shared_ptr<Sink>& sink);
    std::shared_ptr<Sink> sink(int handle);
    std::shared_ptr<Sink> takeSink(int handle);

    void setConnectCallback(LW_ConnectCallback cb, void* user);
    void setAlarmCallback(LW_AlarmCallback cb, void* user);
    // Called by a session's receive thread.
    void postNotice(int loginHandle, int kind, int value);
    void postAlarm(int loginHandle, const LW_ALARM_INFO& alarm);
    // Withdraws queued notices and alarms of a login and waits for a running one.
    void cancelCallbacks(int loginHandle);
    void stopDispatchers();

    std::atomic<int> connectWaitMs{5000};
    std::atomic<int> connectTries{1};
    std::atomic<int> discoveryPort{0}; // 0: not yet chosen (environment or default)

    int discoveryPortOrDefault();

private:
    Module() = default;

    std::mutex m_mutex;
    std::map<int, std::shared_ptr<Session>> m_logins; // guarded by m_mutex
    std::map<int, std::shared_ptr<Sink>> m_sinks;     // guarded by m_mutex
    std::atomic<int> m_nextHandle{1};

    std::mutex m_cbMutex;
    LW_ConnectCallback m_connectCb = nullptr; // guarded by m_cbMutex
    void* m_connectUser = nullptr;
    LW_AlarmCallback m_alarmCb = nullptr;
    void* m_alarmUser = nullptr;

    Dispatcher m_notices;
    Dispatcher m_alarms;
};

// The calling thread's last error (LW_GetLastError).
void setLastError(int code);

} // namespace linkwright
