// The main window's chrome on a real X server (Xvfb) in both skins: a frameless tab window with the
// title bar, three tabs and a launcher as the current page. The screenshot must show the left cap
// with its accent bar, the window buttons and the lower row drawn in the skin's colours, the hover
// picture of the button under the cursor, and the launcher's tiles. Screenshots are saved beside the
// test binary (chrome_<skin>.png, chrome_menu_<skin>.png) for a look by eye.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CHintDialog.h"
#include "CNewtab.h"
#include "CPUandRAM.h"
#include "CPageTabs.h"
#include "CPictureToolButton.h"
#include "CTitleBar.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "TabWindowRules.h"
#include "TestWaits.h"

namespace {

// The colours gen_skin_images paints each skin's title pictures with.
struct ChromeSkin {
    int style;
    const char* name;
    QRgb background;
    QRgb foreground;
    QRgb accent;
    QRgb danger;
};
const ChromeSkin kChromeSkins[] = {
    {1, "dark", qRgb(0x2b, 0x2d, 0x31), qRgb(0xe6, 0xe6, 0xe6), qRgb(0x3d, 0x8b, 0xfd),
     qRgb(0xe5, 0x48, 0x4d)},
    {2, "light", qRgb(0xf4, 0xf5, 0xf7), qRgb(0x1f, 0x23, 0x28), qRgb(0x0b, 0x66, 0xe4),
     qRgb(0xd1, 0x24, 0x2f)},
};

// Pixels of a glyph: far from the skin's background.
int PixelsApart(const QImage& shot, const QRect& r, QRgb background)
{
    return PixelsUnlike(shot, r, background, 150);
}

} // namespace

class TestChromeSkins : public QObject {
    Q_OBJECT
private slots:
    void titleBarAndLauncher_data() { AddSkinRows(); }
    void titleBarAndLauncher()
    {
        QFETCH(int, skinIndex);
        const ChromeSkin& skinRow = kChromeSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        CAppContext* ctx = skin.Context();
        ctx->LoadImages();
        ctx->nUserRight = 0xFFFF;
        ctx->nEventCount[1] = 7;
        QVERIFY(DressApplication());

        QTabWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        auto* bar = new CTitleBar(&window);
        bar->SetTabWidget(&window);
        auto* clock = new QLabel(QStringLiteral("12:00:00"), &window);
        clock->setObjectName(QStringLiteral("labClock"));
        bar->SetClockLabel(clock);
        window.addTab(new CNewtab, QStringLiteral("new Tab"));
        window.addTab(new QLabel(QStringLiteral("live")), QStringLiteral("Live View 1"));
        window.addTab(new QLabel(QStringLiteral("playback")), QStringLiteral("Playback"));
        bar->SetShownTabCount(3);
        window.setGeometry(0, 0, 1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kScreenWaitMs));

