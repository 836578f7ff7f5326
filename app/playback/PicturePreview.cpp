#include "PicturePreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Removes everything in the open folder without following a link: each entry by its name, a folder
// after what it holds. False when something stays.
bool EmptyFolder(int folder, int depth = 0)
{
    if (depth > 64)
        return false;
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(list)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(list);
    bool emptied = true;
    for (const std::string& name : names) {
        if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
            continue;
        const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool innerEmptied = inner >= 0 && EmptyFolder(inner, depth + 1);
        if (inner >= 0)
            ::close(inner);
        if (!innerEmptied || ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
            emptied = false;
    }
    return emptied;
}

// This user's folder in the temporary folder, made or found so that only this user can read it, add
// to it or replace what is in it: a folder (no link) of this user with no right for anybody else. The
// temporary folder is shared by every user of the machine, and the picture is a camera's. A folder
// that others could write until now is narrowed and emptied (anything in it may have been put there by
// another user, a link to this user's files among them), or refused when it cannot be emptied. Empty
// when it cannot be had.
QString PrivateFolderIn(const QString& temporary)
{
    // Qt names no temporary folder when the one the environment names does not exist.
    if (temporary.isEmpty() || !QDir::isAbsolutePath(temporary))
        return {};
    const QString path = QDir(temporary).filePath(QStringLiteral("zorvik-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    const int folder = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return {};
    struct stat st {};
    bool ours = ::fstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    // Ours, so nobody else can change its rights meanwhile; once narrowed nobody else adds to it.
    if (ours && (st.st_mode & 077) != 0)
        ours = ::fchmod(folder, 0700) == 0 && EmptyFolder(folder);
    ::close(folder);
    return ours ? path : QString();
}

} // namespace

QString PicturePreviewPath(int playNo, const QString& dataFolder)
{
    QString folder = PrivateFolderIn(QDir::tempPath());
    if (folder.isEmpty())
        folder = dataFolder.isEmpty() ? QString() : QFileInfo(dataFolder).absoluteFilePath();
    if (folder.isEmpty())
        return {};
    const QString name =
        QStringLiteral("zorvik-preview-%1-%2.jpg").arg(QCoreApplication::applicationPid()).arg(playNo);
    const QString path = QDir(folder).filePath(name);
    // The picture is made new at this name: an earlier preview of this process id (a program that ran
    // before under the same id) goes; the name alone, no link is followed.
    ::unlink(QFile::encodeName(path).constData());
    return path;
}
