// The rules of the logic layer that need no thread: the login's state mapping and retry schedule, the
// screen-size reader, the per-device alarm state, the LAN search order and the alarm
// filter's arming check.
#include <QtTest>
#include <cstring>
#include <vector>

#include "AlarmLinkItem.h"
#include "CAlarmHandle.h"
#include "DeviceAlarmState.h"
#include "DeviceLoginRules.h"
#include "LanSearchPlan.h"

namespace {

struct Change {
    int kind, channel, state;
    bool operator==(const Change& o) const
    {
        return kind == o.kind && channel == o.channel && state == o.state;
    }
};

struct Sink {
    std::vector<Change> changes;
    AlarmChangeSink fn()
    {
        return [this](int k, int c, int s) { changes.push_back({k, c, s}); };
    }
};

std::vector<uint8_t> Payload(std::initializer_list<int> on, int length = 32)
{
    std::vector<uint8_t> p(size_t(length), 0);
    for (int c : on)
        p[size_t(c)] = 1;
    return p;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<int>)

class TstLogicRules : public QObject {
    Q_OBJECT

private slots:
    void loginStateOfError_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("state");
        const int rows[][2] = {{-11307, 2}, {-11306, 10}, {-11305, 6}, {-11304, 8}, {-11303, 7},
                               {-11302, 4}, {-11301, 3},  {-10005, 5}, {0, 1},      {7, 9},
                               {32, 0},     {-10006, 10}, {1, 10}};
        for (const auto& r : rows)
            QTest::addRow("%d", r[0]) << r[0] << r[1];
    }
    void loginStateOfError()
    {
        QFETCH(int, error);
        QFETCH(int, state);
        QCOMPARE(LoginStateOfError(error), state);
    }

    void loginTypeOfConnectMode()
    {
        const int expected[] = {0, 0, 0, 1, 2, 3, 0, 5, 6, 7, 0};
        for (int mode = 0; mode <= 10; ++mode)
            QCOMPARE(LoginTypeOfConnectMode(mode), expected[mode]);
        QCOMPARE(LoginTypeOfConnectMode(-1), 0);
    }

    // A device that keeps failing is tried on visits 1, 2, 3, then 6, 11, 16, ...
    void retryScheduleTriesThreeThenEveryFifth()
    {
        RetryEntry entry{7, 0, 0};
        std::vector<int> tried;
        for (int visit = 1; visit <= 21; ++visit) {
            if (entry.IsDue())
                tried.push_back(visit);
            entry.OneMoreTry();
        }
        QCOMPARE(tried, (std::vector<int>{1, 2, 3, 6, 11, 16, 21}));
        QCOMPARE(entry.tries, 3);
    }

