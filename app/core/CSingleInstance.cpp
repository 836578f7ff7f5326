#include "CSingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "InstanceMessage.h"
#include "ProgramDir.h"

namespace {

QString IdOf(const QString& prefix, const QString& path)
{
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex();
    return prefix + QString::fromLatin1(hash.left(16));
}
} // namespace

CSingleInstance::CSingleInstance(const QString& appId, QObject* parent)
    : CSingleInstance(appId, QString(), parent)
{
}

CSingleInstance::CSingleInstance(const QString& appId, const QString& lockPath, QObject* parent)
    : QObject(parent), m_id(appId), m_lockPath(lockPath)
{
    if (m_id.isEmpty())
        m_id = IdOf(QStringLiteral("Zorvik-"), ProgramDir());
    if (m_lockPath.isEmpty())
        m_lockPath = QDir::temp().filePath(m_id + QStringLiteral(".lock"));
    TakeLock();
}

CSingleInstance::~CSingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_fd >= 0)
        ::close(m_fd); // the lock goes with the descriptor
}

QString CSingleInstance::DataFolderId(const QString& dataFolder)
{
    const QFileInfo folder(dataFolder);
    const QString canonical = folder.canonicalFilePath();
    return IdOf(QStringLiteral("Zorvik-data-"), canonical.isEmpty() ? folder.absoluteFilePath() : canonical);
}

QString CSingleInstance::DataFolderLockPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Zorvik.lock"));
}

void CSingleInstance::TakeLock()
{
    if (m_primary)
        return;
    const QByteArray path = QFile::encodeName(m_lockPath);
    // A link in the lock file's place is never followed: the process id written below would go into
    // the file it names (a store of the data folder, say). Nor is a pipe there waited on.
    constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool writable = true;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | kOpenFlags, 0600);
    int openError = fd < 0 ? errno : 0;
    if (fd < 0 && openError != ELOOP) {
        // A read-only folder, or one without room for a new file: an existing lock file still locks,
        // since flock() needs no write access.
        writable = false;
        fd = ::open(path.constData(), O_RDONLY | kOpenFlags);
        if (fd < 0 && errno == ELOOP)
            openError = ELOOP;
    }
    if (fd < 0)
        RunUnprotected(openError == ELOOP ? "is a symbolic link, which is not followed"
                                          : "cannot be created or opened",
                       openError);
    struct stat st {};
    if (fd >= 0 && writable && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
        // Locked all the same, but not written: a pipe or a device is no file to write the process id
        // into, and a file of more than one name (a hard link to a store) would lose its content.
        writable = false;
        qWarning("%s: the instance lock is not a plain file of one name; its process id is not written",
                 path.constData());
    }
    if (fd >= 0) {
        int locked = 0;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        const int lockError = errno;
        if (locked != 0) {
            ::close(fd);
            if (lockError == EWOULDBLOCK)
                return; // another instance holds it
            // No locks on this file system (ENOLCK: a network share without its lock service) or
            // another failure: nothing tells a second instance that this one runs.
            RunUnprotected("cannot be locked", lockError);
        } else {
            m_fd = fd;
            m_primary = true;
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (writable && (::ftruncate(fd, 0) != 0 ||
                             ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size()))
                qWarning("%s: the process id cannot be written (%s)", path.constData(), std::strerror(errno));
        }
    }
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_id); // a socket file left by a crashed first instance
    if (m_server->listen(m_id))
        connect(m_server.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
}

void CSingleInstance::RunUnprotected(const char* what, int error)
{
    qWarning("%s: the instance lock %s (%s); running without it, so another instance may run beside this one",
             qPrintable(m_lockPath), what, std::strerror(error));
    m_primary = true;
    m_unprotected = true;
}

bool CSingleInstance::tryAgain()
{
    TakeLock();
    return m_primary;
}

bool CSingleInstance::waitForHolder(qint64 endingPid, int boundMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!tryAgain() && endingPid > 0 && holderPid() == endingPid && !waited.hasExpired(boundMs))
        QThread::msleep(100);
    return m_primary;
}

qint64 CSingleInstance::ParseFlockHolder(const QByteArray& locks, quint32 devMajor, quint32 devMinor,
                                         quint64 inode)
{
    // "1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF"; a waiter's line has "->" after the number.
    const QByteArray file = QByteArray::number(devMajor, 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(devMinor, 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(inode);
    for (const QByteArray& line : locks.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[5].toLower() != file)
            continue;
        bool ok = false;
        const qint64 pid = fields[4].toLongLong(&ok);
        if (ok && pid > 0)
            return pid;
    }
    return 0;
}

qint64 CSingleInstance::holderPid() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(m_lockPath).constData(), &st) == 0) {
        QFile locks(QStringLiteral("/proc/locks"));
        if (locks.open(QIODevice::ReadOnly)) {
            const qint64 pid =
                ParseFlockHolder(locks.readAll(), major(st.st_dev), minor(st.st_dev), quint64(st.st_ino));
            if (pid > 0)
                return pid;
        }
    }
    QFile file(m_lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.read(32).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

void CSingleInstance::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket* socket)
{
    for (;;) {
        const instancemessage::Input in = instancemessage::Read(
            socket->peek(instancemessage::kSizeBytes + qsizetype(instancemessage::kMaxBytes)));
        if (in.kind == instancemessage::Input::Wait)
            return;
        if (in.kind == instancemessage::Input::Drop) {
            socket->abort();
            return;
        }
        socket->skip(in.used);
        socket->write("1", 1); // acknowledge
        socket->flush();
        emit messageReceived(QString::fromUtf8(in.text));
    }
}

bool CSingleInstance::sendMessage(const QString& message, int timeoutMs) const
{
    if (m_primary)
        return false;
    const QByteArray bytes = instancemessage::Frame(message.toUtf8());
    if (bytes.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_id);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(bytes);
    if (!socket.waitForBytesWritten(timeoutMs) || !socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.read(1) == "1";
}
