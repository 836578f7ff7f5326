#include "OwnFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ownfiles {

namespace {

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Name(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Pid()
{
    return std::to_string(static_cast<long long>(::getpid()));
}

std::string Hidden(const std::string& finalPath, const char* mark, const std::string& tail)
{
    return Folder(finalPath) + "." + Name(finalPath) + mark + tail;
}

// A run of 1 to 10 digits from at to the end or to stop; its value in *value, where it ends in *end.
bool Digits(const std::string& s, size_t at, int64_t* value, size_t* end)
{
    size_t i = at;
    int64_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - at < 10)
        v = v * 10 + (s[i++] - '0');
    if (i == at)
        return false;
    *value = v;
    *end = i;
    return true;
}

// The process id and a serial number of this process, new on every call.
std::string PidAndSerial()
{
    static std::atomic<unsigned> serial{0};
    return Pid() + "-" + std::to_string(serial++);
}

} // namespace

std::string NewPartialPath(const std::string& finalPath)
{
    return Hidden(finalPath, kPartialMark, PidAndSerial());
}

std::string NewDownloadPath(const std::string& finalPath)
{
    return Hidden(finalPath, kSourceMark, PidAndSerial());
}

std::string ReservePathFor(const std::string& partialPath)
{
    OwnName own;
    if (ParseOwnName(Name(partialPath), &own) && own.kind == OwnName::Kind::Partial) {
        const std::string name = Name(partialPath);
        const size_t mark = name.rfind(kPartialMark);
        return Folder(partialPath) + name.substr(0, mark) + kReserveMark +
               name.substr(mark + sizeof kPartialMark - 1);
    }
    return Hidden(partialPath, kReserveMark, Pid());
}

bool IsRandomLetters(const std::string& text)
{
    if (text.size() != size_t(kSaveLetters))
        return false;
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool ParseOwnName(const std::string& name, OwnName* out)
{
    if (name.size() < 2 || name[0] != '.')
        return false;
    // A settings edit's folder: ".zorvik-ini-edit-<pid>-XXXXXX".
    const size_t editMark = sizeof kEditFolderMark - 1;
    if (name.compare(0, editMark, kEditFolderMark) == 0) {
        OwnName own;
        own.kind = OwnName::Kind::EditFolder;
        size_t end = 0;
        if (!Digits(name, editMark, &own.pid, &end) || end >= name.size() || name[end] != '-' ||
            !IsRandomLetters(name.substr(end + 1)))
            return false;
        *out = own;
        return true;
    }
    // A save's temporary file: ".<name>.zorvik-save-XXXXXX".
    const size_t save = name.rfind(kSaveMark);
    if (save != std::string::npos && save >= 2 && IsRandomLetters(name.substr(save + sizeof kSaveMark - 1))) {
        OwnName own;
        own.kind = OwnName::Kind::Save;
        own.finalName = name.substr(1, save - 1);
        if (own.finalName == "." || own.finalName == "..")
            return false;
        *out = own;
        return true;
    }
    struct Form {
        const char* mark;
        OwnName::Kind kind;
    };
    static const Form forms[] = {{kPartialMark, OwnName::Kind::Partial},
                                 {kSourceMark, OwnName::Kind::Source},
                                 {kReserveMark, OwnName::Kind::Reserve}};
    for (const Form& form : forms) {
        const size_t mark = name.rfind(form.mark);
        if (mark == std::string::npos || mark < 2)
            continue;
        OwnName own;
        own.kind = form.kind;
        own.finalName = name.substr(1, mark - 1);
        size_t end = 0;
        if (!Digits(name, mark + std::strlen(form.mark), &own.pid, &end))
            continue;
        if (end < name.size()) {
            int64_t serial = 0;
            if (name[end] != '-' || !Digits(name, end + 1, &serial, &end) || end != name.size())
                continue;
            own.numbered = true;
        }
        // A recording's reserve always has a serial number.
        if (own.kind == OwnName::Kind::Reserve && !own.numbered)
            continue;
        if (own.finalName.find('/') != std::string::npos || own.finalName == "." || own.finalName == "..")
            continue;
        *out = own;
        return true;
    }
    return false;
}

int CreateNewFile(const std::string& path)
{
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCameraFileMode);
}

