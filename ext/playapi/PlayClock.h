#pragma once
// The time source of pacing (playback streams, files, the silent and WAV microphones). Everything that
// waits for a moment in media time asks the clock, so a test can swap in a ManualClock and advance time
// instead of sleeping. Clocks are read from every decode and capture thread: their members are
// thread-safe, and clock() may be called from any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace playapi {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowUs() const = 0;
    // Waits on cv (lock held by the caller) until nowUs() >= deadlineUs or cv is notified. May return
    // early; callers re-check their state and the time.
    virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           int64_t deadlineUs) const = 0;
};

// The monotonic system clock.
class SystemClock final : public Clock {
public:
    int64_t nowUs() const override;
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadlineUs) const override;
};

// Time that moves only when advance() is called (tests). Waiters re-check every millisecond of real
// time, so an advance reaches them without any notification plumbing.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startUs = 1'000'000) : m_now(startUs) {}
    int64_t nowUs() const override { return m_now.load(); }
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadlineUs) const override;
    void advanceUs(int64_t us) { m_now += us; }
    void advanceMs(int64_t ms) { m_now += ms * 1000; }

private:
    std::atomic<int64_t> m_now;
};

// The clock used by ports opened from now on and by the microphone. Not owned; null restores the
// system clock. Set it before opening ports (tests only).
const Clock& clock();
void setClock(const Clock* clock);

} // namespace playapi
