/*
 * Holds threads that cannot be joined where they stop, under a mutex, and joins them later from
 * another thread.
 */
#include "ThreadReaper.h"

namespace playapi {

ThreadReaper& ThreadReaper::instance()
{
    static ThreadReaper reaper;
    return reaper;
}

void ThreadReaper::bury(std::thread thread, std::shared_ptr<std::atomic<bool>> done)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back({std::move(thread), std::move(done)});
}

void ThreadReaper::reapFinished()
{
    reap(true);
}

void ThreadReaper::reapAll()
{
    reap(false);
}

void ThreadReaper::reap(bool finishedOnly)
{
    std::vector<Entry> taken;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Entries are moved out under the lock and joined after it is released, so a slow join
        // never blocks bury or another reap; the calling thread's own entry always stays, since a
        // thread cannot join itself.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if ((!finishedOnly || it->done->load()) && it->thread.get_id() != std::this_thread::get_id()) {
                taken.push_back(std::move(*it));
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Entry& e : taken)
        e.thread.join();
}

} // namespace playapi
