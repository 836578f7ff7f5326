#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

class QLocalSocket;

// Tells whether another process of the same application id is running, and carries text messages
// from later instances to the first one. The first instance holds an exclusive flock() on a lock
// file (in the temporary folder, or the one the caller names) and listens on a local socket named
// after the id; a later one finds the lock taken. The system drops the lock with the last descriptor
// of its holder, so a killed or crashed first instance leaves the lock free at once; the descriptor
// is closed on exec, so no program the holder starts keeps it. The file stays in place (removing
// it would let two processes lock two different files); it holds the holder's process id.
//
// Only a lock held by another process (EWOULDBLOCK) makes this a later instance. Where the lock file
// cannot be written (a read-only folder) the existing file is locked through a read-only descriptor,
// as flock() needs no write access. Where no lock can be had at all (a file system without locks, as
// a network share without its lock service; no lock file and none can be made), this one runs as the
// first instance but unprotected: isUnprotected() says so, and a log line says why. A symbolic link
// in the lock file's place is never followed (the process id would be written into what it names): it
// is refused so, unprotected, with a log line that names the link. A lock file that is no plain file of
// one name (a pipe; a hard link to another file) is locked, but no process id is written into it.
//
// Threads: a QObject of the thread that created it (the GUI thread); messageReceived arrives there.
class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // An empty id is derived from the program's path, so two installations do not collide; the lock
    // file is "<temporary folder>/<id>.lock".
    explicit CSingleInstance(const QString& appId = QString(), QObject* parent = nullptr);
    // The lock file at lockPath.
    CSingleInstance(const QString& appId, const QString& lockPath, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // One client per data folder: the id of the folder (from its canonical path, so that two paths
    // of one folder give one id) and the lock file inside it.
    static QString DataFolderId(const QString& dataFolder);
    static QString DataFolderLockPath(const QString& dataFolder);

    QString id() const { return m_id; }
    QString lockPath() const { return m_lockPath; }
    // True when another instance held the id first.
    bool isRunning() const { return !m_primary; }
    // This one runs as the first instance without the lock: nothing keeps another from doing the same.
    bool isUnprotected() const { return m_unprotected; }
    // The process holding the lock: the one the system lists for it (/proc/locks), else the process id
    // the holder wrote into the lock file (a holder through a read-only descriptor writes none); 0 when
    // unknown.
    qint64 holderPid() const;
    // Tries the lock again (a later instance whose first one may have ended); true when this one is
    // the first instance now.
    bool tryAgain();
    // A later instance started by the first one as it ends (a restart): tries the lock every 100 ms
    // while the lock file still names endingPid, at most boundMs. True when this one is the first
    // instance then; false at once when another process holds the lock.
    bool waitForHolder(qint64 endingPid, int boundMs);
    // Sends a message to the first instance; false when there is none or it did not take it in time.
    bool sendMessage(const QString& message, int timeoutMs = 5000) const;

    // The process that holds a flock() on the file of the given device numbers and inode in a
    // /proc/locks text (waiters left out); 0 when none is listed.
    static qint64 ParseFlockHolder(const QByteArray& locks, quint32 devMajor, quint32 devMinor,
                                   quint64 inode);

signals:
    void messageReceived(const QString& message);

private:
    void TakeLock();
    // This one goes on as the first instance although the lock could not be taken.
    void RunUnprotected(const char* what, int error);
    void OnConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString m_id;
    QString m_lockPath;
    int m_fd = -1; // the locked file while this is the first instance
    std::unique_ptr<QLocalServer> m_server;
    bool m_primary = false;
    bool m_unprotected = false;
};
