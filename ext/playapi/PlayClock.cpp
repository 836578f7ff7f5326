/*
 * Supplies the process-wide time source: a steady_clock reading in microseconds, a ManualClock
 * whose waits poll every millisecond of real time, and an atomic pointer that setClock swaps and
 * clock() reads, falling back to the static system clock on null.
 */
#include "PlayClock.h"

#include <chrono>

namespace playapi {

int64_t SystemClock::nowUs() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            int64_t deadlineUs) const
{
    const int64_t left = deadlineUs - nowUs();
    if (left > 0)
        cv.wait_for(lock, std::chrono::microseconds(left));
}

void ManualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            int64_t deadlineUs) const
{
    // Polling returns after a millisecond so the caller sees any advanceUs within that time.
    if (deadlineUs > nowUs())
        cv.wait_for(lock, std::chrono::milliseconds(1));
}

namespace {
const SystemClock g_systemClock;
std::atomic<const Clock*> g_clock{&g_systemClock};
} // namespace

const Clock& clock()
{
    return *g_clock.load();
}

void setClock(const Clock* c)
{
    g_clock.store(c ? c : &g_systemClock);
}

} // namespace playapi
