/*
 * Converts between the broken-down fields and a time_t in the local zone, using localtime_r one
 * way and mktime the other. Normalising, assigning and arithmetic all go there and back through
 * ToTimeT and FromTimeT.
 */
#include "CDateTime.h"

#include "PackedTime.h"

#include <chrono>
#include <ctime>

namespace infra {

// 2000-01-01 was a Saturday; 2032-01-01 is a Thursday.
const CDateTime CDateTime::Earliest(2000, 1, 1, 6, 0, 0, 0, 0);
const CDateTime CDateTime::Latest(2032, 1, 1, 4, 0, 0, 0, 0);

// A default value copies Earliest, which has day of week 6 and millisecond 0.
CDateTime::CDateTime() : CDateTime(Earliest) {}

CDateTime CDateTime::Now()
{
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    CDateTime t;
    t.FromTimeT(int64_t(ms / 1000));
    // Set after FromTimeT, which leaves the millisecond field as it was.
    t.millisecond = int(ms % 1000);
    return t;
}

void CDateTime::FromTimeT(int64_t t)
{
    const time_t tt = time_t(t);
    struct tm tmv {};
    // When localtime_r fails, every field keeps its earlier value.
    if (!localtime_r(&tt, &tmv))
        return;
    year = tmv.tm_year + 1900;
    month = tmv.tm_mon + 1;
    day = tmv.tm_mday;
    dayOfWeek = tmv.tm_wday;
    hour = tmv.tm_hour;
    minute = tmv.tm_min;
    second = tmv.tm_sec;
}

int64_t CDateTime::ToTimeT() const
{
    struct tm tmv {};
    tmv.tm_year = year - 1900;
    tmv.tm_mon = month - 1;
    tmv.tm_mday = day;
    tmv.tm_hour = hour;
    tmv.tm_min = minute;
    tmv.tm_sec = second;
    // Let the run time decide whether daylight saving applies: a fixed 0 would move every summer
    // time by an hour on the way there and back.
    tmv.tm_isdst = -1;
    return int64_t(mktime(&tmv));
}

void CDateTime::Assign(const CDateTime& other)
{
    // Only the second-level fields are taken from other; this value keeps its own millisecond.
    FromTimeT(other.ToTimeT());
}

void CDateTime::Set(int y, int mo, int d, int h, int mi, int s)
{
    year = y;
    month = mo;
    day = d;
    hour = h;
    minute = mi;
    second = s;
    FromTimeT(ToTimeT());
}

CDateTime CDateTime::Plus(int64_t s) const
{
    CDateTime r;
    // r starts from Earliest, so its millisecond is 0 whatever this one's is.
    r.FromTimeT(ToTimeT() + s);
    return r;
}

CDateTime CDateTime::Minus(int64_t s) const
{
    CDateTime r;
    r.FromTimeT(ToTimeT() - s);
    return r;
}

std::string CDateTime::ToString(int flags) const
{
    char text[kTimeTextSize];
    FormatTime(this, text, sizeof text, flags);
    return text;
}

} // namespace infra
