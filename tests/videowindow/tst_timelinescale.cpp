// The time line's arithmetic: pixels and seconds both ways, the thumb, zoom levels and their labels,
// zooming and panning, and the runs of a day's colours at any width.
#include <QtTest>

#include "TimeLineScale.h"

using namespace TimeLineScale;

// Tests only the free functions of TimeLineScale, with no widget, so it runs without a GUI.
class TstTimeLineScale : public QObject {
    Q_OBJECT
private slots:
    // Line lengths include 827, which does not divide a day evenly, and thumb widths 0, 11 (odd)
    // and 12 (even), so the rounding of both is exercised.
    void thumbMarksItsSecond_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("thumb");
        for (double length : {800.0, 827.0, 4800.0, 86400.0, 153600.0, 1.0e6})
            for (int thumb : {0, 11, 12})
                QTest::addRow("%.0f px, thumb %d", length, thumb) << length << thumb;
    }
    void thumbMarksItsSecond()
    {
        QFETCH(double, length);
        QFETCH(int, thumb);
        // One pixel stands for this many seconds at most; a thumb cannot say more precisely.
        const int slack = int(std::ceil(kDaySeconds / length / 2));
        // At 800 pixels each pixel holds 108 seconds, so the slack is 54; at a million pixels it
        // is 1. The values include both ends of the day and 45296, which is 12:34:56.
        for (int v : {0, 1, 59, 3600, 43200, 45296, 86399, 86400}) {
            const int left = thumbLeft(v, length, thumb, kDaySeconds);
            // The thumb's centre, its left edge plus half its width in whole pixels (5 for an
            // 11-pixel thumb), lies within half a pixel of the exact position.
            QVERIFY(std::abs(left + thumb / 2 - xOf(v, length, kDaySeconds)) <= 0.5);
            QVERIFY2(std::abs(thumbValue(left, length, thumb, kDaySeconds) - v) <= slack,
                     qPrintable(QString::number(v)));
        }
        // At second 0 the thumb hangs half its width past the left end, so that its centre sits on
        // the line's start.
        QCOMPARE(thumbLeft(0, length, thumb, kDaySeconds), -(thumb / 2));
        // Positions left of the line or past its end clamp to 0 and to a whole day.
        QCOMPARE(valueAt(-50, length, kDaySeconds), 0);
        QCOMPARE(valueAt(length + 50, length, kDaySeconds), kDaySeconds);
    }

    // The rows sit on both sides of each level change: 1.69 and 1.7, 5.29 and 6, 7.99 and 8, 15.9
    // and 16, 191 and 192. Ticks per day set the spacing: 48 is 30 minutes, 120 is 12, 144 is 10,
    // 288 is 5, 1440 is one minute and 2880 is 30 seconds.
    void level_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("ticks");
        const QList<std::tuple<double, int, int>> rows = {
            {1, 1, 48},     {1.69, 1, 48},  {1.7, 2, 120},  {2, 2, 120},    {3.4, 3, 144},
            {5.29, 3, 144}, {6, 4, 288},    {7.99, 4, 288}, {8, 5, 1440},   {15.9, 5, 1440},
            {16, 6, 1440},  {191, 6, 1440}, {192, 7, 2880}, {5000, 7, 2880}};
        for (const auto& [z, level, ticks] : rows)
            QTest::addRow("Z %.2f", z) << z << level << ticks;
    }
    void level()
    {
        QFETCH(double, zoom);
        QFETCH(int, level);
        QFETCH(int, ticks);
        QCOMPARE(levelFor(zoom).number, level);
        QCOMPARE(levelFor(zoom).ticks, ticks);
    }

    // Each label is the tick's time in hours:minutes: at Z 4 (10-minute ticks) tick 141 is 1410
    // minutes, 23:30; at Z 200 (30-second ticks) tick 2 is 60 seconds, 0:01. Ticks between labels
    // give an empty string, such as tick 3 at Z 1 or tick 1 at Z 200, and the last tick of a day
    // reads 24:00.
    void labels_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("tick");
        QTest::addColumn<QString>("label");
        const QList<std::tuple<double, int, const char*>> rows = {
            {1, 0, "0:00"}, {1, 4, "2:00"},      {1, 48, "24:00"},  {1, 3, ""},        {2, 5, "1:00"},
            {2, 7, ""},     {4, 3, "0:30"},      {4, 6, "1:00"},    {4, 141, "23:30"}, {6, 3, "0:15"},
            {6, 9, "0:45"}, {6, 12, "1:00"},     {6, 4, ""},        {10, 10, "0:10"},  {10, 60, "1:00"},
            {10, 5, ""},    {10, 1430, "23:50"}, {20, 5, "0:05"},   {20, 15, "0:15"},  {20, 60, "1:00"},
            {20, 7, ""},    {200, 2, "0:01"},    {200, 18, "0:09"}, {200, 20, "0:10"}, {200, 120, "1:00"},
            {200, 1, ""},   {200, 2880, "24:00"}};
        for (const auto& [z, tick, label] : rows)
            QTest::addRow("Z %.0f tick %d", z, tick) << z << tick << QString::fromLatin1(label);
    }
    void labels()
    {
        QFETCH(double, zoom);
        QFETCH(int, tick);
        QFETCH(QString, label);
        QCOMPARE(tickLabel(levelFor(zoom), tick), label);
    }

    // For the first row, cursor 400 of 800 is half the day; one notch raises the factor from 1 to
    // 2, the width becomes 1600, that second moves to 800, and x becomes 400 - 800 = -400. Only
    // whole notches of 120 count, so 60 does nothing, and the factor never goes below 1.
    void zoomSteps_data()
    {
        QTest::addColumn<double>("zoomed");
        QTest::addColumn<int>("scaleX");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("x");
        // A visible area of 800 pixels throughout.
        QTest::newRow("one notch doubles") << 800.0 << 0 << 400 << 120 << 1600 << -400;
        QTest::newRow("five notches give Z 6") << 800.0 << 0 << 400 << 600 << 4800 << -2000;
        QTest::newRow("down at Z 1 stays") << 800.0 << 0 << 400 << -120 << 800 << 0;
        QTest::newRow("a part notch does nothing") << 1600.0 << -400 << 800 << 60 << 1600 << -400;
        QTest::newRow("left edge never right of 0") << 1600.0 << 0 << 100 << -120 << 800 << 0;
        // At factor 3 the cursor is at 2300 of 2400, which is 700 on screen; zooming out to 1600
        // would put x near -833, but it is clamped to -800 so that the right end meets the visible
        // edge.
        QTest::newRow("right end never left of the edge") << 2400.0 << -1600 << 2300 << -120 << 1600 << -800;
        QTest::newRow("cursor at the left keeps 0") << 800.0 << 0 << 0 << 240 << 2400 << 0;
    }
    void zoomSteps()
    {
        QFETCH(double, zoomed);
        QFETCH(int, scaleX);
        QFETCH(int, cursor);
        QFETCH(int, delta);
        QFETCH(int, width);
        QFETCH(int, x);
        const Zoom z = zoom(800, zoomed, scaleX, cursor, delta);
        QCOMPARE(z.width, width);
        QCOMPARE(z.x, x);
    }

    // The second under the cursor stays under it, from the whole day down to 30-second ticks.
    void zoomKeepsTheCursorsSecond()
    {
        // 827 does not divide a day, so x is truncated on almost every step.
        const double base = 827;
        double zoomed = base;
        int x = 0;
        const int visibleCursor = 500;
        for (int notch = 0; notch < 300; ++notch) {
            const int cursor = visibleCursor - x; // in the scale's coordinates
            const double before = double(cursor) * kDaySeconds / zoomed;
            const Zoom z = zoom(base, zoomed, x, cursor, 120);
            const double after = double(visibleCursor - z.x) * kDaySeconds / z.width;
            // Truncating x to a pixel moves the second by at most what one pixel stands for.
            QVERIFY(std::abs(after - before) <= kDaySeconds / zoomed + 1e-9);
            // After each step the scale still covers the whole visible area.
            QVERIFY(z.x <= 0 && z.x + z.width >= base);
            zoomed = z.width;
            x = z.x;
        }
        // The final factor must be at least 192, where level 7 starts.
        QCOMPARE(levelFor(zoomed / base).number, 7);
    }

    // Starting 100 below the limit and asking for 50 notches, the width stays at or under
    // maxScaleWidth, at most one visible width short of it, and a whole multiple of 800, so the
    // factor stays a whole number.
    void zoomStopsAtTheWidgetLimit()
    {
        const int most = maxScaleWidth();
        const Zoom z = zoom(800, most - 100, 0, 0, 120 * 50);
        QVERIFY(z.width <= most);
        QVERIFY(z.width >= most - 800);
        QCOMPARE(z.width % 800, 0);
    }

    // panX adds the drag to the press position and clamps the result between -(1600 - 800) = -800
    // and 0: -100 + 300 = 200 becomes 0, and -400 - 1000 = -1400 becomes -800.
    void pan_data()
    {
        QTest::addColumn<int>("pressX");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("x");
        // A scale painted 1600 long in 800 visible pixels.
        QTest::newRow("right stops at 0") << -100 << 300 << 0;
        QTest::newRow("free in between") << -400 << -100 << -500;
        QTest::newRow("left stops at the right end") << -400 << -1000 << -800;
        QTest::newRow("no move") << -400 << 0 << -400;
    }
    void pan()
    {
        QFETCH(int, pressX);
        QFETCH(int, dx);
        QFETCH(int, x);
        QCOMPARE(panX(pressX, dx, 1600, 800), x);
    }

    void colourBoundary_data()
    {
        QTest::addColumn<int>("width");
        for (int w : {827, 1654, 4962, 50000, 153600, 2000000})
            QTest::addRow("%d px", w) << w;
    }
    void colourBoundary()
    {
        QFETCH(int, width);
        // The first hour stays unrecorded and the rest is red, so the colour changes only at
        // second 3600.
        std::vector<quint32> day(kDaySeconds, kNoRecordColour);
        for (int s = 3600; s < kDaySeconds; ++s)
            day[s] = 0xffff0000u;
        const QList<Run> runs = colourRuns(day.data(), kDaySeconds, width);
        QCOMPARE(runs.size(), 2);
        // The boundary is width × 3600 / 86400, truncated: 827 gives 34.46, so 34. The product
        // goes through qint64 because 2000000 × 3600 exceeds an int. Unrecorded time is drawn as
        // grey 128,128,128.
        QCOMPARE(runs[0], (Run{0, int(qint64(width) * 3600 / kDaySeconds), qRgb(128, 128, 128)}));
        QCOMPARE(runs[1], (Run{int(qint64(width) * 3600 / kDaySeconds), width, qRgb(255, 0, 0)}));
    }

    // Seconds narrower than a pixel: every drawn run is at least a pixel, none overlaps the one before,
    // and together they cover the line.
    void finerThanAPixel()
    {
        std::vector<quint32> day(kDaySeconds);
        for (int s = 0; s < kDaySeconds; ++s)
            day[s] = (s / 7) % 2 ? 0x00123456u : 0xff654321u;
        const QList<Run> runs = colourRuns(day.data(), kDaySeconds, 800);
        QCOMPARE(runs.first().left, 0);
        QCOMPARE(runs.last().right, 800);
        for (int i = 0; i < runs.size(); ++i) {
            QVERIFY(runs[i].right > runs[i].left);
            // Every run is drawn opaque, even where the source value had alpha 0.
            QCOMPARE(qAlpha(runs[i].colour), 255);
            if (i > 0)
                QCOMPARE(runs[i].left, runs[i - 1].right);
        }
        // Null data or a zero width gives no runs.
        QVERIFY(colourRuns(nullptr, kDaySeconds, 800).isEmpty());
        QVERIFY(colourRuns(day.data(), kDaySeconds, 0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstTimeLineScale)
#include "tst_timelinescale.moc"
