/*
 * Packs CDateTime values into 32-bit fields and unpacks them again. Arithmetic on packed times
 * goes through seconds since 2000-01-01 via PackedToSeconds and SecondsToPacked. The file also
 * holds Gregorian calendar helpers and text formatting driven by three process-wide atomic
 * settings. SetSystemTime tells an optional hook about the requested time, then checks the fields
 * and sets CLOCK_REALTIME.
 */
#include "PackedTime.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace infra {

namespace {

// Days before each month in a common year.
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

std::atomic<int> g_dateOrder{0};
std::atomic<int> g_hourMode{0};
std::atomic<int> g_separator{58}; // not one of 0-2, so "-"

// The hook is copied out under this mutex and called outside it.
std::mutex g_hookLock;
CCallback g_hook; // guarded by g_hookLock

bool IsLeapField(int yearField)
{
    // Year fields are offsets from 2000, so field 0 is 2000, which is a leap year because it is
    // divisible by 400.
    return IsLeapYear(2000 + yearField);
}

char SeparatorChar(int setting)
{
    // Setting 1, like any value other than 0 and 2, gives '-'.
    switch (setting) {
    case 0:
        return '.';
    case 2:
        return '/';
    default:
        return '-';
    }
}

} // namespace

// Each field is masked to its width, so an out-of-range value wraps instead of spilling into its
// neighbour. For example, year 2064 packs as field 0.
void PackTime(PackedTime* out, const CDateTime& t)
{
    if (!out)
        return;
    *out = (uint32_t((t.year - 2000) & 0x3F) << 26) | (uint32_t(t.month & 0xF) << 22) |
           (uint32_t(t.day & 0x1F) << 17) | (uint32_t(t.hour & 0x1F) << 12) |
           (uint32_t(t.minute & 0x3F) << 6) | uint32_t(t.second & 0x3F);
}

void UnpackTime(CDateTime* out, PackedTime p)
{
    if (!out)
        return;
    // Shifting a 32-bit value by 26 leaves only the six year bits, so no mask is needed.
    out->year = int(p >> 26) + 2000;
    out->month = int((p >> 22) & 0xF);
    out->day = int((p >> 17) & 0x1F);
    out->hour = int((p >> 12) & 0x1F);
    out->minute = int((p >> 6) & 0x3F);
    out->second = int(p & 0x3F);
    // The packed form stores neither of these, so both are set to 0.
    out->dayOfWeek = 0;
    out->millisecond = 0;
}

int GetNowPacked(PackedTime* out)
{
    if (!out)
        return -1;
    CDateTime now;
    GetNow(&now);
    PackTime(out, now);
    // Always 1 once the pointer is non-null.
    return 1;
}

int ComparePacked(PackedTime a, PackedTime b)
{
    return a == b ? 0 : (a > b ? 1 : -1);
}

int CheckRange(int value, int low, int high)
{
    if (value < low)
        return -1;
    return value > high ? 1 : 0;
}

PackedTime SecondsToPacked(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    int days = seconds / 86400;
    const int rest = seconds % 86400;
    int year = 0;
    // Whole years are removed while more than 365 days remain. Exactly 365 days left is December
    // 31 in a leap year and January 1 of the next year in a common one. For example, 731 days
    // minus 366 for 2000 leaves 365 in 2001, which gives 2002-01-01.
    while (days > 365) {
        days -= 365 + (IsLeapField(year) ? 1 : 0);
        ++year;
    }
    int month = 1;
    int day = 1;
    if (days == 365) {
        if (IsLeapField(year)) {
            month = 12;
            day = 31;
        } else {
            ++year;
        }
    } else {
        bool leapDay = false;
        // In a leap year, day index 59 is February 29. For example, 2000-03-01 is index 60, which
        // becomes 59 and then maps to March 1 through the common-year table.
        if (IsLeapField(year) && days >= 59) {
            if (days == 59)
                leapDay = true;
            else
                --days; // from March on, count as in a common year
        }
        if (leapDay) {
            month = 2;
            day = 29;
        } else {
            // This finds the first month whose start lies beyond the day index. For example, index
            // 59 passes 31 and 59 and stops at month 3, giving day 59 - 59 + 1 = 1.
            while (month <= 11 && days >= kDaysBefore[month])
                ++month;
            day = days - kDaysBefore[month - 1] + 1;
        }
    }
    // The remaining seconds split into hour, minute and second; 3725 gives 01:02:05. The year is
    // masked to six bits.
    return (uint32_t(year & 0x3F) << 26) | (uint32_t(month) << 22) | (uint32_t(day) << 17) |
           (uint32_t(rest / 3600) << 12) | (uint32_t(rest % 3600 / 60) << 6) | uint32_t(rest % 60);
}

