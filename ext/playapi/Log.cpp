/*
 * Formats messages into a fixed buffer and writes them to standard error under one mutex;
 * logLimited also keeps, per port and kind, the time of the last printed line and a count of lines
 * dropped since.
 */
#include "Log.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace playapi {

namespace {
std::mutex g_logMutex;

struct Limit {
    // One interval in the past lets the first line of each port and kind through.
    int64_t lastMs = -kLogIntervalMs;
    int dropped = 0;
};

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void vlog(const char* prefix, const char* fmt, va_list ap)
{
    char text[512];
    vsnprintf(text, sizeof text, fmt, ap);
    std::fprintf(stderr, "playapi: %s%s\n", prefix, text);
}
} // namespace

void logLine(const char* fmt, ...)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    va_list ap;
    va_start(ap, fmt);
    vlog("", fmt, ap);
    va_end(ap);
}

void logLimited(int port, LogKind kind, const char* fmt, ...)
{
    // Never destroyed: a port may still log while the library is unloaded.
    static auto* limits = new std::map<std::pair<int, int>, Limit>;
    std::lock_guard<std::mutex> lock(g_logMutex);
    Limit& l = (*limits)[{port, static_cast<int>(kind)}];
    const int64_t now = nowMs();
    if (now - l.lastMs < kLogIntervalMs) {
        ++l.dropped;
        return;
    }
    char prefix[64];
    if (l.dropped)
        snprintf(prefix, sizeof prefix, "port %d (%d similar lines dropped): ", port, l.dropped);
    else
        snprintf(prefix, sizeof prefix, "port %d: ", port);
    // The interval restarts only when a line prints, so a steady flood gives one line per
    // interval.
    l.lastMs = now;
    l.dropped = 0;
    va_list ap;
    va_start(ap, fmt);
    vlog(prefix, fmt, ap);
    va_end(ap);
}

} // namespace playapi
