#include "SafeFile.h"
#include "ConfigValue.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <vector>

#include "CInitLanguage.h"
#include "OwnFiles.h"
#include "ProcProcessProbe.h"
#include "ProgramDir.h"
#include "UnwrittenFiles.h"

namespace {

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// An existing file that we cannot read must not be overwritten with content built without it.
bool ExistsButUnreadable(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && (!info.isFile() || !info.isReadable());
}

// The write itself (SafeReplaceFile): a new temporary file made in the folder where the name leads
// and renamed over the name within that folder, nothing kept. An export (guarded true) is judged here,
// and only here: the target is refused when it is one of the program's folders' files or no regular
// file (IsProtectedTarget), then its folder, opened once, is refused when it is one of the program's
// folders or lies in one (judged on what was opened, IsInProgramFolder), and the name in it when it
// now holds something other than a regular file or a link; a link put there since the target was found
// is replaced by the file, never followed.
bool WriteThroughTemporary(const QString& path, const QByteArray& data, QString* error, bool guarded = false)
{
    if (!guarded)
        return SafeReplaceFile(path, data, error);
    QString refusal;
    if (IsProtectedTarget(path, &refusal))
        return Fail(error, refusal);
    return SafeReplaceFile(path, data, error, [&path](int folder, const QByteArray& name, QString* why) {
        if (IsInProgramFolder(folder, why))
            return true;
        struct stat st;
        if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) &&
            !S_ISLNK(st.st_mode)) {
            *why = Translate(kNotAFileTargetKey).arg(QDir::toNativeSeparators(path));
            return true;
        }
        return false;
    });
}

UnwrittenFiles::Retry RetryOf(WriteFailure onFailure)
{
    return onFailure == WriteFailure::KeepForOwner ? UnwrittenFiles::Retry::ByOwner
                                                   : UnwrittenFiles::Retry::Here;
}

bool ReadWhole(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}
} // namespace

bool SafeWriteFile(const QString& path, const QByteArray& data, QString* error, WriteFailure onFailure)
{
    if (onFailure == WriteFailure::Export)
        return WriteThroughTemporary(path, data, error, true);
    if (onFailure == WriteFailure::Report || path.isEmpty())
        return WriteThroughTemporary(path, data, error);
    UnwrittenFiles* unwritten = UnwrittenFiles::Instance();
    const UnwrittenFiles::PathLock lock = unwritten->LockPath(path);
    return unwritten->WriteLocked(path, data, error, RetryOf(onFailure));
}

bool SafeWriteXml(const QString& path, const tinyxml2::XMLDocument& doc, QString* error,
                  WriteFailure onFailure)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero.
    const int size = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    return SafeWriteFile(path, QByteArray(printer.CStr(), size), error, onFailure);
}

