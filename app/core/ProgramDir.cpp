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

QString LanguageSoundFolder(const QString& language)
{
    if (language == QLatin1String("Chinese"))
        return QStringLiteral("../sound/zh_cn/");
    if (language == QLatin1String("English"))
        return QStringLiteral("../sound/en/");
    return QStringLiteral("../sound/else/");
}

QString SoundForLanguage(const QString& stored, const QString& fromLanguage, const QString& toLanguage)
{
    const QString from = LanguageSoundFolder(fromLanguage);
    const QString to = LanguageSoundFolder(toLanguage);
    if (stored.isEmpty() || from == to)
        return QString();
    const QFileInfo sound(ResolveProgramPath(stored));
    if (QDir::cleanPath(sound.absolutePath()) != ResolveProgramPath(from))
        return QString();
    const QString moved = to + sound.fileName();
    return QFileInfo(ResolveProgramPath(moved)).isFile() ? moved : QString();
}

namespace {
constexpr char kTreeSoundPrefix[] = "../sound/";
} // namespace

QString TreeSoundText(const QString& path)
{
    if (path.isEmpty())
        return path;
    const QString folder = ResolveProgramPath(QLatin1String(kTreeSoundPrefix));
    const QString resolved = ResolveProgramPath(path);
    if (!resolved.startsWith(folder + QLatin1Char('/')))
        return path;
    return QLatin1String(kTreeSoundPrefix) + resolved.mid(folder.size() + 1);
}

bool IsTreeSoundText(const QString& text)
{
    if (!text.startsWith(QLatin1String(kTreeSoundPrefix)))
        return false;
    const QStringList names = text.mid(int(sizeof kTreeSoundPrefix) - 1).split(QLatin1Char('/'));
    return !names.contains(QLatin1String("..")) && !names.contains(QLatin1String(".")) &&
           !names.contains(QString()) && !names.isEmpty();
}

QString DataFolder()
{
    return QDir::cleanPath(ProgramDir() + QStringLiteral("/../Organization"));
}

namespace {

// The path with its existing part resolved (symbolic links, ".."), the rest appended as written.
QString ResolvedPath(const QString& path)
{
    QString at = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString rest;
    while (!QFileInfo::exists(at) && at != QStringLiteral("/")) {
        rest.prepend(QLatin1Char('/') + QFileInfo(at).fileName());
        at = QFileInfo(at).absolutePath();
    }
    const QString canonical = QFileInfo(at).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? at : canonical) + rest);
}

} // namespace

bool IsInDataFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString data = ResolvedPath(DataFolder());
    const QString target = ResolvedPath(path);
    return target == data || target.startsWith(data + QLatin1Char('/'));
}
