#pragma once
// Packed local date-times, calendar helpers, text formatting and setting the computer's clock.
//
// PackedTime bit fields, from the least significant bit: second (6 bits), minute (6), hour (5),
// day (5), month (4), year - 2000 (6: 2000-2063). Comparing two values as unsigned integers compares
// the times; 0 is the empty time.
//
// Every function is thread-safe. The format settings are process-wide and read on every call.

#include "CCallback.h"
#include "CDateTime.h"

#include <cstddef>
#include <cstdint>

namespace infra {

using PackedTime = uint32_t;

// Formatting flags; see FormatTime.
enum TimeFormatFlag {
    kFormatShortYear = 0x01,  // date with a two-digit year, and time
    kFormatNoSeconds = 0x02,  // cut the last three characters (":ss")
    kFormatDigitsOnly = 0x04, // yyyyMMddhhmmss in the date order
    kFormatDateOnly = 0x08,
    kFormatTimeOnly = 0x10,
};

// Room for the longest text ("yyyy-MM-dd hh:mm:ssPM") and its terminating zero.
constexpr size_t kTimeTextSize = 22;

// Packing.
void PackTime(PackedTime* out, const CDateTime& t);
void UnpackTime(CDateTime* out, PackedTime p); // day of week and millisecond 0
int GetNowPacked(PackedTime* out);             // -1 for a null pointer, else 1
int ComparePacked(PackedTime a, PackedTime b); // 0 equal, 1 a later, -1 a earlier
int CheckRange(int value, int low, int high);  // -1 below low, 1 above high, else 0
// Seconds since 2000-01-01 00:00:00 (0 and above; a negative value counts as 0).
PackedTime SecondsToPacked(int seconds);
int PackedToSeconds(PackedTime p);
int PackedToDays(PackedTime p); // days since 2000-01-01
PackedTime AddSecondsPacked(PackedTime p, int seconds);
int DiffPacked(PackedTime a, PackedTime b); // a - b in seconds
inline bool IsEmptyTime(PackedTime p)
{
    return p == 0;
}
inline void ClearTime(PackedTime* p)
{
    if (p)
        *p = 0;
}

// Broken-down local time.
bool GetNow(CDateTime* out); // millisecond 0
int CompareTime(const CDateTime& a, const CDateTime& b);
int DiffTime(const CDateTime& a, const CDateTime& b);
CDateTime* AddSecondsTime(const CDateTime& in, CDateTime* out, int seconds);

// Calendar.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month); // 30 for a month outside 1-12
inline bool IsPM(int hour)
{
    return hour > 11;
}
int To12Hour(int hour);
int To24Hour(int hour, bool pm);

// Format settings: date order 0 year-month-day, 1 month-day-year, 2 day-month-year; hour mode 1 is
// the 12-hour clock with AM/PM, any other value 24 hours; separator 0 ".", 1 "-", 2 "/", other "-".
void SetTimeFormat(int dateOrder, int hourMode, int separator);
int GetDateOrder();
int GetHourMode();
int GetDateSeparator();

// Writes the text of t into text (size bytes, at least kTimeTextSize for every form to fit; a longer
// text is cut). A null pointer writes nothing; a date order outside 0-2 writes an empty text.
void FormatTime(const CDateTime* t, char* text, size_t size, int flags);
void FormatPacked(const PackedTime* p, char* text, size_t size, int flags);

// The hook is called with ("SetTime", "yyyy-MM-dd hh:mm:ss") before the clock is set. Returns true.
bool SetTimeHook(const CCallback& hook);
// Sets the computer's local time; non-zero on success. Fields out of range are refused (0) before
// anything is set; the hook is still told.
int SetSystemTime(const CDateTime& t);

} // namespace infra