int PackedToDays(PackedTime p)
{
    const int year = int(p >> 26);
    int month = int((p >> 22) & 0xF);
    int day = int((p >> 17) & 0x1F);
    // A zero or too-large month and a zero day are clamped so the table lookup stays in range.
    if (month == 0)
        month = 1;
    if (month > 12)
        month = 12;
    if (day == 0)
        day = 1;
    // year / 4 counts every fourth year from 2000, which matches IsLeapYear throughout 2000-2063.
    // The current year's leap day is taken back out for January and February. For example,
    // 2004-01-01 gives 0 + 1460 + 1 + 1 - 1 = 1461.
    int days = kDaysBefore[month - 1] + 365 * year + year / 4 + day;
    if (IsLeapField(year) && month <= 2)
        --days;
    return days;
}

int PackedToSeconds(PackedTime p)
{
    // The sum is formed unsigned. The largest packed value, year field 63 with month 15 clamped to
    // 12, gives about 2.02e9, which still fits in an int.
    const uint32_t secs = uint32_t(PackedToDays(p)) * 86400u + ((p >> 12) & 0x1F) * 3600u +
                          ((p >> 6) & 0x3F) * 60u + (p & 0x3F);
    return int(secs);
}

PackedTime AddSecondsPacked(PackedTime p, int seconds)
{
    // A result before 2000 clamps to 2000-01-01 inside SecondsToPacked.
    return SecondsToPacked(PackedToSeconds(p) + seconds);
}

int DiffPacked(PackedTime a, PackedTime b)
{
    return PackedToSeconds(a) - PackedToSeconds(b);
}

bool GetNow(CDateTime* out)
{
    if (!out)
        return false;
    *out = CDateTime::Now();
    out->millisecond = 0;
    return true;
}

int CompareTime(const CDateTime& a, const CDateTime& b)
{
    PackedTime pa = 0, pb = 0;
    // Both sides are compared through their packed form, so milliseconds and the day of week play
    // no part, and fields are masked as in PackTime.
    PackTime(&pa, a);
    PackTime(&pb, b);
    return ComparePacked(pa, pb);
}

int DiffTime(const CDateTime& a, const CDateTime& b)
{
    PackedTime pa = 0, pb = 0;
    PackTime(&pa, a);
    PackTime(&pb, b);
    return DiffPacked(pa, pb);
}

CDateTime* AddSecondsTime(const CDateTime& in, CDateTime* out, int seconds)
{
    if (!out)
        return out;
    PackedTime p = 0;
    PackTime(&p, in);
    // The result comes from UnpackTime, so its day of week and millisecond are 0.
    UnpackTime(out, AddSecondsPacked(p, seconds));
    return out;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    default:
        return 30;
    }
}

int To12Hour(int hour)
{
    // Hours 13-23 become 1-11, hour 0 becomes 12, and hours 1-12 are unchanged.
    if (hour > 12)
        return hour - 12;
    return hour == 0 ? 12 : hour;
}

int To24Hour(int hour, bool pm)
{
    // 12 PM stays 12, and 12 AM becomes 0.
    if (pm)
        return hour == 12 ? 12 : hour + 12;
    return hour == 12 ? 0 : hour;
}

void SetTimeFormat(int dateOrder, int hourMode, int separator)
{
    // These are three separate atomic stores, so a FormatTime call running at the same time may
    // see a mix of old and new settings.
    g_dateOrder = dateOrder;
    g_hourMode = hourMode;
    g_separator = separator;
}

int GetDateOrder()
{
    return g_dateOrder;
}
int GetHourMode()
{
    return g_hourMode;
}
int GetDateSeparator()
{
    return g_separator;
}

