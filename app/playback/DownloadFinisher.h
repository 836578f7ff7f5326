#pragma once
// Finishes completed downloads off the GUI thread: writing a recording as MP4 or AVI reads and writes
// the whole file (hundreds of milliseconds for ten minutes of video on a loaded machine), which would
// freeze the window. One worker thread takes the downloads in the order they were handed over and runs
// each one's work (by default DownloadRules::FinishTarget: the conversion and the move onto its name);
// each result goes back to the receiver's thread through its event loop.
//
// Threads: construction, Finish and destruction on the receiver's thread (the GUI thread); the work runs
// on the finisher's thread; done runs on the receiver's thread, queued, and never after the finisher is
// destroyed (a result still queued dies with it).
// Shutdown: the destructor asks the running work to stop (it ends at its next chunk, leaving the
// downloaded stream whole under its partial name), drops the work not yet begun (those streams stay
// under their partial names too) and joins the thread; it waits for no conversion to end.
// The work and the results pass between the threads through queues under m_mutex (not through Qt's
// event queue alone), so what one thread wrote is seen whole by the other.
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class DownloadFinisher {
public:
    struct Result {
        int id = 0;       // the caller's id of the download
        bool ok = false;  // the file is kept under keptPath
        QString keptPath; // where the file went
        QString reason;   // why it is not kept (ok false)
    };
    // Finishes the download of finalPath written to partialPath (its own hidden name); stopped() turns
    // true when the finisher is being destroyed.
    using Work = std::function<bool(const QString& finalPath, const QString& partialPath, QString* keptPath,
                                    QString* reason, const std::function<bool()>& stopped)>;
    using Done = std::function<void(const Result&)>;

    // done is called on receiver's thread with each result.
    DownloadFinisher(QObject* receiver, Done done);
    ~DownloadFinisher();
    DownloadFinisher(const DownloadFinisher&) = delete;
    DownloadFinisher& operator=(const DownloadFinisher&) = delete;

    // Queues the download of id; work empty: DownloadRules::FinishTarget.
    void Finish(int id, const QString& finalPath, const QString& partialPath, Work work = {});

private:
    struct Job {
        int id = 0;
        QString finalPath;
        QString partialPath;
        Work work;
    };
    void Run();            // the finisher's thread
    void DeliverResults(); // the receiver's thread

    Done m_done;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;             // guards m_jobs and m_results
    std::condition_variable m_wake; // a job queued, or stopping
    std::deque<Job> m_jobs;         // taken in order: downloads finish one after another
    std::deque<Result> m_results;   // finished, not yet handed to done
    std::thread m_thread;           // started by the first Finish
    // Takes the results' hand-over on the receiver's thread; its end drops a hand-over still queued.
    QObject m_context;
};
