#include "CrashReport.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OwnFiles.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kMaxPathBytes = 4096;
constexpr int kMaxFrames = 64;
// How many names the report tries while it is written.
constexpr long kMaxReportAttempts = 100;
// Room for the handler, backtrace() and the formatting, with margin for a deep overflow.
constexpr size_t kAltStackBytes = 64 * 1024;

char g_path[kMaxPathBytes] = "Test.dmp";
alignas(16) char g_altStack[kAltStackBytes];

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Formatting without the C library's printf family, which is not async-signal-safe.
void PutText(int fd, const char* text)
{
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t n = write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// The decimal digits of value written at out (no terminating zero); the end of what was written.
char* PutDecimalAt(char* out, long value)
{
    char buf[24];
    char* p = buf + sizeof buf;
    const bool negative = value < 0;
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        *--p = '-';
    const size_t n = static_cast<size_t>(buf + sizeof buf - p);
    memcpy(out, p, n);
    return out + n;
}

void PutDecimal(int fd, long value)
{
    char buf[24];
    *PutDecimalAt(buf, value) = 0;
    PutText(fd, buf);
}

void PutHex(int fd, uintptr_t value)
{
    char buf[2 + 2 * sizeof(uintptr_t) + 1];
    char* p = buf + sizeof buf;
    *--p = 0;
    do {
        *--p = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value);
    *--p = 'x';
    *--p = '0';
    PutText(fd, p);
}

void CopyFile(int out, const char* path)
{
    const int in = open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char buf[4096];
    ssize_t n;
    while ((n = read(in, buf, sizeof buf)) > 0) {
        ssize_t off = 0;
        while (off < n) {
            const ssize_t w = write(out, buf + off, static_cast<size_t>(n - off));
            if (w <= 0) {
                close(in);
                return;
            }
            off += w;
        }
    }
    close(in);
}

void OnFatalSignal(int sig, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    WriteCrashDump(g_path, sig, info ? info->si_addr : nullptr);
    errno = savedErrno;
    // SA_RESETHAND has put back the default action: end the process as the signal would have.
    raise(sig);
}

} // namespace

bool WriteCrashDump(const char* path, int sig, const void* faultAddress)
{
    // The report is written to a file made new beside path ("." the name, the partial mark, the process
    // id and a try number: a name no operator gives a file, of the form ownfiles::NewPartialPath makes,
    // so that the start-up recovery removes one that a crash inside the handler, or a failed rename,
    // leaves) and then renamed onto path. The file is made
    // with O_EXCL | O_NOFOLLOW, so nothing standing at a name, a link among them, is ever written
    // through; the rename replaces what stands at path itself (a link, not what it names).
    char temporary[kMaxPathBytes + 64];
    size_t folderBytes = 0;
    const size_t pathBytes = strlen(path);
    if (pathBytes == 0 || pathBytes >= kMaxPathBytes)
        return false;
    for (size_t i = 0; i < pathBytes; ++i)
        if (path[i] == '/')
            folderBytes = i + 1;
    int fd = -1;
    for (long attempt = 0; attempt < kMaxReportAttempts && fd < 0; ++attempt) {
        char* p = temporary;
        memcpy(p, path, folderBytes);
        p += folderBytes;
        *p++ = '.';
        memcpy(p, path + folderBytes, pathBytes - folderBytes);
        p += pathBytes - folderBytes;
        memcpy(p, ownfiles::kPartialMark, sizeof ownfiles::kPartialMark - 1);
        p += sizeof ownfiles::kPartialMark - 1;
        p = PutDecimalAt(p, static_cast<long>(getpid()));
        *p++ = '-';
        p = PutDecimalAt(p, attempt);
        *p = 0;
        fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    PutText(fd, "Zorvik crash report\nSignal: ");
    PutDecimal(fd, sig);
    PutText(fd, " (");
    PutText(fd, SignalName(sig));
    PutText(fd, ")\nAddress: ");
    PutHex(fd, reinterpret_cast<uintptr_t>(faultAddress));
    PutText(fd, "\nProcess: ");
    PutDecimal(fd, static_cast<long>(getpid()));
    PutText(fd, "\n\nBacktrace:\n");
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    PutText(fd, "\nMaps:\n");
    CopyFile(fd, "/proc/self/maps");
    fsync(fd);
    close(fd);
    if (rename(temporary, path) != 0) {
        // path cannot take the report (a folder, another user's file in a sticky folder): the file
        // made above, which no one else can have made at its name, goes.
        unlink(temporary);
        return false;
    }
    return true;
}

const char* CrashReportPath()
{
    return g_path;
}

void InstallCrashHandler(const char* path)
{
    if (path) {
        strncpy(g_path, path, sizeof g_path - 1);
        g_path[sizeof g_path - 1] = 0;
    }
    // backtrace() loads its unwinder on first use, which allocates: do that now, not in the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals)
        sigaction(sig, &action, nullptr);
}
