/*
 * Runs the timer manager's thread and the timers it drives. The armed timers form a doubly linked
 * list through m_prev and m_next, sorted by m_expiry and headed by m_head, and the process-wide
 * TimerLock guards all of it. Start computes an expiry from the manager's last count and links the
 * timer in. Once a millisecond, CheckOnce reads the clock and fires every timer at the head whose
 * expiry has been passed. Fire re-links a periodic timer one period later or marks a one-shot
 * timer done, then hands the callback to the timer's threadlet. AddTimer, RemoveTimer and MsCount
 * take the lock again while their callers already hold it, so the code relies on that lock being
 * re-entrant.
 */
#include "CTimer.h"

#include <cstdio>

namespace infra {

CMutex& TimerLock()
{
    static CMutex* lock = new CMutex; // never destroyed: the manager thread may run until exit
    return *lock;
}

// ---- CTimerManager ----

CTimerManager& CTimerManager::GetInstance()
{
    static CTimerManager* instance = new CTimerManager(SystemClock());
    return *instance;
}

CTimerManager::CTimerManager(const IClock& clock)
    : CThread("TimerManager", 2, 0, 0, &clock), m_timerClock(clock), m_msCount(uint64_t(clock.NowMs()))
{
    printf("CTimerManager::CTimerManager()>>>>>>>>>\n");
}

CTimerManager::~CTimerManager()
{
    // The thread is stopped before the list is emptied, so no pass runs while it is being taken
    // apart.
    Stop(true);
    CAutoLock lock(TimerLock());
    // Each call unlinks the head and moves m_head to the next timer.
    while (m_head)
        RemoveTimer(m_head); // timers that outlive their manager are simply disarmed
}

uint64_t CTimerManager::MsCount()
{
    CAutoLock lock(TimerLock());
    return m_msCount;
}

void CTimerManager::ThreadProc()
{
    Check();
}

void CTimerManager::Check()
{
    while (!IsStopped()) {
        // Several milliseconds may pass between passes. One pass handles all of them, because it
        // compares expiries against the clock's latest reading.
        SleepMs(1);
        CheckOnce();
    }
}

void CTimerManager::CheckOnce()
{
    CAutoLock lock(TimerLock());
    const uint64_t old = m_msCount;
    const uint64_t now = uint64_t(m_timerClock.NowMs());
    // Same millisecond as the last pass: nothing can have become due.
    if (now == old)
        return;
    // The clock went backwards, so every expiry is re-based on a count of 0. For example, a timer
    // with period 100 and expiry 5000 gets expiry 100. A one-shot timer (period 0) gets expiry 0
    // and fires on the next pass whose count is above 0.
    if (now < old) {
        printf("CTimerManager::Check() MSCount Overflowed, %llu < %llu .\n", (unsigned long long)now,
               (unsigned long long)old);
        m_msCount = 0;
        // Re-base every timer on 0 and sort the list again: expiries that were in order by their old
        // times need not be by their periods.
        CTimerImp* t = m_head;
        m_head = nullptr;
        while (t) {
            CTimerImp* next = t->m_next;
            t->m_prev = t->m_next = nullptr;
            t->m_expiry = t->m_period;
            AddTimer(t);
            t = next;
        }
        return;
    }
    m_msCount = now;
    // The comparison is strict, so expiry 1000 fires on the first pass with a count of at least
    // 1001. Fire unlinks the head, so the loop moves on. A periodic timer that is still behind
    // fires again in the same pass: expiry 1000, period 10 and count 1035 give firings at 1000,
    // 1010, 1020 and 1030. The threadlet may refuse all but the first of these.
    while (m_head && m_head->m_expiry < m_msCount)
        m_head->Fire();
}

void CTimerManager::AddTimer(CTimerImp* timer)
{
    CAutoLock lock(TimerLock());
    // Before the first timer that expires at the same time or later: of equal timers, the one armed
    // last runs first.
    CTimerImp* prev = nullptr;
    CTimerImp* at = m_head;
    while (at && at->m_expiry < timer->m_expiry) {
        prev = at;
        at = at->m_next;
    }
    timer->m_prev = prev;
    timer->m_next = at;
    if (at)
        at->m_prev = timer;
    if (prev)
        prev->m_next = timer;
    else
        m_head = timer;
}

void CTimerManager::RemoveTimer(CTimerImp* timer)
{
    CAutoLock lock(TimerLock());
    // A timer with no m_prev that is not the head is not linked in. Only its own pointers are
    // reset, and the list is untouched.
    if (timer->m_prev)
        timer->m_prev->m_next = timer->m_next;
    else if (m_head == timer)
        m_head = timer->m_next;
    if (timer->m_next)
        timer->m_next->m_prev = timer->m_prev;
    timer->m_prev = timer->m_next = nullptr;
}

std::string CTimerManager::DumpText()
{
    CAutoLock lock(TimerLock());
    char line[200];
    snprintf(line, sizeof line, "Timers: ( %llu Milli-Seconds Elapsed )\n", (unsigned long long)m_msCount);
    std::string text = line;
    text += "_________________________________________\n";
    for (CTimerImp* t = m_head; t; t = t->m_next) {
        snprintf(line, sizeof line, "%16s %11llu %s\n", t->m_name.c_str(), (unsigned long long)t->m_expiry,
                 t->IsCallbackRunning() ? "Running" : "Idel");
        text += line;
    }
    return text;
}

void CTimerManager::Dump()
{
    fputs(DumpText().c_str(), stdout);
}

void DumpTimers()
{
    CTimerManager::GetInstance().Dump();
}

// ---- CTimerImp ----

CTimerImp::CTimerImp(const char* name, CTimerManager* manager)
    : m_manager(manager ? manager : &CTimerManager::GetInstance())
{
    // A null name and an explicit "NoName" both become "PID:" followed by the creating thread's
    // id.
    SetName(name);
}

CTimerImp::~CTimerImp()
{
    CAutoLock lock(TimerLock());
    // Only an armed timer is in the list, so only an armed timer is unlinked.
    if (m_armed)
        m_manager->RemoveTimer(this);
    m_armed = false;
}

void CTimerImp::SetName(const char* name)
{
    std::string n = name ? name : "NoName";
    if (n == "NoName")
        n = "PID:" + std::to_string(CurrentThreadId());
    CAutoLock lock(TimerLock());
    m_name = n;
}

std::string CTimerImp::GetName()
{
    CAutoLock lock(TimerLock());
    return m_name;
}

bool CTimerImp::IsArmed()
{
    CAutoLock lock(TimerLock());
    return m_armed;
}

bool CTimerImp::IsDone()
{
    CAutoLock lock(TimerLock());
    return m_done;
}

bool CTimerImp::Start(const CCallback& callback, unsigned delay, unsigned period, void* arg,
                      unsigned timeoutMs)
{
    CAutoLock lock(TimerLock());
    m_callback = callback;
    // The delay counts from the last pass's reading, not from the clock right now. A count of 5000
    // and a delay of 200 give expiry 5200, which fires on the first pass at 5201 or later.
    m_expiry = m_manager->MsCount() + delay;
    m_period = period;
    m_timeout = timeoutMs;
    m_arg = arg;
    m_done = false;
    // A timer that is already armed is unlinked first, so re-arming never puts it into the list
    // twice.
    if (m_armed)
        m_manager->RemoveTimer(this);
    m_manager->AddTimer(this);
    m_armed = true;
    return true;
}

bool CTimerImp::Stop(bool callNow)
{
    CCallback callback;
    void* arg = nullptr;
    {
        CAutoLock lock(TimerLock());
        if (!m_armed)
            return true;
        // A periodic timer never runs its callback from Stop; only a one-shot timer does when
        // callNow is set.
        if (callNow && m_period == 0) {
            callback = m_callback;
            arg = m_arg;
        }
        m_manager->RemoveTimer(this);
        m_armed = false;
    }
    // Outside the timer lock, so the callback may start or stop timers itself.
    callback(arg);
    return true;
}

void CTimerImp::Fire()
{
    m_manager->RemoveTimer(this);
    if (m_period > 0) {
        // The next expiry adds the period to the previous expiry rather than to the current count,
        // so firings keep to a fixed schedule.
        m_expiry += m_period;
        m_manager->AddTimer(this);
    } else {
        // Clearing m_armed makes a later Stop return early and lets the destructor skip the
        // unlink.
        m_armed = false;
        m_done = true;
    }
    // Refused while the previous callback still runs: this firing is lost.
    m_threadlet.Run(m_name.c_str(), m_callback, m_arg, m_timeout);
}

} // namespace infra
