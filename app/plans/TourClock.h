#pragma once
// The tour executor's clock: the time that decides when a task or a window's channel is due and which
// item of a time-of-day project applies. The program uses the system clock; tests give their own and
// move it by hand.
//
// Threads: called on the thread the executor steps on.
#include <cstdint>

class ITourClock {
public:
    virtual ~ITourClock() = default;
    // Seconds since 1970-01-01 00:00 UTC, cut to 32 bits (differences are taken unsigned).
    virtual uint32_t NowUtcSeconds() = 0;
    // Minute of the local day, hour * 60 + minute (0..1439).
    virtual int LocalMinuteOfDay() = 0;
};

// The system clock.
class SystemTourClock : public ITourClock {
public:
    uint32_t NowUtcSeconds() override;
    int LocalMinuteOfDay() override;
};
