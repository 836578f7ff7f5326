/*
 * Returns the installed clock's time, or the system's when none is installed.
 */
#include "WallClock.h"

namespace {

const IWallClock* g_clock = nullptr;

} // namespace

QDateTime WallClock::Now()
{
    return g_clock ? g_clock->Now() : QDateTime::currentDateTime();
}

void WallClock::Use(const IWallClock* clock)
{
    g_clock = clock;
}
