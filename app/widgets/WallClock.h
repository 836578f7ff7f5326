#pragma once
// The wall clock the date-time edits take "today" and "now" from: their last selectable day and the
// calendar's Today button follow it, so a page built before midnight reaches the new day after it.
// The program reads the system clock; a test puts its own clock in place and moves it (past
// midnight, into a new year) instead of waiting. GUI thread.
#include <QDateTime>

class IWallClock {
public:
    virtual ~IWallClock() = default;
    // The local date and time now.
    virtual QDateTime Now() const = 0;
};

namespace WallClock {
// The local date and time of the clock in use.
QDateTime Now();
// Puts a clock in place of the system clock (nullptr: the system clock again). The caller keeps it
// alive while it is in place.
void Use(const IWallClock* clock);
} // namespace WallClock
