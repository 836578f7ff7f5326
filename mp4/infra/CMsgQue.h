#pragma once
// Bounded queues of small fixed messages between threads.
//
// Every member is thread-safe; one lock per queue guards the list, the count and the open flag.
// Receive() with wait sleeps on a condition variable without the lock; Close() wakes every such
// receiver, which then takes what is left and gets false once the queue is empty. A queue must not
// be destroyed while a receiver is still inside Receive().

#include "CObjectPool.h"

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

namespace infra {

struct QueMsg {
    int id = 0;
    int param1 = 0;
    int param2 = 0;
    unsigned sendTime = 0; // low 32 bits of the millisecond clock when sent
};

class CMsgQueImp {
public:
    static constexpr unsigned kPriorityLimit = 10; // priorities from here on are refused

    explicit CMsgQueImp(int maxCount);
    virtual ~CMsgQueImp();
    CMsgQueImp(const CMsgQueImp&) = delete;
    CMsgQueImp& operator=(const CMsgQueImp&) = delete;

    // False when the queue is full, closed, or priority is 10 or more. The priority orders nothing:
    // messages come out in the order they were sent.
    bool Send(int id, int param1, int param2, unsigned priority);
    // The oldest message. Without wait: false at once when empty. With wait: sleeps until a message
    // comes or the queue is closed; false when it is closed and empty.
    bool Receive(QueMsg* out, bool wait);
    void Clear(); // drops every message; never waits
    void Close(); // refuses further messages and wakes waiting receivers; there is no reopening

    void SetMaxCount(int maxCount);
    int GetMaxCount() const;
    int GetCount() const;
    bool IsOpen() const;

private:
    std::list<QueMsg, PoolAllocator<QueMsg>> m_messages; // guarded by m_lock
    bool m_open = true;                                  // guarded by m_lock
    mutable std::mutex m_lock;
    std::condition_variable m_available;
    int m_count = 0; // guarded by m_lock
    int m_maxCount;  // guarded by m_lock
};

// The facade: owns its implementation and forwards every operation.
class CMsgQue {
public:
    explicit CMsgQue(int maxCount) : m_imp(new CMsgQueImp(maxCount)) {}
    virtual ~CMsgQue() = default;

    bool Send(int id, int param1, int param2, unsigned priority)
    {
        return m_imp->Send(id, param1, param2, priority);
    }
    bool Receive(QueMsg* out, bool wait) { return m_imp->Receive(out, wait); }
    void Clear() { m_imp->Clear(); }
    void Close() { m_imp->Close(); }
    void SetMaxCount(int maxCount) { m_imp->SetMaxCount(maxCount); }
    int GetMaxCount() const { return m_imp->GetMaxCount(); }
    int GetCount() const { return m_imp->GetCount(); }

private:
    std::unique_ptr<CMsgQueImp> m_imp;
};

} // namespace infra
