#pragma once
// Another program holding a SQLite file: an exclusive lock taken on a connection of a thread of its
// own, so every writer of the file (and every reader) waits until Release. What a store does while
// its file is held back shows whether its callers wait on the disk.
//
// Threads: construct, Release and destroy on one thread; the lock lives on the holder's thread, which
// opened its connection (a QtSql connection stays on its thread).
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class HeldDatabaseLock {
public:
    // Returns once the lock is held, or the holder failed (Held() false).
    explicit HeldDatabaseLock(const QString& file)
    {
        static std::atomic<int> serial{0};
        const QString name = QStringLiteral("test-lock-holder-%1").arg(++serial);
        m_holder = std::thread([this, file, name] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                const bool held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_held = held;
                    m_started = true;
                    m_changed.notify_all();
                    m_changed.wait(lock, [this] { return m_released; });
                }
                if (held)
                    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_started; });
    }
    ~HeldDatabaseLock() { Release(); }
    HeldDatabaseLock(const HeldDatabaseLock&) = delete;
    HeldDatabaseLock& operator=(const HeldDatabaseLock&) = delete;

    bool Held() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    // Ends the lock and the holder's thread.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
            m_changed.notify_all();
        }
        if (m_holder.joinable())
            m_holder.join();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false, m_held = false, m_released = false;
    std::thread m_holder;
};
