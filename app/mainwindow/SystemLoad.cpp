/*
 * Parses /proc texts into CPU jiffy totals, memory percentages and resident megabytes, and turns
 * two CPU samples into a rounded load. It also maps percents to bar colours and counts consecutive
 * overload checks. ParseProcStat's results feed CpuLoad, which needs an earlier and a later
 * sample.
 */
#include "SystemLoad.h"

#include <QList>

namespace SystemLoad {

namespace {

// The number after "key:" on its own line of a "key: value kB" text.
bool FindField(const QByteArray& text, const QByteArray& key, uint64_t* value)
{
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        // The key must be followed directly by a colon, so "MemTotal" does not match a line
        // starting "MemTotalX:".
        if (!line.startsWith(key) || line.size() <= key.size() || line.at(key.size()) != ':') {
            continue;
        }
        const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
        bool ok = false;
        const qulonglong v = parts.value(0).toULongLong(&ok);
        if (ok) {
            *value = v;
        }
        // The first matching line decides: a malformed number there returns false without
        // searching further lines.
        return ok;
    }
    return false;
}

} // namespace

bool ParseProcStat(const QByteArray& text, CpuTimes* out)
{
    const qsizetype end = text.indexOf('\n');
    const QByteArray line = text.left(end < 0 ? text.size() : end).simplified();
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 5 || parts.at(0) != "cpu") {
        return false;
    }
    uint64_t fields[8] = {};
    // At most eight counters after "cpu" are read; fewer than four numbers was refused above, and
    // absent ones stay zero.
    const int count = int(qMin<qsizetype>(8, parts.size() - 1));
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        fields[i] = parts.at(i + 1).toULongLong(&ok);
        if (!ok) {
            return false;
        }
    }
    // No machine counts anywhere near 2^56 jiffies; larger figures are damage, and refusing them keeps
    // the load arithmetic (sums and per-cent products) far from overflow.
    constexpr uint64_t kMaxJiffies = uint64_t(1) << 56;
    CpuTimes t;
    for (uint64_t f : fields) {
        if (f > kMaxJiffies || t.total + f > kMaxJiffies) {
            return false;
        }
        t.total += f;
    }
    t.idle = fields[3] + fields[4];
    *out = t;
    return true;
}

int CpuLoad(const CpuTimes& previous, const CpuTimes& current, int last)
{
    if (current.total <= previous.total || current.idle < previous.idle) {
        return last;
    }
    const uint64_t total = current.total - previous.total;
    const uint64_t idle = current.idle - previous.idle;
    if (idle >= total) {
        return 0;
    }
    const uint64_t busy = total - idle;
    // Example: a total delta of 200 with an idle delta of 150 gives busy 50 and (5000 + 100) / 200
    // = 25 percent.
    return int(qMin<uint64_t>(100, (busy * 100 + total / 2) / total));
}

bool ParseMemLoad(const QByteArray& meminfo, int* percent)
{
    uint64_t total = 0;
    if (!FindField(meminfo, "MemTotal", &total) || total == 0) {
        return false;
    }
    uint64_t available = 0;
    if (!FindField(meminfo, "MemAvailable", &available)) {
        uint64_t free = 0, buffers = 0, cached = 0;
        if (!FindField(meminfo, "MemFree", &free)) {
            return false;
        }
        FindField(meminfo, "Buffers", &buffers);
        FindField(meminfo, "Cached", &cached);
        // Buffers and Cached count as zero when their lines are absent.
        available = free + buffers + cached;
    }
    // Clamping keeps total - available from underflowing; e.g. total 8000 and available 2000 give
    // (600000 + 4000) / 8000 = 75.
    available = qMin(available, total);
    *percent = int(((total - available) * 100 + total / 2) / total);
    return true;
}

bool ParseRssMb(const QByteArray& status, int* mb)
{
    uint64_t kb = 0;
    if (!FindField(status, "VmRSS", &kb)) {
        return false;
    }
    *mb = int(qMin<uint64_t>(kb / 1024, uint64_t(INT32_MAX)));
    return true;
}

QString CpuColor(int percent)
{
    // Percents 51 through 80 are yellow.
    return percent >= 81  ? QStringLiteral("red")
           : percent < 51 ? QStringLiteral("green")
                          : QStringLiteral("yellow");
}

QString RamColor(int percent)
{
    return percent >= 81  ? QStringLiteral("red")
           : percent < 51 ? QStringLiteral("#1ff474")
                          : QStringLiteral("yellow");
}

void Step(Counters& counters, int programMb, int cpu, bool* memFull, bool* cpuFull)
{
    // Any check at or below the threshold resets its counter to zero.
    counters.memHigh = programMb > 700 ? counters.memHigh + 1 : 0;
    counters.cpuHigh = cpu > 90 ? counters.cpuHigh + 1 : 0;
    *memFull = counters.memHigh > 2;
    *cpuFull = counters.cpuHigh > 2;
    // The third consecutive high check reports; the counter then drops from 3 to -7, so it must
    // rise ten more times before the next report.
    if (*memFull) {
        counters.memHigh -= 10;
    }
    if (*cpuFull) {
        counters.cpuHigh -= 10;
    }
}

} // namespace SystemLoad
