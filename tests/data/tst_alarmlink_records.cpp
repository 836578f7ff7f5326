// The alarm-linkage records: item defaults and schedule, the weekly period merge, arming, the target
// list and its walk, and deep copies of items and entries.
#include <QtTest>

#include "AlarmLinkEntry.h"
#include "AlarmLinkStore.h"

namespace {

using Period = std::array<int, 6>; // begin h, m, s, end h, m, s
using Day = QList<Period>;         // the non-empty periods written into a day, from period 0

// Clears all six periods first, then writes up to six given periods from period 0; any beyond six
// are ignored.
void Fill(DefencePeriod day[6], const Day& periods)
{
    for (int i = 0; i < 6; ++i)
        day[i] = DefencePeriod();
    for (int i = 0; i < periods.size() && i < 6; ++i) {
        const Period& p = periods[i];
        day[i] = {p[0], p[1], p[2], p[3], p[4], p[5]};
    }
}

// Reads all six periods and trims only trailing all-zero ones, so an empty day reads as an empty
// list while a zero period before a non-zero one is kept.
Day Read(const DefencePeriod day[6])
{
    Day out;
    for (int i = 0; i < 6; ++i) {
        const DefencePeriod& p = day[i];
        const Period v{p.nBeginHour, p.nBeginMin, p.nBeginSec, p.nEndHour, p.nEndMin, p.nEndSec};
        out << v;
    }
    while (!out.isEmpty() && out.last() == Period{0, 0, 0, 0, 0, 0})
        out.removeLast();
    return out;
}

// Window and decoder default to 0; every other field keeps its default, so nStream stays 2.
AlarmLinkTarget Target(int dev, int16_t channel, int16_t window = 0, int decoder = 0,
                       int16_t decoderChannel = 0)
{
    AlarmLinkTarget t;
    t.nDevID = dev;
    t.nChannel = channel;
    t.nWindow = window;
    t.nDecoder = decoder;
    t.nDecoderChannel = decoderChannel;
    return t;
}

} // namespace

// Lets QFETCH and the data columns carry Period and Day.
Q_DECLARE_METATYPE(Period)
Q_DECLARE_METATYPE(Day)

class TstAlarmLinkRecords : public QObject {
    Q_OBJECT
private slots:
    void newItemDefaults()
    {
        AlarmLinkItem item(kVideoLost);
        QCOMPARE(item.GetKind(), int16_t(kVideoLost));
        QCOMPARE(item.nOpen + item.nEmap + item.nCapture + item.nSound + item.nRecord, 0);
        QCOMPARE(item.nTimeBefore, int16_t(10));
        QCOMPARE(item.nTimeAfter, int16_t(60));
        QCOMPARE(item.nWndCount, 4);
        QVERIFY(item.IsLinkListEmpty());
        for (int d = 0; d < 7; ++d) {
            // A new item's week has all six periods of every day zero.
            QVERIFY(Read(item.schedule.day[d]).isEmpty());
            QVERIFY(!item.schedule.IsArmed(d, 0)); // nothing armed before a schedule is set
        }
        QCOMPARE(AlarmLinkTarget().nStream, 2);
    }

    // ResetSchedule drops the period written before it and leaves one period, 00:00:00 to
    // 23:59:59, on every day, so the first and the last second (86399) are both armed.
    void resetScheduleArmsTheWholeDay()
    {
        AlarmLinkItem item(kMotionDetect);
        item.schedule.day[3][4] = {1, 0, 0, 2, 0, 0};
        item.ResetSchedule();
        for (int d = 0; d < 7; ++d) {
            QCOMPARE(Read(item.schedule.day[d]), Day({{0, 0, 0, 23, 59, 59}}));
            QVERIFY(item.schedule.IsArmed(d, 0));
            QVERIFY(item.schedule.IsArmed(d, 86399));
        }
    }

