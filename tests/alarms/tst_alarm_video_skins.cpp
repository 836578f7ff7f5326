// The alarm video pop-up on a real X server in both skins, dressed as the program dresses it: after an
// alarm, the header shows the device and channel, the alarm type and the time, its labels and boxes lie
// whole and apart in one row, and the four panes fill the window below it in a 2 x 2 grid, the linked
// ones with their titles. Screenshots are saved beside the test binary (alarmvideo_<skin>.png).
#include <QCheckBox>
#include <QLabel>
#include <QtTest>
#include <memory>

#include "AlarmLinkItem.h"
#include "CAlarmVideoDlg.h"
#include "CPaneron.h"
#include "CVideoWidget.h"
#include "LogicFakes.h"
#include "LogicTestData.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "TestWaits.h"

class TstAlarmVideoSkins : public QObject {
    Q_OBJECT

private slots:
    void popup_data() { AddSkinRows(); }
    void popup()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        LogicTestData data; // on the skin's context: the administrator's rights
        QVERIFY(DressApplication());
        FakeRequestEntry requests;
        FakeLiveService live;
        const int dev = LogicTestData::AddDevice("Gate", 9001);
        LogicTestData::SetLoginHandle(dev, 5);
        CAlarmVideoDlg dlg(nullptr, live.live);
        dlg.move(40, 40);

        AlarmLinkItem item(kMotionDetect);
        for (int channel : {2, 3}) {
            AlarmLinkTarget target;
            target.nDevID = dev;
            target.nChannel = static_cast<int16_t>(channel);
            target.nWindow = static_cast<int16_t>(channel - 2);
            target.nStayTime = 30;
            item.AddTarget(target);
        }
        QCOMPARE(dlg.ShowAlarmVideo(1, dev, 2, kMotionDetect, &item), 0);
        live.live->SetWndTitle(0, LiveService::kAlarmWnd, QStringLiteral("Gate-CH3"));
        live.live->SetWndTitle(1, LiveService::kAlarmWnd, QStringLiteral("Gate-CH4"));

        const QImage first = ShowAndGrab(&dlg, skinRow);
        QVERIFY2(!first.isNull(), "the window was never shown in its skin");
        // Painting follows every change: the picture is taken once two grabs agree (bounded).
        QImage shot = first;
        for (int i = 0; i < 60; ++i) {
            QTest::qWait(50);
            const QImage again = GrabScreen(&dlg);
            if (again == shot)
                break;
            shot = again;
        }
        const QString where = ShotPath(QStringLiteral("alarmvideo_%1").arg(QLatin1String(skinRow.name)));
        shot.save(where);

        QList<QWidget*> header;
        for (const char* name : {"labAlarmStr", "labAlarmType", "labAlarmtime", "labAlarmTime"})
            header << dlg.findChild<QLabel*>(QLatin1String(name));
        for (const char* name : {"cbkRefresh", "ckbpopup"})
            header << dlg.findChild<QCheckBox*>(QLatin1String(name));
        QString bad = LayoutFault(&dlg, header);
        QVERIFY2(bad.isEmpty(), qPrintable(bad + QStringLiteral(" in ") + where));
        for (QWidget* w : header) {
            const QString text = w->property("text").toString();
            QVERIFY2(w->isVisible() && w->width() >= w->fontMetrics().horizontalAdvance(text),
                     qPrintable(w->objectName() + QStringLiteral(" is narrower than its text in ") + where));
            QVERIFY2(PixelsUnlike(shot, RectIn(w, &dlg), skinRow.background, 90) >= 20,
                     qPrintable(w->objectName() + QStringLiteral(" shows no text in ") + where));
        }

        CPaneron* paneron = dlg.findChild<CPaneron*>();
        QList<QWidget*> panes;
        for (int n = 0; n < 4; ++n)
            panes << paneron->GetVideoWidget(n);
        bad = LayoutFault(&dlg, panes);
        QVERIFY2(bad.isEmpty(), qPrintable(bad + QStringLiteral(" in ") + where));
        const int headerBottom = RectIn(header[0], &dlg).bottom();
        for (QWidget* pane : panes) {
            const QRect r = RectIn(pane, &dlg);
            QVERIFY2(pane->isVisible() && r.top() > headerBottom, qPrintable(where));
            QVERIFY2(
                r.width() >= dlg.width() / 2 - 40 && r.height() >= (dlg.height() - headerBottom) / 2 - 40,
                qPrintable(QStringLiteral("a pane of %1 x %2 in ").arg(r.width()).arg(r.height()) + where));
        }
        QVERIFY(!paneron->GetVideoWidget(4)->isVisible());
        QCOMPARE(paneron->GetVideoWidget(0)->Title(), QStringLiteral("Gate-CH3"));
        dlg.hide();
    }
};

QTEST_MAIN(TstAlarmVideoSkins)
#include "tst_alarm_video_skins.moc"
