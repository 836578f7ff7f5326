#include "Clock.h"

#include <chrono>
#include <thread>

namespace infra {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A function-local static so that a static initialiser of another file that reads the clock before
// this file's globals are made still gets the right origin.
SteadyClock::time_point ClockStart()
{
    static const SteadyClock::time_point start = SteadyClock::now();
    return start;
}

// Fixes the origin when the library is loaded, not at the first read.
[[maybe_unused]] const SteadyClock::time_point g_loadTime = ClockStart();

class SteadyMsClock final : public IClock {
public:
    int64_t NowMs() const override { return NowMilliseconds(); }
};

} // namespace

int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - ClockStart()).count();
}

int64_t NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - ClockStart()).count();
}

void SleepMs(unsigned milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

const IClock& SystemClock()
{
    static const SteadyMsClock* clock = new SteadyMsClock; // never destroyed: used until exit
    return *clock;
}

} // namespace infra