    // Each row gives a day, a period merged into it and the day expected after. In "begins
    // earlier, reaches in", 7:00 to 9:00 overlaps 8:00 to 10:00, so that period's begin moves to
    // 7:00 and 12:00 to 14:00 stays untouched.
    void mergePeriod_data()
    {
        QTest::addColumn<Day>("before");
        QTest::addColumn<Period>("added");
        QTest::addColumn<Day>("after");
        QTest::newRow("into an empty day") << Day{} << Period{8, 0, 0, 10, 0, 0} << Day{{8, 0, 0, 10, 0, 0}};
        QTest::newRow("second period goes after") << Day{{8, 0, 0, 10, 0, 0}} << Period{12, 0, 0, 14, 0, 0}
                                                  << Day{{8, 0, 0, 10, 0, 0}, {12, 0, 0, 14, 0, 0}};
        QTest::newRow("begins earlier, reaches in: begin moves")
            << Day{{8, 0, 0, 10, 0, 0}, {12, 0, 0, 14, 0, 0}} << Period{7, 0, 0, 9, 0, 0}
            << Day{{7, 0, 0, 10, 0, 0}, {12, 0, 0, 14, 0, 0}};
        QTest::newRow("inside: nothing changes")
            << Day{{7, 0, 0, 10, 0, 0}} << Period{8, 30, 0, 9, 0, 0} << Day{{7, 0, 0, 10, 0, 0}};
        QTest::newRow("covers both ends: replaced")
            << Day{{8, 0, 0, 10, 0, 0}} << Period{7, 0, 0, 11, 0, 0} << Day{{7, 0, 0, 11, 0, 0}};
        QTest::newRow("same begin, ends later: end moves")
            << Day{{10, 0, 0, 11, 0, 0}} << Period{10, 0, 0, 12, 0, 0} << Day{{10, 0, 0, 12, 0, 0}};
        // A period that begins inside another and ends after it does not extend it; it takes the
        // next free slot, so the two overlap.
        QTest::newRow("begins inside, ends after: a new overlapping period")
            << Day{{8, 0, 0, 10, 0, 0}} << Period{9, 0, 0, 11, 0, 0}
            << Day{{8, 0, 0, 10, 0, 0}, {9, 0, 0, 11, 0, 0}};
        QTest::newRow("end touching a begin moves that begin")
            << Day{{10, 0, 0, 12, 0, 0}} << Period{9, 0, 0, 10, 0, 0} << Day{{9, 0, 0, 12, 0, 0}};
        // 10:00:29 to 10:00:31 begins one second earlier and reaches one second into 10:00:30, so
        // the begin becomes 10:00:29.
        QTest::newRow("seconds count")
            << Day{{10, 0, 30, 11, 0, 0}} << Period{10, 0, 29, 10, 0, 31} << Day{{10, 0, 29, 11, 0, 0}};
        const Day full{{1, 0, 0, 2, 0, 0},   {3, 0, 0, 4, 0, 0},   {5, 0, 0, 6, 0, 0},
                       {13, 0, 0, 14, 0, 0}, {15, 0, 0, 16, 0, 0}, {17, 0, 0, 18, 0, 0}};
        // With all six slots in use, a period that touches none of them has nowhere to go and the
        // day is unchanged.
        QTest::newRow("six periods, none touched: dropped") << full << Period{8, 0, 0, 9, 0, 0} << full;
    }
    void mergePeriod()
    {
        QFETCH(Day, before);
        QFETCH(Period, added);
        QFETCH(Day, after);
        DefencePeriod day[6];
        Fill(day, before);
        AlarmLinkStore::MergePeriod(day, added[0], added[1], added[2], added[3], added[4], added[5]);
        QCOMPARE(Read(day), after);
    }

    void mergeAndArmWithHostileNumbers()
    {
        // Stored numbers are anything a file holds; seconds of the day are 64-bit, so an hour of
        // INT_MAX is far in the future rather than a negative time.
        DefencePeriod day[6];
        // The begin, INT_MAX hours, lies far after the end, INT_MIN hours, so the period is
        // inverted.
        AlarmLinkStore::MergePeriod(day, INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN);
        QVERIFY(Read(day).isEmpty()); // an inverted period lies "inside" an empty one
        // 0 hours to INT_MAX hours covers the whole day, so day 0 is armed at its last second.
        AlarmLinkStore::MergePeriod(day, 0, 0, 0, INT_MAX, 0, 0);
        QCOMPARE(Read(day), Day({{0, 0, 0, INT_MAX, 0, 0}}));
        DefenceWeek week;
        std::copy(day, day + 6, week.day[0]);
        QVERIFY(week.IsArmed(0, 86399));
    }

