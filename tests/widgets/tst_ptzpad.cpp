// The PTZ direction pad: the circle points, the part under each point, and the codes each part sends
// on press and release.
#include <QtTest>

#include "CPTZButtons.h"
#include "CPushButton.h"
#include "PtzPadGeometry.h"
#include "SkinFixture.h"

using PtzPad::Part;

class TstPtzPad : public QObject {
    Q_OBJECT
private slots:
    void circlePoints()
    {
        // The argument is the radius around the fixed centre (62, 62): radius 62 spans 0 to 124
        // and radius 25 spans 37 to 87. Each list holds 16 points, one every 22.5 degrees, and the
        // values match rounding, for example 62 + 62·sin 22.5° ≈ 85.7 gives 86 and 62 − 62·cos
        // 22.5° ≈ 4.7 gives 5.
        const QVector<QPoint> outer = PtzPad::CirclePoints(62);
        const QVector<QPoint> inner = PtzPad::CirclePoints(25);
        // The order is not a plain sweep: indices 0 to 4 run from the top to the right, 5 to 7 run
        // from near the bottom back toward the right, 8 to 12 run from the bottom to the left, and
        // 13 to 15 lie between the left and the top.
        const QVector<QPoint> expectedOuter = {
            {62, 0},   {86, 5},   {106, 18}, {119, 38}, {124, 62}, {86, 119}, {106, 106}, {119, 86},
            {62, 124}, {38, 119}, {18, 106}, {5, 86},   {0, 62},   {38, 5},   {18, 18},   {5, 38}};
        const QVector<QPoint> expectedInner = {{62, 37}, {72, 39}, {80, 44}, {85, 52}, {87, 62}, {72, 85},
                                               {80, 80}, {85, 72}, {62, 87}, {52, 85}, {44, 80}, {39, 72},
                                               {37, 62}, {52, 39}, {44, 44}, {39, 52}};
        QCOMPARE(outer, expectedOuter);
        QCOMPARE(inner, expectedInner);
        // Up is a wedge between the two rings: outer points 13, 0 and 1, then inner points 1, 0
        // and 13 in reverse, so the outline closes without crossing itself.
        QCOMPARE(PtzPad::PartPolygon(PtzPad::Up),
                 QPolygon({{38, 5}, {62, 0}, {86, 5}, {72, 39}, {62, 37}, {52, 39}}));
        // The centre part is the whole inner ring, all 16 of its points.
        QCOMPARE(PtzPad::PartPolygon(PtzPad::Centre).size(), 16);
    }

