/*
 * Keeps a process-wide registry of CThread pointers and a pool of PooledThread workers, with one
 * lock, m_lock, guarding both sets and the main thread id. A worker moves between three states.
 * GetPooledThread takes it out of m_idle, or starts a new one. ReleasePooledThread puts it back
 * into m_idle. RetirePooledThread, or a stopped worker found by GetPooledThread, moves it into
 * m_retired. No worker in m_retired is ever deleted here. DumpText renders the registry as a text
 * table while the lock is held.
 */
#include "CThreadManager.h"

#include "CThread.h"
#include "Threadlet.h"

#include <cstdio>

namespace infra {

CThreadManager& CThreadManager::GetInstance()
{
    static CThreadManager* instance = new CThreadManager; // never destroyed: threads may outlive main
    return *instance;
}

CThreadManager::CThreadManager()
{
    printf("CThreadManager::CThreadManager()>>>>>>>>>\n");
}

bool CThreadManager::AddThread(CThread* thread)
{
    CAutoLock lock(m_lock);
    // The second member of insert's result is false when the pointer is already in the set, and
    // the set is then left unchanged.
    if (!m_threads.insert(thread).second) {
        printf("AddThread failed!\n");
        return false;
    }
    return true;
}

bool CThreadManager::RemoveThread(CThread* thread)
{
    CAutoLock lock(m_lock);
    // Erasing a pointer that was never added does nothing, and the call still returns true.
    m_threads.erase(thread);
    return true;
}

bool CThreadManager::HasThread(CThread* thread)
{
    CAutoLock lock(m_lock);
    return m_threads.count(thread) != 0;
}

PooledThread* CThreadManager::GetPooledThread()
{
    {
        CAutoLock lock(m_lock);
        // The set orders workers by address. A stopped worker is moved to m_retired and the loop
        // goes on to the next one, so a stopped worker is never returned.
        while (!m_idle.empty()) {
            PooledThread* t = *m_idle.begin();
            m_idle.erase(m_idle.begin());
            if (!t->IsStopped())
                return t;
            m_retired.insert(t); // its loop was ended: it is on its way out
        }
    }
    // Created and started after the lock is released, so Start runs without m_lock held. The new
    // worker is in no set until the caller hands it to ReleasePooledThread.
    auto* t = new PooledThread;
    if (!t->Start()) {
        // A worker that failed to start is deleted here, and the caller gets null.
        delete t;
        return nullptr;
    }
    return t;
}

void CThreadManager::ReleasePooledThread(PooledThread* thread)
{
    CAutoLock lock(m_lock);
    // Releasing a worker that is already idle leaves the set unchanged apart from the message.
    if (!m_idle.insert(thread).second)
        printf("ReleasePooledThread failed!\n");
}

void CThreadManager::RetirePooledThread(PooledThread* thread)
{
    CAutoLock lock(m_lock);
    // Erasing does nothing when the worker is not idle, so a busy worker can be retired directly.
    m_idle.erase(thread);
    m_retired.insert(thread);
}

std::vector<PooledThread*> CThreadManager::IdleThreads()
{
    CAutoLock lock(m_lock);
    // A copy taken under the lock; later pool changes do not show in it.
    return std::vector<PooledThread*>(m_idle.begin(), m_idle.end());
}

void CThreadManager::SetMainThreadId(int id)
{
    CAutoLock lock(m_lock);
    m_mainThreadId = id;
}

int CThreadManager::GetMainThreadId()
{
    CAutoLock lock(m_lock);
    return m_mainThreadId;
}

std::string CThreadManager::DumpText()
{
    CAutoLock lock(m_lock);
    std::string text = "Threads:\n"
                       "               Name            PID  Prior State\n"
                       "_______________________________________________________\n";
    char line[160];
    // The main row is fixed text: the priority is kNormalPriority and the state is always
    // "Normal", not read from any thread.
    snprintf(line, sizeof line, "%24s   %8d  %3d  %s\n", "Main", m_mainThreadId, kNormalPriority, "Normal");
    text += line;
    // Each thread's getters are called while m_lock is held. A row longer than line is cut by
    // snprintf.
    for (CThread* t : m_threads) {
        snprintf(line, sizeof line, "%24s   %8d  %3d  %s\n", t->GetName().c_str(), t->GetThreadId(),
                 t->GetPriority(), t->IsTimeout() ? "Timeout" : "Normal");
        text += line;
    }
    return text;
}

void CThreadManager::Dump()
{
    fputs(DumpText().c_str(), stdout);
}

void DumpThreads()
{
    CThreadManager::GetInstance().Dump();
}

} // namespace infra
