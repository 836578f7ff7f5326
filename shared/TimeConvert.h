#pragma once
#include <cstdint>

// Conversions between a time value (seconds since 1970-01-01 UTC) and local calendar fields
// {year, month 1-12, day 1-31, hour 0-23, minute 0-59, second 0-59}. Stateless; any thread.

// Local date and time of the time value; only its low 32 bits are used, read unsigned.
void TimeToFields(int fields[6], int64_t timeValue);

// Seconds since 1970 of the local date and time given; an impossible date or a time outside the
// 32-bit unsigned range gives kInvalidTime.
int64_t FieldsToTime(const int fields[6]);

constexpr int64_t kInvalidTime = 4294967295LL;
