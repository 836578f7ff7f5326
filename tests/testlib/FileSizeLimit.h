#pragma once
// Holds the process's file size limit at `bytes` while it lives, with SIGXFSZ ignored: a write past the
// limit then fails with EFBIG, as a write to a full disk fails, into a file of the test's own (a device
// such as /dev/full is an existing name, which the program's writers refuse to write through). The
// limit is process-wide, so writes on every thread meet it. Release() (or the destructor) puts back the
// limit and the signal's handler.
#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
            return;
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_held = setrlimit(RLIMIT_FSIZE, &small) == 0;
        if (!m_held)
            std::signal(SIGXFSZ, m_previous);
    }
    ~FileSizeLimit() { Release(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit was set.
    bool Held() const { return m_held; }
    void Release()
    {
        if (!m_held)
            return;
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previous);
        m_held = false;
    }

private:
    rlimit m_saved{};
    void (*m_previous)(int) = SIG_DFL;
    bool m_held = false;
};
