// The busy indicator's geometry, steps and timer, and the about box.
#include <QLabel>
#include <QtTest>

#include "CAboutDialog.h"
#include "CWaitingDialog.h"
#include "SkinFixture.h"
#include "WidgetEvents.h"

namespace {

// Delivers a QTimerEvent with id 0 straight to the widget, so each call runs one step of the ring
// at once, whether or not the widget's own timer is running; the tests below show each step adds
// 30 degrees.
void Step(CWaitingDialog* w)
{
    QTimerEvent e(0);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

class TstBusyAbout : public QObject {
    Q_OBJECT
private slots:
    // Expected geometry per side length. In every row the spoke length is outer minus inner (35:
    // 17 - 6 = 11; 100: 49 - 19 = 30), and the spoke rect starts at y = -outer, is as tall as the
    // spoke and as wide as the spoke width, with x at minus half the width rounded toward zero
    // (width 3 gives -1, width 9 gives -4). A side of 1 gives all zeros and an empty rect.
    void geometry_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("inner");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("corner");
        QTest::addColumn<QRect>("spoke");
        QTest::newRow("35") << 35 << 17 << 6 << 11 << 3 << 1 << QRect(QPoint(-1, -17), QPoint(1, -7));
        QTest::newRow("32 uses 0.35") << 32 << 15 << 6 << 9 << 3 << 1 << QRect(-1, -15, 3, 9);
        QTest::newRow("33 uses 0.3") << 33 << 16 << 6 << 10 << 3 << 1 << QRect(-1, -16, 3, 10);
        QTest::newRow("100") << 100 << 49 << 19 << 30 << 9 << 4 << QRect(-4, -49, 9, 30);
        QTest::newRow("tiny") << 1 << 0 << 0 << 0 << 0 << 0 << QRect(0, 0, 0, 0);
    }
    // Compares every derived field and the spoke rectangle against the row.
    void geometry()
    {
        QFETCH(int, side);
        QFETCH(int, outer);
        QFETCH(int, inner);
        QFETCH(int, length);
        QFETCH(int, width);
        QFETCH(int, corner);
        QFETCH(QRect, spoke);
        const SpinnerGeometry g = SpinnerGeometryFor(side);
        QCOMPARE(g.outerRadius, outer);
        QCOMPARE(g.innerRadius, inner);
        QCOMPARE(g.spokeLength, length);
        QCOMPARE(g.spokeWidth, width);
        QCOMPARE(g.cornerRadius, corner);
        QCOMPARE(g.spokeRect(), spoke);
    }

    // Twelve steps of 30 degrees make a full turn, so after the twelfth step the angle wraps to 0
    // instead of reaching 360.
    void stepsTurnTheRingAndWrap()
    {
        CWaitingDialog w;
        QCOMPARE(w.angle(), 0);
        Step(&w);
        QCOMPARE(w.angle(), 30);
        for (int i = 1; i < 12; ++i)
            Step(&w);
        QCOMPARE(w.angle(), 0);
    }

    // The first Step before starting only moves the angle, which startWaiting then resets to 0.
    void timerStartsOnceAndStops()
    {
        CWaitingDialog w;
        QVERIFY(!w.isWaiting());
        QCOMPARE(w.waitDelay(), 40);
        Step(&w);
        w.startWaiting();
        QCOMPARE(w.angle(), 0); // start resets the angle
        QVERIFY(w.isWaiting());
        Step(&w);
        w.startWaiting(); // a second start only resets the angle
        QCOMPARE(w.angle(), 0);
        // One timer: the steps the event loop delivers come at one per delay.
        QTRY_VERIFY_WITH_TIMEOUT(w.angle() >= 30, 2000);
        // Changing the delay while stopped must not start the timer, and changing it while running
        // must keep it running.
        w.stopWaiting();
        QVERIFY(!w.isWaiting());
        w.setWaitDelay(100);
        QCOMPARE(w.waitDelay(), 100);
        QVERIFY(!w.isWaiting()); // a stopped indicator stays stopped
        w.startWaiting();
        w.setWaitDelay(60);
        QVERIFY(w.isWaiting());
        w.stopWaiting();
    }

    // With a 35 x 35 size, a stopped indicator leaves the transparent image untouched unless
    // show-when-stopped is set.
    void paintsOnlyWhileRunningOrShownWhenStopped()
    {
        CWaitingDialog w;
        w.resize(35, 35);
        QVERIFY(!PaintsSomething(&w));
        w.setShowWhenStopped(true);
        QVERIFY(w.isShownWhenStopped());
        QVERIFY(PaintsSomething(&w));
        w.setShowWhenStopped(false);
        w.startWaiting();
        QVERIFY(PaintsSomething(&w));
        w.stopWaiting();
        QVERIFY(!PaintsSomething(&w));
    }

    // Built with a parent, the indicator is a child widget, not a window.
    void childWidgetFlags()
    {
        QWidget parent;
        CWaitingDialog w(&parent);
        QVERIFY(!w.isWindow());
        QCOMPARE(w.focusPolicy(), Qt::NoFocus);
        QCOMPARE(w.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }

    // Skin 1 is the dark row of the skins table; the texts are compared exactly, the version
    // included.
    void aboutBox()
    {
        SkinFixture skin(1);
        CAboutDialog about;
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("labtitle"))->text(), QStringLiteral("Main.About"));
        auto* label = about.findChild<QLabel*>(QStringLiteral("lababout"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Zorvik(1.0.2.4)"));
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QVERIFY(about.testAttribute(Qt::WA_TranslucentBackground));
    }
};

// QTEST_MAIN creates the application and runs each private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstBusyAbout)
#include "tst_busyabout.moc"
