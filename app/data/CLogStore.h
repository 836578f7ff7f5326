#pragma once
// The alarm log and the operation log of every user, in the SQLite file ProcessInfo.db of the data
// folder: per user a table "alarm<user>" and a table "operater<user>", each with an index on its
// time column, and a purger thread that trims both logs by age once a day. The data manager owns
// the one store; it opens it after the login and creates the logged-in user's tables.
//
// Times are stored as local time text "yyyy-MM-dd hh:mm:ss", so comparing texts compares times.
// Every value reaches SQLite as a bound parameter; the table names, built from user names, are
// quoted identifiers, so no text or user name can change a statement.
//
// Adds never wait on the disk: AddAlarmLog and AddOperationLog queue the row for the store's writer
// thread (LogRowWriter), which writes each burst in one transaction. Every other statement of the
// store first waits (bounded) until the rows added before it are written, so a query sees them and a
// delete removes them. Close writes what is queued (bounded) before it closes the file.
//
// Threads: every operation may be called from any thread (the GUI thread queries, the message pump
// adds, the purger trims); each thread runs its statements on its own connection (SqlConnectionPool).
// m_userMutex guards the user name and the users whose tables exist; m_purgerMutex guards starting and
// stopping the purger. The purger's last purge time belongs to the purger thread.
#include <QSet>
#include <QString>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "CMyThread.h"
#include "LogRecords.h"
#include "LogRowWriter.h"
#include "SqlConnectionPool.h"
#include "WorkerPacer.h"

class QSqlQuery;
struct sqlite3_stmt;

class CLogStore {
public:
    // The purger checks the clock this often (the first check comes this long after Open)...
    static constexpr int kPurgeCheckIntervalMs = 9000;
    // ...and trims the logs at most once in this many seconds.
    static constexpr int64_t kPurgeIntervalSec = 86400;
    // The longest a statement waits for the rows added before it: as long as SQLite's own wait for a
    // lock, so a reader is never held longer by the writer than by another program.
    static constexpr int kWaitForAddsMs = 5000;

    CLogStore();
    // StopPurger, then Close.
    ~CLogStore();
    CLogStore(const CLogStore&) = delete;
    CLogStore& operator=(const CLogStore&) = delete;

    // The purger's pacer and clock (seconds since 1970); tests substitute both. Before Open.
    void SetPurgeTiming(std::shared_ptr<IPacer> pacer, std::function<int64_t()> now);

    // Opens dataFolder/ProcessInfo.db (the folder is not created) and starts the purger. False, with
    // nothing started, when the folder is missing or the file cannot be opened.
    bool Open(const QString& dataFolder);
    // Writes the rows still queued (for at most LogRowWriter::kStopBoundMs; rows left then are logged),
    // then closes every connection; a later statement opens its thread's connection again.
    void Close();
    // Whether Open succeeded: statements have a file to run on.
    bool IsOpen() const;

    // The user whose tables the operations use when they name none (the logged-in user).
    void SetUser(const QString& name);
    QString User() const;

    // Creates the user's alarm and operation tables (and their time indexes) where they are missing.
    bool CreateUserTables();
    // Drops both tables of the user (their rows go with them).
    bool DropUserTables(const QString& user);

    // Queues a row of the current user's alarm log (lDevID, nChannel, nEventType and nTime of the
    // entry) and returns at once: false, with nothing queued, when the store is not open or the user's
    // tables were not created. A row the writer cannot write is logged.
    bool AddAlarmLog(EventEntry entry);
    bool DeleteAlarmLogsOfDevice(int devId);
    // Deletes the rows equal to the entry (device, channel, type and time).
    bool DeleteAlarmLog(EventEntry entry);
    // The newest query.nLimit rows of [tBegin, tEnd) that match the query, oldest first, into out
    // (which holds at least nLimit entries): lDevID, nChannel, nEventType, nTime, nReserved 0.
    // Returns the count, or -1 for a null array, a negative device id or a failed statement. The
    // channel counts only for a device above 0 and a type that is not device-wide; type 11 is any.
    int QueryAlarmLogs(LOG_QUERY_INFO query, EventEntry* out);

