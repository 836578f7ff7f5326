/*
 * Draws stores' waiting pictures on a small pool of worker threads fed by a queue. Post queues a
 * weak reference and wakes one worker; each worker pops entries and draws those whose store still
 * exists. Stop sets the flag, empties the queue and joins the workers.
 */
#include "WaitingPictureDrawer.h"

#include "NewPlayer.h"

WaitingPictureDrawer::~WaitingPictureDrawer()
{
    Stop();
}

void WaitingPictureDrawer::Post(std::weak_ptr<CWndInfo> store)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop)
            return;
        m_queue.push_back(std::move(store));
        // Workers start lazily, under the lock, only up to kThreads; later posts just queue.
        while (m_threads.size() < size_t(kThreads))
            m_threads.emplace_back([this] { Run(); });
    }
    m_cv.notify_one();
}

void WaitingPictureDrawer::Stop()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_queue.clear();
        // Threads are joined outside the lock, because a worker needs m_mutex to see m_stop and
        // return.
        threads.swap(m_threads);
    }
    m_cv.notify_all();
    for (std::thread& t : threads)
        t.join();
}

void WaitingPictureDrawer::Run()
{
    for (;;) {
        std::weak_ptr<CWndInfo> next;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Stop wins over pending work; the queue is emptied at Stop anyway.
            m_cv.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A store destroyed after posting fails to lock and is skipped.
        if (const std::shared_ptr<CWndInfo> store = next.lock())
            store->DrawWaiting();
    }
}
