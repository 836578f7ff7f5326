// Date and time utilities of the MP4 library's infrastructure: packed times, the calendar,
// formatting, CDateTime, the set-time hook and the clock.
#include "CCallback.h"
#include "Clock.h"
#include "PackedTime.h"

#include <QtTest>

#include <cstdlib>
#include <ctime>

using namespace infra;

namespace {

// Packs the given date and time. The fourth and last CDateTime arguments are 0 in every call, and
// p starts at 0.
PackedTime packed(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    PackedTime p = 0;
    PackTime(&p, CDateTime(y, mo, d, 0, h, mi, s, 0));
    return p;
}

// Unpacks and prints as YYYY-MM-DD hh:mm:ss, independent of the SetTimeFormat settings.
QString text(PackedTime p)
{
    CDateTime t;
    UnpackTime(&t, p);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                             t.second);
}

// Restores the format settings and the time zone a test changed.
struct SettingsGuard {
    // Resets to (0, 0, 58), the settings the "initial date only" row expects as the starting
    // state, and drops TZ so later tests use the system's zone.
    ~SettingsGuard()
    {
        SetTimeFormat(0, 0, 58);
        unsetenv("TZ");
        tzset();
    }
};

struct HookCalls {
    static QStringList calls;
    // Reads both hook arguments as C strings, logs them as "a|b" and returns 1.
    static intptr_t record(void* a, void* b)
    {
        calls << QString::fromUtf8(static_cast<const char*>(a)) + "|" +
                     QString::fromUtf8(static_cast<const char*>(b));
        return 1;
    }
};
QStringList HookCalls::calls;

struct Counter {
    int hits = 0;
    // Adds the pointer-sized argument to hits and returns the new total.
    intptr_t hit(void* arg)
    {
        hits += int(reinterpret_cast<intptr_t>(arg));
        return hits;
    }
};

} // namespace

class TstInfraTime : public QObject {
    Q_OBJECT
private slots:
    void packsFieldsFromTheYearDown()
    {
        const PackedTime p = packed(2016, 5, 17, 8, 9, 10);
        QCOMPARE(p, PackedTime((16u << 26) | (5u << 22) | (17u << 17) | (8u << 12) | (9u << 6) | 10u));
        QCOMPARE(text(p), QString("2016-05-17 08:09:10"));
        QCOMPARE(ComparePacked(p, packed(2016, 5, 17, 8, 9, 11)), -1);
        QCOMPARE(ComparePacked(packed(2017, 1, 1), p), 1);
        QCOMPARE(ComparePacked(p, p), 0);
        QVERIFY(!IsEmptyTime(p));
        PackedTime q = p;
        ClearTime(&q);
        QVERIFY(IsEmptyTime(q));
        // GetNowPacked returns -1 for a null out-pointer and 1 when it filled it in.
        QCOMPARE(GetNowPacked(nullptr), -1);
        QCOMPARE(GetNowPacked(&q), 1);
        QVERIFY(q > packed(2020, 1, 1));
    }

