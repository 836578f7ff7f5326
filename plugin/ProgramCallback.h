#pragma once
// One callback the program registers with the plug-in (a message kind of Quenda_SetMessageCallback) and
// its user value. The device module's threads call it through a Use, which brackets the call, so that
// replacing the callback waits for a call of the old one that is still running: once Set returns, the
// old callback is not running and is not called again, and the program may free what its user value
// points to. Set called from inside a call (the callback unregistering itself) does not wait for that
// call, which ends by itself. The caller of Set must not hold a lock that the callback takes.
//
// Threads: Set from the program's threads, Use from the device module's threads; m_mutex guards every
// field and is never held while the program is called.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quensdk {

template <class Fn> class ProgramCallback {
public:
    // Replaces the callback (null: none) and waits until no call of the old one runs.
    void Set(Fn fn, void* user)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_fn = fn;
        m_user = user;
        const auto self = std::this_thread::get_id();
        m_idle.wait(lock, [&] {
            return std::all_of(m_callers.begin(), m_callers.end(),
                               [&](std::thread::id t) { return t == self; });
        });
    }

    // One call: the callback and its user value as they were when the Use began; false (and nothing to
    // call) when none is set.
    class Use {
    public:
        explicit Use(ProgramCallback& owner) : m_owner(owner)
        {
            std::lock_guard<std::mutex> lock(owner.m_mutex);
            fn = owner.m_fn;
            user = owner.m_user;
            if (fn)
                owner.m_callers.push_back(std::this_thread::get_id());
        }
        ~Use()
        {
            if (!fn)
                return;
            std::lock_guard<std::mutex> lock(m_owner.m_mutex);
            auto& callers = m_owner.m_callers;
            callers.erase(std::find(callers.begin(), callers.end(), std::this_thread::get_id()));
            m_owner.m_idle.notify_all();
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        explicit operator bool() const { return fn != nullptr; }

        Fn fn = nullptr;
        void* user = nullptr;

    private:
        ProgramCallback& m_owner;
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    Fn m_fn = nullptr;                      // guarded by m_mutex
    void* m_user = nullptr;                 // guarded by m_mutex
    std::vector<std::thread::id> m_callers; // guarded by m_mutex: the threads inside a call
};

} // namespace quensdk
