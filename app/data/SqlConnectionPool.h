#pragma once
// The SQLite connections of one database file, one per thread: a QtSql connection may only be used by
// the thread that opened it, so every thread that runs a statement gets its own, under a name of its
// own ("<base>-<n>"). A connection is opened on its thread's first statement and closed by that
// thread when it finishes (a QThread, through its finished signal); CloseThisThread closes it
// earlier, CloseAll closes the caller's and drops those of threads that are gone.
//
// Threads: every operation may be called from any thread; one mutex guards the file name and the
// table of connections and is never held while the database is opened or closed. SQLite itself
// serialises writers on the file (each connection waits up to its busy timeout for a lock).
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlQuery;

class SqlConnectionPool {
public:
    explicit SqlConnectionPool(const QString& baseName);
    // CloseAll.
    ~SqlConnectionPool();
    SqlConnectionPool(const SqlConnectionPool&) = delete;
    SqlConnectionPool& operator=(const SqlConnectionPool&) = delete;

    // Uses folder/fileName (the folder is not created) and opens the calling thread's connection. False,
    // logged under the owner's name and with no file kept, when the folder is missing or the file
    // cannot be opened.
    bool Open(const QString& folder, const char* fileName, const char* owner);
    // The database file; an empty name opens nothing. Set before the first statement (a change
    // reaches a thread the next time its connection is opened).
    void SetFile(const QString& path);
    QString File() const;

    // The calling thread's connection, opened when it is not; check isOpen(). The driver's error
    // text goes to *error when the open fails.
    QSqlDatabase ForThisThread(QString* error = nullptr);
    // The statement prepared once on the calling thread's connection and kept with it until it closes,
    // for a statement run often (its values bound anew each time; call finish() after reading, or reset
    // it through its SQLite handle where it was run through that, so that it holds no read lock). Null,
    // logged under the owner's name, when the connection is not open or the statement cannot be prepared. The
    // query is the calling thread's, valid until its connection closes.
    QSqlQuery* Prepared(const QString& sql, const char* owner);
    // Closes and forgets the calling thread's connection; a later statement opens a new one.
    void CloseThisThread();
    // Closes the caller's connection and forgets every other one. Threads that still use the pool
    // must have finished or stopped using it.
    void CloseAll();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

// A text as a bound value: Qt binds a null QString as SQL NULL, which NOT NULL text columns refuse;
// an empty text must stay an empty text.
inline QString SqlText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Prepares the statement on the query, binds the values in order and runs it. False when it cannot
// be prepared (a missing table) or run; the error goes to the debug log under the owner's name.
bool RunBoundSql(QSqlQuery& query, const QString& sql, const QVariantList& values, const char* owner);