int OpenOwnFileToAppend(const std::string& path, mode_t mode)
{
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

namespace {

// Each thread's own: a test's swap never reaches another thread's work.
thread_local std::function<void(const std::string&)> t_judgedHook;

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void CallJudgedHook(const std::string& name)
{
    if (t_judgedHook) {
        // A copy: the hook may remove itself.
        const std::function<void(const std::string&)> hook = t_judgedHook;
        hook(name);
    }
}

} // namespace

void SetJudgedHookForTests(std::function<void(const std::string& name)> hook)
{
    t_judgedHook = std::move(hook);
}

int OpenOwnEntry(int folder, const std::string& name, struct stat* st, OpenFor how)
{
    // O_NONBLOCK: a fifo planted at the name must not hold the open.
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    flags |= how == OpenFor::Writing ? O_RDWR : O_RDONLY;
    if (how == OpenFor::Folder)
        flags |= O_DIRECTORY;
    const int fd = ::openat(folder, name.c_str(), flags);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0 || !(how == OpenFor::Folder ? S_ISDIR(st->st_mode) : S_ISREG(st->st_mode)) ||
        st->st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    CallJudgedHook(name);
    return fd;
}

int OpenOwnFile(const std::string& path, struct stat* st, OpenFor how)
{
    return OpenOwnEntry(AT_FDCWD, path, st, how);
}

FileId IdOf(int fd, const struct stat& st)
{
    FileId id;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        id.bornNs = int64_t(sx.stx_btime.tv_sec) * 1000000000 + int64_t(sx.stx_btime.tv_nsec);
    return id;
}

int OpenKnownFile(const std::string& path, const FileId& id, struct stat* st, OpenFor how)
{
    if (!id.Known()) {
        errno = ENODATA;
        return -1;
    }
    const auto sameInode = [&id](const struct stat& s) {
        return uint64_t(s.st_dev) == id.device && uint64_t(s.st_ino) == id.inode;
    };
    // A look first, so that another's file (one this user may not open, a fifo) is never opened.
    struct stat look;
    if (::lstat(path.c_str(), &look) != 0)
        return -1;
    if (!sameInode(look)) {
        errno = ESTALE;
        return -1;
    }
    const int fd = OpenOwnFile(path, st, how);
    if (fd < 0) {
        if (errno == ELOOP || errno == EPERM)
            errno = ESTALE; // swapped between the look and the open
        return -1;
    }
    const int64_t born = id.bornNs != 0 ? IdOf(fd, *st).bornNs : 0;
    if (!sameInode(*st) || (born != 0 && born != id.bornNs)) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

bool RemoveOwnEntry(int folder, const std::string& name, const struct stat& st)
{
    struct stat now;
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!SameFile(now, st)) {
        errno = ESTALE;
        return false;
    }
    return ::unlinkat(folder, name.c_str(), S_ISDIR(now.st_mode) ? AT_REMOVEDIR : 0) == 0;
}

bool RemoveOwnFile(const std::string& path, const struct stat& st)
{
    return RemoveOwnEntry(AT_FDCWD, path, st);
}

namespace {

// After the file open as fd (judged as st) got the name `made`: its hidden name `from` goes while it
// still holds the file. Where it cannot go and the file has a name besides `made` (the hidden name,
// moved or put back by another user, or anywhere else), `made` goes again, so that what the program
// made never stands under two names: the error then, and the file stays where it stands (the next
// start puts a hidden name of an ended process in place).
int DropHiddenName(int fd, const struct stat& st, const std::string& from, const std::string& made,
                   std::string* kept)
{
    CallJudgedHook(from);
    if (RemoveOwnFile(from, st)) {
        *kept = made;
        return 0;
    }
    const int why = errno;
    struct stat now;
    if (::fstat(fd, &now) == 0 && now.st_nlink == 1) {
        // The hidden name was removed or replaced by another: `made` is the file's only name.
        *kept = made;
        return 0;
    }
    RemoveOwnFile(made, st);
    return why != 0 ? why : ESTALE;
}

} // namespace

int PlaceOwnFile(int fd, const struct stat& st, const std::string& from, const std::string& wanted,
                 std::string* kept, PlaceAt at)
{
    kept->clear();
    CallJudgedHook(from);
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    int error = EEXIST;
    // A name taken between the look and the link is looked for again: each try that loses means a
    // file was made there meanwhile.
    for (int attempt = 0; attempt < kMaxNumberedNames && error == EEXIST; ++attempt) {
        const std::string target = at == PlaceAt::WantedOnly ? wanted : FirstFreeName(wanted);
        if (target.empty())
            return EEXIST;
        if (::linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return DropHiddenName(fd, st, from, target, kept);
        error = errno;
        if (at == PlaceAt::WantedOnly)
            break;
    }
    if (error == EEXIST)
        return EEXIST;
    // The opened file cannot be linked: renamed by its name, looked at before and after.
    struct stat now;
    if (::lstat(from.c_str(), &now) != 0)
        return errno;
    if (!SameFile(now, st))
        return ESTALE;
    if (at == PlaceAt::WantedOnly) {
        error = MoveWithoutReplacing(from, wanted);
        if (error == 0)
            *kept = wanted;
    } else {
        error = MoveToFreeName(from, wanted, kept);
    }
    if (error != 0)
        return error;
    if (::lstat(kept->c_str(), &now) == 0 && SameFile(now, st))
        return 0;
    // Another name was put at `from` between the look and the rename: it goes back where it stood.
    MoveWithoutReplacing(*kept, from);
    kept->clear();
    return ESTALE;
}

std::string NumberedName(const std::string& name, int n)
{
    if (n == 0)
        return name;
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string base = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    return base + "_" + std::to_string(n) + extension;
}

int MoveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link is made only where no name stands.
    if (::link(from.c_str(), to.c_str()) == 0)
        return ::unlink(from.c_str()) == 0 ? 0 : errno;
    if (errno == EEXIST)
        return EEXIST;
    // Nor hard links (a FAT disk): a file made between the check and the rename is the only one that
    // can be lost.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int TakeFreeName(const std::string& wanted, const std::function<int(const std::string& path)>& take,
                 std::string* taken, int first)
{
    const std::string folder = Folder(wanted);
    const std::string name = Name(wanted);
    int error = EEXIST;
    for (int n = std::max(first, 0); n < kMaxNumberedNames && error == EEXIST; ++n) {
        const std::string target = folder + NumberedName(name, n);
        error = take(target);
        if (error == 0)
            *taken = target;
    }
    return error;
}

int MoveToFreeName(const std::string& from, const std::string& wanted, std::string* kept)
{
    return TakeFreeName(
        wanted, [&from](const std::string& target) { return MoveWithoutReplacing(from, target); }, kept);
}

std::string FirstFreeName(const std::string& wanted, int first, int* number)
{
    std::string free;
    int tried = 0;
    const auto unused = [&tried](const std::string& target) {
        ++tried;
        struct stat st;
        if (::lstat(target.c_str(), &st) == 0)
            return EEXIST;
        return errno == ENOENT ? 0 : errno;
    };
    if (TakeFreeName(wanted, unused, &free, first) != 0)
        return std::string();
    if (number)
        *number = std::max(first, 0) + tried - 1;
    return free;
}

int NewHiddenFile(const std::string& finalPath, HiddenKind kind, std::string* made)
{
    for (int n = 0; n < kMaxNumberedNames; ++n) {
        const std::string path =
            kind == HiddenKind::Download ? NewDownloadPath(finalPath) : NewPartialPath(finalPath);
        const int fd = CreateNewFile(path);
        if (fd >= 0) {
            *made = path;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

int NewPartialFile(const std::string& finalPath, std::string* partial)
{
    return NewHiddenFile(finalPath, HiddenKind::Partial, partial);
}

} // namespace ownfiles
