#include "ProgramDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <mutex>

namespace {
std::mutex g_mutex;
QString g_override;
} // namespace

QString ProgramDir()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

void OverrideProgramDir(const QString& dir)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_override = dir;
}
