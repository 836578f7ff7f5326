#pragma once
// One-shot and periodic timers. One thread, the timer manager, keeps every armed timer in a list
// sorted by expiry, reads the clock every millisecond and hands each due callback to a pooled worker
// through the timer's own threadlet; the manager never waits for a callback.
//
// The process-wide timer lock guards the list and every timer's fields; all members are
// thread-safe. Callbacks run on pooled threads without the timer lock, so they may start and stop
// timers; that includes the one-shot callback Stop(true) runs in the caller's thread. A callback
// still running when its timer fires again makes that firing lost.
//
// Lock order: timer lock, then the threadlet lock, then the thread manager's lock.

#include "CCallback.h"
#include "CThread.h"
#include "Clock.h"
#include "Threadlet.h"

#include <cstdint>
#include <memory>
#include <string>

namespace infra {

class CTimerImp;

CMutex& TimerLock(); // made on first use, never destroyed

class CTimerManager : public CThread {
public:
    // The process-wide manager (system clock); its thread runs after Start(), see CInfra::start.
    static CTimerManager& GetInstance();

    // A manager of its own on a clock of its own (tests drive it with CheckOnce()).
    explicit CTimerManager(const IClock& clock);
    ~CTimerManager() override; // stops its thread and waits for it

    uint64_t MsCount(); // the clock as the last check read it
    // The timer thread's body: a pass every millisecond while the loop flag is set.
    void Check();
    // One pass: reads the clock and fires every timer whose expiry it has passed.
    void CheckOnce();

    std::string DumpText();
    void Dump();

    // The sorted list, under the timer lock.
    void AddTimer(CTimerImp* timer);
    void RemoveTimer(CTimerImp* timer);

protected:
    void ThreadProc() override;

private:
    const IClock& m_timerClock;
    uint64_t m_msCount;          // guarded by the timer lock
    CTimerImp* m_head = nullptr; // guarded by the timer lock
};

class CTimerImp {
public:
    // "NoName" (or null) names the timer "PID:<id of the calling thread>". manager null: the
    // process-wide one.
    explicit CTimerImp(const char* name, CTimerManager* manager = nullptr);
    virtual ~CTimerImp(); // disarms; a callback that runs goes on

    // Arms or re-arms: first expiry delay ms after the manager's count, then every period ms (0:
    // once). timeoutMs is the worker's watchdog time-out for each callback.
    bool Start(const CCallback& callback, unsigned delay, unsigned period, void* arg, unsigned timeoutMs);
    // Disarms; with callNow a one-shot timer calls its callback once, now, in the calling thread.
    bool Stop(bool callNow);

    void SetName(const char* name);
    std::string GetName();
    bool IsArmed();
    bool IsDone();
    bool IsCallbackRunning() { return m_threadlet.IsRunning(); }

private:
    friend class CTimerManager;
    void Fire(); // under the timer lock

    // All guarded by the timer lock.
    uint64_t m_expiry = 0;
    unsigned m_period = 0;
    unsigned m_timeout = 0;
    CCallback m_callback;
    void* m_arg = nullptr;
    std::string m_name;
    bool m_armed = false;
    bool m_done = false;
    CTimerImp* m_prev = nullptr;
    CTimerImp* m_next = nullptr;
    Threadlet m_threadlet;
    CTimerManager* m_manager;
};

// The facade: owns its implementation and forwards every operation.
class CTimer {
public:
    explicit CTimer(const char* name = "NoName", CTimerManager* manager = nullptr)
        : m_imp(new CTimerImp(name, manager))
    {
    }
    virtual ~CTimer() = default;

    bool Start(const CCallback& callback, unsigned delay, unsigned period = 0, void* arg = nullptr,
               unsigned timeoutMs = 0)
    {
        return m_imp->Start(callback, delay, period, arg, timeoutMs);
    }
    bool Stop(bool callNow = false) { return m_imp->Stop(callNow); }
    void SetName(const char* name) { m_imp->SetName(name); }
    std::string GetName() { return m_imp->GetName(); }
    bool IsArmed() { return m_imp->IsArmed(); }
    bool IsDone() { return m_imp->IsDone(); }
    bool IsCallbackRunning() { return m_imp->IsCallbackRunning(); }

private:
    std::unique_ptr<CTimerImp> m_imp;
};

void DumpTimers();

} // namespace infra
