/*
 * Provides three locks. CMutex wraps a recursive POSIX mutex. CSemaphore is a counting semaphore
 * with a ceiling, built from std::mutex and a condition variable. CRWLock is built on a one-token
 * CSemaphore: the first reader takes the token for the whole reader group, the last reader returns
 * it, and a writer takes it alone.
 */
#include "Sync.h"

#include <chrono>

namespace infra {

// The int argument is ignored, so every CMutex made here is recursive. The results of the pthread
// calls are not checked.
CMutex::CMutex(int)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

CMutex::~CMutex()
{
    pthread_mutex_destroy(&m_mutex);
}

bool CMutex::Lock()
{
    return pthread_mutex_lock(&m_mutex) == 0;
}

bool CMutex::Unlock()
{
    // A recursive mutex reports EPERM when the caller does not own it.
    return pthread_mutex_unlock(&m_mutex) == 0;
}

CSemaphore::CSemaphore(long initialCount, long maxCount) : m_count(initialCount), m_max(maxCount) {}

bool CSemaphore::Post()
{
    // Notified under the lock: a waiter that wakes may destroy the semaphore at once.
    std::lock_guard<std::mutex> lock(m_lock);
    // At the ceiling, Post leaves the count unchanged and reports false.
    if (m_count >= m_max)
        return false;
    ++m_count;
    m_cv.notify_one();
    return true;
}

bool CSemaphore::Wait(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_lock);
    auto available = [this] { return m_count > 0; };
    // A negative time waits with no limit. A time of 0 checks the count once without blocking.
    if (milliseconds < 0)
        m_cv.wait(lock, available);
    else if (!m_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), available))
        return false;
    --m_count;
    return true;
}

long CSemaphore::Count() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_count;
}

CRWLock::CRWLock() : m_writer(1, 1) {}

void CRWLock::ReadLock()
{
    std::lock_guard<std::mutex> lock(m_countLock);
    // The first reader waits for the writer token while holding m_countLock, so later readers
    // queue on m_countLock until that writer is done.
    if (m_readers++ == 0)
        m_writer.Wait();
}

void CRWLock::ReadUnlock()
{
    std::lock_guard<std::mutex> lock(m_countLock);
    // An unlock with no readers is ignored.
    if (m_readers > 0 && --m_readers == 0)
        m_writer.Post();
}

void CRWLock::WriteLock()
{
    m_writer.Wait();
}

void CRWLock::WriteUnlock()
{
    // Posting when the token is already free fails at the ceiling of 1, and the result is dropped.
    m_writer.Post();
}

} // namespace infra
