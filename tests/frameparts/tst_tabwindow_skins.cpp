// A secondary tab window on a real X server (Xvfb) in both skins, styled as the program styles it:
// the screenshot must show the title strip (left cap with its accent bar, tabs right of the cap,
// drawn title buttons) above the page. The screenshots are saved beside the test binary
// (tabwindow_<skin>.png) for a look by eye.
#include <QApplication>
#include <QScreen>
#include <QtTest>

#include "SkinFixture.h"
#include "SkinShots.h"
#include "TabWindowHarness.h"
#include "TestWaits.h"

namespace {
struct StripSkin {
    int style;
    const char* name;
    QColor background, foreground, accent, hover;
};
// The generator's theme colours (app/resources/tools/gen_skin_images.cpp).
const StripSkin kStripSkins[] = {
    {1, "dark", QColor("#2b2d31"), QColor("#e6e6e6"), QColor("#3d8bfd"), QColor("#454a53")},
    {2, "light", QColor("#f4f5f7"), QColor("#1f2328"), QColor("#0b66e4"), QColor("#dde1e6")},
};

bool Near(QColor a, QColor b, int tolerance = 40)
{
    return Distance(a, b) <= tolerance;
}

// True when some pixel of the rectangle is near the colour.
bool Shows(const QImage& image, const QRect& r, const QColor& colour)
{
    return AnyPixel(image, r, [&](QRgb p) { return Near(p, colour); });
}

// True when some pixel of the rectangle stands out from the colour (a drawn glyph).
bool StandsOut(const QImage& image, const QRect& r, const QColor& background)
{
    return AnyPixel(image, r, [&](QRgb p) { return !Near(p, background, 200); });
}
} // namespace

class TestTabWindowSkins : public QObject {
    Q_OBJECT
private slots:
    void screenshot_data() { AddSkinRows(); }
    void screenshot()
    {
        QFETCH(int, skinIndex);
        const StripSkin& skin = kStripSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        fixture.Context()->LoadImages();
        fixture.Context()->nTabCount = 0;
        fixture.Context()->nUserRight = 0xFFFF; // every page may open
        QVERIFY(DressApplication());
        TestPages pages;
        {
            ChildTabWidget w;
            w.SetPageProvider(pages.Provider());
            for (int type : {7, 9, 12, 0})
                w.OpenTabByType(type);
            w.setCurrentIndex(1);
            w.setGeometry(100, 100, 1024, 600);
            w.RefreshTabBar();
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w, kScreenWaitMs));
            const TitleStripGeometry g = w.StripGeometry();
            // The first frame may reach the server a little after the window is exposed.
            QImage shot;
            const auto grab = [&] {
                shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(w.geometry());
                return Shows(shot, g.CloseRect(), skin.foreground);
            };
            QTRY_VERIFY_WITH_TIMEOUT(grab(), kScreenWaitMs);
            QVERIFY(shot.save(ShotPath(QStringLiteral("tabwindow_") + QLatin1String(skin.name))));
            const int bh = w.TabBar()->height();
            QVERIFY(bh >= 32);
            // The cap's accent bar at its left, the tab bar right of the cap.
            QVERIFY(Shows(shot, QRect(5, bh / 2 - 2, 6, 4), skin.accent));
            QCOMPARE(w.TabBar()->x(), 240);
            QVERIFY(DistinctColours(shot, QRect(240, 0, 400, bh)) > 8);
            // Close, maximise, minimise and "+" are drawn on the strip.
            QVERIFY(Shows(shot, g.CloseRect(), skin.foreground));
            QVERIFY(StandsOut(shot, g.MaxRect(), skin.background));
            QVERIFY(StandsOut(shot, g.MinRect(), skin.background));
            QVERIFY(StandsOut(shot, g.AddTabRect(), skin.background));
            // The strip between "+" and the buttons is the skin's background; the page fills the rest.
            QVERIFY(Near(shot.pixelColor(g.RestRect().left() + 40, bh / 2), skin.background));
            QVERIFY(Near(shot.pixelColor(512, 400), skin.background, 60));
            QVERIFY(DistinctColours(shot, QRect(0, bh + 2, 1024, 560)) > 2);

            // More tabs than fit: the tab-list button appears right of the shown tabs, and "+" under
            // the cursor shows its hover picture.
            for (int type : {8, 11, 13, 14, 15})
                w.OpenTabByType(type);
            w.RefreshTabBar();
            QVERIFY(w.TabListShown());
            QTRY_COMPARE(w.TabBar()->width(), 600); // six tabs fit; the window lays the bar out later
            const TitleStripGeometry full = w.StripGeometry();
            const QPoint plus = full.AddTabRect().center();
            SendMouse(&w, QEvent::MouseMove, plus, Qt::NoButton, Qt::NoButton);
            QCOMPARE(w.HoverButton(), int(TitleStripGeometry::kAddTab));
            const auto grabList = [&] {
                shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(w.geometry());
                return Shows(shot, full.AddTabRect(), skin.hover) &&
                       StandsOut(shot, full.TabListRect(), skin.background);
            };
            QTRY_VERIFY_WITH_TIMEOUT(grabList(), kScreenWaitMs);
            QVERIFY(shot.save(QCoreApplication::applicationDirPath() +
                              QStringLiteral("/tabwindow_%1_list.png").arg(QLatin1String(skin.name))));
            QCOMPARE(w.TabBar()->geometry().right() + 1, full.TabListX());

            // A tab pulled below the bar drags the picture of its page along, at most 300 pixels long.
            DragOutTabBar* bar = w.TabBar();
            const QPoint from = bar->tabRect(1).center();
            const QPoint pulled(from.x(), bar->height() + 700); // below the window, over the bare screen
            SendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton);
            SendMouse(bar, QEvent::MouseMove, pulled, Qt::LeftButton, Qt::NoButton);
            QWidget* preview = bar->DragPreview();
            QVERIFY(preview->isVisible());
            QCOMPARE(preview->pos(), bar->mapToGlobal(pulled));
            // On screen the preview shows the page's picture as the label holds it.
            const QImage picture = bar->DragPreviewLabel()->pixmap().toImage();
            QVERIFY(!picture.isNull());
            QCOMPARE(preview->size(), picture.size());
            QImage screen;
            const auto grabPreview = [&] {
                screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                const QImage shown = screen.copy(preview->geometry());
                int differing = 0;
                for (int y = 0; y < picture.height(); y += 3)
                    for (int x = 0; x < picture.width(); x += 3)
                        differing += Near(shown.pixelColor(x, y), picture.pixelColor(x, y)) ? 0 : 1;
                return differing < picture.width() * picture.height() / 9 / 20;
            };
            QTRY_VERIFY_WITH_TIMEOUT(grabPreview(), kScreenWaitMs);
            QVERIFY(picture.width() <= 300 && picture.height() <= 300);
            QVERIFY(screen.save(ShotPath(QStringLiteral("tabwindow_%1_drag").arg(QLatin1String(skin.name)))));
            // Released back on the bar: no drag-out, the preview goes.
            SendMouse(bar, QEvent::MouseButtonRelease, from, Qt::NoButton);
            QVERIFY(!preview->isVisible());
            QCOMPARE(w.count(), 9);
        }
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestTabWindowSkins)
#include "tst_tabwindow_skins.moc"
