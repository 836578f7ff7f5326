#include "SafeFile.h"
#include "ConfigValue.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <vector>

#include "CInitLanguage.h"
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

// The paths whose save runs now in this process, so that one save never takes another's temporary
// file for a stale one. Several threads save (the data.xml saver, the stores on the GUI thread).
std::mutex g_savingMutex;
std::multiset<QString> g_saving;

// Marks a save of path as running while it lives; IsOnly tells whether no other save of the same
// path runs at the same time.
class SavingPath {
public:
    explicit SavingPath(const QString& path) : m_path(QFileInfo(path).absoluteFilePath())
    {
        std::lock_guard<std::mutex> lock(g_savingMutex);
        m_only = g_saving.count(m_path) == 0;
        g_saving.insert(m_path);
    }
    ~SavingPath()
    {
        std::lock_guard<std::mutex> lock(g_savingMutex);
        g_saving.erase(g_saving.find(m_path));
    }
    SavingPath(const SavingPath&) = delete;
    SavingPath& operator=(const SavingPath&) = delete;
    bool IsOnly() const { return m_only; }

private:
    QString m_path;
    bool m_only = false;
};

std::mutex g_faultMutex;
std::function<int(const QString&)> g_fault;

// The error number a test's fault hook gives the write of path; 0 without a fault.
int InjectedFault(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    return g_fault ? g_fault(path) : 0;
}

// Writes all of data to the file descriptor; errno is kept from the failed write.
bool WriteAll(int fd, const QByteArray& data)
{
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The mark in the name of a save's temporary file: ".<target's name>.zorvik-save-" and six random
// letters or digits, a name no operator gives a file, so that the leftovers of killed saves are told
// apart from the operator's own copies beside the target ("Config.ini.backup", "data.xml.2024v1").
constexpr char kSaveMark[] = ".zorvik-save-";
constexpr int kRandomLetters = 6;
constexpr int kNameMax = 255; // NAME_MAX of the file systems the program writes on

// The temporary name's part before its random letters: a dot, the target's name (cut at a whole
// character where the whole would not fit in a name) and the mark.
QByteArray TemporaryPrefix(const QByteArray& name)
{
    const int room = kNameMax - 1 - int(sizeof kSaveMark - 1) - kRandomLetters;
    QByteArray kept = name;
    if (kept.size() > room) {
        int cut = room;
        while (cut > 0 && (uchar(kept.at(cut)) & 0xC0) == 0x80) // a UTF-8 continuation byte
            --cut;
        kept.truncate(cut);
    }
    return '.' + kept + kSaveMark;
}

QByteArray RandomLetters()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray letters;
    for (int i = 0; i < kRandomLetters; ++i)
        letters += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return letters;
}

