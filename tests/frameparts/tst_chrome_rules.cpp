// The title bar's geometry and hit rules, the launcher's rights mask and the page-tab rules, without
// widgets. Picture sizes are a fixed small set so the expected rectangles can be read off.
#include <QtTest>

#include "NewTabTiles.h"
#include "PageTabRules.h"
#include "TitleBarLayout.h"

namespace {

// title 240x32, blank 8x32, addtab and tab_list 24x32, window buttons 30x24, lower row 16/24/24/20/20.
TitleBarState State(int skin = 1, bool tabList = false, bool maximized = false)
{
    // Each listed picture gets the size given in the comment above State. Tests that need a
    // picture to be absent overwrite its entry with an empty QSize afterwards, as
    // missingPicturesHaveNoZone does.
    TitleBarState s;
    const std::pair<TitlePicture, QSize> sizes[] = {
        {kPicTitle, {240, 32}},       {kPicBlank, {8, 32}},      {kPicAddTab, {24, 32}},
        {kPicTabList, {24, 32}},      {kPicClose, {30, 24}},     {kPicMin, {30, 24}},
        {kPicMax, {30, 24}},          {kPicReinstate, {30, 24}}, {kPicCpu, {16, 16}},
        {kPicSetting, {24, 24}},      {kPicUser, {24, 24}},      {kPicAlarmWarning, {20, 20}},
        {kPicAlarmVoiceOn, {20, 20}},
    };
    for (const auto& [picture, size] : sizes)
        s.pictures[picture] = size;
    // With a window 1000 wide and a tab bar 300 wide, the right-hand buttons count back from x
    // 1000. The new-tab area starts after the title picture, at 300 + 240 = 540.
    s.width = 1000;
    s.barWidth = 300;
    s.barHeight = 32;
    // The window buttons start 4 pixels down, so the dark close button is QRect(970, 4, 30, 24) in
    // areas.
    s.buttonTop = 4;
    // Skin 1 is called dark and skin 2 light in the row names. The light skin shifts the window
    // buttons 10 pixels further left.
    s.skinStyle = skin;
    s.tabListShown = tabList;
    s.maximized = maximized;
    return s;
}

// Keeps the tile order of the given vector, so launcherMask also checks the order of tiles within
// each group, not only which tiles appear.
QStringList Names(const QVector<NewTabTiles::Tile>& tiles, NewTabTiles::Group group)
{
    QStringList names;
    for (const auto& tile : tiles)
        if (tile.group == group)
            names << QLatin1String(tile.objectName);
    return names;
}

} // namespace

