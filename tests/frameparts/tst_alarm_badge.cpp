// The floating alarm badge's rules offscreen: the count text, blinking, dragging by the upper band,
// the double click.
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "CAlarmEventDialog.h"
#include "CAppContext.h"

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
