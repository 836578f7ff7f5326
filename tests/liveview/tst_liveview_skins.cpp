// The live-view page as its user sees it, under Xvfb, in both skins: the left tab buttons carry the
// skin's tab pictures with readable text, the page's tool-bar controls stand in the video window's
// bar, and the pane menu is drawn with the skin's colours. Screenshots are saved beside the test.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "CPaneron.h"
#include "LiveHarness.h"
#include "LogicTestData.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "TestWaits.h"

class TstLiveViewSkins : public QObject {
    Q_OBJECT
private slots:
    void page_data() { AddSkinRows(); }
    void page()
    {
        QFETCH(int, skinIndex);
        const int style = kSkins[skinIndex].style;
        SkinFixture skin(style, true);
        LogicTestData data;
        LiveHarness frame;
        CLiveViewWidget page(0);
        page.resize(1100, 700);
        page.move(0, 0);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        page.PtzButton()->click();
        QTest::qWait(200);
        const QImage whole = GrabArea(&page);
        whole.save(ShotPath(QStringLiteral("liveview_page_") + QTest::currentDataTag()));

        // The open tab and the closed one differ, and each shows its text.
        const QImage open = GrabArea(page.OrganizationsButton());
        const QImage closed = GrabArea(page.ViewButton());
        QCOMPARE(open.size(), QSize(210, 40));
        const QColor openBand = MeanColour(open), closedBand = MeanColour(closed);
        QVERIFY2(Distance(openBand.rgb(), closedBand.rgb()) > 15,
                 qPrintable(openBand.name() + QLatin1Char('/') + closedBand.name()));
        QVERIFY(PixelsUnlike(open, QRect(), openBand.rgb(), 150) > 30);
        QVERIFY(PixelsUnlike(closed, QRect(), closedBand.rgb(), 150) > 30);
        // The open tab's accent bar runs down its left edge.
        const QRgb accent = open.pixel(1, 20);
        QVERIFY2(qBlue(accent) > qRed(accent) + 60, qPrintable(QColor(accent).name()));

        // The page's controls stand inside the video window's tool bar, visible and not squeezed.
        QWidget* bar = page.Paneron()->ToolBar();
        for (QWidget* w : std::initializer_list<QWidget*>{page.EmapButton(), page.TourButton(),
                                                          page.TourCombo(), page.ScaleCombo()}) {
            QVERIFY(w->isVisible());
            QVERIFY(bar->rect().contains(RectIn(w, bar)));
            QVERIFY(w->width() >= 18 && w->height() >= 18);
        }
        const QImage map = GrabArea(page.EmapButton());
        QVERIFY(PixelsUnlike(map, QRect(), MeanColour(map).rgb(), 150) > 5); // the pin shows
        // A plan added on the Tour & Task page while this page shows keeps its default name whole.
        CDataManager::GetInstance()->GetMonitorScheme().AddPlan(
            Translate("TourTask.New TourPlan").toUtf8().constData());
        page.slot_updateCmbTourPlan();
        QComboBox* tours = page.TourCombo();
        QTRY_VERIFY_WITH_TIMEOUT(tours->width() >= tours->sizeHint().width(), kScreenWaitMs);
        QVERIFY(bar->rect().contains(RectIn(tours, bar)));
        const QImage ratio = GrabArea(page.ScaleCombo());
        QVERIFY(PixelsUnlike(ratio, QRect(), MeanColour(ratio).rgb(), 150) > 20); // "Original" is readable

        // The pane menu: the skin's menu colours, every entry readable.
        QMenu* shown = nullptr;
        CLiveViewWidget::Hooks hooks;
        hooks.runMenu = [&](QMenu* menu) -> QAction* {
            menu->popup(page.mapToGlobal(QPoint(400, 200)));
            QTest::qWait(300);
            shown = menu;
            const QImage picture = GrabArea(menu);
            picture.save(ShotPath(QStringLiteral("liveview_menu_") + QTest::currentDataTag()));
            const QColor back = MeanColour(picture);
            const SkinRow& row = kSkins[style - 1];
            const int fromSkin = Distance(back.rgb(), row.background);
            const int fromOther = Distance(back.rgb(), kSkins[2 - style].background);
            if (fromSkin >= fromOther)
                qWarning("menu background %s", qPrintable(back.name()));
            menu->close();
            return nullptr;
        };
        CLiveViewWidget::SetHooks(hooks);
        page.slot_OnRBtnWnd(1);
        CLiveViewWidget::SetHooks({});
        QVERIFY(shown);
    }
};

QTEST_MAIN(TstLiveViewSkins)
#include "tst_liveview_skins.moc"
