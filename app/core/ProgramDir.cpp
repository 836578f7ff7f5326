#include "ProgramDir.h"

#include "CInitLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <climits>
#include <deque>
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

// The kernel follows at most this many links in one lookup of a path (MAXSYMLINKS).
constexpr int kMaxLinksPerLookup = 40;
// The store writer (SafeFile.h) follows a final link to its target this many times at most; a chain
// that goes on has the link itself replaced.
constexpr int kMaxFinalLinks = 127;

// The folder above a clean absolute path ("/" above "/").
QByteArray ParentFolder(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray JoinName(const QByteArray& folder, const QByteArray& name)
{
    return folder == "/" ? '/' + name : folder + '/' + name;
}

// The working folder as the kernel holds it (no link in it).
QByteArray WorkingFolder()
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer))
        return QByteArray(buffer);
    return QFile::encodeName(QDir::currentPath());
}

// A link's text; empty when it cannot be read or does not fit.
QByteArray LinkText(const QByteArray& link)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return QByteArray();
    return QByteArray(buffer, n);
}

// Looks path up as the kernel does, from the folder base when it is relative: each link on the way is
// replaced by its target (taken from the link's folder) before the names after it, a ".." is the
// folder above what is found so far. A last name that is a link is not followed: *lastIsLink tells.
// Where a name is missing, no folder, or too many links were followed, the lookup stops and that name
// and the rest follow as written (a write there fails). The result is clean and absolute.
QByteArray LookUp(const QByteArray& path, const QByteArray& base, bool* lastIsLink)
{
    std::deque<QByteArray> names;
    for (const QByteArray& name : path.split('/'))
        if (!name.isEmpty() && name != ".")
            names.push_back(name);
    QByteArray at = path.startsWith('/') ? QByteArray("/") : base;
    int links = 0;
    *lastIsLink = false;
    while (!names.empty()) {
        const QByteArray name = names.front();
        names.pop_front();
        if (name == "..") {
            at = ParentFolder(at);
            continue;
        }
        const QByteArray next = JoinName(at, name);
        struct stat st;
        const bool found = ::lstat(next.constData(), &st) == 0;
        if (found && S_ISLNK(st.st_mode) && names.empty()) {
            *lastIsLink = true;
            return next;
        }
        QByteArray target;
        if (found && S_ISLNK(st.st_mode) && ++links <= kMaxLinksPerLookup)
            target = LinkText(next);
        if (!found || (!S_ISDIR(st.st_mode) && !names.empty() && target.isEmpty())) {
            QByteArray stopped = next;
            for (const QByteArray& rest : names)
                stopped += '/' + rest;
            return stopped;
        }
        if (target.isEmpty()) { // a folder, or the last name
            at = next;
            continue;
        }
        const QList<QByteArray> inLink = target.split('/');
        for (auto it = inLink.crbegin(); it != inLink.crend(); ++it)
            if (!it->isEmpty() && *it != ".")
                names.push_front(*it);
        if (target.startsWith('/'))
            at = "/";
    }
    return at;
}

// The file a write of path lands in (WriteTargetPath); *ended is cleared when a final link's chain
// goes on without end, and the first final link is given.
QByteArray ResolveWriteTarget(const QString& path, bool* ended)
{
    *ended = true;
    if (path.isEmpty())
        return QByteArray();
    bool isLink = false;
    QByteArray at = LookUp(QFile::encodeName(path), WorkingFolder(), &isLink);
    const QByteArray first = at;
    for (int hops = 0; isLink; ++hops) {
        const QByteArray target = LinkText(at);
        if (hops == kMaxFinalLinks || target.isEmpty()) {
            *ended = false;
            return first;
        }
        at = LookUp(target, ParentFolder(at), &isLink);
    }
    return at;
}

} // namespace

QString WriteTargetPath(const QString& path)
{
    bool ended = true;
    return QFile::decodeName(ResolveWriteTarget(path, &ended));
}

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
    // The folder itself, then each folder above it as the system finds it (".." of what is open), up
    // to the root, whose ".." is itself.
    int at = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (at < 0)
        return true; // what cannot be judged is not written
    for (int depth = 0; depth < 4096; ++depth) {
        struct stat st;
        if (::fstat(at, &st) != 0 || !S_ISDIR(st.st_mode)) {
            ::close(at);
            return true;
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
        struct stat upSt;
        const bool top =
            up < 0 || ::fstat(up, &upSt) != 0 || (upSt.st_dev == st.st_dev && upSt.st_ino == st.st_ino);
        ::close(at);
        if (top) {
            if (up >= 0)
                ::close(up);
            return false;
        }
        at = up;
    }
    ::close(at);
    return true;
}
