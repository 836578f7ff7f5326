#include "ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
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

QString ResolveProgramPath(const QString& stored)
{
    if (stored.isEmpty() || QDir::isAbsolutePath(stored))
        return stored;
    return QDir::cleanPath(QDir(ProgramDir()).absoluteFilePath(stored));
}

QString StoredProgramPath(const QString& path, const QString& storedBefore)
{
    if (!storedBefore.isEmpty() && !path.isEmpty() &&
        ResolveProgramPath(storedBefore) == QDir::cleanPath(path))
        return storedBefore;
    return path;
}
