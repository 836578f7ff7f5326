#include "ProcProcessProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

QString ProcPath(qint64 pid, const char* entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

// The ids of the processes in /proc but this one.
QList<qint64> OtherProcesses()
{
    QList<qint64> pids;
    const qint64 self = qint64(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && pid != self) {
            pids.append(pid);
        }
    }
    return pids;
}

constexpr int kLocalField = 1, kRemoteField = 2, kStateField = 3, kUidField = 7, kInodeField = 9;

// An address and port of a /proc/net/tcp or tcp6 row, the address in its IPv6 form (IPv4 mapped).
struct Endpoint {
    Q_IPV6ADDR address{};
    quint16 port = 0;
};

bool operator==(const Endpoint& a, const Endpoint& b)
{
    return a.port == b.port && std::memcmp(&a.address, &b.address, sizeof a.address) == 0;
}

// An IPv4 address in its mapped form (::ffff:a.b.c.d, also for 0.0.0.0, which Qt's own IPv6 form of
// it makes ::).
Q_IPV6ADDR Mapped(quint32 ipv4)
{
    Q_IPV6ADDR address{};
    address[10] = 0xFF;
    address[11] = 0xFF;
    for (int i = 0; i < 4; ++i) {
        address[12 + i] = quint8(ipv4 >> (24 - 8 * i));
    }
    return address;
}

Endpoint EndpointOf(const QHostAddress& address, quint16 port)
{
    Endpoint e;
    e.address = address.protocol() == QAbstractSocket::IPv4Protocol ? Mapped(address.toIPv4Address())
                                                                    : address.toIPv6Address();
    e.port = port;
    return e;
}

// "0100007F:2648" (tcp) or "0000000000000000FFFF00000100007F:2648" (tcp6): 32-bit words, each printed
// as the number its network-order bytes make on this machine; false when the field is malformed.
bool ParseEndpoint(const QByteArray& field, Endpoint* out)
{
    const qsizetype colon = field.indexOf(':');
    if (colon != 8 && colon != 32)
        return false;
    bool ok = false;
    const uint port = field.mid(colon + 1).toUInt(&ok, 16);
    if (!ok || port > 0xFFFF || field.size() - colon - 1 != 4)
        return false;
    const int words = int(colon / 8);
    quint8 bytes[16] = {};
    for (int w = 0; w < words; ++w) {
        const quint32 word = field.mid(w * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        std::memcpy(bytes + 4 * w, &word, sizeof word);
    }
    Endpoint e;
    if (words == 1) {
        e.address =
            Mapped(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3]);
    } else {
        std::memcpy(&e.address, bytes, 16);
    }
    e.port = quint16(port);
    *out = e;
    return true;
}

// The fields of a socket row of the texts (header lines and malformed rows left out); empty when the
// line is none.
QList<QByteArray> RowFields(const QByteArray& line)
{
    QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() <= kInodeField || !fields[0].endsWith(':'))
        return {};
    return fields;
}

// The fields of the first row of the texts that `wanted` accepts (its fields), held by a process (its
// inode is not 0); empty when there is none.
template <typename Wanted> QList<QByteArray> FindRow(const QByteArray& tcpTables, Wanted wanted)
{
    for (const QByteArray& line : tcpTables.split('\n')) {
        const QList<QByteArray> fields = RowFields(line);
        if (!fields.isEmpty() && fields[kInodeField] != "0" && wanted(fields)) {
            return fields;
        }
    }
    return {};
}

// Whether one of the process's descriptors is the socket with the inode.
bool HoldsSocket(qint64 pid, const QByteArray& inode)
{
    if (inode.isEmpty()) {
        return false;
    }
    const QByteArray socket = "socket:[" + inode + ']';
    const QString fdDir = ProcPath(pid, "fd");
    for (const QString& fd : QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        // The link's own text: "socket:[inode]" names no file.
        char target[64];
        const ssize_t n =
            ::readlink(QFile::encodeName(fdDir + QLatin1Char('/') + fd).constData(), target, sizeof target);
        if (n == socket.size() && socket == QByteArray::fromRawData(target, n)) {
            return true;
        }
    }
    return false;
}

// The live process that holds the socket with the inode, 0 when none is seen.
qint64 SocketOwner(const QByteArray& inode, const ProcProcessProbe& probe)
{
    if (inode.isEmpty()) {
        return 0;
    }
    for (const qint64 pid : OtherProcesses()) {
        if (HoldsSocket(pid, inode)) {
            return probe.IsAlive(pid) ? pid : 0;
        }
    }
    return 0;
}

// /proc/net/tcp, then /proc/net/tcp6 (absent where IPv6 is off).
QByteArray ReadTcpTables()
{
    QByteArray tables;
    for (const char* name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile table(QString::fromLatin1(name));
        if (table.open(QIODevice::ReadOnly)) {
            tables += table.readAll();
            if (!tables.endsWith('\n'))
                tables += '\n';
        }
    }
    return tables;
}

