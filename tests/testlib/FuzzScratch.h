#pragma once
// A folder of one fuzz process for the files its inputs become (the readers under test open paths, the
// writers make files). Made on first use in memory (/dev/shm) where the system has it, else under the
// temporary folder, so an input's files never wait for a disk; removed when the process exits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

inline const std::string& fuzzScratchDir()
{
    // Never destroyed: the exit handler that removes the folder may run after static destructors.
    static const std::string& dir = *[] {
        std::error_code ec;
        const std::filesystem::path memory("/dev/shm");
        const std::filesystem::path base =
            std::filesystem::is_directory(memory, ec) && access("/dev/shm", W_OK) == 0
                ? memory
                : std::filesystem::temp_directory_path();
        auto* t = new std::string((base / "zorvik-fuzz-XXXXXX").string());
        if (!mkdtemp(t->data()))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(fuzzScratchDir(), ec);
        });
        return t;
    }();
    return dir;
}

// The path of a file called name in the scratch folder.
inline std::string fuzzScratchPath(const char* name)
{
    return fuzzScratchDir() + "/" + name;
}

// Writes the bytes as the whole file; aborts when it cannot (a full disk is no finding of the target).
inline void writeFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    ::unlink(path.c_str()); // a new file rather than the last one cut to nothing, which waits for a disk
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        std::abort();
}

// Writes the bytes as the whole file with a new modification time each call: Qt's INI reader keeps
// the files it parsed and reads one again only when its time or size changed.
inline void writeFuzzFileAnew(const std::string& path, const uint8_t* data, size_t size)
{
    static time_t tick = 1'000'000'000;
    writeFuzzFile(path, data, size);
    ++tick;
    const timespec times[2] = {{tick, 0}, {tick, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        std::abort();
}
