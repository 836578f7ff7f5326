/*
 * A bounded queue of messages shared between threads under one mutex. Send appends a time-stamped
 * message and wakes one receiver. Receive takes the oldest message, optionally waiting for one.
 * After Close, Send refuses but Receive still drains what is left.
 */
#include "CMsgQue.h"

#include "Clock.h"

namespace infra {

CMsgQueImp::CMsgQueImp(int maxCount) : m_maxCount(maxCount) {}

CMsgQueImp::~CMsgQueImp() = default;

bool CMsgQueImp::Send(int id, int param1, int param2, unsigned priority)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Refused when full, when the priority is not below kPriorityLimit, or after Close.
        if (m_count >= m_maxCount || priority >= kPriorityLimit || !m_open)
            return false;
        // The millisecond clock is cut to unsigned, so the stamp wraps.
        m_messages.push_back(QueMsg{id, param1, param2, unsigned(NowMilliseconds())});
        ++m_count;
    }
    m_available.notify_one(); // after the lock: a woken receiver does not wait for the sender
    return true;
}

bool CMsgQueImp::Receive(QueMsg* out, bool wait)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (wait)
        m_available.wait(lock, [this] { return !m_messages.empty() || !m_open; });
    // A waiting Receive woken by Close on an empty queue returns false.
    if (m_messages.empty())
        return false;
    if (out)
        *out = m_messages.front();
    m_messages.pop_front();
    --m_count;
    return true;
}

void CMsgQueImp::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_messages.clear();
    m_count = 0;
}

void CMsgQueImp::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = false;
    }
    m_available.notify_all();
}

void CMsgQueImp::SetMaxCount(int maxCount)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A lower limit drops no queued message; Send only refuses until the count falls below it.
    m_maxCount = maxCount;
}

int CMsgQueImp::GetMaxCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_maxCount;
}

int CMsgQueImp::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_count;
}

bool CMsgQueImp::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_open;
}

} // namespace infra
