#pragma once
// Writes rows into a SQLite file off the caller's thread: Add queues a statement with its values and
// returns at once; a thread of the writer takes every row queued so far (a burst) and writes it in one
// transaction on its own connection, so a row costs the callers no wait on the disk and a burst one
// commit. Rows are written in the order they were added. A statement that cannot run (a table that is
// gone) is logged and its row given up; a transaction that cannot begin or commit (the file locked by
// another program, a full disk) is logged and the burst tried again after a pause, so no row is given
// up for a passing lock. Stop writes what is queued, within a bound; the rows it leaves (a full disk)
// are handed to the program's list of unwritten files (UnwrittenFiles::KeepWriter), which writes them
// again later with a connection of their own and names the file at exit while they wait.
//
// Threads: every operation may be called from any thread but the writer's own (WaitWritten from it
// would wait for itself). m_mutex guards the queue, the counters and the thread's start and stop; it
// is never held while the disk is written.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "CMyThread.h"

class SqlConnectionPool;

class LogRowWriter {
public:
    struct Row {
        QString sql; // the finished statement, values as "?"
        QVariantList values;
    };

    // A transaction holds at most this many rows, so a reader that waits for the writer waits for one
    // commit of bounded size even under a long storm.
    static constexpr int kMaxBatchRows = 2000;
    // The pause before a burst is tried again after its transaction failed: the lock of another
    // program is given time to pass without the writer spinning on the file.
    static constexpr int kRetryPauseMs = 200;
    // How long the destructor keeps writing queued rows: a shutdown is not held up by a locked file.
    static constexpr int kStopBoundMs = 5000;

    // How long a retry of rows left at a stop waits for a lock on the file: it runs on the thread of
    // the unwritten files (the GUI's), which must not stall.
    static constexpr int kRetryBusyMs = 200;

    // pool gives the writer thread its connection; owner names the writer in the log. Not owned.
    LogRowWriter(SqlConnectionPool* pool, const char* owner);
    // Stop(kStopBoundMs).
    ~LogRowWriter();
    LogRowWriter(const LogRowWriter&) = delete;
    LogRowWriter& operator=(const LogRowWriter&) = delete;

    // Queues the row and returns at once; starts the writer thread when it does not run.
    void Add(Row row);
    // Waits until every row added before the call is written or given up; false when that took longer
    // than boundMs.
    bool WaitWritten(int boundMs);
    // Writes the rows queued so far (those added meanwhile too) for at most boundMs after the current
    // transaction, then ends the thread; rows still queued then are logged and handed to
    // UnwrittenFiles for the pool's file, and count as done here. The writer starts again on the next
    // Add.
    void Stop(int boundMs);
    // Rows added and not yet written or given up.
    int64_t Pending() const;

private:
    static int ThreadMain(void* self);
    void WriteLoop();
    // One transaction over the rows on the connection; false, with the reason in *failure, when it
    // could not begin or commit (nothing was written). *givenUp counts the rows whose statement could
    // not run; owner names the writer in the log.
    static bool WriteBurst(QSqlDatabase db, const std::deque<Row>& rows, const char* owner, int* givenUp,
                           QString* failure);

    SqlConnectionPool* m_pool;
    const char* m_owner;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed; // rows added, rows done, or a stop
    std::deque<Row> m_queue;
    int64_t m_added = 0; // rows ever added
    int64_t m_done = 0;  // rows ever written or given up, in the order added
    bool m_running = false;
    bool m_stop = false;
    int64_t m_stopDeadlineMs = 0; // steady clock, while m_stop
    QString m_lastFailure;        // why the last burst was not written
    CMyThread m_thread;
};
