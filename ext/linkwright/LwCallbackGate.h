#pragma once
// Lets a closing handle wait until no callback of it runs any more.
//
// The delivering thread brackets every callback with enter()/leave(); close() refuses later enters and
// waits for the running one, except when close() is called from inside that very callback (it would
// wait for itself), where the callback's own return ends it.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace linkwright {

class CallbackGate {
public:
    bool enter()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return false;
        ++m_busy;
        m_deliverer = std::this_thread::get_id();
        return true;
    }

    void leave()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_busy == 0)
            m_idle.notify_all();
    }

    // Waits until no callback runs (without closing).
    void drain()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_busy > 0 && m_deliverer == std::this_thread::get_id())
            return;
        m_idle.wait(lock, [this] { return m_busy == 0; });
    }

    void close()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        drain();
    }

    bool closed() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_closed;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_busy = 0;              // guarded by m_mutex
    bool m_closed = false;       // guarded by m_mutex
    std::thread::id m_deliverer; // guarded by m_mutex; the thread of the running callback
};

// RAII bracket for one callback.
class GateEntry {
public:
    explicit GateEntry(CallbackGate& g) : m_gate(g), m_entered(g.enter()) {}
    ~GateEntry()
    {
        if (m_entered)
            m_gate.leave();
    }
    explicit operator bool() const { return m_entered; }
    GateEntry(const GateEntry&) = delete;
    GateEntry& operator=(const GateEntry&) = delete;

private:
    CallbackGate& m_gate;
    bool m_entered;
};

} // namespace linkwright
