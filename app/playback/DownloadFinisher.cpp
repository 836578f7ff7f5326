/*
 * Runs each queued download's work on one worker thread, started by the first Finish, and hands
 * each result back on the receiver's thread. Finish pushes a job under the mutex and wakes Run.
 * Run takes jobs in order, runs each, stores its result and posts DeliverResults to m_context,
 * which passes the stored results to done.
 */
#include "DownloadFinisher.h"

#include <QMetaObject>
#include <QObject>

#include "DownloadRules.h"

DownloadFinisher::DownloadFinisher(QObject* receiver, Done done) : m_done(std::move(done))
{
    // Calls queued to m_context run on the receiver's thread, so done runs there.
    m_context.moveToThread(receiver->thread());
}

DownloadFinisher::~DownloadFinisher()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so Run's wait cannot miss it; the cleared jobs never run.
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void DownloadFinisher::Finish(int id, const QString& finalPath, const QString& partialPath, Work work)
{
    if (!work)
        work = DownloadRules::FinishTarget;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{id, finalPath, partialPath, std::move(work)});
    }
    m_wake.notify_one();
    // Later calls only queue work for the running thread.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

void DownloadFinisher::Run()
{
    const std::function<bool()> stopped = [this] { return m_stopping.load(); };
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping wins over waiting jobs, so none begins once the destructor starts.
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Result result;
        result.id = job.id;
        result.ok = job.work(job.finalPath, job.partialPath, &result.keptPath, &result.reason, stopped);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A result finished during shutdown is dropped and never posted.
            if (m_stopping)
                return;
            m_results.push_back(std::move(result));
        }
        // Posted to the finisher's own object: a hand-over still queued when the finisher ends is dropped
        // with it (the destructor joins this thread before that object goes).
        QMetaObject::invokeMethod(
            &m_context, [this] { DeliverResults(); }, Qt::QueuedConnection);
    }
}

void DownloadFinisher::DeliverResults()
{
    std::deque<Result> results;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The swap takes every waiting result, so one posted call may deliver several and a later
        // one none.
        results.swap(m_results);
    }
    for (const Result& result : results)
        m_done(result);
}
