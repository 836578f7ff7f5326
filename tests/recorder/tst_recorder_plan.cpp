// What the backup helper reads of the record plan: the weekly spans it records in (periods as the
// record-plan editor shows them, joined), the file window of a moment, and the channels it records.
#include <QtTest>

#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "RecordPlan.h"

namespace {

using Spans = std::vector<std::pair<int, int>>;
// One plan period: start and end in seconds after midnight, and the record type handed to
// AddPeriod.
struct P {
    int start, end, type;
};

// 2024-03-03 is a Sunday (day 0 of the plan).
const QDate kSunday(2024, 3, 3);

// Builds a period store with a single week entry for the given day, adds the periods with ids 0,
// 1, 2… and the fixed second argument 2, then reads it back through WeekPlanFromStore.
WeekPlan PlanOf(int day, const std::vector<P>& periods)
{
    CXmlBackupPeriodTimeManager store;
    CXmlBackupWeek* week = store.AddWeek(day);
    int id = 0;
    for (const P& p : periods)
        week->AddPeriod(id++, 2, p.start, p.end, p.type);
    return WeekPlanFromStore(store);
}

} // namespace

Q_DECLARE_METATYPE(std::vector<P>)
Q_DECLARE_METATYPE(Spans)

class TstRecorderPlan : public QObject {
    Q_OBJECT

private slots:
    void spansOfADay_data()
    {
        QTest::addColumn<std::vector<P>>("periods");
        QTest::addColumn<Spans>("spans");
        // 36000–37800 and 37000–40000 overlap and become one span 36000–40000. Types 4 and 2 both
        // record.
        QTest::newRow("overlap joins")
            << std::vector<P>{{36000, 37800, 4}, {37000, 40000, 2}} << Spans{{36000, 40000}};
        // 100–200 and 200–300 only touch yet still join, although they are given out of order.
        // Type 1 also records.
        QTest::newRow("touching joins") << std::vector<P>{{200, 300, 4}, {100, 200, 1}} << Spans{{100, 300}};
        QTest::newRow("apart, sorted")
            << std::vector<P>{{5000, 6000, 4}, {100, 200, 4}} << Spans{{100, 200}, {5000, 6000}};
        // A period of type 0 gives no span even when it covers the whole day.
        QTest::newRow("free slot records nothing") << std::vector<P>{{0, 86399, 0}} << Spans{};
        // An end of 86400 (24:00) is accepted and kept as the span's end.
        QTest::newRow("day end 24:00") << std::vector<P>{{82800, 86400, 4}} << Spans{{82800, 86400}};
        // The leading 10–10 period is empty and takes no slot, so all six periods after it still
        // appear.
        QTest::newRow("empty period takes no slot")
            << std::vector<P>{{10, 10, 4}, {1, 2, 4},  {3, 4, 4},  {5, 6, 4},
                              {7, 8, 4},   {9, 10, 4}, {11, 12, 4}}
            << Spans{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
        // Only six periods are read per day: 13–14, the seventh, gives no span.
        QTest::newRow("a seventh period is not recorded")
            << std::vector<P>{{1, 2, 4},  {3, 4, 4},   {5, 6, 4},  {7, 8, 4},
                              {9, 10, 4}, {11, 12, 4}, {13, 14, 4}}
            << Spans{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
        // A negative start, an end past 86400, an end before the start and type 8 are each
        // skipped. Only 1000–1100 of type 1 survives.
        QTest::newRow("damaged periods skipped")
            << std::vector<P>{{-5, 100, 4}, {500, 90000, 4}, {700, 600, 4}, {800, 900, 8}, {1000, 1100, 1}}
            << Spans{{1000, 1100}};
    }
    void spansOfADay()
    {
        QFETCH(std::vector<P>, periods);
        QFETCH(Spans, spans);
        // The periods are placed on day 3, so the other six days must stay empty.
        const WeekPlan plan = PlanOf(3, periods);
        QCOMPARE(plan.days[3], spans);
        for (int day : {0, 1, 2, 4, 5, 6})
            QVERIFY(plan.days[size_t(day)].empty());
    }

    void windowOfAMoment_data()
    {
        QTest::addColumn<int>("day"); // of the plan's one span, 10:00:00 to 11:00:00
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<int>("pack"); // seconds
        QTest::addColumn<bool>("active");
        QTest::addColumn<QTime>("begin");
        QTest::addColumn<QTime>("end");
        const QTime ten(10, 0), eleven(11, 0);
        // Windows are half-open: 10:00:00 is inside, 11:00:00 is outside.
        QTest::newRow("inside") << 0 << QDateTime(kSunday, QTime(10, 30)) << 0 << true << ten << eleven;
        QTest::newRow("first second") << 0 << QDateTime(kSunday, ten) << 0 << true << ten << eleven;
        QTest::newRow("end is outside")
            << 0 << QDateTime(kSunday, eleven) << 0 << false << QTime() << QTime();
        QTest::newRow("before") << 0 << QDateTime(kSunday, QTime(9, 59, 59)) << 0 << false << QTime()
                                << QTime();
        // The span lies on day 1, so the same Sunday moment finds nothing.
        QTest::newRow("other day") << 1 << QDateTime(kSunday, QTime(10, 30)) << 0 << false << QTime()
                                   << QTime();
        // Days count from Sunday as 0, so the Sunday plus six days is day 6.
        QTest::newRow("Saturday is 6")
            << 6 << QDateTime(kSunday.addDays(6), QTime(10, 30)) << 0 << true << ten << eleven;
        // A pack of 900 s cuts the span into quarter hours from its start. 10:47 falls in 36000 +
        // 3×900 = 38700 (10:45) up to 11:00. 10:14:59 falls in 10:00–10:15. A pack of 0 keeps the
        // whole span.
        QTest::newRow("pack pieces") << 0 << QDateTime(kSunday, QTime(10, 47)) << 900 << true << QTime(10, 45)
                                     << eleven;
        QTest::newRow("first piece") << 0 << QDateTime(kSunday, QTime(10, 14, 59)) << 900 << true << ten
                                     << QTime(10, 15);
    }
    void windowOfAMoment()
    {
        QFETCH(int, day);
        QFETCH(QDateTime, at);
        QFETCH(int, pack);
        QFETCH(bool, active);
        QFETCH(QTime, begin);
        QFETCH(QTime, end);
        const RecordWindow w = WindowAt(PlanOf(day, {{36000, 39600, 4}}), at, pack);
        QCOMPARE(w.active, active);
        // begin and end are checked only for active windows.
        if (active) {
            QCOMPARE(w.begin, QDateTime(at.date(), begin));
            QCOMPARE(w.end, QDateTime(at.date(), end));
        }
    }

    // A span to the end of the day ends at the next midnight: the files change there.
    void spanToDayEndEndsAtMidnight()
    {
        // A span 82800–86400 checked at 23:59:59 must end at the next day's 00:00, not on the same
        // date.
        const RecordWindow w =
            WindowAt(PlanOf(0, {{82800, 86400, 4}}), QDateTime(kSunday, QTime(23, 59, 59)), 0);
        QVERIFY(w.active);
        QCOMPARE(w.end, QDateTime(kSunday.addDays(1), QTime(0, 0)));
    }

    void plannedChannels()
    {
        // Five entries give two channels. The repeated 7/2 is listed once, the order of first
        // addition is kept (7 before 3), and the two entries with channel 0 and last argument 3 or
        // 5 are left out.
        CXmlBackUpManager store;
        store.AddChannel(7, 2, "Channel2", 2);
        store.AddChannel(7, 0, "Port0", 3);
        store.AddChannel(3, 1, "Channel1", 2);
        store.AddChannel(7, 2, "Channel2", 2);
        store.AddChannel(9, 0, "x", 5);
        const std::vector<PlannedChannel> channels = PlannedChannels(store);
        QCOMPARE(channels.size(), size_t(2));
        QCOMPARE(channels[0].devId, 7);
        QCOMPARE(channels[0].channel, 2);
        QCOMPARE(channels[1].devId, 3);
        QCOMPARE(channels[1].channel, 1);
    }
};

QTEST_GUILESS_MAIN(TstRecorderPlan)
#include "tst_recorder_plan.moc"
