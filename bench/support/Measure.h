#pragma once
// Clocks and statistics for the benchmarks. A benchmark measures each side with both clocks around that
// side's work alone, repeats the sides interleaved (A B A B ...) and reports the median and the range of
// the repetitions, so that a burst of load on the machine touches both sides alike and shows as a wide
// range rather than as a false ratio.

#include <string>
#include <vector>

namespace bench {

// The machine's load averages over 1, 5 and 15 minutes, "1.23 1.10 0.98" (or "unknown"): what else
// ran beside a benchmark on a shared machine.
std::string LoadAverage();

// CPU seconds used so far by every thread of this process (user + system).
double cpuSeconds();
// CPU seconds used so far by the calling thread (user + system).
double threadCpuSeconds();
// Seconds on a monotonic clock.
double wallSeconds();
// The process's resident memory in MiB (/proc/self/statm), 0 when it cannot be read.
double residentMegabytes();
// The most resident memory the process has had so far in MiB (VmHWM of /proc/self/status), 0 when it
// cannot be read.
double peakResidentMegabytes();

// CPU seconds used so far by another process (user + system, /proc/<pid>/stat); -1 when it cannot be
// read (the process is gone).
double processCpuSeconds(int pid);
// The process id of the X server of $DISPLAY: an Xvfb, Xorg or X process whose arguments name the
// display (":99", as xvfb-run starts it); -1 when there is none (no display, or a remote one).
int xServerPid();

// CPU and wall time of one stretch of work in this process.
class Stopwatch {
public:
    Stopwatch() : m_cpu0(cpuSeconds()), m_wall0(wallSeconds()) {}
    double cpu() const { return cpuSeconds() - m_cpu0; }
    double wall() const { return wallSeconds() - m_wall0; }

private:
    double m_cpu0;
    double m_wall0;
};

// Keeps every core of the machine busy while it lives: one process per core (children of this one, so
// their CPU is never counted as this process's) spinning at normal priority, the load an operator's
// machine has when something else runs flat out. Start it before any thread of this process (it forks);
// the children end with it, or with this process.
class BusyCores {
public:
    explicit BusyCores(int processes);
    ~BusyCores();
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    int count() const { return int(m_pids.size()); }

private:
    std::vector<int> m_pids;
};

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};
// The median (the mean of the middle two for an even count) and the extremes; zeros when empty.
Spread spreadOf(std::vector<double> values);
// The value at fraction p (0..1) of the sorted values, the nearest rank; 0 when empty.
double percentile(std::vector<double> values, double p);
// "median [min, max]" with the printf conversion given for each number, e.g. "%.0f".
std::string formatSpread(const Spread& s, const char* conversion);

} // namespace bench
