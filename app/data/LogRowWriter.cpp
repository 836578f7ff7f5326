/*
 * Implements a row writer with a queue and one thread. Add appends under m_mutex and starts the
 * thread lazily. WriteLoop drains the queue in bursts of at most kMaxBatchRows, and WriteBurst
 * writes each burst in one transaction. Stop ends the thread and hands any leftover rows to
 * UnwrittenFiles. WaitWritten and Pending compare m_added with m_done. m_done advances when a
 * burst commits, counting its given-up rows too, or when Stop hands rows on. A burst whose
 * transaction fails goes back to the queue uncounted.
 */
#include "LogRowWriter.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "SqlConnectionPool.h"
#include "UnwrittenFiles.h"

namespace {

// The steady clock keeps the stop deadline unaffected by changes to the wall clock.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

LogRowWriter::LogRowWriter(SqlConnectionPool* pool, const char* owner) : m_pool(pool), m_owner(owner)
{
    m_thread.SetCallback(&LogRowWriter::ThreadMain, this);
}

LogRowWriter::~LogRowWriter()
{
    Stop(kStopBoundMs);
}

void LogRowWriter::Add(Row row)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(row));
    ++m_added;
    // The thread starts on the first row after construction or after a Stop has ended it.
    if (!m_running) {
        m_running = true;
        m_stop = false;
        m_thread.start(QThread::InheritPriority);
    }
    m_changed.notify_all();
}

bool LogRowWriter::WaitWritten(int boundMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Only rows added before this call are awaited. For example, with m_added 10 and m_done 7, it
    // returns true once three more rows are done.
    const int64_t target = m_added;
    return m_changed.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return m_done >= target; });
}

void LogRowWriter::Stop(int boundMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_stop = true;
        // WriteLoop checks the deadline only between bursts, so a burst already under way still
        // finishes first.
        m_stopDeadlineMs = SteadyMs() + boundMs;
        m_changed.notify_all();
    }
    // The wait happens outside the lock so the writer thread can take m_mutex and leave its loop.
    m_thread.wait();
    auto left = std::make_shared<std::deque<Row>>();
    QString reason;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        m_stop = false;
        if (m_queue.empty())
            return;
        left->swap(m_queue);
        reason = m_lastFailure.isEmpty() ? QStringLiteral("the file did not take them") : m_lastFailure;
        // Rows handed on count as done here, so WaitWritten callers are released instead of
        // waiting for the later retry.
        m_done += int64_t(left->size());
        m_changed.notify_all();
    }
    const QString path = m_pool->File();
    qWarning("%s: %d row(s) not written before the file was closed (%s); kept to be written again", m_owner,
             int(left->size()), qPrintable(reason));
    if (path.isEmpty())
        return;
    // Written later on a connection of its own: the pool may be gone by then.
    const char* owner = m_owner;
    // The callback captures only copies and the shared deque, never this, so it may run after the
    // writer is destroyed.
    UnwrittenFiles::Instance()->KeepWriter(path, reason, [left, path, owner](QString* why) {
        if (left->empty())
            return true;
        SqlConnectionPool pool(QStringLiteral("unwritten rows"));
        pool.SetFile(path);
        QString error;
        QSqlDatabase db = pool.ForThisThread(&error);
        // The retry runs on the thread of the unwritten files (the GUI's): a file another program
        // holds makes it give up soon and try at the next turn rather than wait SQLite's 5 s.
        if (db.isOpen())
            QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kRetryBusyMs));
        int givenUp = 0;
        const bool written = db.isOpen() && WriteBurst(db, *left, owner, &givenUp, &error);
        pool.CloseThisThread();
        if (!written) {
            if (why)
                *why = error;
            return false;
        }
        if (givenUp > 0)
            qWarning("%s: %d row(s) not written", owner, givenUp);
        // Clearing after success makes any further call return at once instead of writing the rows
        // twice.
        left->clear();
        return true;
    });
}

int64_t LogRowWriter::Pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_added - m_done;
}

