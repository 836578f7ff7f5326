#include "RecorderLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace {

std::mutex g_logMutex;
QString g_logPath;
const char* g_tag = "";

void WriteLine(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    const char* level = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg ? "!" : "-";
    const QByteArray line =
        QStringLiteral("%1 %2 %3 %4\n")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                 QLatin1String(g_tag), QLatin1String(level), text)
            .toUtf8();
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logPath.isEmpty())
        return;
    QFile file(g_logPath);
    if (file.open(QIODevice::Append))
        file.write(line);
}

} // namespace

QString RecorderLogPath(const QString& dataFolder)
{
    if (dataFolder.isEmpty())
        return QString();
    const QString path = dataFolder + QStringLiteral("/Rivelta.log");
    constexpr qint64 kMaxBytes = 4 << 20;
    if (QFileInfo(path).size() > kMaxBytes)
        QFile::remove(path);
    return path;
}

void InstallRecorderLog(const QString& path, const char* tag)
{
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logPath = path;
        g_tag = tag;
    }
    qInstallMessageHandler(WriteLine);
}
