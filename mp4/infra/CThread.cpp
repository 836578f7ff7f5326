/*
 * Runs CThread's lifecycle. Start() creates the platform thread on ThreadEntry, which registers
 * with the thread manager, runs the body, drops queued messages and unregisters. It then clears
 * m_running under m_stateLock and notifies. Stop() clears the loop flag and sends THREAD_MSG_QUIT.
 * WaitForEnd() and a later Start() wait for that notification and join a joinable handle, clearing
 * m_joinable so it is joined at most once.
 */
#include "CThread.h"

#include "CThreadManager.h"

#include <climits>
#include <unistd.h>

namespace infra {

int CurrentThreadId()
{
    return int(gettid());
}

CThread::CThread(const char* name, int priority, int queueSize, int stackSize, const IClock* clock)
    : m_priority(priority), m_stackSize(stackSize), m_name(name ? name : "Nonamed"),
      m_clock(clock ? clock : &SystemClock())
{
    // queueSize 0 leaves m_queue null, and every queue call then answers false or 0.
    if (queueSize != 0)
        m_queue.reset(new CMsgQueImp(queueSize));
}

CThread::~CThread()
{
    Stop(false);
    // A thread cannot join itself, so an object destroyed from its own body detaches the handle
    // instead.
    if (OnThisThread()) {
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_joinable)
            pthread_detach(m_handle);
        m_joinable = false;
    } else {
        WaitForEnd();
    }
}

bool CThread::Start()
{
    std::unique_lock<std::mutex> lock(m_stateLock);
    // Waits for a previous run's body to end before m_handle is reused.
    m_stateChanged.wait(lock, [this] { return !m_running; });
    if (m_joinable) { // the previous run has ended; collect it
        pthread_join(m_handle, nullptr);
        m_joinable = false;
    }
    m_running = true;
    m_loop = true;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Sizes below PTHREAD_STACK_MIN are raised to it, since pthread refuses smaller stacks.
    if (m_stackSize > 0)
        pthread_attr_setstacksize(&attr, size_t(m_stackSize) < size_t(PTHREAD_STACK_MIN)
                                             ? size_t(PTHREAD_STACK_MIN)
                                             : size_t(m_stackSize));
    if (m_detached)
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    const int rc = pthread_create(&m_handle, &attr, &CThread::ThreadEntry, this);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // Give the start back, or the object could never be started again.
        m_running = false;
        m_loop = false;
        lock.unlock();
        m_stateChanged.notify_all();
        return false;
    }
    m_joinable = !m_detached;
    return true;
}

void* CThread::ThreadEntry(void* arg)
{
    auto* self = static_cast<CThread*>(arg);
    // Set before the body runs so that OnThisThread() holds inside it.
    self->m_threadId = CurrentThreadId();
    CThreadManager::GetInstance().AddThread(self);
    self->ThreadProc();
    self->ClearQueue();
    CThreadManager::GetInstance().RemoveThread(self);
    std::lock_guard<std::mutex> lock(self->m_stateLock);
    self->m_running = false;
    self->m_stateChanged.notify_all();
    return nullptr;
}

bool CThread::Stop(bool wait)
{
    // Only the call that clears the flag wakes the body; when it is already clear, Stop() returns
    // true at once, even with wait.
    if (!m_loop.exchange(false))
        return true;
    WakeForStop();
    if (wait)
        WaitForEnd();
    return true;
}

void CThread::WakeForStop()
{
    SendMessage(THREAD_MSG_QUIT, 0, 0, 0);
}

void CThread::WaitForEnd()
{
    // On the thread itself, waiting for m_running to clear would never end.
    if (OnThisThread())
        return;
    std::unique_lock<std::mutex> lock(m_stateLock);
    m_stateChanged.wait(lock, [this] { return !m_running; });
    if (m_joinable) {
        pthread_join(m_handle, nullptr);
        m_joinable = false;
    }
}

bool CThread::SendMessage(int id, int param1, int param2, unsigned priority)
{
    return m_queue && m_queue->Send(id, param1, param2, priority);
}

bool CThread::RecvMessage(QueMsg* msg, bool wait)
{
    return m_queue && m_queue->Receive(msg, wait);
}

void CThread::ClearQueue()
{
    if (m_queue)
        m_queue->Clear();
}

void CThread::CloseQueue()
{
    if (m_queue)
        m_queue->Close();
}

int CThread::GetMessageCount() const
{
    return m_queue ? m_queue->GetCount() : 0;
}

void CThread::SetTimeout(unsigned milliseconds)
{
    // A 64-bit deadline: a 32-bit one would make every thread look timed out once the clock passes
    // 2^32 ms (49.7 days).
    m_deadlineMs = milliseconds == 0 ? 0 : m_clock->NowMs() + int64_t(milliseconds);
}

bool CThread::IsTimeout() const
{
    const int64_t deadline = m_deadlineMs;
    return deadline != 0 && m_clock->NowMs() > deadline;
}

void CThread::SetName(const char* name)
{
    std::lock_guard<std::mutex> lock(m_nameLock);
    m_name = name ? name : "Nonamed";
}

std::string CThread::GetName() const
{
    std::lock_guard<std::mutex> lock(m_nameLock);
    return m_name;
}

} // namespace infra
