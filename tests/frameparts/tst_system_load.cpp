// The load popup's rules from fed /proc texts: parsers, the zero time step, colours, the red and
// overload signals with their counters.
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

#include "CPUandRAM.h"
#include "SystemLoad.h"

namespace {

// Builds a /proc/stat text whose cpu line holds busy as user time and idle as idle time. The other
// fields are zero except guest and guest_nice at 5, and a cpu0 line follows.
QByteArray Stat(quint64 busy, quint64 idle)
{
    // user nice system idle iowait irq softirq steal guest guest_nice
    return QByteArray("cpu  ") + QByteArray::number(busy) + " 0 0 " + QByteArray::number(idle) +
           " 0 0 0 0 5 5\ncpu0 1 1 1 1\n";
}

// Builds a /proc/meminfo text of 1000000 kB total with MemAvailable at (100 - usedPercent) percent
// of it; 37 gives 630000 kB. MemFree is 1 kB, so the expected percent can come only from
// MemAvailable.
QByteArray MemInfo(int usedPercent)
{
    return QByteArray("MemTotal:     1000000 kB\nMemFree:  1 kB\nMemAvailable:  ") +
           QByteArray::number(1000000 - usedPercent * 10000) + " kB\n";
}

} // namespace

class TestSystemLoad : public QObject {
    Q_OBJECT
private slots:
    void parsers()
    {
        SystemLoad::CpuTimes t;
        // User 10, nice 2, system 3, idle 100, iowait 5, and irq, softirq and steal at 1 each sum
        // to 123. Idle plus iowait gives 105, and guest 50 is left out.
        QVERIFY(SystemLoad::ParseProcStat("cpu  10 2 3 100 5 1 1 1 50 0\n", &t));
        QCOMPARE(t.total, quint64(123)); // guest time is inside user time already
        QCOMPARE(t.idle, quint64(105));
        // Only the aggregate "cpu" line counts. A cpu0 line alone, a non-numeric field or empty
        // text is refused.
        QVERIFY(!SystemLoad::ParseProcStat("cpu0 1 2 3 4\n", &t));
        QVERIFY(!SystemLoad::ParseProcStat("cpu  1 x 3 4\n", &t));
        QVERIFY(!SystemLoad::ParseProcStat("", &t));
        // Counts no machine reaches are damage: refused before the sums could wrap.
        QVERIFY(!SystemLoad::ParseProcStat("cpu 100 0 50 18446744073709551076 0\n", &t));
        // This value is one more than the one accepted on the next line, which sets the upper
        // bound for a field.
        QVERIFY(!SystemLoad::ParseProcStat("cpu 72057594037927936 1 0 0 0\n", &t));
        QVERIFY(SystemLoad::ParseProcStat("cpu 72057594037927935 0 0 1 0\n", &t));

        int percent = -1;
        // Used percent is (total - available) / total: (1000000 - 630000) / 1000000 gives 37.
        QVERIFY(SystemLoad::ParseMemLoad(MemInfo(37), &percent));
        QCOMPARE(percent, 37);
        // Without MemAvailable, free memory is MemFree plus Buffers plus Cached, 100 + 100 + 50 =
        // 250 of 1000. That is 75 percent used.
        QVERIFY(SystemLoad::ParseMemLoad(
            "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 100 kB\nCached: 50 kB\n", &percent));
        QCOMPARE(percent, 75);
        // A zero total is refused, as is a key that only begins with MemTotal.
        QVERIFY(!SystemLoad::ParseMemLoad("MemTotal: 0 kB\nMemAvailable: 0 kB\n", &percent));
        QVERIFY(!SystemLoad::ParseMemLoad("MemTotalX: 10 kB\n", &percent));

        int mb = -1;
        QVERIFY(SystemLoad::ParseRssMb("Name:\tZorvik\nVmRSS:\t  734003 kB\n", &mb));
        // 734003 kB / 1024 is 716.8, cut down to 716 and not rounded.
        QCOMPARE(mb, 716);
        QVERIFY(!SystemLoad::ParseRssMb("VmRSSx: 5 kB\n", &mb));
    }

    void cpuLoad()
    {
        // The expected figures fit the first value being idle time and the second total time. From
        // a, {150, 300} is 50 idle out of 100 elapsed, so 50 percent busy; {100, 300} has no idle,
        // so 100.
        const SystemLoad::CpuTimes a{100, 200};
        QCOMPARE(SystemLoad::CpuLoad(a, {150, 300}, 7), 50);
        QCOMPARE(SystemLoad::CpuLoad(a, {100, 300}, 7), 100);
        QCOMPARE(SystemLoad::CpuLoad(a, {200, 300}, 7), 0);
        QCOMPARE(SystemLoad::CpuLoad(a, {199, 300}, 7), 1); // 0.99 rounds to 1
        QCOMPARE(SystemLoad::CpuLoad(a, a, 7), 7);          // no time passed: the last value
        QCOMPARE(SystemLoad::CpuLoad(a, {50, 150}, 7), 7);  // counters went back
    }

