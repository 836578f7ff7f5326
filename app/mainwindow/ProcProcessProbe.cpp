/*
 * Finds, checks and kills other processes running a given program by reading Linux /proc. Each
 * numeric directory's exe link is compared with the program's canonical path, and a match counts
 * only while its stat state is neither zombie nor dead.
 */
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

} // namespace

char ProcProcessProbe::ParseStatState(const QByteArray& statText)
{
    // The command name in stat is wrapped in parentheses and may itself contain ')' or blanks, so
    // the last ')' marks its end; the state letter follows one blank.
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
    const qint64 self = qint64(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == self) {
            continue;
        }
        if (QFile::symLinkTarget(ProcPath(pid, "exe")) == wanted && IsAlive(pid)) {
            found.append(pid);
        }
    }
    return found;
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
    // pid must be positive: kill with 0 or -1 would signal a process group or every permitted
    // process.
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}
