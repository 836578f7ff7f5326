#pragma once
// The infrastructure's clock: a monotonic count of micro- and milliseconds since the library was
// loaded. Thread-safe; every function may be called from any thread.
//
// Time-driven classes (the thread watchdog, the timer manager) read the time through IClock, so a
// test can hand them a clock it advances instead of sleeping.

#include <cstdint>

namespace infra {

// Microseconds since the library was loaded (steady clock, never goes backwards).
int64_t NowMicroseconds();
// Milliseconds since the library was loaded.
int64_t NowMilliseconds();
// Sleeps the calling thread; 0 only yields.
void SleepMs(unsigned milliseconds);

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds on this clock; must not go backwards except in tests of that case.
    virtual int64_t NowMs() const = 0;
};

// The clock of NowMilliseconds(); a process-wide object that is never destroyed.
const IClock& SystemClock();

} // namespace infra