    void secondsToPacked_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("expected");
        // Seconds count from 2000-01-01 00:00:00. 59 days reach 29 February because January has 31
        // days and February 2000 has 29.
        QTest::newRow("origin") << 0 << "2000-01-01 00:00:00";
        QTest::newRow("leap day 2000") << 59 * 86400 << "2000-02-29 00:00:00";
        // 60 days plus 3661 s (1 h 1 min 1 s) lands on 1 March at 01:01:01.
        QTest::newRow("day after leap day") << 60 * 86400 + 3661 << "2000-03-01 01:01:01";
        QTest::newRow("last day of 2000") << 365 * 86400 << "2000-12-31 00:00:00";
        QTest::newRow("2001") << 366 * 86400 << "2001-01-01 00:00:00";
        // 366 + 364 days is 31 December 2001, and 86399 s is its last second.
        QTest::newRow("end of 2001") << (366 + 364) * 86400 + 86399 << "2001-12-31 23:59:59";
        QTest::newRow("2002") << (366 + 365) * 86400 << "2002-01-01 00:00:00";
        QTest::newRow("negative counts as 0") << -5 << "2000-01-01 00:00:00";
    }

    void secondsToPacked()
    {
        QFETCH(int, seconds);
        QFETCH(QString, expected);
        QCOMPARE(text(SecondsToPacked(seconds)), expected);
    }

    // Against the C library's UTC calendar across the whole range, and there and back.
    void secondsAgreeWithTheCalendar()
    {
        // y2000 is the time_t of 2000-01-01 00:00 UTC, so gmtime_r on y2000 + s is the expected
        // calendar date.
        const time_t y2000 = 946684800;
        // Each step of 13 days plus 3607 s shifts the time of day, so hours, minutes and seconds
        // vary over about 63 years from 2000.
        for (int s = 0; s < 63 * 365 * 86400; s += 86400 * 13 + 3607) {
            const time_t t = y2000 + s;
            struct tm g {};
            gmtime_r(&t, &g);
            const PackedTime p = SecondsToPacked(s);
            QCOMPARE(p, packed(g.tm_year + 1900, g.tm_mon + 1, g.tm_mday, g.tm_hour, g.tm_min, g.tm_sec));
            QCOMPARE(PackedToSeconds(p), s);
            QCOMPARE(PackedToDays(p), s / 86400);
        }
    }

    void packedDaysAndArithmetic()
    {
        QCOMPARE(PackedToDays(packed(2000, 1, 1)), 0);
        QCOMPARE(PackedToDays(packed(2000, 3, 1)), 60);
        QCOMPARE(PackedToDays(packed(2001, 1, 1)), 366);
        // 1461 days for 2000 to 2003 (366 + 3 × 365), plus 31 for January and 29 for February
        // 2004, gives 1521.
        QCOMPARE(PackedToDays(packed(2004, 3, 1)), 1521);
        QCOMPARE(text(AddSecondsPacked(packed(2004, 2, 28, 23, 0, 0), 3600)), QString("2004-02-29 00:00:00"));
        QCOMPARE(text(AddSecondsPacked(packed(2004, 3, 1), -1)), QString("2004-02-29 23:59:59"));
        // From 23:59:00 on 31 December 2000 to midnight is 60 s. The later time is the first
        // argument.
        QCOMPARE(DiffPacked(packed(2001, 1, 1), packed(2000, 12, 31, 23, 59, 0)), 60);
        CDateTime out;
        AddSecondsTime(CDateTime(2016, 12, 31, 0, 23, 59, 30, 0), &out, 45);
        QCOMPARE(QString::asprintf("%d-%d-%d %d:%d:%d", out.year, out.month, out.day, out.hour, out.minute,
                                   out.second),
                 QString("2017-1-1 0:0:15"));
        QCOMPARE(CompareTime(CDateTime(2016, 1, 1, 0, 0, 0, 1, 0), CDateTime(2016, 1, 1, 0, 0, 0, 0, 0)), 1);
        // Times one minute apart differ by 60 seconds.
        QCOMPARE(DiffTime(CDateTime(2016, 1, 1, 0, 0, 1, 0, 0), CDateTime(2016, 1, 1, 0, 0, 0, 0, 0)), 60);
    }

    void calendar()
    {
        QVERIFY(IsLeapYear(2000) && IsLeapYear(2016) && !IsLeapYear(2100) && !IsLeapYear(2019));
        QCOMPARE(DaysInMonth(2000, 2), 29);
        QCOMPARE(DaysInMonth(2100, 2), 28);
        QCOMPARE(DaysInMonth(2016, 4), 30);
        QCOMPARE(DaysInMonth(2016, 12), 31);
        // Month 13 still gets an answer, 30, rather than a failure.
        QCOMPARE(DaysInMonth(2016, 13), 30);
        QCOMPARE(To12Hour(0), 12);
        QCOMPARE(To12Hour(12), 12);
        QCOMPARE(To12Hour(13), 1);
        // 12 AM is hour 0 and 12 PM is hour 12.
        QCOMPARE(To24Hour(12, false), 0);
        QCOMPARE(To24Hour(12, true), 12);
        QCOMPARE(To24Hour(1, true), 13);
        QVERIFY(IsPM(12) && !IsPM(11));
        // Both bounds are inclusive. Below the range gives -1 and above it gives 1.
        QCOMPARE(CheckRange(5, 5, 9), 0);
        QCOMPARE(CheckRange(9, 5, 9), 0);
        QCOMPARE(CheckRange(4, 5, 9), -1);
        QCOMPARE(CheckRange(10, 5, 9), 1);
    }

    void format_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("hourMode");
        QTest::addColumn<int>("separator");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("expected");
        // By the expected strings: order 0 puts the year first, 1 the month and 2 the day.
        // Separator 0 gives '.', 1 gives '-' and 2 gives '/'. Flags: 0x01 short year, 0x02 no
        // seconds, 0x04 digits only, 0x08 date only, 0x10 time only.
        QTest::newRow("day first /") << 2 << 0 << 2 << 8 << 0 << "17/05/2016 08:09:10";
        QTest::newRow("no seconds") << 2 << 0 << 2 << 8 << 0x02 << "17/05/2016 08:09";
        QTest::newRow("12-hour PM") << 2 << 1 << 2 << 20 << 0 << "17/05/2016 08:09:10PM";
        QTest::newRow("12-hour midnight") << 0 << 1 << 1 << 0 << 0 << "2016-05-17 12:09:10AM";
        QTest::newRow("initial date only") << 0 << 0 << 58 << 8 << 0x08 << "2016-05-17";
        QTest::newRow("date only 12-hour") << 0 << 1 << 0 << 20 << 0x08 << "2016.05.17";
        QTest::newRow("month first") << 1 << 0 << 1 << 8 << 0 << "05-17-2016 08:09:10";
        QTest::newRow("time only") << 1 << 0 << 1 << 20 << 0x10 << "20:09:10";
        QTest::newRow("time only 12-hour") << 1 << 1 << 1 << 20 << 0x10 << "08:09:10PM";
        QTest::newRow("short year") << 0 << 0 << 2 << 8 << 0x01 << "16/05/17 08:09:10";
        QTest::newRow("short year day first") << 2 << 0 << 0 << 8 << 0x01 << "17.05.16 08:09:10";
        QTest::newRow("digits") << 0 << 0 << 1 << 8 << 0x04 << "20160517080910";
        QTest::newRow("digits month first") << 1 << 0 << 1 << 8 << 0x04 << "05172016080910";
        // 0x1D is 0x10 | 0x08 | 0x04 | 0x01, and time only overrides date only, digits only and
        // short year.
        QTest::newRow("time only wins") << 0 << 0 << 1 << 8 << 0x1D << "08:09:10";
        // An order outside 0 to 2 yields an empty string.
        QTest::newRow("bad order") << 3 << 0 << 1 << 8 << 0 << "";
    }

    void format()
    {
        QFETCH(int, order);
        QFETCH(int, hourMode);
        QFETCH(int, separator);
        QFETCH(int, hour);
        QFETCH(int, flags);
        QFETCH(QString, expected);
        SettingsGuard guard;
        SetTimeFormat(order, hourMode, separator);
        const CDateTime t(2016, 5, 17, 2, hour, 9, 10, 0);
        char buf[kTimeTextSize];
        // Filling with 'x' makes a missing terminator show as stray text in the comparison.
        memset(buf, 'x', sizeof buf);
        FormatTime(&t, buf, sizeof buf, flags);
        QCOMPARE(QString(buf), expected);
        // FormatTime, ToString and FormatPacked must all give the same text for the same settings.
        QCOMPARE(QString::fromStdString(t.ToString(flags)), expected);
        PackedTime p = 0;
        PackTime(&p, t);
        FormatPacked(&p, buf, sizeof buf, flags);
        QCOMPARE(QString(buf), expected);
    }

    void formatNeverOverrunsTheBuffer()
    {
        // A year of 123456789 makes text too long for the buffer. With size 11, FormatTime writes
        // at most 10 characters plus the terminator, and buf[11] is a sentinel it must not touch.
        const CDateTime odd(123456789, 5, 17, 0, 8, 9, 10, 0);
        char buf[12];
        buf[11] = 'z';
        FormatTime(&odd, buf, 11, 0);
        QCOMPARE(strlen(buf), size_t(10));
        QCOMPARE(buf[11], 'z');
        FormatTime(nullptr, buf, sizeof buf, 0); // nothing happens
        FormatPacked(nullptr, buf, sizeof buf, 0);
    }

    void dateTimeNormalisesAndCompares()
    {
        CDateTime d;
        // The default is 2000-01-01, a Saturday, which is 6 when Sunday is 0.
        QCOMPARE(d.year, 2000);
        QCOMPARE(d.dayOfWeek, 6);
        // 30 February 2016 rolls over to 1 March (February has 29 days in 2016), and dayOfWeek is
        // recomputed as 2, a Tuesday.
        d.Set(2016, 2, 30, 10, 0, 0);
        QCOMPARE(QString::asprintf("%d-%d-%d w%d", d.year, d.month, d.day, d.dayOfWeek),
                 QString("2016-3-1 w2"));
        // 86405 s is one day plus 5 seconds.
        CDateTime later = d.Plus(86400 + 5);
        QCOMPARE(later.day, 2);
        QCOMPARE(later.second, 5);
        QCOMPARE(later.DiffSeconds(d), int64_t(86405));
        QVERIFY(later.IsAfter(d) && later.IsNotBefore(d) && d.IsBefore(later) && d.IsNotAfter(later));
        QVERIFY(d.Minus(0).Equals(d) && later.NotEquals(d));
        // SubtractSeconds changes the object in place, unlike Minus, which returns a new one.
        later.SubtractSeconds(86405);
        QVERIFY(later.Equals(d));
        QVERIFY(CDateTime::Earliest.IsBefore(CDateTime::Latest));
        QVERIFY(CDateTime::Now().IsAfter(CDateTime::Earliest));
    }

    // A summer time stays what it is on the way through time_t.
    void summerTimeSurvivesNormalising()
    {
        SettingsGuard guard;
        // Berlin is UTC+1 in winter and UTC+2 in summer. From 1 January to 1 July 2016 is 182 days
        // (31+29+31+30+31+30), and with both hours kept at 12:30 the summer hour makes the elapsed
        // time 3600 s shorter.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        CDateTime t;
        t.Set(2016, 7, 1, 12, 30, 0);
        QCOMPARE(t.hour, 12);
        CDateTime winter;
        winter.Set(2016, 1, 1, 12, 30, 0);
        QCOMPARE(t.DiffSeconds(winter), int64_t(182) * 86400 - 3600);
    }

    void setTimeTellsTheHook()
    {
        // An impossible date: the clock is never touched, but the hook hears of it.
        const CDateTime impossible(2016, 13, 40, 0, 8, 9, 10, 0);
        HookCalls::calls.clear();
        // Without a hook, SetSystemTime returns 0 and records nothing.
        QCOMPARE(SetSystemTime(impossible), 0);
        QVERIFY(HookCalls::calls.isEmpty());
        QVERIFY(SetTimeHook(CCallback::FromFunction(&HookCalls::record)));
        QCOMPARE(SetSystemTime(impossible), 0);
        // The hook receives "SetTime" and the date text as given, with month 13 and day 40 passed
        // through unchanged.
        QCOMPARE(HookCalls::calls, QStringList{"SetTime|2016-13-40 08:09:10"});
        // An empty CCallback removes the hook, so later tests run without one.
        SetTimeHook(CCallback());
    }

    void callbackKinds()
    {
        Counter c;
        const CCallback member = CCallback::FromMember<Counter, &Counter::hit>(&c);
        QCOMPARE(member.Kind(), int(CCallback::Member));
        QCOMPARE(member(reinterpret_cast<void*>(3)), intptr_t(3));
        const CCallback copy = member;
        copy(reinterpret_cast<void*>(4));
        // The copy calls the same Counter: 3 + 4 = 7.
        QCOMPARE(c.hits, 7);
        QVERIFY(CCallback().IsEmpty());
        // Calling an empty callback returns 0.
        QCOMPARE(CCallback()(nullptr), intptr_t(0));
        QCOMPARE(CCallback::FromFunction(&HookCalls::record).Kind(), int(CCallback::Plain));
    }

    void clockCountsFromLoad()
    {
        const int64_t us = NowMicroseconds();
        const int64_t ms = NowMilliseconds();
        QVERIFY(us >= 0 && ms >= 0);
        // A later microsecond reading, divided by 1000, is never behind the millisecond reading.
        QVERIFY(ms <= NowMicroseconds() / 1000);
        QVERIFY(NowMicroseconds() >= us);
        QVERIFY(SystemClock().NowMs() >= ms);
    }
};

QTEST_GUILESS_MAIN(TstInfraTime)
#include "tst_infra_time.moc"
