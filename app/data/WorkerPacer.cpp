/*
 * Waits on a condition variable until the interval ends or the wake flag is set, and clears the
 * flag on return.
 */
#include "WorkerPacer.h"

#include <chrono>

void ClockPacer::Wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::milliseconds(m_fixedMs > 0 ? m_fixedMs : ms),
                  [this] { return m_woken; });
    m_woken = false;
}

void ClockPacer::Wake()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_woken = true;
    m_cv.notify_all();
}
