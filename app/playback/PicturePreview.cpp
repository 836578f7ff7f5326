#include "PicturePreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// This user's folder in the temporary folder, made or found so that only this user can read it, add
// to it or replace what is in it: a folder (no link) of this user with no right for anybody else. The
// temporary folder is shared by every user of the machine, and the picture is a camera's. Empty when
// it cannot be had.
QString PrivateFolderIn(const QString& temporary)
{
    // Qt names no temporary folder when the one the environment names does not exist.
    if (temporary.isEmpty() || !QDir::isAbsolutePath(temporary))
        return {};
    const QString path = QDir(temporary).filePath(QStringLiteral("zorvik-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    // Ours, so nobody else can change its rights meanwhile (the temporary folder is sticky).
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return path;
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
    return QDir(folder).filePath(name);
}
