/*
 * Reads the system clock for the tour executor: UTC seconds cut to 32 bits, and the minute of the
 * local day.
 */
#include "TourClock.h"

#include <QDateTime>
#include <QTime>

uint32_t SystemTourClock::NowUtcSeconds()
{
    return static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
}

int SystemTourClock::LocalMinuteOfDay()
{
    const QTime now = QTime::currentTime();
    return now.hour() * 60 + now.minute();
}
