#include "ProgramDir.h"

#include "CInitLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

using writepath::LookUp;
using writepath::ParentFolder;
using writepath::ResolveWriteTarget;
using writepath::WorkingFolder;

} // namespace

namespace {

// Whether the clean, link-free path, or a folder above it, is the folder described by folder.
bool AtOrBelow(QByteArray path, const struct stat& folder)
{
    for (;; path = ParentFolder(path)) {
        struct stat st;
        if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == folder.st_dev &&
            st.st_ino == folder.st_ino)
            return true;
        if (path == "/")
            return false;
    }
}

} // namespace

namespace {

// Whether the link-free target is the folder (a clean path as the program names it) or lies in it:
// compared by device and inode with the folder the system finds there, and by the path that folder
// resolves to while it does not exist (nothing in it to replace, but a file written under its name
// would keep the program from making it).
bool InFolder(const QByteArray& target, const QString& folder)
{
    bool ended = true;
    const QByteArray real = ResolveWriteTarget(folder, &ended);
    struct stat st;
    if (::stat(real.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return AtOrBelow(target, st);
    return target == real || target.startsWith(real + '/');
}

// The program's own folders, as the program names them: the data folder first, then the program
// folder and the tree's Language, sound, skin and User folders.
QStringList ProgramFolders()
{
    const QString tree = QDir::cleanPath(ProgramDir() + QStringLiteral("/.."));
    QStringList folders{DataFolder(), QDir::cleanPath(ProgramDir())};
    for (const char* name : {"Language", "sound", "ResourcesBlank", "ResourcesWhite", "User"})
        folders << tree + QLatin1Char('/') + QLatin1String(name);
    return folders;
}

} // namespace

bool IsInDataFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    bool ended = true;
    const QByteArray target = ResolveWriteTarget(path, &ended);
    return !ended || InFolder(target, DataFolder());
}

QString ProgramFolderOf(const QString& path)
{
    if (path.isEmpty())
        return QString();
    bool ended = true;
    const QByteArray target = ResolveWriteTarget(path, &ended);
    for (const QString& folder : ProgramFolders())
        if (InFolder(target, folder))
            return folder;
    return QString();
}

namespace {

// The refusal of a write into the program's folder (a clean path as ProgramFolders names it).
QString ProgramFolderRefusal(const QString& folder)
{
    return folder == DataFolder() ? Translate(kDataFolderTargetKey)
                                  : Translate(kProgramFolderTargetKey).arg(QDir::toNativeSeparators(folder));
}

} // namespace

bool IsProtectedTarget(const QString& path, QString* reason)
{
    const QString folder = ProgramFolderOf(path);
    if (!folder.isEmpty()) {
        if (reason)
            *reason = ProgramFolderRefusal(folder);
        return true;
    }
    if (path.isEmpty())
        return false;
    // The writer puts a new regular file in the target's place: a device, a pipe or a folder there
    // would be replaced (or the write would fail late). A chain of links without end is such a target
    // too: its first link would be replaced.
    bool ended = true;
    const QByteArray target = ResolveWriteTarget(path, &ended);
    struct stat st;
    if (::lstat(target.constData(), &st) != 0 || S_ISREG(st.st_mode))
        return false;
    if (reason)
        *reason = Translate(kNotAFileTargetKey).arg(QDir::toNativeSeparators(QFile::decodeName(target)));
    return true;
}

bool IsProgramTreeItem(const QString& path)
{
    if (path.isEmpty())
        return false;
    bool isLink = false;
    const QByteArray item = LookUp(QFile::encodeName(path), WorkingFolder(), &isLink);
    struct stat own;
    if (isLink || ::stat(item.constData(), &own) != 0)
        return false;
    for (const QString& folder : ProgramFolders()) {
        bool ended = true;
        const QByteArray real = ResolveWriteTarget(folder, &ended);
        struct stat st;
        if (!ended || ::stat(real.constData(), &st) != 0)
            continue;
        if (AtOrBelow(item, st) || (S_ISDIR(own.st_mode) && AtOrBelow(real, own)))
            return true;
    }
    return false;
}

bool IsInProgramFolder(int folderFd, QString* reason)
{
    struct Known {
        QString folder;
        struct stat st;
    };
    std::vector<Known> known;
    for (const QString& folder : ProgramFolders()) {
        bool ended = true;
        const QByteArray real = ResolveWriteTarget(folder, &ended);
        Known k{folder, {}};
        if (ended && ::stat(real.constData(), &k.st) == 0 && S_ISDIR(k.st.st_mode))
            known.push_back(k);
    }
    // What cannot be judged counts as the program's: nothing is written there.
    const auto unjudged = [reason](int why) {
        if (reason)
            *reason = Translate(kUnjudgedFolderTargetKey).arg(QString::fromLocal8Bit(std::strerror(why)));
        return true;
    };
    // The folder itself, then each folder above it as the system finds it (".." of what is open), up
    // to the root, whose ".." is itself.
    int at = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (at < 0)
        return unjudged(errno);
    for (int depth = 0; depth < 4096; ++depth) {
        struct stat st;
        const int why = ::fstat(at, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
        if (why != 0) {
            ::close(at);
            return unjudged(why);
        }
        for (const Known& k : known) {
            if (k.st.st_dev == st.st_dev && k.st.st_ino == st.st_ino) {
                ::close(at);
                if (reason)
                    *reason = ProgramFolderRefusal(k.folder);
                return true;
            }
        }
        const int up = ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int openWhy = errno;
        ::close(at);
        struct stat upSt;
        if (up < 0 || ::fstat(up, &upSt) != 0) {
            const int upWhy = up < 0 ? openWhy : errno;
            if (up >= 0)
                ::close(up);
            return unjudged(upWhy);
        }
        if (upSt.st_dev == st.st_dev && upSt.st_ino == st.st_ino) {
            ::close(up);
            return false;
        }
        at = up;
    }
    ::close(at);
    return unjudged(ELOOP);
}
