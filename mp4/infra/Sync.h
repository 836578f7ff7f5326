#pragma once
// The synchronisation wrappers of the infrastructure.
//
// CMutex is recursive, like the mutex the design was written for: the owner may lock it again, and
// only the owner can unlock it (Unlock() by another thread fails and returns false).
// CSemaphore is a counting semaphore that any thread may post.
// CRWLock lets many readers or one writer in; the last reader out releases the writer lock, even
// from another thread than the first reader in, so the writer lock is a semaphore, not a mutex.

#include <condition_variable>
#include <mutex>
#include <pthread.h>

namespace infra {

class CMutex {
public:
    explicit CMutex(int unused = 0);
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    bool Lock();   // waits without limit; true when acquired
    bool Unlock(); // true when released by its owner

    // BasicLockable, for std::lock_guard and std::condition_variable_any.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    pthread_mutex_t m_mutex;
};

// Holds a CMutex from construction to destruction.
class CAutoLock {
public:
    explicit CAutoLock(CMutex& m) : m_mutex(m) { m_mutex.Lock(); }
    ~CAutoLock() { m_mutex.Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CMutex& m_mutex;
};

class CSemaphore {
public:
    static constexpr long kMaxCount = 0x7FFFFFFF;

    explicit CSemaphore(long initialCount = 0, long maxCount = kMaxCount);
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    bool Post(); // count + 1; false when the count is at its maximum
    // Takes one count within the time; -1 waits without limit, 0 only tries.
    bool Wait(int milliseconds = -1);
    long Count() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    long m_count; // guarded by m_lock
    const long m_max;
};

class CRWLock {
public:
    CRWLock();
    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

private:
    std::mutex m_countLock;
    int m_readers = 0;   // guarded by m_countLock
    CSemaphore m_writer; // one count: free
};

} // namespace infra
