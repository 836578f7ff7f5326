#pragma once
// The counter behind every numbering of the program (GUI messages, requests, alarm-link tasks, event
// entries).
#include <atomic>

// A 32-bit counter whose only operation returns the next number, 1 first; never repeats within a
// run and is safe from any thread.
class AtomicCounter {
public:
    AtomicCounter() = default;
    AtomicCounter(const AtomicCounter&) = delete;
    AtomicCounter& operator=(const AtomicCounter&) = delete;

    int Increment() { return m_value.fetch_add(1, std::memory_order_relaxed) + 1; }

private:
    std::atomic<int> m_value{0};
};
