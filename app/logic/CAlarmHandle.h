#pragma once
// The alarm filter: device alarms (GUI notification 2) are queued here by the main window's pump thread
// and checked on the filter's own thread against the alarm-link item the operator configured for the
// device, channel and kind (a whole-device alarm: the device's item, whichever disk it names): when
// the item is on ("Open") and its weekly schedule arms the alarm's time (Sunday = day 0, both ends of
// a period included), an alarm-link task is stored in the application context and GUI message 4
// posted with its number; an alarm that begins is written to the alarm log (GUI message 5) when it
// passed or when Alarm/AcceptAll is set. While alarmlink.xml could not be read (it is kept, and the
// program takes it up again only at its next start) the linkage is unknown: every alarm that begins
// is written to the alarm log, as with Alarm/AcceptAll, and no alarm-link task is made.
//
// Threads: GetInstance/DestroyInstance on one thread (the pump thread makes the first call, the main
// window's shutdown the last); AddAlarm from any thread (it only appends under m_queueMutex); the check
// on the filter's thread, which reads the alarm-link store under the data manager's alarm-link lock only
// long enough to clone the item. The thread waits on a condition that AddAlarm and Stop signal.
#include <QDateTime>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "Inner_Msg_t.h"

class AlarmLinkItem;
class CMyThread;

class CAlarmHandle {
public:
    // The one instance, created and started (Start(7)) by the first call.
    static CAlarmHandle* GetInstance();
    // Stops and deletes the instance; queued alarms are dropped.
    static void DestroyInstance();

    CAlarmHandle();
    // Stop(-1), then drops the queue.
    virtual ~CAlarmHandle();
    CAlarmHandle(const CAlarmHandle&) = delete;
    CAlarmHandle& operator=(const CAlarmHandle&) = delete;

    // Queues a copy of the message; returns at once. Any thread.
    void AddAlarm(const Inner_Msg_t& msg);
    virtual void Start(int priority = 7);
    // Empties the queue, sets the stop flag and waits for the thread (timeoutMs < 0: without limit).
    virtual bool Stop(int timeoutMs);

    // One queued message: -1 when the queue was empty, else 0 (a message that is no alarm is dropped).
    int ProcessOne();
    // The check of one alarm (time in seconds since 1970, read in local time). Filter thread, or a test.
    void CheckAlarm(int devId, int channel, int kind, int state, qint64 time);

    // Whether the item's schedule arms the moment: day = dayOfWeek with Sunday 0, bounds included.
    static bool IsArmedAt(const AlarmLinkItem& item, const QDateTime& when);

private:
    static int RunLoop(void* self);
    // A clone of the item for the alarm (the caller owns it), or null; null with *linkageUnknown set
    // while alarmlink.xml is damaged (what the store holds of it is not taken).
    static AlarmLinkItem* FindLinkItem(int devId, int channel, int kind, bool* linkageUnknown);

    std::atomic<bool> m_stop{false};
    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::deque<Inner_Msg_t> m_queue;
    std::unique_ptr<CMyThread> m_thread;
    bool m_started = false;

    static CAlarmHandle* s_instance;
};
