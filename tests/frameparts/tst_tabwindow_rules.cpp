// The rules of the tab bars and secondary tab windows without widgets: drag-out preview size and
// release test, shown tab counts, where a dropped tab goes, and the title strip's zones.
#include <QtTest>

#include "TabWindowRules.h"
#include "TitleStripGeometry.h"

using namespace TabWindowRules;

namespace {
// The strip pictures of the built skins: title 240 x 32, tab list and "+" 24 x 24, title buttons
// 30 x 24.
TitleStripPictures SkinPictures()
{
    // These are sizes only. TitleStripGeometry is given them directly, and the zone bounds in
    // stripZones follow from them.
    TitleStripPictures p;
    p.title = QSize(240, 32);
    p.tabList = QSize(24, 24);
    p.addTab = QSize(24, 24);
    p.close = QSize(30, 24);
    p.max = QSize(30, 24);
    p.reinstate = QSize(30, 24);
    p.min = QSize(30, 24);
    return p;
}
} // namespace

class TestTabWindowRules : public QObject {
    Q_OBJECT
private slots:
    void previewSize_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("preview");
        // A page over 300 on its longer side shrinks to 300 there, with the other side truncated:
        // 720 * 300 / 1280 is 168.75, giving 168, and 2 * 300 / 3000 is 0.2, giving 0. Smaller
        // pages are kept, and a zero height is kept even at width 500.
        QTest::newRow("wide page") << QSize(1280, 720) << QSize(300, 168);
        QTest::newRow("tall page") << QSize(600, 900) << QSize(200, 300);
        QTest::newRow("small page kept") << QSize(200, 100) << QSize(200, 100);
        QTest::newRow("square") << QSize(400, 400) << QSize(300, 300);
        QTest::newRow("zero height kept") << QSize(500, 0) << QSize(500, 0);
        QTest::newRow("very thin") << QSize(3000, 2) << QSize(300, 0);
    }
    void previewSize()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, preview);
        QCOMPARE(DragPreviewSize(page), preview);
    }

    void dragOutRelease_data()
    {
        const QString home = QStringLiteral("Main.new Tab"); // no language file: the key itself
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("dragOut");
        // The bar is 32 high, so y 0 to 32 counts as inside and only -1 or 33 is a drag out. The
        // home tab, found by its text or, in the light skin, by its data, never drags out.
        QTest::newRow("below the bar") << 33 << "Main.Playback"
                                       << "" << true;
        QTest::newRow("above the bar") << -1 << "Main.Playback"
                                       << "" << true;
        QTest::newRow("bottom row is inside") << 32 << "Main.Playback"
                                              << "" << false;
        QTest::newRow("top row is inside") << 0 << "Main.Playback"
                                           << "" << false;
        QTest::newRow("home tab by text") << 80 << home << "" << false;
        QTest::newRow("home tab by data (light skin)") << 80 << "" << home << false;
        QTest::newRow("light skin page") << 80 << ""
                                         << "Main.Playback" << true;
    }
    void dragOutRelease()
    {
        QFETCH(int, y);
        QFETCH(QString, text);
        QFETCH(QString, data);
        QFETCH(bool, dragOut);
        QCOMPARE(IsDragOutRelease(y, 32, text, data), dragOut);
    }

    void pressInsideIsStrict()
    {
        const QSize bar(300, 32);
        // Both edges are excluded: only x 1 to 299 and y 1 to 31 are inside a 300 x 32 bar.
        QVERIFY(PressInside(QPoint(1, 1), bar));
        QVERIFY(PressInside(QPoint(299, 31), bar));
        QVERIFY(!PressInside(QPoint(0, 10), bar));
        QVERIFY(!PressInside(QPoint(10, 0), bar));
        QVERIFY(!PressInside(QPoint(300, 10), bar));
        QVERIFY(!PressInside(QPoint(10, 32), bar));
    }

    void shownTabs_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("maxShown");
        QTest::addColumn<int>("shown");
        // ShownTabCount is the smaller of the open tabs and the maximum. 9 open with 8 fitting
        // shows 8, 3 open with 6 fitting shows 3, and too narrow a width gives 0, not a negative
        // count.
        QTest::newRow("eight fit, eight open") << 1024 << 100 << 8 << 8 << 8;
        QTest::newRow("eight fit, nine open") << 1024 << 100 << 9 << 8 << 8;
        QTest::newRow("built skins") << 1024 << 288 << 3 << 6 << 3;
        QTest::newRow("truncated") << 1099 << 100 << 12 << 8 << 8;
        QTest::newRow("too narrow is zero") << 150 << 288 << 2 << 0 << 0;
    }
    void shownTabs()
    {
        QFETCH(int, width);
        QFETCH(int, pictures);
        QFETCH(int, tabs);
        QFETCH(int, maxShown);
        QFETCH(int, shown);
        QCOMPARE(MaxShownTabs(width, pictures), maxShown);
        QCOMPARE(ShownTabCount(tabs, MaxShownTabs(width, pictures)), shown);
    }

    void homeTabLimit()
    {
        // A home tab may be added up to 17 counted tabs, and not from 18 on.
        QVERIFY(CanAddHomeTab(0));
        QVERIFY(CanAddHomeTab(17));
        QVERIFY(!CanAddHomeTab(18));
        QVERIFY(!CanAddHomeTab(25));
    }

    void titlesAndPictures()
    {
        // Titles are the untranslated keys. Kind 3 has no title, and kind 1 has no title key.
        QCOMPARE(TabTitle(7), QStringLiteral("Main.Playback"));
        QCOMPARE(TabTitle(2, 3), QStringLiteral("Main.Live View 3"));
        QCOMPARE(TabTitle(3), QString());
        QVERIFY(!TitleKey(1));
        // Live View 4 has a caption picture, but Live View 5 does not, nor does a live-view title
        // without its number or an empty title.
        QCOMPARE(CaptionPicture(QStringLiteral("Main.Playback")),
                 QStringLiteral("/TabImages/playback_normal.png"));
        QCOMPARE(CaptionPicture(QStringLiteral("Main.Live View 4")),
                 QStringLiteral("/TabImages/Monitor_normal.png"));
        QCOMPARE(CaptionPicture(QStringLiteral("Main.new Tab")), QStringLiteral("/TabImages/Home.png"));
        QCOMPARE(CaptionPicture(QStringLiteral("Main.Live View 5")), QString());
        QCOMPARE(CaptionPicture(QStringLiteral("Main.Live View")), QString());
        QCOMPARE(CaptionPicture(QString()), QString());
    }

    void tabStripIsStrict()
    {
        const QRect w(100, 50, 1024, 768);
        // The window spans x 100 to 1123 and the strip y 50 to 81. The left column and top row are
        // excluded, while x 1123 and y 81 are inside and x 1124 and y 82 are not.
        QVERIFY(InTabStrip(w, 32, QPoint(101, 51)));
        QVERIFY(InTabStrip(w, 32, QPoint(1123, 81)));
        QVERIFY(!InTabStrip(w, 32, QPoint(100, 60)));
        QVERIFY(!InTabStrip(w, 32, QPoint(200, 50)));
        QVERIFY(!InTabStrip(w, 32, QPoint(200, 82)));
        QVERIFY(!InTabStrip(w, 32, QPoint(1124, 60)));
    }

    void dropTarget_data()
    {
        QTest::addColumn<bool>("fromMain");
        QTest::addColumn<QVector<int>>("visible"); // visible windows; each at (1000 + 50 i, 0)
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("window");
        // Kinds are stored as int for the data table. Window -1 means no secondary window, as for
        // the main window or for nothing under the point.
        const int none = DropTarget::None, main = DropTarget::MainWindow, open = DropTarget::OpenWindow,
                  hidden = DropTarget::HiddenWindow;
        // Over the desktop the target is the first hidden window: 0 when none is open, 2 when 0
        // and 1 are shown.
        QTest::newRow("desktop, none open") << true << QVector<int>{} << QPoint(500, 600) << hidden << 0;
        QTest::newRow("desktop, 0 and 1 open")
            << true << QVector<int>{0, 1} << QPoint(500, 600) << hidden << 2;
        // Window 0 covers x 1000 to 2023 and window 1 covers 1050 to 2073. So 2050 lies only in
        // window 1's strip, while 1120 lies in both and the lower index wins.
        QTest::newRow("strip of window 1") << true << QVector<int>{0, 1} << QPoint(2050, 10) << open << 1;
        QTest::newRow("first strip wins") << true << QVector<int>{0, 1} << QPoint(1120, 10) << open << 0;
        // The main rect is 0,0 900 x 700. A secondary window's tab dropped on its strip goes to
        // the main window, but a main-window tab dropped there goes to the first hidden window, 1.
        QTest::newRow("secondary onto main") << false << QVector<int>{0} << QPoint(50, 10) << main << -1;
        QTest::newRow("main never takes its own") << true << QVector<int>{0} << QPoint(50, 10) << hidden << 1;
        QVector<int> all;
        for (int i = 0; i < kSecondaryWindows; ++i)
            all << i;
        // With every window shown no hidden one is left, so a desktop drop has no target. Window
        // 16 spans x 1800 to 2823 and alone holds 2820.
        QTest::newRow("all open, nothing under") << true << all << QPoint(500, 600) << none << -1;
        QTest::newRow("all open, strip of 16") << false << all << QPoint(2820, 5) << open << 16;
    }
    void dropTarget()
    {
        QFETCH(bool, fromMain);
        QFETCH(QVector<int>, visible);
        QFETCH(QPoint, point);
        QFETCH(int, kind);
        QFETCH(int, window);
        // Windows left out of the visible list keep a default-constructed DropWindow, which the
        // expected results treat as hidden.
        std::vector<DropWindow> windows(kSecondaryWindows);
        for (int i : visible)
            windows[i] = {true, QRect(1000 + 50 * i, 0, 1024, 768)};
        const DropTarget expected{DropTarget::Kind(kind), window};
        QCOMPARE(ChooseDropTarget(fromMain, QRect(0, 0, 900, 700), 32, windows, point), expected);
    }

    // A new window at a drop point keeps inside the screen's available area (here 1920 x 1040 below
    // a 40-pixel top panel, and a second screen to its right).
    void fitInside_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        const QRect work(0, 40, 1920, 1040);
        // The work area runs x 0 to 1920 and y 40 to 1080. A window past an edge is pulled back to
        // end there, at 1920 - 1024 = 896 or 1080 - 768 = 312; one past the left or top moves to 0
        // or 40.
        QTest::newRow("fits where dropped")
            << QRect(300, 200, 1024, 768) << work << QRect(300, 200, 1024, 768);
        QTest::newRow("touches both far edges")
            << QRect(896, 312, 1024, 768) << work << QRect(896, 312, 1024, 768);
        QTest::newRow("past the right edge")
            << QRect(1500, 200, 1024, 768) << work << QRect(896, 200, 1024, 768);
        QTest::newRow("past the bottom edge")
            << QRect(300, 900, 1024, 768) << work << QRect(300, 312, 1024, 768);
        QTest::newRow("bottom-right corner")
            << QRect(1910, 1070, 1024, 768) << work << QRect(896, 312, 1024, 768);
        QTest::newRow("above, under the panel")
            << QRect(300, 10, 1024, 768) << work << QRect(300, 40, 1024, 768);
        QTest::newRow("left of the screen")
            << QRect(-500, -300, 1024, 768) << work << QRect(0, 40, 1024, 768);
        // A side larger than the area shrinks to fit it: 800 x 600 at 0,0 here. In the next row
        // only the width shrinks to 800, because 768 fits within the 1000-high area and y 100 is
        // kept.
        QTest::newRow("screen smaller than the window")
            << QRect(100, 100, 1024, 768) << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
        QTest::newRow("narrow screen, high enough")
            << QRect(100, 100, 1024, 768) << QRect(0, 0, 800, 1000) << QRect(0, 100, 800, 768);
        // On a second screen starting at x 1920, the window lands at 1920 + 1920 - 1024 = 2816.
        // With no area known, the wanted rect comes back unchanged.
        QTest::newRow("second screen")
            << QRect(3500, 100, 1024, 768) << QRect(1920, 0, 1920, 1080) << QRect(2816, 100, 1024, 768);
        QTest::newRow("no screen known")
            << QRect(5000, 5000, 1024, 768) << QRect() << QRect(5000, 5000, 1024, 768);
    }
    void fitInside()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(FitInside(wanted, available), placed);
    }

    // The alarm video pop-up and the e-map pop-up of one alarm, both 1024 x 768 where they open: side
    // by side within the screen, never over each other.
    void sideBySide_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("firstMin");
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("second");
        // Both 1024-wide windows fit in 2560, so the 2048-wide pair is centred: (2560 - 2048) / 2
        // = 256 across and (1080 - 768) / 2 = 156 down.
        QTest::newRow("a wide screen holds both whole")
            << QRect(0, 0, 2560, 1080) << QSize() << QRect(256, 156, 1024, 768)
            << QRect(1280, 156, 1024, 768);
        // When the pair does not fit, each window gets half the width. That is 512 here; on the
        // 1920 screen it is 960, with y 40 + (1040 - 768) / 2 = 176.
        QTest::newRow("a screen of one window: halves")
            << QRect(0, 0, 1024, 768) << QSize() << QRect(0, 0, 512, 768) << QRect(512, 0, 512, 768);
        // A first minimum width of 614 beats the half of 512, so the first window keeps 614 and
        // the second gets the rest, 410.
        QTest::newRow("a header wider than the half keeps its width")
            << QRect(0, 0, 1024, 768) << QSize(614, 200) << QRect(0, 0, 614, 768) << QRect(614, 0, 410, 768);
        QTest::newRow("under a panel, on a second screen")
            << QRect(1920, 40, 1920, 1040) << QSize() << QRect(1920, 176, 960, 768)
            << QRect(2880, 176, 960, 768);
        QTest::newRow("no screen known: where they opened") << QRect() << QSize() << QRect() << QRect();
    }
    void sideBySide()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, firstMin);
        QFETCH(QRect, first);
        QFETCH(QRect, second);
        // Both pop-ups start on the same rect. With no known area, both are expected back where
        // they opened.
        const QRect opened(100, 50, 1024, 768);
        const SideBySidePlaces places = SideBySide(opened, opened, available, firstMin, QSize(300, 200));
        QCOMPARE(places.first, available.isEmpty() ? opened : first);
        QCOMPARE(places.second, available.isEmpty() ? opened : second);
        if (!available.isEmpty()) {
            // Every placed pair is checked for no overlap and for lying fully inside the available
            // area.
            QVERIFY(!places.first.intersects(places.second));
            QVERIFY(available.contains(places.first) && available.contains(places.second));
        }
    }

    // The title strip of a 1024-wide window with a 300-wide tab bar and its tab list shown.
    void stripZones_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("move");
        QTest::addColumn<int>("press");
        // x0 = 540, tab list 540..564, xa = 564, "+" 564..588; close 994..1024, max 964..994, min 934..964
        // (10 further left in the light skin); title buttons from y 4 to 28; the 24-pixel pictures of
        // the tab list and "+" stand at y 4 in the 32-pixel strip.
        const int none = TitleStripGeometry::kNone, add = TitleStripGeometry::kAddTab,
                  list = TitleStripGeometry::kTabList, close = TitleStripGeometry::kClose,
                  max = TitleStripGeometry::kMax, min = TitleStripGeometry::kMin;
        // Press zones reach further than hover zones for the tab list and "+". Rows with a press
        // hit but no move hit, such as 550,20 or 580,31, show where only a press counts.
        QTest::newRow("close") << false << QPoint(1000, 10) << close << close;
        // Close spans 994 to 1024 with both ends excluded. Rows 4 to 28 count, while 3 and 29 do
        // not.
        QTest::newRow("close edge excluded") << false << QPoint(994, 10) << none << none;
        QTest::newRow("right edge excluded") << false << QPoint(1024, 10) << none << none;
        QTest::newRow("close bottom row") << false << QPoint(1000, 28) << close << close;
        QTest::newRow("below the buttons") << false << QPoint(1000, 29) << none << none;
        QTest::newRow("above the buttons") << false << QPoint(1000, 3) << none << none;
        QTest::newRow("maximise") << false << QPoint(980, 10) << max << max;
        QTest::newRow("minimise") << false << QPoint(950, 10) << min << min;
        // In the light skin close moves 10 left, to 984 to 1014, so 990 hits and 1018 falls in the
        // margin.
        QTest::newRow("light close moved left") << true << QPoint(990, 10) << close << close;
        QTest::newRow("light margin is nothing") << true << QPoint(1018, 10) << none << none;
        QTest::newRow("tab list") << false << QPoint(550, 5) << list << list;
        QTest::newRow("tab list lower rows press only") << false << QPoint(550, 20) << none << list;
        QTest::newRow("plus") << false << QPoint(580, 10) << add << add;
        QTest::newRow("plus left rim presses only") << false << QPoint(566, 10) << none << add;
        QTest::newRow("plus bottom row") << false << QPoint(580, 31) << none << add;
        QTest::newRow("plus above its picture") << false << QPoint(580, 2) << none << add;
        // Row 32 lies past the 32-pixel strip, and x 100 is left of every zone.
        QTest::newRow("below the strip") << false << QPoint(580, 32) << none << none;
        QTest::newRow("on the cap") << false << QPoint(100, 10) << none << none;
    }
    void stripZones()
    {
        QFETCH(bool, light);
        QFETCH(QPoint, pos);
        QFETCH(int, move);
        QFETCH(int, press);
        // The fifth argument is 10 for the light skin and 0 otherwise; the last one says whether
        // the tab list shows.
        const TitleStripGeometry g(SkinPictures(), 1024, QSize(300, 32), 4, light ? 10 : 0, true);
        QCOMPARE(g.MoveHit(pos, false), move);
        QCOMPARE(g.PressHit(pos), press);
    }

    void maximisedMarksRestore()
    {
        const TitleStripGeometry g(SkinPictures(), 1024, QSize(300, 32), 4, 0, false);
        // The same point reads as maximise, or as restore when the second argument says the window
        // is maximised. Restore then takes max's box, 964,4 30 x 24.
        QCOMPARE(g.MoveHit(QPoint(980, 10), false), int(TitleStripGeometry::kMax));
        QCOMPARE(g.MoveHit(QPoint(980, 10), true), int(TitleStripGeometry::kRestore));
        QCOMPARE(g.HoverRect(TitleStripGeometry::kRestore), QRect(964, 4, 30, 24));
    }

    void withoutListPlusFollowsTheBar()
    {
        const TitleStripGeometry g(SkinPictures(), 1024, QSize(300, 32), 4, 0, false);
        // Without the tab list, "+" takes its place at 540, which is the 240-wide title picture
        // plus the 300-wide bar. The rest of the strip starts after it at 564 and is 1024 - 564 =
        // 460 wide.
        QCOMPARE(g.AddTabX(), 540);
        QVERIFY(g.TabListRect().isEmpty());
        QVERIFY(g.HoverRect(TitleStripGeometry::kTabList).isEmpty());
        QCOMPARE(g.PressHit(QPoint(545, 10)), int(TitleStripGeometry::kAddTab));
        QCOMPARE(g.RestRect(), QRect(564, 0, 460, 32));
    }

    void toolTipZonesFollowTheButtons()
    {
        const TitleStripGeometry dark(SkinPictures(), 1024, QSize(300, 32), 4, 0, true);
        const TitleStripGeometry light(SkinPictures(), 1024, QSize(300, 32), 4, 10, true);
        // Tooltip zones follow the moved buttons in the light skin. The "+" tooltip covers row 20
        // but not row 2, which is above its picture at y 4.
        QVERIFY(dark.InToolTipZone(TitleStripGeometry::kClose, QPoint(1010, 10)));
        QVERIFY(light.InToolTipZone(TitleStripGeometry::kClose, QPoint(990, 10)));
        QVERIFY(!light.InToolTipZone(TitleStripGeometry::kClose, QPoint(1018, 10)));
        QVERIFY(dark.InToolTipZone(TitleStripGeometry::kRestore, QPoint(970, 10)));
        QVERIFY(dark.InToolTipZone(TitleStripGeometry::kAddTab, QPoint(570, 20)));
        QVERIFY(!dark.InToolTipZone(TitleStripGeometry::kAddTab, QPoint(570, 2)));
        const TitleStripGeometry noList(SkinPictures(), 1024, QSize(300, 32), 4, 0, false);
        // Without the tab list, the list has no tooltip zone.
        QVERIFY(!noList.InToolTipZone(TitleStripGeometry::kTabList, QPoint(550, 10)));
    }

    void missingPicturesHaveNoZones()
    {
        // With default, empty picture sizes, no point gives a zone. The scan takes every x and
        // every third row up to 39, past the strip's 32 rows.
        const TitleStripGeometry g(TitleStripPictures{}, 1024, QSize(300, 32), 4, 0, true);
        for (int x = 0; x < 1024; ++x)
            for (int y = 0; y < 40; y += 3) {
                QCOMPARE(g.MoveHit(QPoint(x, y), false), int(TitleStripGeometry::kNone));
                QCOMPARE(g.PressHit(QPoint(x, y)), int(TitleStripGeometry::kNone));
            }
    }
};

// QTEST_GUILESS_MAIN runs on a QCoreApplication, which is enough because these rules build no
// widgets.
QTEST_GUILESS_MAIN(TestTabWindowRules)
#include "tst_tabwindow_rules.moc"
