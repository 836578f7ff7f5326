#pragma once
// The device login module (module 7): logs devices in and out through their family's plug-in, keeps
// them logged in with a retry queue, learns of lost connections from the plug-in, and turns the
// plug-in's alarm messages into GUI notifications 2.
//
// Handles: request 202 (log in; 0 logged in by this request, 1 already logged in, -1 no device or
// plug-in, -2 refused or the DDNS lookup failed), notifications 203 (into the retry queue), 204 (out
// of it), 205 (modified: the GUI is told to log the login out), 206 (log out; param[1] 16 = the
// connection was lost, which queues the device for retries). Sends notifications 1, 2, 10 and 17, and
// 101 with the handle to the playback module for a login lost or to be logged out (its runs end).
//
// Threads and locks:
//  - the module thread runs the handlers; the retry thread tries one queue entry per pass; the message
//    worker merges the plug-in's alarm messages; the status thread ends held alarms once per pass; the
//    plug-in's callbacks only copy a message into the device message queue (event callback) or send
//    three notifications (connection-lost callback).
//  - m_retryMutex guards m_retry and is held for a whole login attempt (network time included), by
//    the module thread (202) and the retry thread; 203..205 wait for it.
//  - m_messageMutex guards m_messages (held only to append or take one).
//  - m_alarmMutex guards m_alarms; taken after m_retryMutex when both are held.
//  - The device records' login fields are written under the data manager's device lock.
// Every thread has a stop flag, waits on a pacer that stopping wakes, and is joined by the destructor.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "CProcessBase.h"
#include "DeviceAlarmState.h"
#include "DeviceLoginRules.h"
#include "LogicEnvironment.h"
#include "WorkerPacer.h"

class CMyThread;
class NetSdkApi;
class SdkRegistry;
struct DEVICE_INFO;

class CLoginDeviceMdl : public CProcessBase {
public:
    // Registers the connection-lost and message callbacks with every plug-in the registry has loaded,
    // then starts the retry thread, the message worker and the status thread.
    CLoginDeviceMdl(CProcessBase* router, const LogicEnvironment& environment);
    // Stops the module thread, unregisters the callbacks, stops the three threads (flag, wake, join),
    // then logs out every device that still has a login handle.
    ~CLoginDeviceMdl() override;

    int OnRequest(const Inner_Msg_Ex_t& env) override;
    int OnNotify(const Inner_Msg_Ex_t& env) override;

    // Logs a device in (see the header comment for the results); *changed tells that the login changed
    // the record's channel or alarm input count. Callers hold m_retryMutex.
    int Login(int devId, bool* changed);
    // Logs a device out: handle 0 the current login; reason 16 a lost connection (queued for retries;
    // a report of a handle other than the device's present login changes nothing); another reason is
    // the family whose plug-in ends the given handle. 0, or -1 (no device, plug-in or login).
    int Logout(int devId, int handle, int reason);

    // Whether the retry queue holds the device (any thread).
    bool IsQueuedForRetry(int devId);

private:
    struct DeviceMessage {
        int devId = 0;
        int loginHandle = 0;
        int type = 0;
        uint8_t payload[256] = {};
        int length = 0;
    };

    static int RetryLoop(void* self);
    static int MessageLoop(void* self);
    static int StatusLoop(void* self);
    static int OnNotice(int loginHandle, int kind, int value, void* user);
    static int OnEvent(int loginHandle, int type, unsigned char* states, int length, void* user);

    int HandleLogin(const Inner_Msg_Ex_t& env);
    void HandleModified(int devId);
    // One attempt from the retry queue (under m_retryMutex).
    void RetryOne();
    void LogoutAll();
    // Clears a device's alarm state (kept while the device stays known to the module).
    void ResetAlarms(int devId);
    // The plug-in of the device's family and its login handle (read under the device lock).
    NetSdkApi* CurrentLogin(DEVICE_INFO* dev, int* handle);
    void RegisterCallbacks(bool on);

    void SendLoginState(int devId, int handleToLogOut);
    // Tells the playback module (101, param[7] the handle) that the device's login is gone or going: the
    // connection was lost, or the GUI is told to log it out.
    void SendLoginGone(int devId, int handle);
    void SendDeviceNotice(int id, int devId);
    void SendAlarm(int devId, int channel, int kind, int state, int64_t now);
    bool QueuedLocked(int devId) const;

    SdkRegistry* const m_registry;
    const LoginTiming m_timing;

    std::mutex m_retryMutex;
    std::deque<RetryEntry> m_retry;
    std::atomic<bool> m_stopRetry{false};
    ClockPacer m_retryPacer;
    std::unique_ptr<CMyThread> m_retryThread;

    std::mutex m_messageMutex;
    std::condition_variable m_messageCv;
    std::deque<DeviceMessage> m_messages;
    std::atomic<bool> m_stopMessages{false};
    std::unique_ptr<CMyThread> m_messageThread;

    std::mutex m_alarmMutex;
    std::map<int, DeviceAlarmState> m_alarms;
    std::atomic<bool> m_stopStatus{false};
    ClockPacer m_statusPacer;
    std::unique_ptr<CMyThread> m_statusThread;
};