// The socket inode of the listener that keeps 127.0.0.1:port from the helper, empty when there is
// none. The tables do not tell whether a listener on :: takes IPv4 as well (IPV6_V6ONLY): it counts
// unless 127.0.0.1:port can be bound beside it, as the helper binds it.
QByteArray ListenerInode(quint16 port)
{
    const QByteArray tables = ReadTcpTables();
    const QByteArray inode = ProcProcessProbe::ParseListenerInode(tables, port, false);
    if (!inode.isEmpty())
        return inode;
    const QByteArray any = ProcProcessProbe::ParseListenerInode(tables, port, true);
    return any.isEmpty() || ProcProcessProbe::LoopbackPortBindable(port) ? QByteArray() : any;
}

} // namespace

char ProcProcessProbe::ParseStatState(const QByteArray& statText)
{
    const qsizetype close = statText.lastIndexOf(')');
    if (close < 0 || close + 2 >= statText.size() || statText.at(close + 1) != ' ') {
        return 0;
    }
    return statText.at(close + 2);
}

QList<qint64> ProcProcessProbe::FindProcesses(const QString& programPath) const
{
    QList<qint64> found;
    const QString wanted = QFileInfo(programPath).canonicalFilePath();
    if (wanted.isEmpty()) {
        return found;
    }
    for (const qint64 pid : OtherProcesses()) {
        if (QFile::symLinkTarget(ProcPath(pid, "exe")) == wanted && IsAlive(pid)) {
            found.append(pid);
        }
    }
    return found;
}

QByteArray ProcProcessProbe::ParseListenerInode(const QByteArray& tcpTables, quint16 port,
                                                bool anyIPv6TakesIPv4)
{
    // The addresses on which a listener takes connections to 127.0.0.1; :: only with both stacks.
    const Endpoint takers[] = {EndpointOf(QHostAddress(QHostAddress::LocalHost), port),
                               EndpointOf(QHostAddress(QHostAddress::AnyIPv4), port), Endpoint{{}, port}};
    const auto takersEnd = anyIPv6TakesIPv4 ? std::end(takers) : std::end(takers) - 1;
    const QList<QByteArray> row = FindRow(tcpTables, [&](const QList<QByteArray>& fields) {
        Endpoint local;
        return fields[kStateField] == "0A" && // listening
               ParseEndpoint(fields[kLocalField], &local) &&
               std::find(std::begin(takers), takersEnd, local) != takersEnd;
    });
    return row.isEmpty() ? QByteArray() : row[kInodeField];
}

bool ProcProcessProbe::LoopbackPortBindable(quint16 port)
{
    // A bound, never listening socket: it takes no connection, and a listener that binds with
    // SO_REUSEADDR meanwhile (the helper) is not refused because of it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                       ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    ::close(fd);
    return bound;
}

ProcProcessProbe::SocketRow ProcProcessProbe::ParseConnection(const QByteArray& tcpTables,
                                                              const QHostAddress& client, quint16 clientPort,
                                                              const QHostAddress& server, quint16 serverPort)
{
    const Endpoint from = EndpointOf(client, clientPort), to = EndpointOf(server, serverPort);
    const QList<QByteArray> row = FindRow(tcpTables, [&](const QList<QByteArray>& fields) {
        Endpoint local, remote;
        return fields[kStateField] != "0A" && ParseEndpoint(fields[kLocalField], &local) &&
               ParseEndpoint(fields[kRemoteField], &remote) && local == from && remote == to;
    });
    SocketRow found;
    if (row.isEmpty()) {
        return found;
    }
    found.inode = row[kInodeField];
    bool ok = false;
    const qint64 uid = row[kUidField].toLongLong(&ok);
    found.uid = ok && uid >= 0 ? uid : -1;
    return found;
}

qint64 ProcProcessProbe::FindListener(quint16 port) const
{
    return SocketOwner(ListenerInode(port), *this);
}

qint64 ProcProcessProbe::ConnectionUid(const QHostAddress& client, quint16 clientPort,
                                       const QHostAddress& server, quint16 serverPort) const
{
    const SocketRow row = ParseConnection(ReadTcpTables(), client, clientPort, server, serverPort);
    return row.inode.isEmpty() ? -1 : row.uid;
}

qint64 ProcProcessProbe::FindConnectionOwner(const QHostAddress& client, quint16 clientPort,
                                             const QHostAddress& server, quint16 serverPort) const
{
    return SocketOwner(ParseConnection(ReadTcpTables(), client, clientPort, server, serverPort).inode, *this);
}

bool ProcProcessProbe::IsListening(quint16 port) const
{
    return !ListenerInode(port).isEmpty();
}

bool ProcProcessProbe::HoldsListener(qint64 pid, quint16 port) const
{
    return pid > 0 && HoldsSocket(pid, ListenerInode(port)) && IsAlive(pid);
}

bool ProcProcessProbe::IsAlive(qint64 pid) const
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    QFile stat(ProcPath(pid, "stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const char state = ParseStatState(stat.read(4096));
        if (state != 0)
            return state != 'Z' && state != 'X';
    }
    // /proc does not tell (not mounted, hidden, unreadable, or the text is malformed): only a process
    // the system knows to be gone is dead. One that exists, another user's too (EPERM), is taken as
    // running, a zombie among them: what a dead process left is never taken from a live one.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

bool ProcProcessProbe::Kill(qint64 pid) const
{
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}
