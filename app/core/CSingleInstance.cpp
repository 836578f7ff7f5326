#include "CSingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

#include "ProgramDir.h"

namespace {
// Messages are short commands; a longer announced size is refused.
constexpr quint32 kMaxMessageBytes = 64 * 1024;
} // namespace

CSingleInstance::CSingleInstance(const QString& appId, QObject* parent) : QObject(parent)
{
    m_id = appId;
    if (m_id.isEmpty()) {
        const QByteArray hash =
            QCryptographicHash::hash(ProgramDir().toUtf8(), QCryptographicHash::Sha1).toHex();
        m_id = QStringLiteral("Zorvik-") + QString::fromLatin1(hash.left(16));
    }
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_id + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
    m_primary = m_lock->tryLock(0);
    if (!m_primary)
        return;
    m_server = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(m_id); // a socket file left by a crashed first instance
    if (m_server->listen(m_id))
        connect(m_server.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
}

CSingleInstance::~CSingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_primary)
        m_lock->unlock();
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
