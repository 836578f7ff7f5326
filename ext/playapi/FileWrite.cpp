#include "FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "OwnFiles.h"

namespace playapi {

std::string temporaryNameFor(const std::string& path)
{
    return ownfiles::NewPartialPath(path);
}

FILE* createNewFile(const std::string& path)
{
    const int fd = ownfiles::CreateNewFile(path);
    if (fd < 0)
        return nullptr;
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const int why = errno;
        ::close(fd);
        ::unlink(path.c_str());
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
    const std::string tmp = temporaryNameFor(path);
    FILE* f = createNewFile(tmp);
    if (!f)
        return failWith(errno, "cannot create " + tmp, error);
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
        std::remove(tmp.c_str());
        return failWith(why, "cannot write " + tmp, error);
    }
    why = ownfiles::MoveWithoutReplacing(tmp, path);
    if (why != 0) {
        std::remove(tmp.c_str());
        return failWith(why, why == EEXIST ? path + " exists" : "cannot rename to " + path, error);
    }
    return true;
}

} // namespace playapi