    // Queues a row of the current user's operation log (the time of info.pEvent and the description),
    // as AddAlarmLog does.
    bool AddOperationLog(OPERATE_LOG_INFO info);
    // Waits until every row added before the call is written; false after boundMs.
    bool WaitForAdds(int boundMs = kWaitForAddsMs);
    // Rows added and not yet written.
    int64_t PendingAdds() const;
    bool DeleteOperationLogsAt(int64_t time);
    // The newest limit rows of [begin, end), oldest first; for each, the time into out[i].pEvent
    // (given by the caller) and the description, cut to 255 bytes at a character boundary.
    // Returns the count, or -1 for a null array or a failed statement.
    int QueryOperationLogs(const QString& user, int64_t begin, int64_t end, OPERATE_LOG_INFO* out, int limit);

    // The purger: every check interval it reads the clock; when a day has passed since the last trim
    // (or the clock went back), it deletes the operation rows older than Logs/SystemLogSaveTime days
    // and the alarm rows older than Logs/AlarmLogSaveTime days (a row exactly at the cut included).
    // A keep time of 0 days or less keeps that log whole.
    void StartPurger();
    // Stops the purger and waits for it (it ends at once, or after a trim in progress).
    void StopPurger();
    bool IsPurgerRunning() const;

    // The local time text of a time, and back (0 for a text not of that form).
    static QString TimeText(int64_t time);
    static int64_t ParseTimeText(const QString& text);
    // The quoted name of a user's table ("alarm" or "operater" followed by the name); false for a
    // name that no table can carry (one holding a zero character).
    static bool TableName(const char* prefix, const QString& user, QString* quoted);
    // The statement that adds one alarm row to the table, values bound in the order
    // devID, channelNo, alarmType, receiveTime.
    static QString AlarmInsertSql(const QString& quotedTable);

private:
    // Runs sql, in which "%1" stands for the quoted table of prefix and the user (null: the current
    // user), with the values bound, on this thread's connection. False when the name can carry no
    // table, there is no connection, or the statement fails. readRows reads the answer. With
    // secondPrefix, "%2" stands for the quoted name of that prefix and the user.
    bool RunOnTable(const char* prefix, const QString* user, const QString& sql, const QVariantList& values,
                    const std::function<void(QSqlQuery&)>& readRows = {}, const char* secondPrefix = nullptr);
    // Runs the SELECT sql ("%1" the quoted table of prefix and the user, null: the current user) with
    // the values bound on this thread's connection, handing each row to readRow until it returns
    // false. False when the name can carry no table, there is no connection, or the statement fails.
    bool RunSelect(const char* prefix, const QString* user, const QString& sql, const QVariantList& values,
                   const std::function<bool(sqlite3_stmt*)>& readRow);
    // The quoted table of prefix and the current user, for a row to queue; false when the store is not
    // open or the user's tables were not created.
    bool TableForAdd(const char* prefix, QString* quoted) const;
    static int PurgerMain(void* self);
    void PurgeLoop();
    void Purge(int64_t now);

    SqlConnectionPool m_pool;
    LogRowWriter m_writer{&m_pool, "log database"}; // after m_pool, which it uses

    mutable std::mutex m_userMutex;
    QString m_user;
    QSet<QString> m_usersWithTables; // created by CreateUserTables since Open, not dropped since

    std::mutex m_purgerMutex; // held while the purger is started or stopped
    std::shared_ptr<IPacer> m_pacer;
    std::function<int64_t()> m_now;
    std::atomic<bool> m_stopPurger{false};
    int64_t m_lastPurge = 0; // purger thread
    CMyThread m_purger;
};
