#pragma once
// Lets a test wait for a condition that callbacks on another library's threads make true: the callback
// changes the test's record inside update(), the test waits with waitFor() (no sleeping).
#include <chrono>
#include <condition_variable>
#include <mutex>

struct Waiter {
    std::mutex m;
    std::condition_variable cv;

    template <class F> bool waitFor(F pred, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }
    template <class F> void update(F fn)
    {
        std::lock_guard<std::mutex> lock(m);
        fn();
        cv.notify_all();
    }
};
