#pragma once
// Running a callback on a pooled worker thread: IThreadLet is the handle a caller keeps, Threadlet
// its implementation, PooledThread the worker. A threadlet has at most one callback running; when the
// callback returns, the worker forgets the threadlet and goes back to the idle pool.
//
// The links between a threadlet and its worker are guarded by one process-wide threadlet lock;
// every operation of a threadlet may be called from any thread. A threadlet destroyed while its
// callback runs lets the callback finish without reporting back.

#include "CCallback.h"
#include "CThread.h"
#include "Sync.h"

namespace infra {

class Threadlet;

// The lock that guards the threadlet-worker links (made on first use, never destroyed).
CMutex& ThreadletLock();

class IThreadLet {
public:
    virtual ~IThreadLet() = default;
    // Runs callback(arg) on a pooled thread named name with a watchdog time-out (0: none); false
    // while a callback of this threadlet still runs, or when no thread could be started.
    virtual bool Run(const char* name, const CCallback& callback, void* arg, unsigned timeoutMs) = 0;
    virtual bool Stop(bool wait) = 0; // ends the worker after its callback (it is not reused)
    virtual bool IsRunning() = 0;
    virtual bool SendMessage(int id, int param1, int param2, unsigned priority) = 0;
    virtual bool RecvMessage(QueMsg* msg, bool wait) = 0;
    virtual void CloseQueue() = 0;
    virtual void ClearQueue() = 0;
    virtual bool IsTimeout() = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool GetLoop() = 0;
    virtual int GetThreadId() = 0;
};

IThreadLet* CreateThreadlet();

// A worker of the pool: "Pooled", normal priority, no queue, detached (pooled threads are never
// destroyed, so the object outlives its platform thread).
class PooledThread final : public CThread {
public:
    PooledThread();

    // Hands one piece of work to an idle worker; called under the threadlet lock.
    void Assign(Threadlet* owner, const char* name, const CCallback& work, void* arg, unsigned timeoutMs);
    // Forgets the owner (its threadlet is going away); called under the threadlet lock.
    void ClearOwner() { m_owner = nullptr; }

protected:
    void ThreadProc() override;
    void WakeForStop() override; // an idle worker waits on its work semaphore, not on a queue

private:
    CCallback m_work; // set by Assign before the semaphore is posted
    void* m_arg = nullptr;
    bool m_hasWork = false;
    CSemaphore m_workReady{0};
    Threadlet* m_owner = nullptr; // guarded by the threadlet lock
};

class Threadlet final : public IThreadLet {
public:
    Threadlet() = default;
    ~Threadlet() override;

    bool Run(const char* name, const CCallback& callback, void* arg, unsigned timeoutMs) override;
    bool Stop(bool wait) override;
    bool IsRunning() override;
    bool SendMessage(int id, int param1, int param2, unsigned priority) override;
    bool RecvMessage(QueMsg* msg, bool wait) override;
    void CloseQueue() override;
    void ClearQueue() override;
    bool IsTimeout() override;
    void SetLoop(bool loop) override;
    bool GetLoop() override;
    int GetThreadId() override;

private:
    friend class PooledThread;
    PooledThread* m_pooled = nullptr; // guarded by the threadlet lock
};

} // namespace infra