int LogRowWriter::ThreadMain(void* self)
{
    static_cast<LogRowWriter*>(self)->WriteLoop();
    return 0;
}

void LogRowWriter::WriteLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    bool failing = false;
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_stop; });
        // After the stop deadline the loop leaves with rows still queued, and Stop then hands
        // those rows on.
        if (m_queue.empty() || (m_stop && SteadyMs() > m_stopDeadlineMs))
            break;
        std::deque<Row> burst;
        while (!m_queue.empty() && burst.size() < size_t(kMaxBatchRows)) {
            burst.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        // The disk is written without the lock, so Add never waits on a commit.
        lock.unlock();
        int givenUp = 0;
        QString failure;
        QSqlDatabase db = m_pool->ForThisThread(&failure);
        const bool written = db.isOpen() && WriteBurst(db, burst, m_owner, &givenUp, &failure);
        if (givenUp > 0)
            qWarning("%s: %d row(s) not written", m_owner, givenUp);
        lock.lock();
        if (written) {
            if (failing)
                qInfo("%s: the rows that waited are written", m_owner);
            failing = false;
            m_done += int64_t(burst.size());
            m_changed.notify_all();
            continue;
        }
        m_lastFailure = failure;
        // Back to the front, in their order, to be tried again.
        for (auto row = burst.rbegin(); row != burst.rend(); ++row)
            m_queue.push_front(std::move(*row));
        if (!failing)
            qWarning("%s: %d row(s) wait for the file; trying again", m_owner, int(m_queue.size()));
        failing = true;
        // Pauses kRetryPauseMs before the retry and wakes early only once a stop's deadline has
        // passed.
        m_changed.wait_for(lock, std::chrono::milliseconds(kRetryPauseMs),
                           [this] { return m_stop && SteadyMs() > m_stopDeadlineMs; });
    }
    lock.unlock();
    // The connection is closed on the same thread that opened it through ForThisThread.
    m_pool->CloseThisThread();
}

bool LogRowWriter::WriteBurst(QSqlDatabase db, const std::deque<Row>& rows, const char* owner, int* givenUp,
                              QString* failure)
{
    // IMMEDIATE takes the write lock before the first row (waiting the connection's busy timeout for
    // another writer), so no row of the burst meets a lock half-way.
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        qWarning("%s: no transaction: %s", owner, qPrintable(begin.lastError().text()));
        *failure = begin.lastError().text();
        return false;
    }
    // One prepared statement per statement text (per table): none when it cannot be prepared.
    std::map<QString, std::optional<QSqlQuery>> prepared;
    for (const Row& row : rows) {
        auto found = prepared.find(row.sql);
        if (found == prepared.end()) {
            QSqlQuery q(db);
            if (q.prepare(row.sql)) {
                found = prepared.emplace(row.sql, std::move(q)).first;
            } else {
                qWarning("%s: %s: %s", owner, qPrintable(row.sql), qPrintable(q.lastError().text()));
                found = prepared.emplace(row.sql, std::nullopt).first;
            }
        }
        // A statement that failed to prepare stays in the map as nullopt, so each later row using
        // it is given up without preparing it again.
        if (!found->second) {
            ++*givenUp;
            continue;
        }
        QSqlQuery& q = *found->second;
        // Values bind by position, in the order of the "?" marks in row.sql.
        for (int i = 0; i < row.values.size(); ++i)
            q.bindValue(i, row.values.at(i));
        if (!q.exec()) {
            qWarning("%s: %s: %s", owner, qPrintable(row.sql), qPrintable(q.lastError().text()));
            ++*givenUp;
        }
    }
    // finish() releases each query's active statement before COMMIT runs.
    for (auto& entry : prepared)
        if (entry.second)
            entry.second->finish();
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        qWarning("%s: the transaction did not commit: %s", owner, qPrintable(commit.lastError().text()));
        *failure = commit.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        *givenUp = 0; // nothing of the burst stays: it is tried again whole
        return false;
    }
    return true;
}