    void screenSizes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("current text") << 2 << QByteArray(" 1920 * 1080") << true << 1920 << 1080;
        QTest::newRow("last text") << 15 << QByteArray("800*600") << true << 800 << 600;
        QTest::newRow("no asterisk") << 2 << QByteArray("1920x1080") << false << 0 << 0;
        QTest::newRow("index 16") << 16 << QByteArray("800*600") << false << 0 << 0;
        QTest::newRow("index -1") << -1 << QByteArray("800*600") << false << 0 << 0;
        QTest::newRow("unterminated")
            << 3 << QByteArray("1920*1080").leftJustified(32, ' ') << true << 1920 << 1080;
    }
    void screenSizes()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        unsigned char block[kScreenSizeBlockBytes] = {};
        const int slot = index >= 0 && index < 16 ? index : 0;
        std::memcpy(block + slot * 32, text.constData(), size_t(qMin(text.size(), 32)));
        std::memcpy(block + 16 * 32 + 4, &index, 4);
        int w = 0, h = 0;
        QCOMPARE(ScreenSizeFromBlock(block, &w, &h), taken);
        if (taken) {
            QTEST(w, "width");
            QTEST(h, "height");
        } else {
            QCOMPARE(w, 0); // nothing written
        }
    }

    // One change one notification: a repeated message says nothing, an alarm that goes off says so once.
    void alarmMergeReportsChanges()
    {
        DeviceAlarmState state(5);
        Sink sink;
        auto on = Payload({1}, 3);
        state.Merge(0, on.data(), 3, 100, 10, sink.fn());
        state.Merge(0, on.data(), 3, 101, 10, sink.fn());
        auto off = Payload({}, 3);
        state.Merge(0, off.data(), 3, 102, 10, sink.fn());
        QCOMPARE(sink.changes, (std::vector<Change>{{0, 1, 1}, {0, 1, 0}}));
    }

    // A type-0 alarm held past the hold time has its end reported once by the status passes, and the
    // device turning it off later reports nothing more.
    void heldAlarmEndsOnce()
    {
        DeviceAlarmState state(5);
        Sink sink;
        auto on = Payload({4});
        state.Merge(0, on.data(), 32, 100, 10, sink.fn());
        for (int t = 101; t <= 130; ++t)
            state.Scan(t, 10, sink.fn());
        auto off = Payload({});
        state.Merge(0, off.data(), 32, 131, 10, sink.fn());
        QCOMPARE(sink.changes, (std::vector<Change>{{0, 4, 1}, {0, 4, 0}}));
        // A new alarm of the channel reports its end again.
        state.Merge(0, on.data(), 32, 140, 10, sink.fn());
        state.Scan(150, 10, sink.fn());
        QCOMPARE(sink.changes.size(), size_t(4));
    }

    // A motion pulse shorter than the hold time is ended by the status pass at the hold time.
    void shortMotionEndsAtHoldTime()
    {
        DeviceAlarmState state(5);
        Sink sink;
        auto on = Payload({2}), off = Payload({});
        state.Merge(1, on.data(), 32, 100, 10, sink.fn());
        state.Merge(1, off.data(), 32, 104, 10, sink.fn());
        QCOMPARE(sink.changes.size(), size_t(1));
        state.Scan(109, 10, sink.fn());
        QCOMPARE(sink.changes.size(), size_t(1));
        state.Scan(110, 10, sink.fn());
        state.Scan(111, 10, sink.fn());
        QCOMPARE(sink.changes, (std::vector<Change>{{1, 2, 1}, {1, 2, 0}}));
        QCOMPARE(state.State(1, 2), uint8_t(0));
    }

    // A motion alarm still inside its hold time on a low channel does not hide the channels above it.
    void statusPassCoversAllChannels()
    {
        DeviceAlarmState state(5);
        Sink sink;
        auto motion = Payload({0});
        state.Merge(1, motion.data(), 32, 105, 10, sink.fn());
        auto loss = Payload({31});
        state.Merge(3, loss.data(), 32, 100, 10, sink.fn());
        auto motion31 = Payload({0, 31});
        state.Merge(1, motion31.data(), 32, 100, 10, sink.fn()); // channel 31 began at 100
        sink.changes.clear();
        state.Scan(111, 10, sink.fn());
        QCOMPARE(sink.changes, (std::vector<Change>{{1, 31, 0}, {3, 31, 0}}));
    }

    // Payloads merge at most kChannels (256) channels, the channels 32 and up of a large recorder
    // included; the device-wide kind 4 is on while any of its bytes is (a disk other than the first),
    // always as channel 0.
    void payloadBounds()
    {
        constexpr int kChannels = DeviceAlarmState::kChannels;
        DeviceAlarmState state(5);
        Sink sink;
        std::vector<uint8_t> big(kChannels + 44, 1);
        state.Merge(2, big.data(), int(big.size()), 100, 10, sink.fn());
        QCOMPARE(sink.changes.size(), size_t(kChannels));
        QCOMPARE(sink.changes.back(), (Change{2, kChannels - 1, 1}));
        QCOMPARE(int(state.State(2, 63)), 1);
        sink.changes.clear();
        state.Merge(4, big.data(), 256, 100, 10, sink.fn());
        state.Merge(4, big.data(), 256, 101, 10, sink.fn());
        QCOMPARE(sink.changes, (std::vector<Change>{{4, 0, 1}}));
        std::vector<uint8_t> zero(256, 0);
        state.Merge(4, zero.data(), 256, 102, 10, sink.fn());
        QCOMPARE(sink.changes, (std::vector<Change>{{4, 0, 1}, {4, 0, 0}}));
        sink.changes.clear();
        std::vector<uint8_t> thirdDisk(32, 0);
        thirdDisk[2] = 1;
        state.Merge(4, thirdDisk.data(), 32, 103, 10, sink.fn());
        state.Merge(4, zero.data(), 32, 104, 10, sink.fn());
        QCOMPARE(sink.changes, (std::vector<Change>{{4, 0, 1}, {4, 0, 0}}));
        sink.changes.clear();
        std::vector<uint8_t> beyond(kChannels + 44, 0);
        beyond[kChannels + 4] = 1; // past the channels a device has: not one of its disks
        state.Merge(4, beyond.data(), int(beyond.size()), 105, 10, sink.fn());
        QVERIFY(sink.changes.empty());
        state.Merge(6, big.data(), 256, 100, 10, sink.fn()); // no section: nothing
        state.Merge(0, nullptr, 32, 100, 10, sink.fn());
        QVERIFY(sink.changes.empty());
    }

    void lanSearchOrder_data()
    {
        QTest::addColumn<std::vector<int>>("loaded");
        QTest::addColumn<int>("family");
        QTest::addColumn<std::vector<int>>("plan"); // fac, waitFor pairs
        QTest::addColumn<std::vector<int>>("skipped");
        QTest::newRow("0 3 5 11, all") << std::vector<int>{0, 3, 5, 11} << 16
                                       << std::vector<int>{0, -1, 11, -1, 3, 11, 5, 0} << std::vector<int>{};
        QTest::newRow("3 without 11")
            << std::vector<int>{3, 0} << 16 << std::vector<int>{3, -1, 0, -1} << std::vector<int>{};
        QTest::newRow("1 waits for 5, 5 for 0")
            << std::vector<int>{1, 5, 0} << 16 << std::vector<int>{0, -1, 5, 0, 1, 5} << std::vector<int>{};
        QTest::newRow("1 alone") << std::vector<int>{1, 5} << 1 << std::vector<int>{1, -1}
                                 << std::vector<int>{};
        QTest::newRow("one family") << std::vector<int>{0, 2} << 2 << std::vector<int>{2, -1}
                                    << std::vector<int>{};
        QTest::newRow("family not loaded")
            << std::vector<int>{0} << 4 << std::vector<int>{} << std::vector<int>{};
        QTest::newRow("eleven families, ten slots")
            << std::vector<int>{0, 2, 4, 6, 7, 8, 9, 10, 12, 13, 14} << 16
            << std::vector<int>{0, -1, 2, -1, 4, -1, 6, -1, 7, -1, 8, -1, 9, -1, 10, -1, 12, -1, 13, -1}
            << std::vector<int>{14};
    }
    void lanSearchOrder()
    {
        QFETCH(std::vector<int>, loaded);
        QFETCH(int, family);
        QFETCH(std::vector<int>, plan);
        std::vector<int> skipped;
        std::vector<int> got;
        for (const LanSearchStep& s : PlanLanSearch(loaded, family, 10, &skipped)) {
            got.push_back(s.fac);
            got.push_back(s.waitFor);
        }
        QCOMPARE(got, plan);
        QTEST(skipped, "skipped");
    }

    // The arming check: Sunday is day 0, both ends of a period count, an empty first period ends the day.
    void armedPeriods_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<int>("day");
        QTest::addColumn<QTime>("begin");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<bool>("armed");
        // 2026-12-13 is a Sunday, 2026-12-14 a Monday, 2026-12-19 a Saturday.
        const QDate sunday(2026, 12, 13), monday(2026, 12, 14), saturday(2026, 12, 19);
        const QTime dayBegin(0, 0, 0), dayEnd(23, 59, 59), eight(8, 0, 0), nine(9, 0, 0);
        QTest::newRow("23:59:30 whole day")
            << QDateTime(monday, QTime(23, 59, 30)) << 1 << dayBegin << dayEnd << true;
        QTest::newRow("00:00:00 whole day") << QDateTime(monday, dayBegin) << 1 << dayBegin << dayEnd << true;
        QTest::newRow("08:00:00 begin") << QDateTime(monday, eight) << 1 << eight << nine << true;
        QTest::newRow("09:00:00 end") << QDateTime(monday, nine) << 1 << eight << nine << true;
        QTest::newRow("09:00:01 after") << QDateTime(monday, QTime(9, 0, 1)) << 1 << eight << nine << false;
        QTest::newRow("07:59:59 before")
            << QDateTime(monday, QTime(7, 59, 59)) << 1 << eight << nine << false;
        QTest::newRow("Sunday is day 0") << QDateTime(sunday, eight) << 0 << eight << nine << true;
        QTest::newRow("Sunday is not day 7") << QDateTime(sunday, eight) << 6 << eight << nine << false;
        QTest::newRow("Saturday is day 6") << QDateTime(saturday, eight) << 6 << eight << nine << true;
        QTest::newRow("other day") << QDateTime(monday, eight) << 2 << eight << nine << false;
        QTest::newRow("empty first period")
            << QDateTime(monday, dayBegin) << 1 << dayBegin << dayBegin << false;
    }
    void armedPeriods()
    {
        QFETCH(QDateTime, when);
        QFETCH(int, day);
        QFETCH(QTime, begin);
        QFETCH(QTime, end);
        AlarmLinkItem item(kAlarmSensor);
        DefencePeriod& p = item.schedule.day[day][0];
        p.nBeginHour = begin.hour();
        p.nBeginMin = begin.minute();
        p.nBeginSec = begin.second();
        p.nEndHour = end.hour();
        p.nEndMin = end.minute();
        p.nEndSec = end.second();
        // A later period of the day would arm everything, but an empty first period ends the list.
        item.schedule.day[day][1] = DefencePeriod{0, 0, 0, 23, 59, 59};
        if (begin != end)
            item.schedule.day[day][1] = DefencePeriod();
        QTEST(CAlarmHandle::IsArmedAt(item, when), "armed");
    }
};

QTEST_GUILESS_MAIN(TstLogicRules)
#include "tst_logic_rules.moc"
