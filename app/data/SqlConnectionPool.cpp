#include "SqlConnectionPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <map>
#include <mutex>
#include <vector>

namespace {
// A connection's prepared statements by their text.
using Statements = std::map<QString, std::unique_ptr<QSqlQuery>>;
} // namespace

struct SqlConnectionPool::Shared {
    struct Entry {
        QString name;
        QMetaObject::Connection finishedHook;
        // The connection's prepared statements (Prepared), by their text; used by its thread only and
        // destroyed before the connection closes.
        std::shared_ptr<Statements> statements = std::make_shared<Statements>();
    };

    QString baseName;
    std::mutex mutex; // guards everything below
    QString path;
    std::map<QThread*, Entry> entries;
    int serial = 0;

    // Takes the entry of a thread out of the table (the caller closes it).
    bool Take(QThread* thread, Entry* out)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = entries.find(thread);
        if (it == entries.end())
            return false;
        *out = it->second;
        entries.erase(it);
        return true;
    }
};

namespace {

// On the connection's own thread: drop its prepared statements, close it, then drop it from Qt's
// registry.
void CloseOwn(const QString& name, Statements* statements)
{
    statements->clear();
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

SqlConnectionPool::SqlConnectionPool(const QString& baseName) : m_shared(std::make_shared<Shared>())
{
    m_shared->baseName = baseName;
}

SqlConnectionPool::~SqlConnectionPool()
{
    CloseAll();
}

bool SqlConnectionPool::Open(const QString& folder, const char* fileName, const char* owner)
{
    if (folder.isEmpty() || !QDir(folder).exists()) {
        qWarning("%s: no data folder; nothing is kept", owner);
        return false;
    }
    SetFile(QDir(folder).absoluteFilePath(QString::fromUtf8(fileName)));
    QString error;
    if (!ForThisThread(&error).isOpen()) {
        qWarning("%s: %s: %s", owner, qPrintable(File()), qPrintable(error));
        CloseThisThread();
        SetFile(QString());
        return false;
    }
    return true;
}

void SqlConnectionPool::SetFile(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->path = path;
}

QString SqlConnectionPool::File() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->path;
}

QSqlDatabase SqlConnectionPool::ForThisThread(QString* error)
{
    QThread* thread = QThread::currentThread();
    QString name;
    QString path;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        path = m_shared->path;
        const auto it = m_shared->entries.find(thread);
        if (it != m_shared->entries.end())
            name = it->second.name;
    }
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no database file");
        return QSqlDatabase();
    }
    if (!name.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid()) {
            if (!db.isOpen() && !db.open() && error)
                *error = db.lastError().text();
            return db;
        }
        // A thread that ended without telling us left its entry behind, and this thread took over
        // its address: forget the stale one.
        Shared::Entry stale;
        if (m_shared->Take(thread, &stale)) {
            QObject::disconnect(stale.finishedHook);
            stale.statements->clear();
            QSqlDatabase::removeDatabase(stale.name);
        }
    }

    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        name = QStringLiteral("%1-%2").arg(m_shared->baseName).arg(++m_shared->serial);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (!db.open() && error)
        *error = db.lastError().text();
    // The logs and the recording index are readable by their owner only, as the other stores are;
    // SQLite gives its journal the database's permissions.
    if (db.isOpen() && QFileInfo(path).isFile())
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The thread closes its own connection as it finishes (the signal comes on that thread).
    std::weak_ptr<Shared> weak = m_shared;
    Shared::Entry entry;
    entry.name = name;
    // One shot: the hook goes with the signal, also when the thread closed its connection itself.
    entry.finishedHook = QObject::connect(
        thread, &QThread::finished, thread,
        [weak, thread] {
            if (const std::shared_ptr<Shared> shared = weak.lock()) {
                Shared::Entry own;
                if (shared->Take(thread, &own))
                    CloseOwn(own.name, own.statements.get());
            }
        },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->entries[thread] = entry;
    return db;
}

void SqlConnectionPool::CloseThisThread()
{
    Shared::Entry own;
    if (!m_shared->Take(QThread::currentThread(), &own))
        return;
    // The finished hook stays: it finds no entry and goes with the thread's end.
    CloseOwn(own.name, own.statements.get());
}

void SqlConnectionPool::CloseAll()
{
    CloseThisThread();
    std::vector<Shared::Entry> others;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        for (auto& e : m_shared->entries)
            others.push_back(e.second);
        m_shared->entries.clear();
    }
    for (const Shared::Entry& e : others) {
        QObject::disconnect(e.finishedHook);
        e.statements->clear();
        QSqlDatabase::removeDatabase(e.name);
    }
}

QSqlQuery* SqlConnectionPool::Prepared(const QString& sql, const char* owner)
{
    // A statement prepared before is kept only while its connection is open (closing drops the
    // statements first): it is taken as it is, without a look at the connection.
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        const auto it = m_shared->entries.find(QThread::currentThread());
        if (it != m_shared->entries.end()) {
            const auto found = it->second.statements->find(sql);
            if (found != it->second.statements->end() && found->second)
                return found->second.get();
        }
    }
    QSqlDatabase db = ForThisThread();
    if (!db.isOpen())
        return nullptr;
    std::shared_ptr<Statements> statements;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        const auto it = m_shared->entries.find(QThread::currentThread());
        if (it == m_shared->entries.end())
            return nullptr;
        statements = it->second.statements;
    }
    std::unique_ptr<QSqlQuery>& query = (*statements)[sql];
    if (!query) {
        auto made = std::make_unique<QSqlQuery>(db);
        made->setForwardOnly(true);
        if (!made->prepare(sql)) {
            qWarning("%s: %s: %s", owner, qPrintable(sql), qPrintable(made->lastError().text()));
            statements->erase(sql);
            return nullptr;
        }
        query = std::move(made);
    }
    return query.get();
}

bool RunBoundSql(QSqlQuery& query, const QString& sql, const QVariantList& values, const char* owner)
{
    if (!query.prepare(sql)) {
        qWarning("%s: %s: %s", owner, qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec()) {
        qWarning("%s: %s: %s", owner, qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}