    void colours()
    {
        // CPU is green at 50, yellow at 80 and red from 81. Memory stays #1ff474 at 50 and turns
        // yellow at 51.
        QCOMPARE(SystemLoad::CpuColor(80), QStringLiteral("yellow"));
        QCOMPARE(SystemLoad::CpuColor(81), QStringLiteral("red"));
        QCOMPARE(SystemLoad::CpuColor(50), QStringLiteral("green"));
        QCOMPARE(SystemLoad::RamColor(50), QStringLiteral("#1ff474"));
        QCOMPARE(SystemLoad::RamColor(51), QStringLiteral("yellow"));
        // IsRed is true once either argument passes 80, and false at exactly 80.
        QVERIFY(!SystemLoad::IsRed(80, 80));
        QVERIFY(SystemLoad::IsRed(81, 0));
        QVERIFY(SystemLoad::IsRed(0, 81));
    }

    void counters()
    {
        // Counters carries state between Step calls. memHigh and cpuHigh count high checks in a
        // row, and memHigh returns to 0 on a normal one, as below.
        SystemLoad::Counters c;
        bool mem = false, cpu = false;
        QList<int> raised;
        for (int check = 1; check <= 13; ++check) {
            // 701 counts as high memory and 50 as normal CPU. memHigh reaches 3 on the third
            // check, raises the memory signal and drops to -7, so ten more checks bring it back to
            // 3 at check 13.
            SystemLoad::Step(c, 701, 50, &mem, &cpu);
            QVERIFY(!cpu);
            if (mem) {
                raised.append(check);
            }
            if (check == 3) {
                QCOMPARE(c.memHigh, -7);
            }
        }
        QCOMPARE(raised, QList<int>({3, 13}));
        // 700 is not high, so memHigh is cleared, while 91 is high CPU and starts cpuHigh at 1.
        SystemLoad::Step(c, 700, 91, &mem, &cpu);
        QCOMPARE(c.memHigh, 0);
        QCOMPARE(c.cpuHigh, 1);
    }

    // The widget from fed texts: bars, labels and signals.
    void popupSignals()
    {
        CPUandRAM popup;
        QSignalSpy red(&popup, &CPUandRAM::sig_red);
        QSignalSpy normal(&popup, &CPUandRAM::sig_normal);
        QSignalSpy full(&popup, &CPUandRAM::sig_full);
        // The first update only sets the baseline counters from Stat(0, 0).
        popup.Update(Stat(0, 0), MemInfo(30), 10); // baseline
        // From the baseline, total grows by 100 and idle by 20, so the load is 80. That is under
        // the red limit, and the two updates so far are expected to emit sig_normal twice.
        popup.Update(Stat(80, 20), MemInfo(30), 10);
        QCOMPARE(popup.CpuLoad(), 80);
        QCOMPARE(normal.count(), 2);
        QCOMPARE(red.count(), 0);
        popup.Update(Stat(80, 20), MemInfo(30), 10); // zero time step keeps 80
        QCOMPARE(popup.CpuLoad(), 80);
        // Against the previous Stat(80, 20), busy grows by 81 and idle by 19, giving 81, one past
        // the red limit.
        popup.Update(Stat(161, 39), MemInfo(30), 10);
        QCOMPARE(popup.CpuLoad(), 81);
        QCOMPARE(red.count(), 1);
        // The first progress bar found is taken as the CPU bar.
        auto* cpuBar = popup.findChildren<QProgressBar*>().value(0);
        QVERIFY(cpuBar);
        QCOMPARE(cpuBar->value(), 81);
        QVERIFY(cpuBar->styleSheet().contains(QStringLiteral("red")));
        QVERIFY(popup.findChildren<QLabel*>().size() >= 4);

        // The third argument is 800 from here on. The single sig_full expected after this call and
        // two more fits three checks in a row, as in the counters test.
        popup.Update("garbage", "garbage", 800); // unreadable texts keep the last figures
        QCOMPARE(popup.CpuLoad(), 81);
        QCOMPARE(popup.MemLoad(), 30);
        popup.Update(Stat(161, 39), MemInfo(30), 800);
        popup.Update(Stat(161, 39), MemInfo(30), 800);
        QCOMPARE(full.count(), 1);
        QCOMPARE(full.at(0).at(0).toBool(), true);
        // A second Stop is expected to pass without trouble.
        popup.Stop();
        popup.Stop();
    }

    void focusOutHides()
    {
        CPUandRAM popup;
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // A focus-out event sent straight to the popup is enough to hide it; no other widget has
        // to take focus.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(&popup, &out);
        QVERIFY(!popup.isVisible());
    }
};

QTEST_MAIN(TestSystemLoad)
#include "tst_system_load.moc"