void FormatTime(const CDateTime* t, char* text, size_t size, int flags)
{
    if (!t || !text || size == 0)
        return;
    text[0] = '\0';
    // Each setting is read once into a local, so the text is consistent within itself.
    const int order = g_dateOrder;
    if (order < 0 || order > 2)
        return;
    const bool twelve = g_hourMode == 1;
    const char sep = SeparatorChar(g_separator);
    const int hour = twelve ? To12Hour(t->hour) : t->hour;
    // Field order of the date: year first, or month and day first (order 2 swaps day and month).
    const int d1 = order == 1 ? t->month : t->day;
    const int d2 = order == 1 ? t->day : t->month;

    char buf[96];
    // The flags are tested in a fixed precedence: time only, then short year, then digits only,
    // then the full form unless date only is set.
    if (flags & kFormatTimeOnly) {
        snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, t->minute, t->second);
    } else if (flags & kFormatShortYear) {
        if (order == 0)
            snprintf(buf, sizeof buf, "%02d%c%02d%c%02d %02d:%02d:%02d", t->year - 2000, sep, t->month, sep,
                     t->day, hour, t->minute, t->second);
        else
            snprintf(buf, sizeof buf, "%02d%c%02d%c%02d %02d:%02d:%02d", d1, sep, d2, sep, t->year - 2000,
                     hour, t->minute, t->second);
    } else if (flags & kFormatDigitsOnly) {
        if (order == 0)
            snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t->year, t->month, t->day, hour, t->minute,
                     t->second);
        else
            snprintf(buf, sizeof buf, "%02d%02d%04d%02d%02d%02d", d1, d2, t->year, hour, t->minute,
                     t->second);
    } else if (!(flags & kFormatDateOnly)) {
        if (order == 0)
            snprintf(buf, sizeof buf, "%04d%c%02d%c%02d %02d:%02d:%02d", t->year, sep, t->month, sep, t->day,
                     hour, t->minute, t->second);
        else
            snprintf(buf, sizeof buf, "%02d%c%02d%c%04d %02d:%02d:%02d", d1, sep, d2, sep, t->year, hour,
                     t->minute, t->second);
    } else {
        if (order == 0)
            snprintf(buf, sizeof buf, "%04d%c%02d%c%02d", t->year, sep, t->month, sep, t->day);
        else
            snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", d1, sep, d2, sep, t->year);
    }
    size_t len = strlen(buf);
    // The last three characters are cut before any AM/PM suffix is appended, so the suffix
    // survives.
    if ((flags & kFormatNoSeconds) && len >= 3) {
        len -= 3;
        buf[len] = '\0';
    }
    // AM/PM is chosen from the original 24-hour value, with hours 12-23 giving PM. It is appended
    // to every form except date only, including time only.
    if (twelve && !(flags & kFormatDateOnly))
        snprintf(buf + len, sizeof buf - len, "%s", t->hour / 12 ? "PM" : "AM");
    // The copy is cut to fit size and is always terminated.
    snprintf(text, size, "%s", buf);
}

void FormatPacked(const PackedTime* p, char* text, size_t size, int flags)
{
    if (!p || !text)
        return;
    CDateTime t;
    UnpackTime(&t, *p);
    FormatTime(&t, text, size, flags);
}

bool SetTimeHook(const CCallback& hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_hook = hook;
    return true;
}

int SetSystemTime(const CDateTime& t)
{
    CCallback hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        // Because the hook runs outside g_hookLock, it may itself call SetTimeHook.
        hook = g_hook;
    }
    if (!hook.IsEmpty()) {
        char text[64];
        snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                 t.second);
        // The hook runs before validation, so a refused time is still reported to it.
        hook(const_cast<char*>("SetTime"), text);
    }
    if (t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
        t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return 0;
    // A negative result is refused, and the clock is left as it was.
    const int64_t secs = t.ToTimeT();
    if (secs < 0)
        return 0;
    struct timespec ts {};
    ts.tv_sec = time_t(secs);
    ts.tv_nsec = 0;
    // Any failure of clock_settime, such as the process lacking permission to set the clock,
    // yields 0.
    return clock_settime(CLOCK_REALTIME, &ts) == 0 ? 1 : 0;
}

} // namespace infra
