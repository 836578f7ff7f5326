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

} // namespace

std::string NewPartialPath(const std::string& finalPath)
{
    static std::atomic<unsigned> serial{0};
    return Hidden(finalPath, kPartialMark, Pid() + "-" + std::to_string(serial++));
}

std::string DownloadPartialPath(const std::string& finalPath)
{
    return Hidden(finalPath, kPartialMark, Pid());
}

std::string DownloadSourcePath(const std::string& finalPath)
{
    return Hidden(finalPath, kSourceMark, Pid());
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

bool ParseOwnName(const std::string& name, OwnName* out)
{
    if (name.size() < 2 || name[0] != '.')
        return false;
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
        // A download's source has no serial number, a recording's reserve always one.
        if ((own.kind == OwnName::Kind::Source && own.numbered) ||
            (own.kind == OwnName::Kind::Reserve && !own.numbered))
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
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCameraFileMode);
}

int OpenOwnFile(const std::string& path, struct stat* st)
{
    // O_NONBLOCK: a fifo planted at the name must not hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

bool RemoveOwnFile(const std::string& path, const struct stat& st)
{
    struct stat now;
    if (::lstat(path.c_str(), &now) != 0)
        return false;
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        errno = ESTALE;
        return false;
    }
    return ::unlink(path.c_str()) == 0;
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

int NewPartialFile(const std::string& finalPath, std::string* partial)
{
    for (int n = 0; n < kMaxNumberedNames; ++n) {
        const std::string path = NewPartialPath(finalPath);
        const int fd = CreateNewFile(path);
        if (fd >= 0) {
            *partial = path;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace ownfiles
