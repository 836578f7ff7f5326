/*
 * Runs a caller's callback on a worker taken from the CThreadManager pool, with one process-wide
 * lock guarding the two-way link between a Threadlet and its PooledThread. Run takes an idle
 * worker and links both sides under the lock, and Assign stores the work and then posts the
 * worker's semaphore. ThreadProc waits on that semaphore, runs the work, clears both links under
 * the lock, and then either goes back to the pool or, when its loop has ended, retires. Each
 * forwarding method of Threadlet locks, acts on the linked worker if there is one, and otherwise
 * returns a fixed default.
 */
#include "Threadlet.h"

#include "CThreadManager.h"

namespace infra {

CMutex& ThreadletLock()
{
    static CMutex* lock = new CMutex; // never destroyed: pooled threads use it until the process ends
    return *lock;
}

IThreadLet* CreateThreadlet()
{
    return new Threadlet;
}

// ---- PooledThread ----

PooledThread::PooledThread() : CThread("Pooled", kNormalPriority, 0, 0)
{
    SetDetached(true);
}

// Every field is stored before the semaphore is posted, so the worker sees the whole assignment
// once its Wait returns.
void PooledThread::Assign(Threadlet* owner, const char* name, const CCallback& work, void* arg,
                          unsigned timeoutMs)
{
    SetName(name);
    SetTimeout(timeoutMs);
    m_work = work;
    m_arg = arg;
    m_hasWork = true;
    m_owner = owner;
    m_workReady.Post();
}

void PooledThread::WakeForStop()
{
    // Posts without setting m_hasWork, so ThreadProc skips the work and checks GetLoop again.
    m_workReady.Post();
}

void PooledThread::ThreadProc()
{
    while (GetLoop()) {
        m_workReady.Wait(-1);
        if (!m_hasWork)
            continue; // woken to end
        m_work(m_arg);
        // The worker's name and time-out are reset before it can be handed to another threadlet.
        m_hasWork = false;
        SetName("Pooled");
        SetTimeout(0);
        {
            // m_owner is null here when the threadlet was destroyed during the work, because its
            // destructor called ClearOwner under this same lock.
            CAutoLock lock(ThreadletLock());
            if (m_owner)
                m_owner->m_pooled = nullptr;
            m_owner = nullptr;
        }
        // A worker whose loop was ended during its work does not go back to the pool.
        if (!GetLoop())
            break;
        CThreadManager::GetInstance().ReleasePooledThread(this);
    }
    // Reached only once the loop has ended, whether while idle or during work.
    CThreadManager::GetInstance().RetirePooledThread(this);
}

// ---- Threadlet ----

Threadlet::~Threadlet()
{
    CAutoLock lock(ThreadletLock());
    if (m_pooled)
        m_pooled->ClearOwner();
    m_pooled = nullptr;
}

bool Threadlet::Run(const char* name, const CCallback& callback, void* arg, unsigned timeoutMs)
{
    // The worker is linked while the lock is held, so its unlink after the callback, which needs
    // the same lock, cannot run before m_pooled is set.
    CAutoLock lock(ThreadletLock());
    if (m_pooled)
        return false;
    PooledThread* t = CThreadManager::GetInstance().GetPooledThread();
    if (!t)
        return false;
    m_pooled = t;
    t->Assign(this, name, callback, arg, timeoutMs);
    return true;
}

bool Threadlet::Stop(bool wait)
{
    PooledThread* t;
    {
        CAutoLock lock(ThreadletLock());
        t = m_pooled;
        if (!t)
            return true;
        // Stopping while the lock is held stops the worker from finishing, being released and
        // being assigned to another threadlet between the read of m_pooled and the Stop.
        t->Stop(false);
    }
    // An ended worker is never reused or destroyed, so it can be waited for without the lock.
    if (wait)
        t->WaitForEnd();
    return true;
}

bool Threadlet::IsRunning()
{
    CAutoLock lock(ThreadletLock());
    return m_pooled != nullptr;
}

bool Threadlet::SendMessage(int id, int param1, int param2, unsigned priority)
{
    CAutoLock lock(ThreadletLock());
    // With no linked worker, SendMessage, RecvMessage and IsTimeout report true, GetLoop reports
    // false and GetThreadId reports -1.
    return m_pooled ? m_pooled->SendMessage(id, param1, param2, priority) : true;
}

bool Threadlet::RecvMessage(QueMsg* msg, bool wait)
{
    CAutoLock lock(ThreadletLock());
    return m_pooled ? m_pooled->RecvMessage(msg, wait) : true;
}

void Threadlet::CloseQueue()
{
    CAutoLock lock(ThreadletLock());
    if (m_pooled)
        m_pooled->CloseQueue();
}

void Threadlet::ClearQueue()
{
    CAutoLock lock(ThreadletLock());
    if (m_pooled)
        m_pooled->ClearQueue();
}

bool Threadlet::IsTimeout()
{
    CAutoLock lock(ThreadletLock());
    return m_pooled ? m_pooled->IsTimeout() : true;
}

void Threadlet::SetLoop(bool loop)
{
    CAutoLock lock(ThreadletLock());
    if (m_pooled)
        m_pooled->SetLoop(loop);
}

bool Threadlet::GetLoop()
{
    CAutoLock lock(ThreadletLock());
    return m_pooled ? m_pooled->GetLoop() : false;
}

int Threadlet::GetThreadId()
{
    CAutoLock lock(ThreadletLock());
    return m_pooled ? m_pooled->GetThreadId() : -1;
}

} // namespace infra