// Each slot builds its TitleBarLayout from a fresh State, so nothing carries over between rows or
// slots.
class TestChromeRules : public QObject {
    Q_OBJECT
private slots:
    // The expected rectangles follow from State's sizes. The new-tab area sits at 540, or 564 once
    // the 24-pixel tab list takes its place. The bar rest then fills from 588 to the window's
    // right edge: 1000 - 588 = 412.
    void areas_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<bool>("tabList");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("area");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("new tab after the bar")
            << 1 << false << false << int(kAreaNewTab) << QRect(540, 0, 24, 32);
        // A hidden tab list gives an empty QRect, not a zero-width rectangle at 540.
        QTest::newRow("no tab list") << 1 << false << false << int(kAreaTabList) << QRect();
        QTest::newRow("tab list") << 1 << true << false << int(kAreaTabList) << QRect(540, 0, 24, 32);
        QTest::newRow("new tab after the list")
            << 1 << true << false << int(kAreaNewTab) << QRect(564, 0, 24, 32);
        QTest::newRow("rest of the bar") << 1 << true << false << int(kAreaBarRest) << QRect(588, 0, 412, 32);
        // The dark close button ends at the window edge, 1000 - 30 = 970. The light skin leaves a
        // 10-pixel margin, giving 960, and puts maximise one button further left at 930.
        QTest::newRow("close dark") << 1 << false << false << int(kAreaClose) << QRect(970, 4, 30, 24);
        QTest::newRow("close light") << 2 << false << false << int(kAreaClose) << QRect(960, 4, 30, 24);
        QTest::newRow("max light") << 2 << false << false << int(kAreaMax) << QRect(930, 4, 30, 24);
        // While maximised, minimise is still third from the right at 1000 - 3 * 30 = 910, because
        // restore takes maximise's place.
        QTest::newRow("min dark") << 1 << false << true << int(kAreaMin) << QRect(910, 4, 30, 24);
        // The lower row does not move with the skin.
        QTest::newRow("load light") << 2 << false << false << int(kAreaLoad) << QRect(870, 9, 16, 16);
        // The lower row runs leftwards from the load picture at 870 with no gaps: setting at 870 -
        // 24 = 846, user at 822, then the 20-pixel alarm pictures at 802 and 782, all at y 9.
        QTest::newRow("setting") << 1 << false << false << int(kAreaSetting) << QRect(846, 9, 24, 24);
        QTest::newRow("user") << 1 << false << false << int(kAreaUser) << QRect(822, 9, 24, 24);
        QTest::newRow("alarm count") << 1 << false << false << int(kAreaAlarmCount) << QRect(802, 9, 20, 20);
        QTest::newRow("alarm sound") << 1 << false << false << int(kAreaAlarmSound) << QRect(782, 9, 20, 20);
    }
    void areas()
    {
        QFETCH(int, skin);
        QFETCH(bool, tabList);
        QFETCH(bool, maximized);
        QFETCH(int, area);
        QFETCH(QRect, expected);
        // The area travels through the data table as an int and is cast back to TitleArea here.
        QCOMPARE(TitleBarLayout(State(skin, tabList, maximized)).Area(static_cast<TitleArea>(area)),
                 expected);
    }

    // An empty picture size removes a button's zone entirely. Points that hit close and new tab
    // when their pictures are present (see the hover and press rows) then give kBtnNone for both
    // hover and press.
    void missingPicturesHaveNoZone()
    {
        TitleBarState s = State();
        s.pictures[kPicClose] = QSize();
        s.pictures[kPicAddTab] = QSize();
        const TitleBarLayout layout(s);
        int tip = -1;
        QCOMPARE(layout.HoverAfterMove(kBtnNone, QPoint(985, 10), &tip), int(kBtnNone));
        QCOMPARE(layout.PressAt(QPoint(545, 10)), kBtnNone);
    }

    // Hover zones differ from the drawn rectangles. Close's left edge, x 970, is outside, and so
    // is x 545 in the new tab's left 10 pixels. The window buttons reach one row below their
    // picture (y 28 is still minimise, y 29 is not). The lower row excludes its top edge, y 9, and
    // the new tab's zone stops above y 25.
    void hover_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<bool>("tabList");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("current");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("hover");
        QTest::addColumn<int>("tip");
        // The columns are skin, tab list, maximised, the hover button before the move, the
        // pointer, and the expected hover and tip. In every row the scheduled tip equals the new
        // hover value.
        QTest::newRow("close") << 1 << false << false << 0 << QPoint(985, 10) << 3 << 3;
        QTest::newRow("close's left edge is outside")
            << 1 << false << false << 0 << QPoint(970, 10) << 0 << 0;
        QTest::newRow("margin of the light skin") << 2 << false << false << 0 << QPoint(995, 10) << 0 << 0;
        QTest::newRow("maximise on the top row") << 1 << false << false << 0 << QPoint(955, 4) << 4 << 4;
        QTest::newRow("restore while maximised") << 1 << false << true << 0 << QPoint(955, 4) << 5 << 5;
        QTest::newRow("minimise on the last row") << 1 << false << false << 0 << QPoint(925, 28) << 6 << 6;
        // Leaving a hovered button, here 6, for a point outside every zone returns 0 and schedules
        // tip 0. The rows starting at 3, 7, 1 and 9 do the same.
        QTest::newRow("below the window buttons") << 1 << false << false << 6 << QPoint(925, 29) << 0 << 0;
        QTest::newRow("load") << 1 << false << false << 0 << QPoint(878, 15) << 7 << 7;
        QTest::newRow("lower row's top edge") << 1 << false << false << 7 << QPoint(878, 9) << 0 << 0;
        QTest::newRow("setting") << 1 << false << false << 0 << QPoint(850, 15) << 8 << 8;
        QTest::newRow("user") << 1 << false << false << 0 << QPoint(830, 15) << 9 << 9;
        QTest::newRow("alarm count") << 1 << false << false << 0 << QPoint(810, 15) << 10 << 10;
        QTest::newRow("alarm sound") << 1 << false << false << 0 << QPoint(790, 15) << 11 << 11;
        QTest::newRow("new tab") << 1 << false << false << 0 << QPoint(560, 10) << 1 << 1;
        QTest::newRow("new tab's left 10 px") << 1 << false << false << 0 << QPoint(545, 10) << 0 << 0;
        QTest::newRow("new tab's lower rows") << 1 << false << false << 1 << QPoint(560, 25) << 0 << 0;
        QTest::newRow("tab list") << 1 << true << false << 0 << QPoint(550, 10) << 2 << 2;
        QTest::newRow("new tab after the list") << 1 << true << false << 0 << QPoint(580, 10) << 1 << 1;
        // Points over the tab area left of the new-tab area belong to no button.
        QTest::newRow("over the tabs") << 1 << false << false << 3 << QPoint(300, 10) << 0 << 0;
        QTest::newRow("empty bar") << 1 << false << false << 9 << QPoint(700, 10) << 0 << 0;
    }
    void hover()
    {
        QFETCH(int, skin);
        QFETCH(bool, tabList);
        QFETCH(bool, maximized);
        QFETCH(int, current);
        QFETCH(QPoint, point);
        QFETCH(int, hover);
        QFETCH(int, tip);
        // Starting at -1 makes the tip check fail if HoverAfterMove leaves the value unwritten.
        int scheduled = -1;
        QCOMPARE(TitleBarLayout(State(skin, tabList, maximized)).HoverAfterMove(current, point, &scheduled),
                 hover);
        QCOMPARE(scheduled, tip);
    }

    // Press zones are wider than hover zones. Point 545 presses new tab although it does not hover
    // it, and y 31 still hits while y 32, the bar height, misses. The alarm count hovers as 10 but
    // takes no press.
    void press_data()
    {
        QTest::addColumn<bool>("tabList");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("button");
        QTest::newRow("new tab") << false << QPoint(545, 10) << 1;
        QTest::newRow("tab list") << true << QPoint(545, 10) << 2;
        QTest::newRow("new tab after the list") << true << QPoint(570, 31) << 1;
        QTest::newRow("below the bar") << true << QPoint(570, 32) << 0;
        QTest::newRow("close") << false << QPoint(985, 10) << 3;
        QTest::newRow("maximise") << false << QPoint(955, 10) << 4;
        QTest::newRow("minimise") << false << QPoint(925, 10) << 6;
        QTest::newRow("load") << false << QPoint(878, 15) << 7;
        QTest::newRow("setting") << false << QPoint(850, 15) << 8;
        QTest::newRow("user") << false << QPoint(830, 15) << 9;
        QTest::newRow("the count takes no press") << false << QPoint(810, 15) << 0;
        QTest::newRow("alarm sound") << false << QPoint(790, 15) << 11;
        QTest::newRow("over the tabs") << false << QPoint(300, 10) << 0;
    }
    void press()
    {
        QFETCH(bool, tabList);
        QFETCH(QPoint, point);
        QFETCH(int, button);
        // Press rows always use the dark skin and a window that is not maximised, so x 955 is
        // maximise (4) and never restore (5).
        QCOMPARE(int(TitleBarLayout(State(1, tabList)).PressAt(point)), button);
    }

    // Close's tip zone begins one pixel inside its drawn edge: 971 is in, 970 is out. Restore has
    // no tip zone while the window is not maximised.
    void tipZones()
    {
        const TitleBarLayout dark(State(1));
        QVERIFY(dark.TipZoneContains(kBtnUser, QPoint(830, 15)));
        QVERIFY(!dark.TipZoneContains(kBtnUser, QPoint(850, 15)));
        QVERIFY(!dark.TipZoneContains(kBtnClose, QPoint(970, 10)));
        QVERIFY(dark.TipZoneContains(kBtnClose, QPoint(971, 10)));
        QVERIFY(dark.TipZoneContains(kBtnNewTab, QPoint(560, 10)));
        QVERIFY(!dark.TipZoneContains(kBtnRestore, QPoint(955, 10)));
        // The light skin's tip zones lie where its buttons are drawn, 10 pixels further left.
        const TitleBarLayout light(State(2));
        QVERIFY(light.TipZoneContains(kBtnClose, QPoint(965, 10)));
        QVERIFY(!light.TipZoneContains(kBtnClose, QPoint(995, 10)));
        // TipKey maps a button to a fixed Latin-1 key, here "Main.user" for the user button.
        QCOMPARE(QString::fromLatin1(TitleBarLayout::TipKey(kBtnUser)), QStringLiteral("Main.user"));
    }

    void heightHoldsEveryButton()
    {
        // The 24-pixel setting and user pictures of the lower row end at 9 + 24.
        QCOMPARE(TitleBarLayout(State()).Height(), 33);
        TitleBarState tall = State();
        tall.barHeight = 40;
        QCOMPARE(TitleBarLayout(tall).Height(), 40);
    }

    void placesOfClockAndPopups()
    {
        // The clock rectangle depends on the skin: x 915 and y 23 in the dark skin, x 920, y 33
        // and height 25 in the light one.
        QCOMPARE(TitleBarLayout(State(1)).ClockGeometry(), QRect(915, 23, 90, 24));
        QCOMPARE(TitleBarLayout(State(2)).ClockGeometry(), QRect(920, 33, 90, 25));
        const TitleBarLayout layout(State(1));
        // Under the lower row (24-pixel pictures from y 9) and left of the clock (x 915).
        QCOMPARE(layout.LoadPopupPos(QPoint(100, 50), 150), QPoint(100 + 915 - 2 - 150, 50 + 9 + 24 + 2));
        // The user menu's offset from the window origin is 1000 - 24 - 24 - 130 across and 24 + 5
        // down.
        QCOMPARE(layout.UserMenuPos(QPoint(100, 50)), QPoint(100 + 1000 - 24 - 24 - 130, 50 + 24 + 5));
        // The tab-list menu's x is the bar width 300 plus the 240-pixel title, the same x as the
        // tab-list area. Its y is the given height 32 minus 15.
        QCOMPARE(layout.TabListMenuPos(QPoint(100, 50), 32), QPoint(100 + 300 + 240, 50 + 32 - 15));
    }

    // The load popup below its button covers neither the clock nor a button of the bar, in both
    // skins and window widths, and still lies under its button.
    void loadPopupLeavesTheBarFree_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("popupWidth");
        // Window widths of 1000, 1280 and 1920 with popups 150 or 240 wide show whether the popup
        // stays clear as the buttons move with the width.
        QTest::newRow("dark") << 1 << 1000 << 150;
        QTest::newRow("light") << 2 << 1000 << 150;
        QTest::newRow("dark, maximised") << 1 << 1920 << 150;
        QTest::newRow("light, wide popup") << 2 << 1280 << 240;
    }
    void loadPopupLeavesTheBarFree()
    {
        QFETCH(int, skin);
        QFETCH(int, width);
        QFETCH(int, popupWidth);
        TitleBarState state = State(skin);
        state.width = width;
        const TitleBarLayout layout(state);
        const QPoint window(300, 200);
        // LoadPopupPos returns the window position plus a layout offset. Subtracting the window
        // position gives layout coordinates, which ClockGeometry and ButtonRect also use. The
        // height of 88 is a fixed test height.
        const QRect popup(layout.LoadPopupPos(window, popupWidth) - window, QSize(popupWidth, 88));
        QVERIFY(!popup.intersects(layout.ClockGeometry()));
        for (TitleButton b :
             {kBtnClose, kBtnMax, kBtnMin, kBtnLoad, kBtnSetting, kBtnUser, kBtnAlarmCount, kBtnAlarmSound})
            QVERIFY2(!popup.intersects(layout.ButtonRect(b)), qPrintable(QString::number(int(b))));
        const QRect load = layout.ButtonRect(kBtnLoad);
        // The popup must span the load button horizontally and start below its bottom edge, so
        // that it opens under the button.
        QVERIFY(popup.left() <= load.left() && load.right() <= popup.right());
        QVERIFY(popup.top() > load.bottom());
    }

    void shownTabs_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        // Seven pictures totalling 300 pixels in a window 1200 wide: (1200 - 300 - 130) / 100.
        QTest::newRow("fits") << 1200 << 5 << 5;
        QTest::newRow("seven fit") << 1200 << 9 << 7;
        QTest::newRow("narrow window shows none") << 300 << 3 << 0;
    }
    void shownTabs()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(int, shown);
        // Value-initialisation leaves every unset picture as an empty QSize. The seven set below
        // total 200 + 24 + 24 + 16 + 16 + 10 + 10 = 300.
        std::array<QSize, kTitlePictures> pictures{};
        pictures[kPicAddTab] = {24, 32};
        pictures[kPicTabList] = {24, 32};
        pictures[kPicTitle] = {200, 32};
        pictures[kPicSetting] = {16, 16};
        pictures[kPicUser] = {16, 16};
        pictures[kPicAlarmWarning] = {10, 10};
        pictures[kPicAlarmVoiceOn] = {10, 10};
        // MaxShownTabs gives the capacity for a window width, and ShownTabCount caps the requested
        // count at it. A count of 5 stays 5 and 9 becomes 7. Width 300 gives (300 - 300 - 130) /
        // 100, below zero, which shows 0.
        QCOMPARE(TitleBarLayout::ShownTabCount(count, TitleBarLayout::MaxShownTabs(width, pictures)), shown);
    }

    void launcherMask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("operation");
        QTest::addColumn<QStringList>("search");
        QTest::addColumn<QStringList>("configuration");
        // Mask 0 shows no tile. 0xFFFF shows every tile, in this order: two operation, three
        // search and five configuration tiles.
        QTest::newRow("none") << 0 << QStringList() << QStringList() << QStringList();
        QTest::newRow("all") << 0xFFFF << QStringList{"LiveView", "Event"}
                             << QStringList{"Playback", "E_Map", "Log"}
                             << QStringList{"User", "Device", "TourTask", "EventConfig", "RecordPlan"};
        // The two bits of 0x0108 together give only Log in search and RecordPlan in configuration.
        QTest::newRow("log and record plan")
            << 0x0108 << QStringList() << QStringList{"Log"} << QStringList{"RecordPlan"};
        // Bits without a tile show nothing.
        QTest::newRow("bits without tiles") << (0x1000 | 0x0800 | 0x0400 | 0x0200 | 0x0040) << QStringList()
                                            << QStringList() << QStringList();
        // 0x8000 together with 0x0004 gives LiveView in operation and User in configuration.
        QTest::newRow("live view and users")
            << (0x8000 | 0x0004) << QStringList{"LiveView"} << QStringList() << QStringList{"User"};
    }
    void launcherMask()
    {
        QFETCH(int, mask);
        QFETCH(QStringList, operation);
        QFETCH(QStringList, search);
        QFETCH(QStringList, configuration);
        // Visible returns the tiles for the mask, and Names then splits them by group.
        const auto tiles = NewTabTiles::Visible(mask);
        QCOMPARE(Names(tiles, NewTabTiles::kOperation), operation);
        QCOMPARE(Names(tiles, NewTabTiles::kSearch), search);
        QCOMPARE(Names(tiles, NewTabTiles::kConfiguration), configuration);
    }

    void launcherNeverOffersDeviceConfiguration()
    {
        // No tile in All has type 10, the kind that titles checks as single-page and not
        // restorable.
        for (const auto& tile : NewTabTiles::All())
            QVERIFY(tile.type != 10);
    }

    void titles()
    {
        // Kind 2 appends the given number after a space, kind 7 takes none, and kind 3 has an
        // empty title.
        QCOMPARE(PageTabRules::Title(2, 3), QStringLiteral("Main.Live View 3"));
        QCOMPARE(PageTabRules::Title(7), QStringLiteral("Main.Playback"));
        QVERIFY(PageTabRules::Title(3).isEmpty());
        QVERIFY(PageTabRules::IsSinglePageKind(10));
        QVERIFY(!PageTabRules::IsRestorableKind(10));
        QVERIFY(!PageTabRules::IsSinglePageKind(6));
        QVERIFY(!PageTabRules::IsSinglePageKind(16));
        // Kind 1 reads the text. Kind 2 prefers the data and falls back to the text when the data
        // is empty.
        QCOMPARE(PageTabRules::ReadTitle(1, "text", "data"), QStringLiteral("text"));
        QCOMPARE(PageTabRules::ReadTitle(2, "text", "data"), QStringLiteral("data"));
        QCOMPARE(PageTabRules::ReadTitle(2, "text", ""), QStringLiteral("text"));
        // A "&" is doubled on the tab and read back single.
        QCOMPARE(PageTabRules::TabText("Tour & Task"), QStringLiteral("Tour && Task"));
        QCOMPARE(PageTabRules::ReadTitle(1, "Tour && Task", ""), QStringLiteral("Tour & Task"));
        QCOMPARE(PageTabRules::ReadTitle(2, "Tour && Task", ""), QStringLiteral("Tour & Task"));
        QCOMPARE(PageTabRules::ReadTitle(2, "", "Tour & Task"), QStringLiteral("Tour & Task"));
    }

    void liveNumbers()
    {
        const QStringList titles{"Live 1", "Live 2", "Main.Playback", "Live 4", "Live 44"};
        // Index n - 1 is set for a title "Live n" among four slots. "Live 44" is out of range and
        // "Main.Playback" lacks the prefix, so both leave no mark.
        const auto used = PageTabRules::LiveNumbersInUse(titles, "Live");
        QCOMPARE(used, (std::array<bool, 4>{true, true, false, true}));
    }

    void tabBarSheet()
    {
        // Only skin 1 together with a tab name equal to the third argument picks newtabsheet.qss.
        // Any other skin or name gets mystylesheet.qss.
        QCOMPARE(PageTabRules::TabBarSheetFile(1, "New", "New"), QStringLiteral("/newtabsheet.qss"));
        QCOMPARE(PageTabRules::TabBarSheetFile(2, "New", "New"), QStringLiteral("/mystylesheet.qss"));
        QCOMPARE(PageTabRules::TabBarSheetFile(1, "Log", "New"), QStringLiteral("/mystylesheet.qss"));
    }
};

// QTEST_GUILESS_MAIN runs these slots under a QCoreApplication, enough because every layout here
// is computed without widgets.
QTEST_GUILESS_MAIN(TestChromeRules)
#include "tst_chrome_rules.moc"
