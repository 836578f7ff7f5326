#pragma once
// A broken-down local date and time. Arithmetic and comparison go through the C run time's 64-bit
// time_t in the local time zone. A value is a plain record; no member locks, so one value belongs to
// one thread at a time (reading the local time is thread-safe).

#include <cstdint>
#include <string>

namespace infra {

class CDateTime {
public:
    // 2000-01-01 00:00:00 (a default-made value starts here) and 2032-01-01 00:00:00.
    static const CDateTime Earliest;
    static const CDateTime Latest;

    CDateTime();
    constexpr CDateTime(int y, int mo, int d, int dow, int h, int mi, int s, int ms)
        : year(y), month(mo), day(d), dayOfWeek(dow), hour(h), minute(mi), second(s), millisecond(ms)
    {
    }

    // The local time now, to the millisecond.
    static CDateTime Now();

    void FromTimeT(int64_t t); // keeps the millisecond
    int64_t ToTimeT() const;   // -1 when the C run time cannot represent the fields

    // Converts other there and back, so the result is normalised and has its day of week.
    void Assign(const CDateTime& other);
    // Stores the six values and normalises them (2016-02-30 becomes 2016-03-01).
    void Set(int y, int mo, int d, int h, int mi, int s);

    bool IsAfter(const CDateTime& o) const { return ToTimeT() > o.ToTimeT(); }
    bool IsNotAfter(const CDateTime& o) const { return ToTimeT() <= o.ToTimeT(); }
    bool IsBefore(const CDateTime& o) const { return ToTimeT() < o.ToTimeT(); }
    bool IsNotBefore(const CDateTime& o) const { return ToTimeT() >= o.ToTimeT(); }
    bool Equals(const CDateTime& o) const { return ToTimeT() == o.ToTimeT(); }
    bool NotEquals(const CDateTime& o) const { return ToTimeT() != o.ToTimeT(); }
    int64_t DiffSeconds(const CDateTime& o) const { return ToTimeT() - o.ToTimeT(); }

    void AddSeconds(int64_t s) { FromTimeT(ToTimeT() + s); }
    void SubtractSeconds(int64_t s) { FromTimeT(ToTimeT() - s); }
    CDateTime Plus(int64_t s) const;  // millisecond 0
    CDateTime Minus(int64_t s) const; // millisecond 0

    // The text of FormatTime (PackedTime.h) with these flags.
    std::string ToString(int flags) const;

    int year;      // full year, e.g. 2016
    int month;     // 1-12
    int day;       // 1-31
    int dayOfWeek; // 0 = Sunday
    int hour;      // 0-23
    int minute;
    int second;
    int millisecond;
};

} // namespace infra
