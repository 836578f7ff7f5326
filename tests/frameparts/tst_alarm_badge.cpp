// The floating alarm badge's rules offscreen: the count text, the window's shape, blinking, dragging by
// the upper band, the double click.
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "CAlarmEventDialog.h"
#include "CAppContext.h"
#include "SkinFixture.h"

class TestAlarmBadge : public QObject {
    Q_OBJECT

    static void SetCount(int n) { CAppContext::GetInstance()->nEventCount[1] = n; }

private slots:
    void countText()
    {
        QCOMPARE(CAlarmEventDialog::CountText(0), QStringLiteral("0"));
        QCOMPARE(CAlarmEventDialog::CountText(99), QStringLiteral("99"));
        QCOMPARE(CAlarmEventDialog::CountText(100), QStringLiteral("99+"));
    }

    // The picture's see-through corners are cut out of the window: a plain X server (no compositor)
    // would show them black. So in both skins and both blink phases.
    void cornersAreCutOut_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("dark") << 1;
        QTest::newRow("light") << 2;
    }
    void cornersAreCutOut()
    {
        QFETCH(int, style);
        SkinFixture skin(style);
        SetCount(3);
        CAlarmEventDialog badge;
        for (int tick = 0; tick < 2; ++tick) {
            const QRegion shape = badge.mask();
            QVERIFY(!shape.isEmpty());
            QVERIFY(!shape.contains(QPoint(0, 0)));
            QVERIFY(!shape.contains(QPoint(badge.width() - 1, badge.height() - 1)));
            QVERIFY(shape.contains(badge.rect().center()));
            badge.Tick();
        }
        SetCount(0);
    }

    // Where the badge stands beside a window: its start place while the window leaves it free, else
    // the first free corner of the screen, else nowhere.
    void freePlace_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("place");
        const QRect start(924, 100, 96, 74);
        QTest::newRow("no window there") << QRect(0, 0, 600, 768) << start;
        QTest::newRow("over the start") << QRect(0, 0, 1024, 600) << QRect(928, 694, 96, 74);
        QTest::newRow("over the right") << QRect(500, 0, 524, 768) << QRect(0, 694, 96, 74);
        QTest::newRow("filling the screen") << QRect(0, 0, 1024, 768) << QRect();
    }
    void freePlace()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, place);
        QCOMPARE(CAlarmEventDialog::FreePlace(QRect(924, 100, 96, 74), QRect(0, 0, 1024, 768), window),
                 place);
    }

    // A main window over the badge's place sends it aside; filling the screen it hides the badge
    // until the window leaves room again. A place the user dragged it to stays.
    void keepsClearOfTheMainWindow()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(area);
        window.show();
        CAlarmEventDialog badge;
        const QPoint start = badge.pos();
        badge.SetMainWindow(&window);
        badge.setVisible(true);
        QVERIFY(badge.StandsAside());
        QVERIFY(!badge.isVisible());
        window.setGeometry(area.left(), area.top(), area.width() / 3, area.height());
        QTRY_VERIFY(badge.isVisible());
        QCOMPARE(badge.pos(), start);
        window.setGeometry(area.left(), area.top(), area.width(), area.height() / 2);
        QTRY_VERIFY(!badge.geometry().intersects(window.frameGeometry()));
        QVERIFY(badge.isVisible());
        badge.setVisible(false); // the setting turned off
        window.setGeometry(area.left(), area.top(), area.width() / 3, area.height());
        badge.Tick();
        QVERIFY(!badge.isVisible());
    }

    void blinkOnlyWithAlarms()
    {
        SetCount(0);
        CAlarmEventDialog badge;
        QCOMPARE(badge.Text(), QStringLiteral("0"));
        badge.Tick();
        badge.Tick();
        QVERIFY(badge.BlinkPhase());
        SetCount(150);
        badge.Tick();
        QVERIFY(!badge.BlinkPhase());
        QCOMPARE(badge.Text(), QStringLiteral("99+"));
        badge.Tick();
        QVERIFY(badge.BlinkPhase());
        badge.Tick();
        SetCount(0);
        badge.Tick();
        QVERIFY(badge.BlinkPhase());
        SetCount(7);
        badge.RefreshCount();
        QCOMPARE(badge.Text(), QStringLiteral("7"));
        SetCount(0);
    }

    void dragByUpperBand_data()
    {
        QTest::addColumn<int>("pressY");
        QTest::addColumn<bool>("moves");
        QTest::newRow("upper") << 49 << true;
        QTest::newRow("lower") << 50 << false;
    }
    void dragByUpperBand()
    {
        QFETCH(int, pressY);
        QFETCH(bool, moves);
        CAlarmEventDialog badge;
        badge.resize(96, 74);
        badge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&badge));
        const QPoint start = badge.pos();
        const QPoint local(40, pressY);
        QMouseEvent press(QEvent::MouseButtonPress, local, badge.mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&badge, &press);
        QCOMPARE(badge.IsDragging(), moves);
        const QPoint to = local + QPoint(-30, 20);
        QMouseEvent move(QEvent::MouseMove, to, badge.mapToGlobal(local) + QPoint(-30, 20), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&badge, &move);
        QCOMPARE(badge.pos(), moves ? start + QPoint(-30, 20) : start);
        QMouseEvent release(QEvent::MouseButtonRelease, to, badge.mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&badge, &release);
        QVERIFY(!badge.IsDragging());
    }

    void doubleClickOpensEvents()
    {
        CAlarmEventDialog badge;
        QSignalSpy open(&badge, &CAlarmEventDialog::sig_OpenEventPage);
        QTest::mouseDClick(&badge, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
        QCOMPARE(open.count(), 1);
    }
};

QTEST_MAIN(TestAlarmBadge)
#include "tst_alarm_badge.moc"
