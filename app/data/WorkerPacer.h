#pragma once
// Paces a worker thread between two checks (the data.xml saver, the log purger). Workers take their
// pacer as an interface so that tests step them by hand instead of waiting out the interval.
#include <condition_variable>
#include <mutex>

class IPacer {
public:
    virtual ~IPacer() = default;
    // Worker thread: returns when the next check is due (after ms) or at once after Wake().
    virtual void Wait(int ms) = 0;
    // Any thread: ends the current or the next Wait.
    virtual void Wake() = 0;
};

// The default pacer: waits on a steady clock for the interval the worker asks (or a fixed one, for
// tests that want the worker to run flat out); Wake ends the wait at once.
class ClockPacer : public IPacer {
public:
    explicit ClockPacer(int fixedIntervalMs = 0) : m_fixedMs(fixedIntervalMs) {}
    void Wait(int ms) override;
    void Wake() override;

private:
    const int m_fixedMs;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
};
