#include "ProcProcessProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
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

QByteArray PortHex(quint16 port)
{
    return QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
}

// "0100007F:2648" split into its address and upper-case port; false when it is malformed.
bool SplitEndpoint(const QByteArray& field, QByteArray* address, QByteArray* port)
{
    const QList<QByteArray> parts = field.split(':');
    if (parts.size() != 2) {
        return false;
    }
    *address = parts[0];
    *port = parts[1].toUpper();
    return true;
}

// The inode of the first row of a /proc/net/tcp text that `wanted` accepts (its fields), empty when
// none does.
template <typename Wanted> QByteArray FindInode(const QByteArray& tcpTable, Wanted wanted)
{
    const QList<QByteArray> lines = tcpTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() > kInodeField && fields[kInodeField] != "0" && wanted(fields)) {
            return fields[kInodeField];
        }
    }
    return QByteArray();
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

QByteArray ReadTcpTable()
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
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

QByteArray ProcProcessProbe::ParseListenerInode(const QByteArray& tcpTable, quint16 port)
{
    const QByteArray portHex = PortHex(port);
    return FindInode(tcpTable, [&](const QList<QByteArray>& fields) {
        QByteArray address, localPort;
        return fields[kStateField] == "0A" && // listening
               SplitEndpoint(fields[kLocalField], &address, &localPort) && localPort == portHex &&
               (address == "0100007F" || address == "00000000");
    });
}

QByteArray ProcProcessProbe::ParseConnectionInode(const QByteArray& tcpTable, quint16 localPort,
                                                  quint16 remotePort)
{
    const QByteArray localHex = PortHex(localPort), remoteHex = PortHex(remotePort);
    return FindInode(tcpTable, [&](const QList<QByteArray>& fields) {
        QByteArray localAddress, local, remoteAddress, remote;
        return fields[kStateField] != "0A" && SplitEndpoint(fields[kLocalField], &localAddress, &local) &&
               SplitEndpoint(fields[kRemoteField], &remoteAddress, &remote) && local == localHex &&
               remote == remoteHex && localAddress == "0100007F" && remoteAddress == "0100007F";
    });
}

qint64 ProcProcessProbe::FindListener(quint16 port) const
{
    return SocketOwner(ParseListenerInode(ReadTcpTable(), port), *this);
}

qint64 ProcProcessProbe::ParseConnectionUid(const QByteArray& tcpTable, quint16 localPort, quint16 remotePort)
{
    const QByteArray inode = ParseConnectionInode(tcpTable, localPort, remotePort);
    if (inode.isEmpty()) {
        return -1;
    }
    const QList<QByteArray> lines = tcpTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() > kInodeField && fields[kInodeField] == inode) {
            bool ok = false;
            const qint64 uid = fields[kUidField].toLongLong(&ok);
            return ok && uid >= 0 ? uid : -1;
        }
    }
    return -1;
}

qint64 ProcProcessProbe::ConnectionUid(quint16 localPort, quint16 remotePort) const
{
    return ParseConnectionUid(ReadTcpTable(), localPort, remotePort);
}

qint64 ProcProcessProbe::FindConnectionOwner(quint16 localPort, quint16 remotePort) const
{
    return SocketOwner(ParseConnectionInode(ReadTcpTable(), localPort, remotePort), *this);
}

bool ProcProcessProbe::IsListening(quint16 port) const
{
    return !ParseListenerInode(ReadTcpTable(), port).isEmpty();
}

bool ProcProcessProbe::HoldsListener(qint64 pid, quint16 port) const
{
    return pid > 0 && HoldsSocket(pid, ParseListenerInode(ReadTcpTable(), port)) && IsAlive(pid);
}

bool ProcProcessProbe::IsAlive(qint64 pid) const
{
    QFile stat(ProcPath(pid, "stat"));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const char state = ParseStatState(stat.read(4096));
    return state != 0 && state != 'Z' && state != 'X';
}

bool ProcProcessProbe::Kill(qint64 pid) const
{
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}
