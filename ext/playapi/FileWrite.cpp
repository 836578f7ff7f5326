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
    const int fd = ownfiles::NewPartialFile(path, &tmp);
    if (fd < 0)
        return failWith(errno, "cannot create a file beside " + path, error);
    // Judged now: only this very file is removed should a later step fail.
    struct stat made;
    const bool judged = ::fstat(fd, &made) == 0;
    const auto fail = [&](int why, const std::string& what) {
        ::close(fd);
        if (judged)
            ownfiles::RemoveOwnFile(tmp, made);
        return failWith(why, what, error);
    };
    if (!judged)
        return fail(errno, "cannot write " + tmp);
    // The first step that fails gives the reason (a full disk fails the write or the sync).
    for (size_t done = 0; done < len;) {
        const ssize_t n = ::write(fd, data + done, len - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO, "cannot write " + tmp);
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL)
        return fail(errno, "cannot write " + tmp);
    // Put in place from the descriptor: only the file written here can take the name, whatever
    // another user of the folder put at its hidden name meanwhile.
    std::string kept;
    const int why = ownfiles::PlaceOwnFile(fd, made, tmp, path, &kept, ownfiles::PlaceAt::WantedOnly);
    if (why != 0)
        return fail(why, why == EEXIST ? path + " exists" : "cannot give " + tmp + " the name " + path);
    ::close(fd); // written and synced already: the file stands whole at its name
    return true;
}

} // namespace playapi
