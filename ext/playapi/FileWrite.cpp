#include "FileWrite.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace playapi {

std::string temporaryNameFor(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t len, std::string* error)
{
    const std::string tmp = temporaryNameFor(path);
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        *error = std::string("cannot create ") + tmp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(data, 1, len, f) == len;
    ok = (std::fflush(f) == 0) && ok;
    ok = (fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        *error = std::string("cannot write ") + tmp + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        *error = std::string("cannot rename to ") + path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace playapi
