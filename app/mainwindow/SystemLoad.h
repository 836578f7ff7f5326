#pragma once
// The load popup's figures and rules without widgets: parsers of /proc/stat, /proc/meminfo and
// /proc/self/status texts, the CPU load between two samples, the bar colours and the overload
// counters. All functions are pure; any thread.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace SystemLoad {

struct CpuTimes {
    uint64_t idle = 0;  // idle + iowait jiffies
    uint64_t total = 0; // user .. steal jiffies
};

// The "cpu" line of a /proc/stat text; false when missing or malformed.
bool ParseProcStat(const QByteArray& text, CpuTimes* out);
// Busy share between two samples in percent, rounded to the nearest and kept to 0..100; `last` when
// no time passed between them (or the counters went back).
int CpuLoad(const CpuTimes& previous, const CpuTimes& current, int last);
// Percent of physical memory in use (MemTotal minus MemAvailable, or MemFree + Buffers + Cached on
// kernels without MemAvailable); false when MemTotal is missing or 0.
bool ParseMemLoad(const QByteArray& meminfo, int* percent);
// The VmRSS line of a /proc/<pid>/status text in whole MB; false when missing.
bool ParseRssMb(const QByteArray& status, int* mb);

// Bar colours: red from 81, green (memory "#1ff474") below 51, yellow between.
QString CpuColor(int percent);
QString RamColor(int percent);
// Whether the CPU indicator turns red.
inline bool IsRed(int cpu, int ram)
{
    return cpu > 80 || ram > 80;
}

// Consecutive checks with the program above 700 MB or the CPU above 90 %.
struct Counters {
    int memHigh = 0;
    int cpuHigh = 0;
};
// One check: updates the counters and says which overloads to report (sig_full(true) for memory,
// sig_full(false) for CPU). A reported counter drops by 10, so a lasting overload is reported again
// every 10 checks.
void Step(Counters& counters, int programMb, int cpu, bool* memFull, bool* cpuFull);

} // namespace SystemLoad
