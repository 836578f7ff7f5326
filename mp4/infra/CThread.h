#pragma once
// A named platform thread with an optional message queue, a start/stop protocol and a time-out
// watchdog. A subclass supplies the body (ThreadProc), which loops while the loop flag is set.
//
// Start() runs one platform thread at a time: a second Start() waits until the first has ended.
// Stop() clears the loop flag and wakes a body that waits on its queue; with wait, it returns once the
// body has ended (never waits when called from the thread itself). Start, Stop, the queue calls,
// SetTimeout/IsTimeout and the getters may be called from any thread.
//
// Lifetime: a subclass whose body uses its own members must Stop(true) in its own destructor; the
// base destructor stops and joins as a last resort, when the subclass part is already gone.

#include "CMsgQue.h"
#include "Clock.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>

namespace infra {

constexpr int THREAD_MSG_QUIT = 205; // sent to a thread's queue by Stop()
constexpr int kNormalPriority = 64;

// The kernel id of the calling thread.
int CurrentThreadId();

class CThread {
public:
    // A null name gives "Nonamed"; queueSize 0 makes no queue; stackSize 0 takes the platform's.
    // The watchdog reads clock (the system clock when null), which must outlive the thread object.
    CThread(const char* name, int priority = kNormalPriority, int queueSize = 0, int stackSize = 0,
            const IClock* clock = nullptr);
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    bool Start(); // true when the platform thread was created
    bool Stop(bool wait);

    // The queue's answer; false without a queue.
    bool SendMessage(int id, int param1, int param2, unsigned priority);
    bool RecvMessage(QueMsg* msg, bool wait);
    void ClearQueue();
    void CloseQueue();
    int GetMessageCount() const;

    // Watchdog: 0 clears the deadline; IsTimeout() holds once the clock is past it.
    void SetTimeout(unsigned milliseconds);
    bool IsTimeout() const;

    void SetName(const char* name);
    std::string GetName() const;
    int GetThreadId() const { return m_threadId; } // -1 until the thread runs
    int GetPriority() const { return m_priority; }
    bool IsStopped() const { return !m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool GetLoop() const { return m_loop; }
    // Until the platform thread has ended; returns at once on the thread itself.
    void WaitForEnd();

protected:
    virtual void ThreadProc() = 0;
    // How Stop() wakes the body: the default sends THREAD_MSG_QUIT to the queue.
    virtual void WakeForStop();
    // A detached thread is never joined; its object must then outlive the thread (set before Start).
    void SetDetached(bool detached) { m_detached = detached; }

private:
    static void* ThreadEntry(void* self);
    bool OnThisThread() const { return m_threadId == CurrentThreadId(); }

    std::atomic<bool> m_loop{false};
    const int m_priority;
    const int m_stackSize;
    std::atomic<int> m_threadId{-1};
    mutable std::mutex m_nameLock;
    std::string m_name; // guarded by m_nameLock
    std::unique_ptr<CMsgQueImp> m_queue;
    std::atomic<int64_t> m_deadlineMs{0}; // on m_clock; 0: none
    const IClock* m_clock;
    bool m_detached = false;

    // The start protocol: m_running is true from Start() until the body has ended (the platform
    // thread then touches nothing of the object but this lock).
    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    bool m_running = false;  // guarded by m_stateLock
    bool m_joinable = false; // guarded by m_stateLock
    pthread_t m_handle{};    // guarded by m_stateLock
};

} // namespace infra
