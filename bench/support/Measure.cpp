/*
 * Reads the kernel's clocks and the /proc files to give CPU, wall time and memory figures for this
 * process and for other processes, keeps spinning child processes alive for as long as a BusyCores
 * object exists, and reduces repeated measurements to percentiles and median-with-range spreads.
 * When a /proc file cannot be opened or parsed, the readers return 0 or -1 instead of failing. The
 * statistics functions take their vectors by value and sort that copy, so the caller's order is
 * left as it was.
 */
#include "Measure.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

std::string LoadAverage()
{
    double load[3] = {0, 0, 0};
    // getloadavg returns how many samples it filled; anything short of all three counts as
    // unreadable.
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

namespace {
double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    // The nanoseconds are scaled to a fraction, so { 2, 500000000 } reads as 2.5 s.
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
} // namespace

double cpuSeconds()
{
    return seconds(CLOCK_PROCESS_CPUTIME_ID);
}

double threadCpuSeconds()
{
    return seconds(CLOCK_THREAD_CPUTIME_ID);
}

double wallSeconds()
{
    return seconds(CLOCK_MONOTONIC);
}

BusyCores::BusyCores(int processes)
{
    for (int i = 0; i < processes; ++i) {
        // A failed fork returns -1 and is neither stored nor counted, so count() can come out
        // below the number asked for.
        const pid_t pid = fork();
        if (pid == 0) {
            // The child asks to be killed when its parent dies, so no spinner outlives a crashed
            // benchmark. It then spins forever and never returns into the caller's code.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0)
            m_pids.push_back(pid);
    }
}

BusyCores::~BusyCores()
{
    // Every child is killed before any is waited for, so they die together. The waits then reap
    // them, leaving no zombies.
    for (int pid : m_pids)
        kill(pid, SIGKILL);
    for (int pid : m_pids)
        waitpid(pid, nullptr, 0);
}

double residentMegabytes()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    // The second field of statm is the resident size in pages. For example, 25600 pages of 4096
    // bytes give 100 MiB.
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double peakResidentMegabytes()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double mb = 0;
    while (std::fgets(line, sizeof line, f)) {
        long kb = 0;
        // Lines other than VmHWM fail the literal prefix and are skipped. The first match ends the
        // scan.
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) {
            mb = double(kb) / 1024.0;
            break;
        }
    }
    std::fclose(f);
    return mb;
}

double processCpuSeconds(int pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char text[1024];
    // The read is capped one byte short of the buffer so the terminator below always fits.
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    // The command name in parentheses may hold spaces: the fields that follow are counted from its end.
    const char* rest = std::strrchr(text, ')');
    unsigned long utime = 0, stime = 0;
    if (!rest ||
        std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    // For example, 250 ticks at 100 ticks per second give 2.5 s.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

int xServerPid()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':')
        return -1;
    // ":99.0" names screen 0 of display 99; the server's arguments hold ":99".
    const std::string wanted = std::string(display).substr(0, std::strcspn(display, "."));
    DIR* proc = opendir("/proc");
    if (!proc)
        return -1;
    int found = -1;
    while (const dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        // Entries of /proc whose names are not wholly a positive number are not processes.
        if (pid <= 0 || *end)
            continue;
        FILE* f = std::fopen(("/proc/" + std::string(e->d_name) + "/cmdline").c_str(), "r");
        if (!f)
            continue;
        char args[4096];
        const size_t n = std::fread(args, 1, sizeof args - 1, f);
        std::fclose(f);
        args[n] = 0;
        // Only the last path component of the first argument is compared, so "/usr/bin/Xvfb"
        // matches "Xvfb".
        const char* name = std::strrchr(args, '/');
        name = name ? name + 1 : args;
        if (std::strcmp(name, "Xvfb") != 0 && std::strcmp(name, "Xorg") != 0 && std::strcmp(name, "X") != 0)
            continue;
        // cmdline holds NUL-separated arguments. The loop starts after the first one and steps
        // from one terminator to the next.
        for (size_t at = std::strlen(args) + 1; at < n; at += std::strlen(args + at) + 1) {
            if (wanted == args + at) {
                found = int(pid);
                break;
            }
        }
        if (found > 0)
            break;
    }
    closedir(proc);
    return found;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The nearest rank is rounded and capped at the last index. For five values at p = 0.95, 0.95
    // * 4 + 0.5 = 4.3 gives index 4, and p = 0.5 gives index 2.
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

Spread spreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // With four sorted values the median is the mean of values[1] and values[2]; with five it is
    // values[2].
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.min = values.front();
    s.max = values.back();
    return s;
}

std::string formatSpread(const Spread& s, const char* conversion)
{
    // For example, "%.0f" builds "%.0f [%.0f, %.0f]", which is filled with median, min and max in
    // that order.
    const std::string format = std::string(conversion) + " [" + conversion + ", " + conversion + "]";
    char text[128];
    std::snprintf(text, sizeof text, format.c_str(), s.median, s.min, s.max);
    return text;
}

} // namespace bench
