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
#include <unistd.h>

#include "ProgramDir.h"

namespace {
// Messages are short commands; a longer announced size is refused.
constexpr quint32 kMaxMessageBytes = 64 * 1024;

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
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A folder that is missing or that we cannot write: nothing can be guarded, and the program's
        // own writes there fail and are told; this process goes on as the first.
        qWarning("%s: the instance lock cannot be opened (%s); running without it", path.constData(),
                 std::strerror(errno));
        m_primary = true;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    } else {
        m_fd = fd;
        m_primary = true;
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size())
            qWarning("%s: the process id cannot be written (%s)", path.constData(), std::strerror(errno));
    }
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_id); // a socket file left by a crashed first instance
    if (m_server->listen(m_id))
        connect(m_server.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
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

qint64 CSingleInstance::holderPid() const
{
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
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < qint64(sizeof(quint32)))
                return;
            quint32 size = 0;
            socket->peek(reinterpret_cast<char*>(&size), sizeof size);
            if (size > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < qint64(sizeof size + size))
                return;
            socket->read(sizeof size);
            const QByteArray bytes = socket->read(size);
            socket->write("1", 1); // acknowledge
            socket->flush();
            emit messageReceived(QString::fromUtf8(bytes));
        });
    }
}

bool CSingleInstance::sendMessage(const QString& message, int timeoutMs) const
{
    if (m_primary)
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_id);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray bytes = message.toUtf8();
    if (quint32(bytes.size()) > kMaxMessageBytes)
        return false;
    const quint32 size = quint32(bytes.size());
    socket.write(reinterpret_cast<const char*>(&size), sizeof size);
    socket.write(bytes);
    if (!socket.waitForBytesWritten(timeoutMs) || !socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.read(1) == "1";
}
