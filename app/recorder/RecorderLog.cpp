/*
 * Sends Qt's messages to a log file and chooses that file for a data folder. InstallRecorderLog
 * stores the path and tag under a mutex, then installs WriteLine as the message handler. WriteLine
 * formats each line, then reopens the file for every line under the same mutex.
 */
#include "RecorderLog.h"

#include <QDateTime>
#include <QFile>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "OwnFiles.h"

namespace {

std::mutex g_logMutex;
QString g_logPath;
const char* g_tag = "";

void WriteLine(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Warnings, criticals and fatals are marked "!", and every other message "-".
    const char* level = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg ? "!" : "-";
    const QByteArray line =
        QStringLiteral("%1 %2 %3 %4\n")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                 QLatin1String(g_tag), QLatin1String(level), text)
            .toUtf8();
    // Only the file write is under the lock, so lines from different threads never interleave.
    // Formatting happens before it.
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logPath.isEmpty())
        return;
    // Only this user's regular file: a link at the name is never written through.
    const int fd = ownfiles::OpenOwnFileToAppend(QFile::encodeName(g_logPath).toStdString(), 0644);
    if (fd < 0)
        return;
    QFile file;
    // With AutoCloseHandle, the QFile closes fd when it is destroyed. If wrapping fails, fd is
    // closed by hand.
    if (file.open(fd, QIODevice::Append, QFileDevice::AutoCloseHandle))
        file.write(line);
    else
        ::close(fd);
}

} // namespace

QString RecorderLogPath(const QString& dataFolder)
{
    if (dataFolder.isEmpty())
        return QString();
    const QString path = dataFolder + QStringLiteral("/Rivelta.log");
    // 4 << 20 is 4194304 bytes.
    constexpr qint64 kMaxBytes = 4 << 20;
    // Only this user's regular file is removed (judged on the opened file; a link is never followed).
    struct stat st;
    const std::string name = QFile::encodeName(path).toStdString();
    const int fd = ownfiles::OpenOwnFile(name, &st);
    if (fd >= 0) {
        // An oversized log is removed only here, when the path is chosen. The next line written
        // starts a new file.
        if (st.st_size > kMaxBytes)
            ownfiles::RemoveOwnFile(name, st);
        ::close(fd);
    }
    return path;
}

void InstallRecorderLog(const QString& path, const char* tag)
{
    {
        // The path and tag are set before the handler is installed, so the handler's first call
        // sees them.
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logPath = path;
        g_tag = tag;
    }
    qInstallMessageHandler(WriteLine);
}
