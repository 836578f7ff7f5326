#pragma once
// The registry of running CThreads and the pool of idle worker threads.
//
// Every member is thread-safe (one lock guards both sets). The instance is made on first use
// (thread-safe) and never destroyed. Lock order: a caller may hold the timer lock and then the
// threadlet lock when it asks for a pooled thread; the manager's lock is always taken last.

#include "Sync.h"

#include <set>
#include <string>
#include <vector>

namespace infra {

class CThread;
class PooledThread;

class CThreadManager {
public:
    static CThreadManager& GetInstance();

    bool AddThread(CThread* thread); // false ("AddThread failed!") when already registered
    bool RemoveThread(CThread* thread);
    bool HasThread(CThread* thread);

    // The idle pooled thread with the lowest address, or a new started one; null when no thread
    // could be started. Pooled threads that have ended are dropped, never handed out.
    PooledThread* GetPooledThread();
    void ReleasePooledThread(PooledThread* thread);
    // A worker whose loop was ended: kept here, never handed out again and never destroyed (a
    // threadlet may still be waiting for its end).
    void RetirePooledThread(PooledThread* thread);
    std::vector<PooledThread*> IdleThreads(); // in address order

    void SetMainThreadId(int id);
    int GetMainThreadId();

    std::string DumpText(); // the thread table
    void Dump();

private:
    CThreadManager();

    std::set<PooledThread*> m_idle;    // guarded by m_lock
    std::set<PooledThread*> m_retired; // guarded by m_lock
    std::set<CThread*> m_threads;      // guarded by m_lock
    CMutex m_lock;
    int m_mainThreadId = -1; // guarded by m_lock; set by CInfra::start
};

void DumpThreads();

} // namespace infra