    void hitRegions_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("code"); // -1: no part
        // Each point lies well inside one wedge or the centre, so the expected part does not hinge
        // on a pixel at a polygon edge.
        QTest::newRow("up") << QPoint(62, 15) << 0;
        QTest::newRow("up-right") << QPoint(95, 28) << 33;
        QTest::newRow("right") << QPoint(110, 62) << 3;
        QTest::newRow("down-right") << QPoint(95, 96) << 35;
        QTest::newRow("down") << QPoint(62, 110) << 1;
        QTest::newRow("down-left") << QPoint(28, 96) << 34;
        QTest::newRow("left") << QPoint(15, 62) << 2;
        QTest::newRow("up-left") << QPoint(28, 28) << 32;
        QTest::newRow("centre") << QPoint(62, 62) << 67;
        // Both corners lie outside the outer ring, where PartAt returns PartCount and childAt
        // finds no part button.
        QTest::newRow("corner") << QPoint(2, 2) << -1;
        QTest::newRow("bottom-right corner") << QPoint(124, 124) << -1;
    }
    void hitRegions()
    {
        QFETCH(QPoint, point);
        QFETCH(int, code);
        const Part part = PtzPad::PartAt(point);
        // PartAt reports no part as PartCount, which is mapped to -1 here to match the data
        // column.
        QCOMPARE(part == PtzPad::PartCount ? -1 : PtzPad::PartCode(part), code);

        // The pad's masked parts agree with the geometry: the press reaches that part alone.
        SkinFixture skin(1);
        CPTZButtons pad;
        // The pad is 127 pixels square, enough for the outer ring's span from 0 to 124.
        QCOMPARE(pad.size(), QSize(127, 127));
        pad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        QList<QPair<int, int>> sent;
        // Every part button is connected, so a press that reaches the wrong part, or two parts,
        // shows up as extra or different pairs in sent.
        for (CPushButton* b : pad.findChildren<CPushButton*>())
            connect(b, &CPushButton::sig_btnClick, this,
                    [&sent](int c, int phase) { sent << qMakePair(c, phase); });
        QWidget* target = pad.childAt(point);
        if (code == -1) {
            QVERIFY(!target);
            return;
        }
        QVERIFY(target);
        // The same point serves as the local position for both press and release, so the release
        // stays inside the pressed part.
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, point);
        // Phase 0 marks the press and phase 1 the release, each sent once with that part's code.
        QCOMPARE(sent, (QList<QPair<int, int>>{{code, 0}, {code, 1}}));
    }

    void pressReleaseSignals()
    {
        SkinFixture skin(2);
        CPTZButtons pad;
        // These are the same codes PartCode gives in hitRegions: 0 to 3 for the four straight
        // directions, 32 to 35 for the diagonals and 67 for the centre.
        QCOMPARE(pad.btnUp->code(), 0);
        QCOMPARE(pad.btnDown->code(), 1);
        QCOMPARE(pad.btnLeft->code(), 2);
        QCOMPARE(pad.btnRight->code(), 3);
        QCOMPARE(pad.btnUpLeft->code(), 32);
        QCOMPARE(pad.btnUpRight->code(), 33);
        QCOMPARE(pad.btnDownLeft->code(), 34);
        QCOMPARE(pad.btnDownRight->code(), 35);
        QCOMPARE(pad.btnCenter->code(), 67);
        QSignalSpy spy(pad.btnCenter, &CPushButton::sig_btnClick);
        QSignalSpy clicked(pad.btnCenter, &QAbstractButton::clicked);
        const QPoint centre(62, 62);
        // The right button reports like the left one.
        QTest::mousePress(pad.btnCenter, Qt::RightButton, Qt::NoModifier, centre);
        // The font turns bold while the button is held and returns to normal on release.
        QVERIFY(pad.btnCenter->font().bold());
        QTest::mouseRelease(pad.btnCenter, Qt::RightButton, Qt::NoModifier, centre);
        QVERIFY(!pad.btnCenter->font().bold());
        // A release outside the part still belongs to the pressed part.
        QTest::mousePress(pad.btnCenter, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(pad.btnCenter, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        // Four signals arrive: the right press and release, then the left press and release, so
        // the phase alternates 0, 1, 0, 1 as i % 2 checks.
        QCOMPARE(spy.count(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(spy.at(i), (QVariantList{67, i % 2}));
        QCOMPARE(clicked.count(), 0); // neither a right click nor a release outside is a click
    }

    void doubleClickGivesTwoPairs()
    {
        SkinFixture skin(1);
        CPTZButtons pad;
        QSignalSpy spy(pad.btnLeft, &CPushButton::sig_btnClick);
        // What the window system delivers for a double click: the second press comes as a
        // double-click event.
        const QPointF at(15, 62);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // Press and double-click events carry the left button as held, while releases carry no
            // buttons.
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent e(type, at, pad.btnLeft->mapToGlobal(at), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(pad.btnLeft, &e);
        }
        // The double-click event counts as a second press, so the four events give two pairs with
        // code 2 and phases alternating 0 and 1.
        QCOMPARE(spy.count(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(spy.at(i), (QVariantList{2, i % 2}));
    }

    void markingTheCentre()
    {
        SkinFixture skin(1);
        CPTZButtons pad;
        // setBtnChecked both checks the centre and makes its font bold.
        pad.btnCenter->setBtnChecked(true);
        QVERIFY(pad.btnCenter->isChecked());
        QVERIFY(pad.btnCenter->font().bold());
        // A click does not toggle the mark.
        pad.btnCenter->click();
        QVERIFY(pad.btnCenter->isChecked());
        pad.btnCenter->setBtnChecked(false);
        QVERIFY(!pad.btnCenter->isChecked());
        QVERIFY(!pad.btnCenter->font().bold());
        // The pad's style sheet names an image under the fixture's skin path, so that path was
        // substituted into the sheet.
        QVERIFY(pad.styleSheet().contains(skin.Context()->strSkinPath +
                                          QStringLiteral("/LiveView/123456789.png")));
    }
};

QTEST_MAIN(TstPtzPad)
#include "tst_ptzpad.moc"