namespace {

// The folders the settings writer edits its copies in: in the temporary folder, named
// ".zorvik-ini-edit-<process id>-" and six letters or digits (ownfiles::OwnName::Kind::EditFolder), a
// name no operator gives a folder, so that the folder of a save killed while it edited (a whole copy
// of the file, passwords and all) is told apart from everything else there and from the folders of
// saves that run now in other processes.

// Removes an edit folder a killed save left in the open temporary folder, judged as every leftover is
// (ownfiles::OpenOwnEntry: a folder of this user, not a link), and in it only its regular files of this
// user; the folder itself goes when that leaves it empty. Nothing is followed. True when the folder
// was removed.
bool RemoveEditFolder(int temporary, const QByteArray& name)
{
    struct stat st;
    const int fd = ownfiles::OpenOwnEntry(temporary, name.toStdString(), &st, ownfiles::OpenFor::Folder);
    if (fd < 0)
        return false;
    DIR* list = ::fdopendir(fd);
    if (!list) {
        ::close(fd);
        return false;
    }
    std::vector<std::pair<std::string, struct stat>> files;
    while (const dirent* entry = ::readdir(list)) {
        struct stat file;
        const int own = ownfiles::OpenOwnEntry(fd, entry->d_name, &file);
        if (own < 0)
            continue;
        ::close(own);
        files.emplace_back(entry->d_name, file);
    }
    for (const auto& [file, judged] : files)
        ownfiles::RemoveOwnEntry(fd, file, judged);
    ::closedir(list);
    return ownfiles::RemoveOwnEntry(temporary, name.toStdString(), st);
}

// The edit folders that saves killed in other processes of this user left in the temporary folder:
// removed once per temporary folder and process, before the first edit there, each only when its
// process has ended (named in the log).
void RemoveKilledEditFolders(const QString& temporaryFolder)
{
    static std::mutex mutex;
    static std::set<QString> swept;
    std::lock_guard<std::mutex> lock(mutex);
    if (!swept.insert(temporaryFolder).second)
        return;
    const int folder =
        ::open(QFile::encodeName(temporaryFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const int listFd = ::dup(folder);
    DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(folder);
        return;
    }
    std::vector<QByteArray> killed;
    const ProcProcessProbe probe;
    while (const dirent* entry = ::readdir(list)) {
        const QByteArray name(entry->d_name);
        ownfiles::OwnName own;
        if (ownfiles::ParseOwnName(entry->d_name, &own) && own.kind == ownfiles::OwnName::Kind::EditFolder &&
            own.pid != 0 && own.pid != qint64(::getpid()) && !probe.IsAlive(own.pid))
            killed.push_back(name);
    }
    ::closedir(list);
    for (const QByteArray& name : killed) {
        if (RemoveEditFolder(folder, name))
            qInfo("removed %s/%s, the copy a killed settings save left", qPrintable(temporaryFolder),
                  name.constData());
        else
            qWarning("cannot remove %s/%s, the copy a killed settings save left", qPrintable(temporaryFolder),
                     name.constData());
    }
    ::close(folder);
}

// The settings writer edits a copy of content in its own folder in the temporary folder: the content
// it gives is then written like any other file (and kept when the disk is full), and no lock file of
// the settings writer is ever left beside the real file. path names the file in the error texts.
bool EditIniCopy(const QString& path, const QByteArray& content, const std::function<void(QSettings&)>& edit,
                 QByteArray* edited, QString* error)
{
    const QString temporaryFolder = QDir::tempPath();
    RemoveKilledEditFolders(temporaryFolder);
    QTemporaryDir scratch(temporaryFolder + QLatin1Char('/') + QLatin1String(ownfiles::kEditFolderMark) +
                          QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    if (!scratch.isValid())
        return Fail(error, QStringLiteral("%1: no temporary folder to edit it in").arg(path));
    const QString copy = scratch.filePath(QStringLiteral("edit.ini"));
    if (!WriteThroughTemporary(copy, content, error))
        return false;
    {
        QSettings settings(copy, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return Fail(error, QStringLiteral("%1 cannot be parsed; not replaced").arg(path));
        if (edit)
            edit(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return Fail(error, QStringLiteral("%1: its copy in %2 could not be written").arg(path, copy));
    }
    return ReadWhole(copy, edited, error);
}

} // namespace

bool NewIniContent(const QString& path, const std::function<void(QSettings&)>& fill, QByteArray* content,
                   QString* error)
{
    return EditIniCopy(path, QByteArray(), fill, content, error);
}

bool SafeWriteIni(const QString& path, const std::function<void(QSettings&)>& edit, QString* error,
                  WriteFailure onFailure)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("no path given"));
    // An export is written whole (NewIniContent, SafeWriteFile), never merged with a file at its name.
    if (onFailure == WriteFailure::Export)
        return Fail(error, QStringLiteral("%1: an export is not written as an edit").arg(path));
    UnwrittenFiles* unwritten = UnwrittenFiles::Instance();
    const UnwrittenFiles::PathLock lock = unwritten->LockPath(path);
    QByteArray content;
    // An earlier change that is still unwritten is the base of this one, whatever this write's mode,
    // so that no later write of the file drops it.
    const bool kept = unwritten->Content(path, &content);
    if (!kept) {
        if (ExistsButUnreadable(path))
            return Fail(error, QStringLiteral("%1 exists but cannot be read; not replaced").arg(path));
        if (!ReadWhole(path, &content, error))
            return false;
    }
    // Qt's INI reader decodes a serialised value trusting the lengths inside it (a damaged one asks for
    // gigabytes); such a file is left as it is rather than read.
    if (HoldsSerialisedVariant(content))
        return Fail(error,
                    QStringLiteral("%1 is damaged (it holds a serialised value); not replaced").arg(path));
    QByteArray edited;
    if (!EditIniCopy(path, content, edit, &edited, error))
        return false;
    if (onFailure == WriteFailure::Report && !kept)
        return WriteThroughTemporary(path, edited, error);
    // Written, it replaces what was kept; not written, it is kept in its place.
    return unwritten->WriteLocked(path, edited, error, RetryOf(onFailure));
}

QString WriteFailureReason(const QString& path, const QString& error)
{
    const QString prefix = path + QStringLiteral(": ");
    return error.startsWith(prefix) ? error.mid(prefix.size()) : error;
}
