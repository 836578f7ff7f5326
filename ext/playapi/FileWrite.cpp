#include "FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OwnFiles.h"

namespace playapi {

FILE* createPartialFile(const std::string& finalPath, std::string* partial)
{
    const int fd = ownfiles::NewPartialFile(finalPath, partial);
    if (fd < 0)
        return nullptr;
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const int why = errno;
        struct stat made;
        const bool judged = ::fstat(fd, &made) == 0;
        ::close(fd);
        if (judged)
            ownfiles::RemoveOwnFile(*partial, made);
        errno = why;
    }
    return f;
}

namespace {
// Fails with the system's error number of the step that failed, which is also left in errno.
bool failWith(int why, const std::string& what, std::string* error)
{
    *error = what + ": " + std::strerror(why);
    errno = why;
    return false;
}
} // namespace

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t len, std::string* error)
{
    std::string tmp;
    FILE* f = createPartialFile(path, &tmp);
    if (!f)
        return failWith(errno, "cannot create a file beside " + path, error);
    // Judged now: only this very file is removed should a later step fail.
    struct stat made;
    const bool judged = ::fstat(fileno(f), &made) == 0;
    const auto discard = [&] {
        if (judged)
            ownfiles::RemoveOwnFile(tmp, made);
    };
    // The first step that fails gives the reason (a full disk fails the write or the flush).
    int why = 0;
    if (std::fwrite(data, 1, len, f) != len)
        why = errno;
    if (std::fflush(f) != 0 && why == 0)
        why = errno;
    if (fsync(fileno(f)) != 0 && why == 0 && errno != EINVAL)
        why = errno;
    if (std::fclose(f) != 0 && why == 0)
        why = errno;
    if (why != 0) {
        discard();
        return failWith(why, "cannot write " + tmp, error);
    }
    why = ownfiles::MoveWithoutReplacing(tmp, path);
    if (why != 0) {
        discard();
        return failWith(why, why == EEXIST ? path + " exists" : "cannot rename to " + path, error);
    }
    return true;
}

} // namespace playapi
