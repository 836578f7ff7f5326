#pragma once
// Threads that were told to stop from inside their own callbacks (a file-end callback closing its
// port, a capture callback closing the capture) cannot be joined by the caller. They are handed here
// and joined once they have finished: at the next open or close of anything, and at unload.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace playapi {

class ThreadReaper {
public:
    static ThreadReaper& instance();

    // done becomes true as the thread's last action.
    void bury(std::thread thread, std::shared_ptr<std::atomic<bool>> done);
    // Joins every buried thread that has finished (never the calling thread).
    void reapFinished();
    // Joins every buried thread other than the calling one, finished or not (unload).
    void reapAll();

private:
    void reap(bool finishedOnly);

    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace playapi