        const TitleBarLayout layout = bar->Layout();
        // Point the hover at the close button, as the mouse would.
        const QPoint close = layout.ButtonRect(kBtnClose).center();
        QMouseEvent move(QEvent::MouseMove, close, bar->mapToGlobal(close), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QCOMPARE(bar->HoverButton(), int(kBtnClose));

        QImage shot;
        const QRect closeRect = layout.ButtonRect(kBtnClose);
        QTRY_VERIFY_WITH_TIMEOUT(
            (shot = GrabScreen(&window), PixelsNear(shot, closeRect, skinRow.danger, 60) > 50),
            kScreenWaitMs);
        const QString file = ShotPath(QStringLiteral("chrome_") + QLatin1String(skinRow.name));
        QVERIFY(shot.save(file));

        // The left cap: its accent bar and its background.
        QVERIFY2(PixelsNear(shot, QRect(6, 10, 4, 10), skinRow.accent, 30) > 20, qPrintable(file));
        QVERIFY2(Distance(shot.pixel(200, 2), skinRow.background) < 12, qPrintable(file));
        // The tab bar begins after the cap and the new-tab button right after the tab bar.
        QCOMPARE(window.tabBar()->x(), ctx->GetTabImage(kPicTitle).width());
        QVERIFY2(PixelsApart(shot, layout.Area(kAreaNewTab), skinRow.background) > 10, qPrintable(file));
        // Maximise, minimise and the lower row's pictures stand out from the bar.
        for (TitleButton b : {kBtnMax, kBtnMin, kBtnSetting, kBtnUser})
            QVERIFY2(PixelsApart(shot, layout.ButtonRect(b), skinRow.background) > 10,
                     qPrintable(QStringLiteral("button %1 in %2").arg(int(b)).arg(file)));
        QVERIFY2(PixelsNear(shot, layout.ButtonRect(kBtnAlarmCount), skinRow.danger, 60) > 20,
                 qPrintable(file));
        // The count is written in white on the warning picture.
        QVERIFY2(PixelsNear(shot, layout.ButtonRect(kBtnAlarmCount), qRgb(255, 255, 255), 90) > 3,
                 qPrintable(file));
        // Buttons do not overlap each other or the clock.
        QVERIFY(!layout.ButtonRect(kBtnMin).intersects(layout.ButtonRect(kBtnLoad)));
        QVERIFY(!layout.ButtonRect(kBtnAlarmSound).intersects(layout.Area(kAreaNewTab)));
        QVERIFY(clock->isVisible());
        // The clock's box reaches into the window buttons' lowest rows; a click there still reaches the
        // button.
        const QPoint closeBottom(layout.ButtonRect(kBtnClose).center().x(),
                                 layout.ButtonRect(kBtnClose).bottom());
        QCOMPARE(window.childAt(closeBottom), static_cast<QWidget*>(bar));
        // The launcher's tiles are painted.
        auto* tile = window.findChild<CPictureToolButton*>(QStringLiteral("LiveView"));
        QVERIFY(tile && tile->isVisible());
        const QRect tileRect(tile->mapTo(&window, QPoint(0, 0)), tile->size());
        QVERIFY2(PixelsNear(shot, tileRect, skinRow.accent, 30) > 400, qPrintable(file));

        // The user menu as it opens below its button.
        std::unique_ptr<QMenu> menu(bar->BuildUserMenu());
        menu->popup(layout.UserMenuPos(window.pos()));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get(), kScreenWaitMs));
        QImage menuShot;
        QTRY_VERIFY_WITH_TIMEOUT((menuShot = GrabScreen(menu.get()), !menuShot.isNull()), kScreenWaitMs);
        QVERIFY(menuShot.save(ShotPath(QStringLiteral("chrome_menu_") + QLatin1String(skinRow.name))));
        menu->hide();
        ctx->nEventCount[1] = 0;
        qApp->setStyleSheet(QString());
    }

    // The load popup as the user meets it: a press on the load button opens it in the title strip's
    // free part beside the button, clear of the clock and the bar's buttons, painted in the skin's
    // colours; it stays there when the window is maximised, restored and moved, and a click
    // elsewhere closes it;
    // "No longer remind" on its warning closes the notice and the popup, and no later warning comes
    // back.
    void loadPopupFollowsTheWindowInTheSkin_data() { AddSkinRows(); }
    void loadPopupFollowsTheWindowInTheSkin()
    {
        QFETCH(int, skinIndex);
        const ChromeSkin& skinRow = kChromeSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        CAppContext* ctx = skin.Context();
        ctx->LoadImages();
        ctx->bMainMaximized = false;
        ctx->bMaxtype = false;
        QVERIFY(DressApplication());

        QTabWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        auto* bar = new CTitleBar(&window);
        bar->SetTabWidget(&window);
        auto* clock = new QLabel(QStringLiteral("12:00:00"), &window);
        clock->setAlignment(Qt::AlignCenter);
        clock->setStyleSheet(QStringLiteral("color:#ff00ff"));
        bar->SetClockLabel(clock);
        auto* popup = new CPUandRAM(&window);
        popup->Stop(); // no warnings of its own from this machine's load: the test raises them
        popup->hide();
        bar->SetLoadPopup(popup);
        window.addTab(new QLabel(QStringLiteral("live")), QStringLiteral("Live View 1"));
        bar->SetShownTabCount(1);
        window.setGeometry(200, 150, 1024, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kScreenWaitMs));

        const auto press = [&](TitleButton b) {
            const QPoint p = bar->Layout().ButtonRect(b).center();
            QMouseEvent down(QEvent::MouseButtonPress, p, bar->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(bar, &down);
            QMouseEvent up(QEvent::MouseButtonRelease, p, bar->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
            QApplication::sendEvent(bar, &up);
        };
        // Where the popup belongs while the strip has room: in the strip's free part between the
        // new-tab button and the lower row, right-aligned against the lower row, no lower than the
        // bar (its bars and figures keep their height where the tab row is lower).
        const auto inStrip = [&] {
            const TitleBarLayout layout = bar->Layout();
            const QPoint origin = bar->mapToGlobal(QPoint(0, 0));
            const QRect strip(QPoint(layout.Area(kAreaBarRest).left(), 0) + origin,
                              QPoint(layout.Area(kAreaAlarmSound).left() - 1, layout.Height() - 1) + origin);
            const QRect shown = popup->geometry();
            return popup->isVisible() && strip.contains(shown) && strip.right() - shown.right() < 16;
        };
        const auto coversNothing = [&] {
            const QRect shown = popup->frameGeometry();
            if (shown.intersects(QRect(clock->mapToGlobal(QPoint(0, 0)), clock->size())))
                return false;
            for (TitleButton b :
                 {kBtnClose, kBtnMax, kBtnMin, kBtnLoad, kBtnSetting, kBtnUser, kBtnAlarmCount})
                if (shown.intersects(bar->Layout().ButtonRect(b).translated(bar->mapToGlobal(QPoint(0, 0)))))
                    return false;
            return true;
        };

        press(kBtnLoad);
        QVERIFY(QTest::qWaitForWindowExposed(popup, kScreenWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(inStrip(), kScreenWaitMs);
        QVERIFY(coversNothing());
        // The panel in the skin's background, its texts in the skin's text colour, and the clock
        // still readable beside it.
        QImage shot;
        const QRect inner(popup->width() / 2 - 8, 3, 16, 5); // above the bars, between the labels
        const auto painted = [&] {
            shot = GrabScreen(popup).convertToFormat(QImage::Format_RGB32);
            return Distance(MeanColour(shot, inner), QColor(skinRow.background)) < 40 &&
                   PixelsNear(shot, QRect(), CPUandRAM::LabelColour().rgb(), 60) > 20;
        };
        const bool looks = QTest::qWaitFor(painted, kScreenWaitMs);
        const QString file = ShotPath(QStringLiteral("chrome_load_") + QLatin1String(skinRow.name));
        QVERIFY(shot.save(file));
        QVERIFY2(looks, qPrintable(QStringLiteral("%1: panel %2 visible %3 at %4,%5 label pixels %6")
                                       .arg(file, MeanColour(shot, inner).name())
                                       .arg(popup->isVisible())
                                       .arg(popup->x())
                                       .arg(popup->y())
                                       .arg(PixelsNear(shot, QRect(), CPUandRAM::LabelColour().rgb(), 60))));
        const QImage clockShot = GrabArea(clock).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(PixelsNear(clockShot, QRect(), qRgb(0xff, 0x00, 0xff), 120) > 10, qPrintable(file));

        // Maximised, restored and moved by the window system: the popup stays under its button.
        const QPoint before = popup->pos();
        window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        QTRY_VERIFY_WITH_TIMEOUT(popup->pos() != before && inStrip(), kScreenWaitMs);
        QVERIFY(popup->pos() != before);
        QVERIFY(popup->isVisible());
        QVERIFY(coversNothing());
        window.setGeometry(200, 150, 1024, 700);
        QTRY_COMPARE_WITH_TIMEOUT(popup->pos(), before, kScreenWaitMs);
        window.move(420, 260);
        QTRY_COMPARE_WITH_TIMEOUT(popup->pos(), before + QPoint(220, 110), kScreenWaitMs);
        QVERIFY(coversNothing());
        // A click elsewhere closes it, whether or not it ever had the keyboard.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(300, 400));
        QVERIFY(!popup->isVisible());

        // A CPU warning shows the notice; its "No longer remind" closes it and the popup for the run.
        bar->slot_full(false);
        QPointer<CHintDialog> notice = window.findChild<CHintDialog*>();
        QVERIFY(notice);
        auto* remind = notice->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        QVERIFY(remind);
        QVERIFY(QTest::qWaitForWindowExposed(notice, kScreenWaitMs));
        QTest::mouseClick(remind, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!notice, 2000);
        QVERIFY(!popup->isVisible());
        bar->slot_full(false);
        bar->slot_full(true);
        QVERIFY(window.findChildren<CHintDialog*>().isEmpty());
        QVERIFY(!popup->isVisible());
        qApp->setStyleSheet(QString());
    }

    // The frame's parts wired as the frame wires them: the page tabs count what fits and hand it to
    // the title bar, which then shows its tab-list button between the tab bar and the new-tab button.
    void manyTabsShowTheTabList_data() { titleBarAndLauncher_data(); }
    void manyTabsShowTheTabList()
    {
        QFETCH(int, skinIndex);
        const ChromeSkin& skinRow = kChromeSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        CAppContext* ctx = skin.Context();
        ctx->LoadImages();
        ctx->nUserRight = 0xFFFF; // every page may open; the launcher below is given fewer rights
        ctx->nTabCount = 0;
        for (auto& used : ctx->bLivePageUsed)
            used = false;
        QVERIFY(DressApplication());

        QTabWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(0, 0, 1024, 560); // lower than the launcher: it scrolls
        auto* bar = new CTitleBar(&window);
        bar->SetTabWidget(&window);
        CPageTabs tabs(&window, [](int type, int index) {
            return new QLabel(QStringLiteral("page %1/%2").arg(type).arg(index));
        });
        connect(&tabs, &CPageTabs::sig_ShownTabCount, bar, &CTitleBar::SetShownTabCount);
        // What the frame's tab bar does with the count: it shows that many 100-pixel tabs.
        connect(&tabs, &CPageTabs::sig_ShownTabCount, &window,
                [&window](int shown) { window.tabBar()->setMaximumWidth(std::max(1, shown) * 100); });
        connect(bar, &CTitleBar::sig_AddHomeTab, &tabs, &CPageTabs::AddHomeTab);
        connect(bar, &CTitleBar::sig_TabListChosen, &tabs, &CPageTabs::SelectListedTab);
        for (int type : {2, 2, 7, 9, 11, 12, 13, 14, 15})
            tabs.OpenTabByType(type);
        ctx->nUserRight = 0x0108;
        tabs.AddHomeTab();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kScreenWaitMs));
        QVERIFY(tabs.ShownTabCount() < window.count());

        const TitleBarLayout layout = bar->Layout();
        const QRect list = layout.Area(kAreaTabList);
        QVERIFY(list.isValid());
        QImage shot;
        const bool drawn = QTest::qWaitFor(
            [&] { return shot = GrabScreen(&window), PixelsApart(shot, list, skinRow.background) > 10; },
            kScreenWaitMs);
        const QString file = ShotPath(QStringLiteral("chrome_tablist_") + QLatin1String(skinRow.name));
        QVERIFY(shot.save(file));
        QVERIFY2(drawn, qPrintable(file));
        QVERIFY2(PixelsApart(shot, layout.Area(kAreaNewTab), skinRow.background) > 10, qPrintable(file));
        // The launcher with only the log and record-plan rights: one tile at the left of each of
        // its rows, and an empty Operation group.
        auto* log = window.findChild<CPictureToolButton*>(QStringLiteral("Log"));
        QVERIFY(log && log->isVisible());
        QVERIFY(!window.findChild<CPictureToolButton*>(QStringLiteral("LiveView")));
        ctx->nTabCount = 0;
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestChromeSkins)
#include "tst_chrome_skins.moc"
