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
    std::vector<Entry> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->done->load() && it->thread.get_id() != std::this_thread::get_id()) {
                finished.push_back(std::move(*it));
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Entry& e : finished)
        e.thread.join();
}

void ThreadReaper::reapAll()
{
    std::vector<Entry> all;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->thread.get_id() != std::this_thread::get_id()) {
                all.push_back(std::move(*it));
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Entry& e : all)
        e.thread.join();
}

} // namespace playapi
