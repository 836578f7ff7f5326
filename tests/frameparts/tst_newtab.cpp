// The new-tab launcher offscreen: the tiles a rights mask leaves stand at the left of their rows,
// resting on a tile shows its description under its own group only, a click asks for its page once.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "CAppContext.h"
#include "CNewtab.h"
#include "CPictureToolButton.h"
#include "WidgetEvents.h"

namespace {

// Finds a tile by object name anywhere under the launcher. A null result means the rights mask
// left no tile of that name, so callers check it with QVERIFY before use.
CPictureToolButton* Tile(CNewtab& launcher, const char* name)
{
    return launcher.findChild<CPictureToolButton*>(QLatin1String(name));
}

} // namespace

class TestNewtab : public QObject {
    Q_OBJECT

    static void SetMask(int mask) { CAppContext::GetInstance()->nUserRight = mask; }

private slots:
    // The rights mask lives in the shared CAppContext instance and outlasts each test function, so
    // it is set back to no rights after every one. Each test still sets its own mask before
    // building a launcher.
    void cleanup() { SetMask(0); }

    void noRightsShowsEmptyGroups()
    {
        SetMask(0);
        CNewtab launcher;
        // With mask 0 no tile is built, yet each of the three group frames still exists at the
        // fixed frame height.
        QCOMPARE(launcher.findChildren<CPictureToolButton*>().size(), 0);
        for (const char* frame : {"frame_Operation", "frame_Seach", "frame_Configration"}) {
            auto* f = launcher.findChild<QFrame*>(QLatin1String(frame));
            QVERIFY(f);
            QCOMPARE(f->maximumHeight(), CNewtab::kFrameHeightPx);
        }
        // The group title is expected as plain key text with the "NewTab." prefix, the same form
        // the descriptions below carry.
        QCOMPARE(launcher.findChild<QLabel*>("label_Seach_title")->text(), QStringLiteral("NewTab.Seach"));
    }

    void remainingTilesCloseUpToTheLeft()
    {
        // These two bits leave exactly two tiles, Log and RecordPlan. Each is expected at x 0 in
        // its row instead of keeping a slot further right.
        SetMask(0x0100 | 0x0008);
        CNewtab launcher;
        launcher.resize(955, 722);
        launcher.show();
        // Geometry is read only after the window is exposed, so the layouts have placed the tiles
        // by then.
        QVERIFY(QTest::qWaitForWindowExposed(&launcher));
        QCOMPARE(launcher.findChildren<CPictureToolButton*>().size(), 2);
        for (const char* name : {"Log", "RecordPlan"}) {
            CPictureToolButton* tile = Tile(launcher, name);
            QVERIFY(tile);
            QVERIFY(tile->isVisible());
            QCOMPARE(tile->x(), 0);
            QVERIFY(tile->width() >= CNewtab::kTileSidePx);
        }
        // The tile's picture path is expected to end in the tile's own object name under /Newtab.
        QVERIFY(Tile(launcher, "Log")->imagePath().endsWith(QStringLiteral("/Newtab/Log")));
    }

    void fullMaskFillsTheRows()
    {
        SetMask(0xFFFF);
        CNewtab launcher;
        // At this width E_Map is expected 20 pixels after Playback. QRect::right() is x + width -
        // 1, so with Playback at x 0 and 100 wide, right() is 99 and E_Map stands at 99 + 1 + 20 =
        // 120.
        launcher.resize(1200, 722);
        launcher.show();
        QVERIFY(QTest::qWaitForWindowExposed(&launcher));
        // Under the full mask the three layout widgets hold 2, 3 and 5 tiles. That makes ten in
        // all, the same ten that the click test lists.
        QCOMPARE(launcher.findChild<QWidget*>("layoutWidget2")->findChildren<CPictureToolButton*>().size(),
                 2);
        QCOMPARE(launcher.findChild<QWidget*>("layoutWidget")->findChildren<CPictureToolButton*>().size(), 3);
        QCOMPARE(launcher.findChild<QWidget*>("layoutWidget1")->findChildren<CPictureToolButton*>().size(),
                 5);
        // Left to right in table order, 20 pixels apart.
        QCOMPARE(Tile(launcher, "E_Map")->x(), Tile(launcher, "Playback")->geometry().right() + 1 + 20);
    }

    void descriptionUnderItsOwnGroup()
    {
        SetMask(0xFFFF);
        CNewtab launcher;
        // Each group has its own hover label. Entering a tile is expected to write its description
        // into its own group's label and leave the other two empty.
        QLabel* operation = launcher.HoverLabel(NewTabTiles::kOperation);
        QLabel* search = launcher.HoverLabel(NewTabTiles::kSearch);
        QLabel* configuration = launcher.HoverLabel(NewTabTiles::kConfiguration);
        // The launcher is never shown here; hovering is driven only by SendEnter and SendLeave on
        // the tile.
        SendEnter(Tile(launcher, "Playback"));
        QCOMPARE(
            search->text(),
            QStringLiteral(
                "NewTab.Search and playback remote video files of the channel group, and export operation."));
        QVERIFY(operation->text().isEmpty());
        // Straight from a Search tile onto an Operation tile: cleared first, then the new one alone.
        SendLeave(Tile(launcher, "Playback"));
        // Leaving is expected to empty the label at once, before any other tile is entered.
        QVERIFY(search->text().isEmpty());
        SendEnter(Tile(launcher, "Event"));
        QCOMPARE(operation->text(),
                 QStringLiteral("NewTab.Real-time display device upload alarm information."));
        QVERIFY(search->text().isEmpty());
        QVERIFY(configuration->text().isEmpty());
        SendLeave(Tile(launcher, "Event"));
        QVERIFY(operation->text().isEmpty());
    }

    void clickAsksForThePageOnce_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("type");
        // Each row pairs a tile's object name with the tab_type number expected in sig_TabOpen.
        // The page-tab tests use the same numbers, such as 9 for the log page named page_9_0.
        QTest::newRow("live view") << "LiveView" << 2;
        QTest::newRow("event") << "Event" << 5;
        QTest::newRow("playback") << "Playback" << 7;
        QTest::newRow("e-map") << "E_Map" << 8;
        QTest::newRow("log") << "Log" << 9;
        QTest::newRow("users") << "User" << 11;
        QTest::newRow("devices") << "Device" << 12;
        QTest::newRow("tour") << "TourTask" << 13;
        QTest::newRow("event config") << "EventConfig" << 14;
        QTest::newRow("record plan") << "RecordPlan" << 15;
    }
    void clickAsksForThePageOnce()
    {
        QFETCH(QString, tile);
        QFETCH(int, type);
        SetMask(0xFFFF);
        CNewtab launcher;
        // The spy records every emission of sig_TabOpen with its arguments, the first being the
        // tab kind.
        QSignalSpy spy(&launcher, &CNewtab::sig_TabOpen);
        auto* button = launcher.findChild<CPictureToolButton*>(tile);
        QVERIFY(button);
        button->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<tab_type>(), static_cast<tab_type>(type));
        // A second click on the same tile is expected to emit again instead of being suppressed as
        // a repeat.
        button->click();
        QCOMPARE(spy.size(), 2);
    }
};

QTEST_MAIN(TestNewtab)
#include "tst_newtab.moc"