// Whether the name is a temporary file a save of the target (its prefix) makes.
bool IsOwnTemporaryName(const QByteArray& entry, const QByteArray& prefix)
{
    if (entry.size() != prefix.size() + kRandomLetters || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry.at(i);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A save that was killed leaves its temporary file behind, and every later save would leave it
// there; the next save of the same file removes it (a plain file of this user with the save's mark in
// its name; no link is followed), unless another save of that file runs now. Nothing else in the folder
// is touched.
void RemoveStaleTemporaries(int folder, const QByteArray& name, const QString& path, const SavingPath& saving)
{
    if (!saving.IsOnly())
        return;
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    const QByteArray prefix = TemporaryPrefix(name);
    std::vector<QByteArray> stale;
    while (const dirent* entry = ::readdir(list)) {
        const QByteArray entryName(entry->d_name);
        struct stat st;
        if (IsOwnTemporaryName(entryName, prefix) &&
            ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            stale.push_back(entryName);
    }
    ::closedir(list);
    for (const QByteArray& entryName : stale) {
        if (::unlinkat(folder, entryName.constData(), 0) != 0 && errno != ENOENT)
            qWarning("%s: cannot remove the stale temporary file %s", qPrintable(path),
                     entryName.constData());
    }
}

// An open folder, closed with the object.
class FolderFd {
public:
    explicit FolderFd(int fd) : m_fd(fd) {}
    ~FolderFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderFd(const FolderFd&) = delete;
    FolderFd& operator=(const FolderFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Makes the temporary file of a save in the open folder: new, made by this call alone (never an
// existing file or a link), readable and writable by the owner only. -1 with errno on failure.
int MakeTemporary(int folder, const QByteArray& name, QByteArray* made)
{
    const QByteArray prefix = TemporaryPrefix(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *made = prefix + RandomLetters();
        const int fd = ::openat(folder, made->constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The write itself: a new temporary file made in the target's folder and renamed over the target's
// name within that folder, nothing kept. A store (guarded false) is written where its name leads: a
// final link is followed to the file it names, as the program's stores may be links to files
// elsewhere. An export (guarded true) is written where the caller judged it: its folder is opened once
// and refused when it is one of the program's folders or lies in one (judged on what was opened), the
// name in it is refused when it holds something other than a regular file or a link, and a link there
// is replaced by the file, never followed.
bool WriteThroughTemporary(const QString& path, const QByteArray& data, QString* error, bool guarded = false)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("no path given"));
    const SavingPath saving(path);
    QString refusal;
    if (guarded && IsProtectedTarget(path, &refusal))
        return Fail(error, refusal);
    const QByteArray target =
        QFile::encodeName(guarded ? QFileInfo(path).absoluteFilePath() : WriteTargetPath(path));
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folderName = slash <= 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return Fail(error, QStringLiteral("%1: %2").arg(path, SystemReason(EISDIR)));
    const FolderFd folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        return Fail(error, QStringLiteral("%1: %2").arg(path, SystemReason(errno)));
    if (guarded) {
        if (IsInProgramFolder(folder.Get(), &refusal))
            return Fail(error, refusal);
        struct stat st;
        if (::fstatat(folder.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return Fail(error, Translate(kNotAFileTargetKey).arg(QDir::toNativeSeparators(path)));
    }
    RemoveStaleTemporaries(folder.Get(), name, path, saving);
    QByteArray temporary;
    const int fd = MakeTemporary(folder.Get(), name, &temporary);
    if (fd < 0)
        return Fail(error, QStringLiteral("%1: %2").arg(path, SystemReason(errno)));
    // Any failure from here on removes the temporary file; the target stays as it was.
    const auto failWith = [&](int why, bool open) {
        if (open)
            ::close(fd);
        ::unlinkat(folder.Get(), temporary.constData(), 0);
        return Fail(error, QStringLiteral("%1: %2").arg(path, SystemReason(why)));
    };
    // Readable by the owner only (whatever the umask made of the mode): the stores hold device
    // passwords and the users' rights, an export the device list's passwords.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return failWith(errno, true);
    if (const int fault = InjectedFault(path))
        return failWith(fault, true);
    if (!WriteAll(fd, data))
        return failWith(errno, true);
    if (::fsync(fd) != 0 && errno != EINVAL)
        return failWith(errno, true);
    if (::close(fd) != 0)
        return failWith(errno, false);
    if (::renameat(folder.Get(), temporary.constData(), folder.Get(), name.constData()) != 0)
        return failWith(errno, false);
    return true;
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

// The settings writer edits a copy of content in the temporary folder: the content it gives is then
// written like any other file (and kept when the disk is full), and no lock file of the settings
// writer is ever left beside the real file. path names the file in the error texts.
bool EditIniCopy(const QString& path, const QByteArray& content, const std::function<void(QSettings&)>& edit,
                 QByteArray* edited, QString* error)
{
    QTemporaryDir scratch;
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
    UnwrittenFiles* unwritten = UnwrittenFiles::Instance();
    const UnwrittenFiles::PathLock lock = unwritten->LockPath(path);
    QByteArray content;
    // An earlier change that is still unwritten is the base of this one, whatever this write's mode,
    // so that no later write of the file drops it.
    const bool kept = onFailure != WriteFailure::Export && unwritten->Content(path, &content);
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
    if (onFailure == WriteFailure::Export)
        return WriteThroughTemporary(path, edited, error, true);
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

void SetWriteFaultForTests(std::function<int(const QString& path)> fault)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_fault = std::move(fault);
}