    // A second is armed when it lies within a period, both ends included; days outside 0 to 6 are
    // never armed.
    void armedEdges()
    {
        DefenceWeek week;
        week.day[2][0] = {8, 0, 0, 10, 0, 0};
        week.day[2][2] = {12, 0, 0, 13, 0, 0}; // after the empty period 1: never counts
        QVERIFY(week.IsArmed(2, 8 * 3600));
        QVERIFY(week.IsArmed(2, 10 * 3600)); // the end second is armed
        QVERIFY(!week.IsArmed(2, 10 * 3600 + 1));
        // 12:00:30 lies inside the period in slot 2, yet it is unarmed.
        QVERIFY(!week.IsArmed(2, 12 * 3600 + 30));
        QVERIFY(!week.IsArmed(1, 9 * 3600));
        QVERIFY(!week.IsArmed(7, 9 * 3600));
        QVERIFY(!week.IsArmed(-1, 9 * 3600));
    }

    // Kinds 0 to 8 map to the channel types listed; kind 6 and the out-of-range kind 9 both give
    // -1.
    void channelTypeOfKind()
    {
        const int expected[9] = {1, 0, 0, 0, 2, 2, -1, 2, 0};
        for (int kind = 0; kind < 9; ++kind)
            QCOMPARE(LinkChannelTypeOfKind(kind), expected[kind]);
        QCOMPARE(LinkChannelTypeOfKind(9), -1);
    }

    // GetFirstTarget and GetNextTarget return 0 and copy the target into out, and return -1 at the
    // end and on every call after it, as well as on an empty list.
    void targetWalk()
    {
        AlarmLinkItem item(kAlarmSensor);
        AlarmLinkTarget out;
        QCOMPARE(item.GetFirstTarget(&out), -1);
        QCOMPARE(item.GetNextTarget(&out), -1);
        item.AddTarget(Target(1, 0));
        item.AddTarget(Target(2, 0));
        item.AddTarget(Target(1, 0)); // duplicates are kept
        QCOMPARE(item.GetFirstTarget(&out), 0);
        QCOMPARE(out.nDevID, 1);
        QCOMPARE(item.GetNextTarget(&out), 0);
        QCOMPARE(out.nDevID, 2);
        QCOMPARE(item.GetNextTarget(&out), 0);
        QCOMPARE(item.GetNextTarget(&out), -1);
        QCOMPARE(item.GetNextTarget(&out), -1);

        // Changing the list ends a walk instead of leaving it on a stale position.
        QCOMPARE(item.GetFirstTarget(&out), 0);
        QCOMPARE(item.RemoveTarget(2, 0), 0);
        QCOMPARE(item.GetNextTarget(&out), -1);
        // Device 2 was removed, so the two targets left are the duplicate device 1, channel 0
        // pair.
        QCOMPARE(item.Targets().size(), size_t(2));
    }

    void replaceAndMatchTargets()
    {
        AlarmLinkItem item(kMotionDetect);
        item.AddTarget(Target(1, 1));
        item.AddTarget(Target(2, -1)); // 16-bit fields compare widened with their sign
        item.AddTarget(Target(3, 3));
        QVERIFY(item.HasTarget(2, -1));
        // 65535 is not -1 once the stored int16 channel is widened with its sign.
        QVERIFY(!item.HasTarget(2, 65535));

        // The target matched by device and channel is overwritten at its own position, so the new
        // one can then be found by its own device and channel.
        QCOMPARE(item.ReplaceTarget(2, -1, Target(9, 4, 7)), 0);
        QCOMPARE(item.Targets()[1].nDevID, 9); // in place
        QVERIFY(!item.HasTarget(2, -1));
        AlarmLinkTarget found;
        QCOMPARE(item.GetTarget(9, 4, &found), 0);
        QCOMPARE(found.nWindow, int16_t(7));
        // A device and channel pair that is not in the list gives -1 to replace, remove and get
        // alike.
        QCOMPARE(item.ReplaceTarget(5, 5, Target(1, 1)), -1);
        QCOMPARE(item.RemoveTarget(5, 5), -1);
        QCOMPARE(item.GetTarget(5, 5, &found), -1);
    }

