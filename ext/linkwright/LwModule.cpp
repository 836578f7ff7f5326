/*
 * Holds the library's process-wide state in one Module that is created on first use and never
 * freed. The state is the login and sink tables, the client's connect and alarm callbacks, and two
 * dispatchers that run those callbacks off the receive threads. Receive threads queue work through
 * postNotice and postAlarm. Each queued job reads the callback that is current when it runs, with
 * the callback lock held only to copy the pointer. Errors are kept per thread for LW_GetLastError.
 */
#include "LwModule.h"

#include "LwDiscovery.h"
#include "LwTable.h"

#include <cstdlib>

namespace linkwright {

namespace {
// thread_local gives each client thread its own last error, so concurrent calls cannot overwrite
// each other's codes.
thread_local int t_lastError = LW_OK;
constexpr int kDefaultDiscoveryPort = 29010; // matches devsim's default fleet
} // namespace

void setLastError(int code)
{
    t_lastError = code;
}

} // namespace linkwright

extern "C" LW_API int LW_GetLastError(void)
{
    return linkwright::t_lastError;
}

namespace linkwright {

Module& Module::instance()
{
    static Module* m = new Module; // never destroyed: clients may call in during their own exit
    return *m;
}

int Module::newHandle()
{
    // Handles are positive and never reused within a run.
    int h = m_nextHandle.fetch_add(1);
    // fetch_add returns the value before the increment. Once the counter has run past the largest
    // int into non-positive values, it restarts at 1 so a handle is always positive.
    if (h <= 0) {
        m_nextHandle = 1;
        h = m_nextHandle.fetch_add(1);
    }
    return h;
}

void Module::addLogin(int handle, const std::shared_ptr<Session>& s)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logins[handle] = s;
}

std::shared_ptr<Session> Module::login(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return findIn(m_logins, handle);
}

std::shared_ptr<Session> Module::takeLogin(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return takeFrom(m_logins, handle);
}

// Returns a copy taken under the lock, so the caller can walk it while logins are added or
// removed.
std::vector<int> Module::loginHandles()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int> all;
    for (auto& kv : m_logins)
        all.push_back(kv.first);
    return all;
}

void Module::addSink(const std::shared_ptr<Sink>& sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sinks[sink->handle] = sink;
}

std::shared_ptr<Sink> Module::sink(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return findIn(m_sinks, handle);
}

std::shared_ptr<Sink> Module::takeSink(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return takeFrom(m_sinks, handle);
}

void Module::setConnectCallback(LW_ConnectCallback cb, void* user)
{
    {
        std::lock_guard<std::mutex> lock(m_cbMutex);
        m_connectCb = cb;
        m_connectUser = user;
    }
    m_notices.drain(); // the old callback is not running any more when this returns
}

void Module::setAlarmCallback(LW_AlarmCallback cb, void* user)
{
    {
        std::lock_guard<std::mutex> lock(m_cbMutex);
        m_alarmCb = cb;
        m_alarmUser = user;
    }
    m_alarms.drain();
}

void Module::postNotice(int loginHandle, int kind, int value)
{
    // The callback pointer is looked up when the queued job runs, not when it is posted, so a
    // notice still queued after setConnectCallback goes to the new callback.
    m_notices.post(loginHandle, [this, loginHandle, kind, value] {
        LW_ConnectCallback cb;
        void* user;
        {
            std::lock_guard<std::mutex> lock(m_cbMutex);
            cb = m_connectCb;
            user = m_connectUser;
        }
        if (cb)
            cb(loginHandle, kind, value, user);
    });
}

void Module::postAlarm(int loginHandle, const LW_ALARM_INFO& alarm)
{
    m_alarms.post(loginHandle, [this, loginHandle, alarm] {
        LW_AlarmCallback cb;
        void* user;
        {
            std::lock_guard<std::mutex> lock(m_cbMutex);
            cb = m_alarmCb;
            user = m_alarmUser;
        }
        LW_ALARM_INFO copy = alarm; // the callback may write it
        if (cb)
            cb(loginHandle, &copy, int(sizeof copy), user);
    });
}

void Module::cancelCallbacks(int loginHandle)
{
    m_alarms.cancel(loginHandle);
    m_notices.cancel(loginHandle);
}

void Module::stopDispatchers()
{
    m_alarms.stop();
    m_notices.stop();
}

int Module::discoveryPortOrDefault()
{
    // The atomic is read once so the test and the return use the same value. A port chosen from
    // the environment or the default is not stored back, so every call with discoveryPort at 0
    // consults the environment again.
    int p = discoveryPort;
    if (p > 0)
        return p;
    return lwwire::discoveryPortFromEnvironment("LINKWRIGHT_DISCOVERY_PORT", kDefaultDiscoveryPort);
}

} // namespace linkwright
