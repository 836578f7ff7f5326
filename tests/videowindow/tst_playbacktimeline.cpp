// The playback time line as the user meets it: a plain click on the thumb, dragging it, double-clicking
// the line, zooming with the wheel and panning, the player's position reports, and the day's colours.
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include "CPlaybackSliderWidget.h"
#include "CShapeWidget.h"
#include "CTimerLine.h"
#include "CTimerSlider.h"
#include "SkinTree.h"
#include "TimeLineScale.h"

using namespace TimeLineScale;

namespace {

// Width the slider widget is shown at; at zoom 1 the scale fills exactly this width, and the zoom
// and pan tests derive their expected widths and limits from it.
constexpr int kWidth = 827;

// A start time as the widget reports it, in three shorts; seconds() folds them into a second of
// the day, e.g. 1:02:03 gives 3600 + 120 + 3 = 3723.
struct Time {
    short h = 0, m = 0, s = 0;
    int seconds() const { return h * 3600 + m * 60 + s; }
};

// Reads only the start of the selection; the end parts must be passed but are thrown away.
Time Selected(const CPlaybackSliderWidget& w)
{
    Time t;
    short eh = 0, em = 0, es = 0;
    w.GetSelectedTime(&t.h, &t.m, &t.s, &eh, &em, &es);
    return t;
}

// Splits a second of the day into the pointers the widget takes, e.g. 45296 gives 12 h (43200), 34
// min (2040) and 56 s.
void Pose(CPlaybackSliderWidget& w, int seconds)
{
    short h = short(seconds / 3600), m = short(seconds % 3600 / 60), s = short(seconds % 60);
    w.SetTimerSliderPose(&h, &m, &s);
}

// Delivers the event synchronously with local and global positions chosen apart, so the drag tests
// can keep the local point at the press spot and move only the global one.
void Send(QWidget* w, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A vertical wheel turn of delta eighths of a degree; 120 is one notch, and the zoom tests below
// expect each notch in to raise the zoom factor by one.
void Wheel(QWidget* w, QPoint at, int delta)
{
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

// Drives the playback time line with real mouse and wheel events and checks the thumb's position
// against the TimeLineScale helpers.
class TstPlaybackTimeLine : public QObject {
    Q_OBJECT
private:
    // Declared before m_line so it is built before it and destroyed after it; the thumb's picture
    // comes from the skin.
    SkinTree m_tree{1};
    // Rebuilt in init and dropped in cleanup, so every test starts at midnight with zoom 1 and no
    // pan.
    std::unique_ptr<CPlaybackSliderWidget> m_line;
    CTimerSlider* scale() const { return m_line->scale(); }
    CShapeWidget* thumb() const { return scale()->thumb(); }
    // Where the thumb's left edge belongs for a second, and the second a thumb left edge marks.
    int Left(int seconds) const
    {
        // The helper gives an offset along the line, so the line's left inset is added; at second
        // 0 the sum is 0 (freshLineIsAtMidnight), so the thumb sits whole at the left end with its
        // middle over the line's start.
        return scale()->lineLeft() + thumbLeft(seconds, scale()->lineLength(), thumb()->width(), kDaySeconds);
    }
    int ValueOf(int left) const
    {
        // The inverse of Left: the inset is taken off before the helper turns the offset back into
        // a second.
        return thumbValue(left - scale()->lineLeft(), scale()->lineLength(), thumb()->width(), kDaySeconds);
    }

private slots:
    void init()
    {
        m_line = std::make_unique<CPlaybackSliderWidget>();
        m_line->resize(kWidth, 50);
        m_line->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_line.get()));
        // Unzoomed, the scale is exactly as wide as the widget.
        QCOMPARE(scale()->width(), kWidth);
        // Every expected thumb position below depends on this width.
        QVERIFY(!thumb()->size().isEmpty()); // the skin's thumb picture
    }
    void cleanup() { m_line.reset(); }

    // A new line selects the whole day, 0:00:00 to 23:59:59, and keeps one entry per second of the
    // day.
    void freshLineIsAtMidnight()
    {
        const Time t = Selected(*m_line);
        QCOMPARE(t.seconds(), 0);
        short h = 0, m = 0, s = 0, eh = 0, em = 0, es = 0;
        m_line->GetSelectedTime(&h, &m, &s, &eh, &em, &es);
        QCOMPARE((QList<short>{eh, em, es}), (QList<short>{23, 59, 59}));
        QCOMPARE(thumb()->x(), 0); // whole, at the left end
        QCOMPARE(Left(0), 0);
        QCOMPARE(scale()->lineLeft(), thumb()->width() / 2);
        QCOMPARE(scale()->line()->x(), scale()->lineLeft());
        QCOMPARE(scale()->line()->count(), kDaySeconds);
    }

    void plainClickReportsTheThumbsSecond_data()
    {
        QTest::addColumn<int>("seconds");
        // Both ends of the day, the first minute boundary, 1:02:03 and 12:34:56.
        for (int s : {0, 1, 59, 3723, 45296, 86399})
            QTest::addRow("%d s", s) << s;
    }
    void plainClickReportsTheThumbsSecond()
    {
        QFETCH(int, seconds);
        Pose(*m_line, seconds);
        QCOMPARE(thumb()->x(), Left(seconds));
        QSignalSpy moved(m_line.get(), &CPlaybackSliderWidget::sig_SliderMoved);
        // A press and release without movement must report the posed second itself, not one
        // recomputed from the thumb's pixel.
        QTest::mouseClick(thumb(), Qt::LeftButton, {}, QPoint(thumb()->width() / 2, 8));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(Selected(*m_line).seconds(), seconds);
    }

    void dragFollowsAndReportsOnce()
    {
        // Starts at 6:00:00 so every move to the right stays inside the day.
        Pose(*m_line, 6 * 3600);
        const QPoint start = thumb()->pos();
        const QPoint local(thumb()->width() / 2, 8);
        const QPoint global = thumb()->mapToGlobal(local);
        QSignalSpy moved(m_line.get(), &CPlaybackSliderWidget::sig_SliderMoved);
        Send(thumb(), QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(scale()->IsThumbPressed());
        // Each move is measured from the press point, with a little vertical jitter that must be
        // ignored.
        for (int dx : {40, 120, 250}) {
            Send(thumb(), QEvent::MouseMove, local, global + QPoint(dx, 3), Qt::NoButton, Qt::LeftButton);
            QCOMPARE(thumb()->y(), start.y()); // only sideways
            // The selection follows the thumb's new left edge, turned back into a second.
            QCOMPARE(Selected(*m_line).seconds(), ValueOf(start.x() + dx));
            // The player's reports do not move the thumb under the user's hand.
            Pose(*m_line, 100);
            QVERIFY(Selected(*m_line).seconds() != 100);
        }
        // No report while the button is held: the one sig_SliderMoved comes on release.
        QCOMPARE(moved.count(), 0);
        const int dragged = Selected(*m_line).seconds();
        Send(thumb(), QEvent::MouseButtonRelease, local, global + QPoint(250, 3), Qt::LeftButton,
             Qt::NoButton);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(Selected(*m_line).seconds(), dragged);
        // On release the thumb snaps to the left edge of the second it reports.
        QCOMPARE(thumb()->x(), Left(dragged));
    }

    void dragStopsAtBothEnds_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("seconds");
        // Offsets far beyond the 827-pixel width, so the drag must stop at either end of the line.
        QTest::newRow("far left") << -5000 << 0;
        QTest::newRow("far right") << 5000 << kDaySeconds - 1; // 24:00:00 reads 23:59:59
    }
    void dragStopsAtBothEnds()
    {
        QFETCH(int, dx);
        QFETCH(int, seconds);
        // Starts from noon so both directions have room.
        Pose(*m_line, 43200);
        const QPoint local(thumb()->width() / 2, 8);
        const QPoint global = thumb()->mapToGlobal(local);
        Send(thumb(), QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
        Send(thumb(), QEvent::MouseMove, local, global + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        Send(thumb(), QEvent::MouseButtonRelease, local, global + QPoint(dx, 0), Qt::LeftButton,
             Qt::NoButton);
        QCOMPARE(Selected(*m_line).seconds(), seconds);
    }

    void doubleClickOnTheLineSeeks_data()
    {
        QTest::addColumn<int>("x");
        for (int x : {0, 1, 100, 413, 814})
            QTest::addRow("x %d", x) << x;
    }
    void doubleClickOnTheLineSeeks()
    {
        QFETCH(int, x);
        QSignalSpy db(m_line.get(), &CPlaybackSliderWidget::sig_SliderDbClicked);
        QSignalSpy moved(m_line.get(), &CPlaybackSliderWidget::sig_SliderMoved);
        CTimerLine* line = scale()->line();
        // A double-click on the line itself, not on the thumb: it seeks to the second under x and
        // signals sig_SliderDbClicked, not sig_SliderMoved.
        Send(line, QEvent::MouseButtonDblClick, QPoint(x, 5), line->mapToGlobal(QPoint(x, 5)), Qt::LeftButton,
             Qt::LeftButton);
        const int expected = valueAt(x, scale()->lineLength(), kDaySeconds);
        QCOMPARE(db.count(), 1);
        QCOMPARE(moved.count(), 0);
        // A second at the very end of the line reads as 23:59:59, yet the thumb below is placed by
        // the unclipped second.
        QCOMPARE(Selected(*m_line).seconds(), std::min(expected, kDaySeconds - 1));
        QCOMPARE(thumb()->x(), Left(expected));
    }

    // 24:00:00 is taken and read as 23:59:59; 24:00:01 is refused, leaving the earlier 5000 s.
    void poseLimits()
    {
        Pose(*m_line, 5000);
        short h = 24, m = 0, s = 0;
        m_line->SetTimerSliderPose(&h, &m, &s);
        QCOMPARE(Selected(*m_line).seconds(), kDaySeconds - 1);
        s = 1;
        Pose(*m_line, 5000);
        m_line->SetTimerSliderPose(&h, &m, &s);
        QCOMPARE(Selected(*m_line).seconds(), 5000);
    }

    void wheelZoomsAroundTheCursor()
    {
        Pose(*m_line, 10 * 3600);
        const QPoint cursor(kWidth / 2, 10);
        // Turns a point of the visible widget into a second: the scale's x (negative once panned)
        // and the line's inset come off, and the rest is scaled from line pixels to seconds.
        const auto secondAt = [&](int visibleX) {
            return double(visibleX - scale()->x() - scale()->lineLeft()) * kDaySeconds /
                   scale()->lineLength();
        };
        const double before = secondAt(cursor.x());
        // Insets at both ends, which zooming leaves unscaled.
        const int insets = 2 * scale()->lineLeft();
        Wheel(scale(), cursor, 120);
        QCOMPARE(scale()->zoomFactor(), 2.0);
        // Only the line part doubles: 2 × (827 − insets) + insets.
        QCOMPARE(scale()->width(), 2 * (kWidth - insets) + insets);
        QCOMPARE(levelFor(scale()->zoomFactor()).number, 2);
        // The second under the cursor may shift by at most one pixel's worth of seconds at the new
        // scale.
        QVERIFY(std::abs(secondAt(cursor.x()) - before) <= double(kDaySeconds) / scale()->lineLength());
        // The thumb stays on its second at the new scale.
        QCOMPARE(thumb()->x(), Left(10 * 3600));
        QCOMPARE(scale()->line()->width(), int(scale()->lineLength()));

        // Wheel takes scale coordinates, so the scale's x is taken off to stay on the same screen
        // point; four notches take zoom 2 to 6.
        Wheel(scale(), QPoint(cursor.x() - scale()->x(), 10), 4 * 120);
        QCOMPARE(scale()->zoomFactor(), 6.0);
        QCOMPARE(levelFor(scale()->zoomFactor()).number, 4);
        // A zoomed scale always covers the whole widget.
        QVERIFY(scale()->x() <= 0 && scale()->x() + scale()->width() >= kWidth);

        // Eight notches out from zoom 6: the zoom stops at 1 and the scale returns to x 0.
        for (int i = 0; i < 8; ++i)
            Wheel(scale(), QPoint(10 - scale()->x(), 10), -120);
        QCOMPARE(scale()->zoomFactor(), 1.0);
        QCOMPARE(scale()->x(), 0);
    }

    void panKeepsTheScaleOnScreen()
    {
        Wheel(scale(), QPoint(0, 10), 120); // Z 2, left edge at 0
        QCOMPARE(scale()->x(), 0);
        const QPoint press(300, 10); // the label row
        const QPoint global = scale()->mapToGlobal(press);
        // A press in the label row at y 10 grabs the scale for panning.
        Send(scale(), QEvent::MouseButtonPress, press, global, Qt::LeftButton, Qt::LeftButton);
        Send(scale(), QEvent::MouseMove, press, global + QPoint(-200, 0), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(scale()->x(), -200);
        Send(scale(), QEvent::MouseMove, press, global + QPoint(-5000, 0), Qt::NoButton, Qt::LeftButton);
        // Dragged too far left, the scale stops with its right edge on the widget's right edge.
        QCOMPARE(scale()->x(), kWidth - scale()->width());
        Send(scale(), QEvent::MouseMove, press, global + QPoint(400, 0), Qt::NoButton, Qt::LeftButton);
        // Moves are measured from the press point, so +400 would pass the left edge and stops at
        // 0.
        QCOMPARE(scale()->x(), 0);
        Send(scale(), QEvent::MouseButtonRelease, press, global, Qt::LeftButton, Qt::NoButton);
        // A press on the line itself does not pan.
        Send(scale(), QEvent::MouseButtonPress, QPoint(300, 25), scale()->mapToGlobal(QPoint(300, 25)),
             Qt::LeftButton, Qt::LeftButton);
        // The pointer moves 200 pixels left, yet the scale stays put.
        Send(scale(), QEvent::MouseMove, QPoint(300, 25), scale()->mapToGlobal(QPoint(100, 25)), Qt::NoButton,
             Qt::LeftButton);
        QCOMPARE(scale()->x(), 0);
        Send(scale(), QEvent::MouseButtonRelease, QPoint(300, 25), global, Qt::LeftButton, Qt::NoButton);
    }

    void resizingDropsTheZoom()
    {
        // Two notches: zoom 3.
        Wheel(scale(), QPoint(400, 10), 240);
        QCOMPARE(scale()->zoomFactor(), 3.0);
        m_line->resize(600, 50);
        // Waits until the scale has taken the new width; the zoom is gone with it.
        QTRY_COMPARE(scale()->width(), 600);
        QCOMPARE(scale()->zoomFactor(), 1.0);
        QCOMPARE(scale()->x(), 0);
    }

    void coloursShowWhereTheyBelong()
    {
        // The day is grey for no recording except 1:00:00 to 2:00:00, which is red.
        std::vector<unsigned> day(kDaySeconds, kNoRecordColour);
        for (int s = 3600; s < 7200; ++s)
            day[s] = 0x00ff0000u; // alpha 0: still drawn opaque
        // The widget reads kDaySeconds colours from this pointer.
        m_line->SetTimerPeriod(day.data());
        day.assign(kDaySeconds, 0); // the time line keeps its own copy
        // The wheel turns add up: zoom 1, then 3 notches more, then 40 more, all at the left edge.
        for (int notches : {0, 3, 40}) {
            Wheel(scale(), QPoint(0, 10), notches * 120);
            CTimerLine* line = scale()->line();
            const int w = line->width();
            // The pixel where 1:00:00 starts, w / 24; qint64 because a widely zoomed width times
            // 3600 can pass the int range. Example: w 800 gives 2880000 / 86400 = 33.
            const int boundary = int(qint64(w) * 3600 / kDaySeconds);
            // Grab only around the boundary: the line is many screens wide when zoomed.
            const QImage img = line->grab(QRect(boundary - 2, 0, 4, line->height())).toImage();
            // Column 1 of the grab is boundary − 1, still before the hour and grey; column 2 is
            // the boundary itself, red.
            QCOMPARE(QColor(img.pixel(1, 5)), QColor(128, 128, 128));
            QCOMPARE(QColor(img.pixel(2, 5)), QColor(255, 0, 0));
        }
    }
};

QTEST_MAIN(TstPlaybackTimeLine)
#include "tst_playbacktimeline.moc"
