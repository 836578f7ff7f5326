// Loaded into a program under test with LD_PRELOAD: flock() on a file whose path ends with the text of
// ZORVIK_FLOCK_FAILS (read at each call) fails with ENOLCK, as on a network share without its lock
// service; every other call, and every call while the variable is unset or empty, is the system's.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

// Tells a test that the shim is loaded (looked up with dlsym).
int zorvik_flock_shim_loaded = 1;

int flock(int fd, int operation)
{
    static int (*real_flock)(int, int);
    if (!real_flock)
        real_flock = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
    const char* ending = getenv("ZORVIK_FLOCK_FAILS");
    if (ending && *ending) {
        char link[64];
        char target[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, target, sizeof target - 1);
        const size_t length = strlen(ending);
        if (n > 0 && (size_t)n >= length && memcmp(target + n - length, ending, length) == 0) {
            errno = ENOLCK;
            return -1;
        }
    }
    if (!real_flock) {
        errno = ENOSYS;
        return -1;
    }
    return real_flock(fd, operation);
}
