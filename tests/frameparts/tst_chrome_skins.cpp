// The main window's chrome on a real X server (Xvfb) in both skins: a frameless tab window with the
// title bar, three tabs and a launcher as the current page. The screenshot must show the left cap
// with its accent bar, the window buttons and the lower row drawn in the skin's colours, the hover
// picture of the button under the cursor, and the launcher's tiles. Screenshots are saved beside the
// test binary (chrome_<skin>.png, chrome_menu_<skin>.png) for a look by eye.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CNewtab.h"
#include "CPageTabs.h"
#include "CPictureToolButton.h"
#include "CTitleBar.h"
#include "SkinFixture.h"
#include "SkinShots.h"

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
        QVERIFY(QTest::qWaitForWindowExposed(&window));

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
            (shot = GrabScreen(&window), PixelsNear(shot, closeRect, skinRow.danger, 60) > 50), 5000);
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
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        QImage menuShot;
        QTRY_VERIFY_WITH_TIMEOUT((menuShot = GrabScreen(menu.get()), !menuShot.isNull()), 5000);
        QVERIFY(menuShot.save(ShotPath(QStringLiteral("chrome_menu_") + QLatin1String(skinRow.name))));
        menu->hide();
        ctx->nEventCount[1] = 0;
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
        ctx->nUserRight = 0x0108;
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
        tabs.AddHomeTab();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(tabs.ShownTabCount() < window.count());

        const TitleBarLayout layout = bar->Layout();
        const QRect list = layout.Area(kAreaTabList);
        QVERIFY(list.isValid());
        QImage shot;
        const bool drawn = QTest::qWaitFor(
            [&] { return shot = GrabScreen(&window), PixelsApart(shot, list, skinRow.background) > 10; },
            5000);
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