    // A window or decoder counts as used only when a target for another device or another channel
    // holds it; a decoder matches only when both its number and its channel are equal.
    void windowAndDecoderUse()
    {
        AlarmLinkItem item(kVideoLost);
        item.AddTarget(Target(1, 1, /*window*/ 2, /*decoder*/ 50, /*decoder channel*/ 3));
        QVERIFY(!item.IsWindowUsed(1, 1, 2)); // the same channel may keep its window
        QVERIFY(item.IsWindowUsed(1, 2, 2));  // same device, other channel
        QVERIFY(item.IsWindowUsed(7, 1, 2));  // other device
        QVERIFY(!item.IsWindowUsed(7, 1, 3));
        QVERIFY(!item.IsDecoderUsed(1, 1, 50, 3));
        QVERIFY(item.IsDecoderUsed(2, 1, 50, 3));
        QVERIFY(!item.IsDecoderUsed(2, 1, 50, 4));
        QVERIFY(!item.IsDecoderUsed(2, 1, 51, 3));
    }

    // Copying from null fails with -1; Clone copies kind, flags, window count, schedule and
    // targets.
    void itemCopies()
    {
        AlarmLinkItem item(kAnalyze);
        item.nOpen = 1;
        item.nWndCount = 9;
        item.ResetSchedule();
        item.AddTarget(Target(4, 2));
        QCOMPARE(item.CopyFrom(nullptr), -1);
        std::unique_ptr<AlarmLinkItem> clone(item.Clone());
        QVERIFY(clone);
        QCOMPARE(clone->GetKind(), int16_t(kAnalyze));
        QCOMPARE(clone->nOpen, int16_t(1));
        QCOMPARE(clone->nWndCount, 9);
        // Day 6 at second 500 is armed because ResetSchedule armed every whole day before the
        // clone.
        QVERIFY(clone->schedule.IsArmed(6, 500));
        QVERIFY(clone->HasTarget(4, 2));
        clone->ClearTargets();
        QVERIFY(item.HasTarget(4, 2)); // the copy owns its own list
    }

    // Adding a kind the entry already has replaces that item with a fresh one, and removing a kind
    // it lacks gives -1.
    void entryItemsAndCopies()
    {
        AlarmLinkEntry entry(12, 3, kLinkVideoChannel);
        AlarmLinkItem* first = entry.AddItem(kMotionDetect);
        first->nOpen = 1;
        QCOMPARE(entry.AddItem(kMotionDetect)->nOpen, int16_t(0)); // replaced by a fresh item
        entry.AddItem(kVideoLost)->AddTarget(Target(5, 5));
        QVERIFY(entry.HasItem(kVideoLost));
        QCOMPARE(entry.RemoveItem(kAnalyze), -1);

        AlarmLinkEntry other(1, 1, kLinkDevice);
        QCOMPARE(other.CopyFrom(nullptr), -1);
        // CopyFrom takes the device, the channel and new copies of the items, but the target entry
        // keeps its own channel type; Clone copies the channel type as well.
        QCOMPARE(other.CopyFrom(&entry), 0);
        QCOMPARE(other.GetDeviceId(), 12);
        QCOMPARE(other.GetChannel(), int16_t(3));
        QCOMPARE(other.GetChannelType(), int16_t(kLinkDevice)); // its own channel type stays
        QVERIFY(other.FindItem(kVideoLost)->HasTarget(5, 5));
        QVERIFY(other.FindItem(kVideoLost) != entry.FindItem(kVideoLost));

        std::unique_ptr<AlarmLinkEntry> clone(entry.Clone());
        QCOMPARE(clone->GetChannelType(), int16_t(kLinkVideoChannel));
        // Two items: the second motion-detect item, which replaced the first, and the video-lost
        // item.
        QCOMPARE(clone->Items().size(), size_t(2));
        entry.ClearItems();
        QVERIFY(clone->HasItem(kMotionDetect));
    }
};

// Runs the tests without creating any Qt application object.
QTEST_APPLESS_MAIN(TstAlarmLinkRecords)
#include "tst_alarmlink_records.moc"
