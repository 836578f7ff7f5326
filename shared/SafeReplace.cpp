#include "SafeReplace.h"
#include "OwnFiles.h"
#include "WritePath.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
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

// The name of a save's temporary file (ownfiles::OwnName::Kind::Save): ".<target's name>.zorvik-save-"
// and six random letters or digits, a name no operator gives a file, so that the leftovers of killed
// saves are told apart from the operator's own copies beside the target ("Config.ini.backup",
// "data.xml.2024v1").
constexpr int kNameMax = 255; // NAME_MAX of the file systems the program writes on

// The target's name as the temporary name carries it: cut at a whole character where the whole
// temporary name would not fit in a name.
QByteArray NameInTemporary(const QByteArray& name)
{
    const int room = kNameMax - 1 - int(sizeof ownfiles::kSaveMark - 1) - ownfiles::kSaveLetters;
    QByteArray kept = name;
    if (kept.size() > room) {
        int cut = room;
        while (cut > 0 && (uchar(kept.at(cut)) & 0xC0) == 0x80) // a UTF-8 continuation byte
            --cut;
        kept.truncate(cut);
    }
    return kept;
}

QByteArray RandomLetters()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray letters;
    for (int i = 0; i < ownfiles::kSaveLetters; ++i)
        letters += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return letters;
}

// A save that was killed leaves its temporary file behind, and every later save would leave it
// there; the next save of the same file removes it (the program's one parser of its hidden names and
// its one judgement of a leftover: a regular file of this user, judged on the opened file, no link
// followed, removed while the name still holds it), unless another save of that file runs now.
// Nothing else in the folder is touched.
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
    const std::string target = NameInTemporary(name).toStdString();
    std::vector<std::pair<std::string, struct stat>> stale;
    while (const dirent* entry = ::readdir(list)) {
        ownfiles::OwnName own;
        if (!ownfiles::ParseOwnName(entry->d_name, &own) || own.kind != ownfiles::OwnName::Kind::Save ||
            own.finalName != target)
            continue;
        struct stat st;
        const int fd = ownfiles::OpenOwnEntry(folder, entry->d_name, &st);
        if (fd < 0)
            continue;
        ::close(fd);
        stale.emplace_back(entry->d_name, st);
    }
    ::closedir(list);
    for (const auto& [entryName, st] : stale) {
        if (!ownfiles::RemoveOwnEntry(folder, entryName, st) && errno != ENOENT)
            qWarning("%s: cannot remove the stale temporary file %s", qPrintable(path), entryName.c_str());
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
    const QByteArray prefix = '.' + NameInTemporary(name) + ownfiles::kSaveMark;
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

} // namespace

bool SafeReplaceFile(const QString& path, const QByteArray& data, QString* error, const FolderCheck& check)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("no path given"));
    const SavingPath saving(path);
    const QByteArray target = QFile::encodeName(WriteTargetPath(path));
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folderName = slash <= 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return Fail(error, QStringLiteral("%1: %2").arg(path, SystemReason(EISDIR)));
    const FolderFd folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        return Fail(error, QStringLiteral("%1: %2").arg(path, SystemReason(errno)));
    QString refusal;
    if (check && check(folder.Get(), name, &refusal))
        return Fail(error, refusal);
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
    // Readable by the owner only, whatever the umask made of the mode.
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

void SetWriteFaultForTests(std::function<int(const QString& path)> fault)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_fault = std::move(fault);
}
