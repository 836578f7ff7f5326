#pragma once
// A thread that runs queued callbacks in order, each tagged with the login handle it belongs to, so a
// logout can withdraw what is still queued for its handle and wait for the one that runs.
// Used for connection notices and alarms: they never run on a login's receive thread, so a callback may
// log that login out.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace linkwright {

class Dispatcher {
public:
    ~Dispatcher() { stop(); }

    // Queues fn for handle; starts the thread on first use.
    void post(int handle, std::function<void()> fn)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable()) {
            m_stop = false;
            m_thread = std::thread([this] { run(); });
        }
        m_queue.push_back({handle, std::move(fn)});
        m_wake.notify_all();
    }

    // Drops queued work of handle and waits for a running one of it (not when called from it).
    void cancel(int handle)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (auto it = m_queue.begin(); it != m_queue.end();)
            it = it->handle == handle ? m_queue.erase(it) : it + 1;
        if (std::this_thread::get_id() == m_thread.get_id())
            return;
        m_idle.wait(lock, [&] { return m_running != handle; });
    }

    // Waits until no callback runs (not when called from one).
    void drain()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (std::this_thread::get_id() == m_thread.get_id())
            return;
        m_idle.wait(lock, [&] { return m_running == 0; });
    }

    // Drops everything queued, lets the running callback end and joins the thread.
    void stop()
    {
        std::thread t;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_queue.clear();
            m_wake.notify_all();
            t = std::move(m_thread);
        }
        if (t.joinable()) {
            if (t.get_id() == std::this_thread::get_id())
                t.detach();
            else
                t.join();
        }
    }

private:
    struct Item {
        int handle;
        std::function<void()> fn;
    };

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            Item item = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = item.handle;
            lock.unlock();
            item.fn();
            lock.lock();
            m_running = 0;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Item> m_queue; // guarded by m_mutex
    int m_running = 0;        // guarded by m_mutex; handle of the callback that runs, 0 none
    bool m_stop = false;      // guarded by m_mutex
    std::thread m_thread;
};

} // namespace linkwright
