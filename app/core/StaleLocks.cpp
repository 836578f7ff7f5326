#include "StaleLocks.h"

#include "ProcProcessProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <unistd.h>

namespace {

enum class Holder { Running, Gone, SomeoneElse };

// The program file's name of a running process, as QLockFile records it; empty when unknown.
QString ProgramNameOf(qint64 pid)
{
    const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(pid));
    QString target = exe.symLinkTarget();
    // A program file replaced while it runs reads "<path> (deleted)".
    target.remove(QStringLiteral(" (deleted)"));
    return QFileInfo(target).fileName();
}

Holder HolderOf(qint64 pid, const QString& programName)
{
    if (pid <= 0 || pid == qint64(::getpid()))
        return Holder::Gone;
    if (!ProcProcessProbe().IsAlive(pid))
        return Holder::Gone;
    const QString running = ProgramNameOf(pid);
    // A number taken by another program: the lock's own process has ended.
    if (!running.isEmpty() && !programName.isEmpty() && running != QFileInfo(programName).fileName())
        return Holder::SomeoneElse;
    return Holder::Running;
}

} // namespace

bool RemoveStaleLockFile(const QString& lockPath)
{
    const QFileInfo info(lockPath);
    if (!info.exists() || !info.isFile())
        return false;
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString program;
    const bool readable = lock.getLockInfo(&pid, &host, &program);
    QString why;
    if (!readable) {
        // A writer fills the lock in the same call that makes it: an empty or damaged one is a kill's.
        why = QStringLiteral("its content is no lock");
    } else if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        return false; // another host's process on a shared folder: not ours to judge
    } else {
        switch (HolderOf(pid, program)) {
        case Holder::Running:
            return false;
        case Holder::Gone:
            why = QStringLiteral("process %1 has ended").arg(pid);
            break;
        case Holder::SomeoneElse:
            why = QStringLiteral("process %1 is another program now").arg(pid);
            break;
        }
    }
    if (!QFile::remove(lockPath)) {
        qWarning("%s: a stale lock (%s) cannot be removed", qPrintable(lockPath), qPrintable(why));
        return false;
    }
    qInfo("%s: stale lock removed (%s)", qPrintable(lockPath), qPrintable(why));
    return true;
}

void RemoveStaleConfigLock(const QString& dataFolder)
{
    if (!dataFolder.isEmpty())
        RemoveStaleLockFile(dataFolder + QStringLiteral("/Config.ini.lock"));
}
