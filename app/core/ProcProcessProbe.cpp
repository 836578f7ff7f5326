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
    constexpr int kLocalField = 1, kStateField = 3, kInodeField = 9;
    const QByteArray portHex = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QList<QByteArray> lines = tcpTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() <= kInodeField || fields[kStateField] != "0A") { // 0A: listening
            continue;
        }
        const QList<QByteArray> local = fields[kLocalField].split(':');
        if (local.size() == 2 && local[1].toUpper() == portHex &&
            (local[0] == "0100007F" || local[0] == "00000000") && fields[kInodeField] != "0") {
            return fields[kInodeField];
        }
    }
    return QByteArray();
}

qint64 ProcProcessProbe::FindListener(quint16 port) const
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray inode = ParseListenerInode(table.readAll(), port);
    if (inode.isEmpty()) {
        return 0;
    }
    const QByteArray socket = "socket:[" + inode + ']';
    for (const qint64 pid : OtherProcesses()) {
        const QString fdDir = ProcPath(pid, "fd");
        for (const QString& fd : QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            // The link's own text: "socket:[inode]" names no file.
            char target[64];
            const ssize_t n = ::readlink(QFile::encodeName(fdDir + QLatin1Char('/') + fd).constData(), target,
                                         sizeof target);
            if (n == socket.size() && socket == QByteArray::fromRawData(target, n)) {
                return IsAlive(pid) ? pid : 0;
            }
        }
    }
    return 0;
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
