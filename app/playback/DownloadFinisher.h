#pragma once
// Finishes completed downloads off the GUI thread: writing a recording as MP4 or AVI reads and writes
// the whole file (hundreds of milliseconds for ten minutes of video on a loaded machine), which would
// freeze the window. One worker thread takes the downloads in the order they were handed over and runs
// each one's work (by default DownloadRules::FinishTarget: the conversion and the move onto its name);
// each result goes back to the receiver's thread through its event loop.
//
// Threads: construction, Finish and destruction on the receiver's thread (the GUI thread); the work runs
// on the finisher's thread; done runs on the receiver's thread, queued, and never after the receiver is
// destroyed (the receiver owns the finisher, so a result still queued dies with it).
// Shutdown: the destructor asks the running work to stop (it ends at its next chunk, leaving the
// downloaded stream whole under its partial name), drops the work not yet begun (those streams stay
// under their partial names too) and joins the thread; it waits for no conversion to end.
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>

class QObject;

class DownloadFinisher {
public:
    struct Result {
        int id = 0;       // the caller's id of the download
        bool ok = false;  // the file is kept under keptPath
        QString keptPath; // where the file went
        QString reason;   // why it is not kept (ok false)
    };
    // Finishes the download of finalPath; stopped() turns true when the finisher is being destroyed.
    using Work = std::function<bool(const QString& finalPath, QString* keptPath, QString* reason,
                                    const std::function<bool()>& stopped)>;
    using Done = std::function<void(const Result&)>;

    // done is called on receiver's thread with each result; receiver must outlive the finisher.
    DownloadFinisher(QObject* receiver, Done done);
    ~DownloadFinisher();
    DownloadFinisher(const DownloadFinisher&) = delete;
    DownloadFinisher& operator=(const DownloadFinisher&) = delete;

    // Queues the download of id; work empty: DownloadRules::FinishTarget.
    void Finish(int id, const QString& finalPath, Work work = {});

private:
    QObject* m_receiver;
    Done m_done;
    std::atomic<bool> m_stopping{false};
    QThreadPool m_pool; // one thread: downloads finish one after another, in order
};
