// The tab bars with drag-out and the secondary tab windows offscreen: dragging tabs out and back,
// opening tabs by type and from a home tab, the tab-list menu, closing, and the title strip's
// buttons, hover marks and tool tips.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include "CAction.h"
#include "SkinFixture.h"
#include "TabWindowHarness.h"

namespace {
constexpr int kPlayback = 7, kLog = 9, kDevices = 12, kEvent = 5, kLive = 2;

// A launcher stand-in: a page that asks its window for a page by type.
class FakeLauncher : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
signals:
    void sig_TabOpen(int type);
};

ChildTabWidget::HomeTabFactory LauncherFactory()
{
    return [](ChildTabWidget* owner) {
        auto* launcher = new FakeLauncher(owner);
        QObject::connect(launcher, &FakeLauncher::sig_TabOpen, owner, &ChildTabWidget::slot_TabOpen);
        return launcher;
    };
}

// A dark-skin context with the strip pictures loaded, no tab counted and a user who may open every page.
struct Skin {
    explicit Skin(int style = 1) : fixture(style)
    {
        fixture.Context()->LoadImages();
        fixture.Context()->nUserRight = 0xFFFF;
        fixture.Context()->nTabCount = 0;
        fixture.Context()->bTabFlag = false;
        for (auto& used : fixture.Context()->bLivePageUsed)
            used = false;
    }
    CAppContext* ctx() const { return fixture.Context(); }
    SkinFixture fixture;
};

// Gives the window the label registry and the stand-in launcher, opens the tabs by type and, when
// asked, shows it at (100, 100), 1024 x 768.
void Prepare(ChildTabWidget& w, TestPages& pages, std::initializer_list<int> tabs, bool shown)
{
    w.SetPageProvider(pages.Provider());
    w.SetHomeTabFactory(LauncherFactory());
    for (int type : tabs)
        w.OpenTabByType(type);
    if (shown) {
        w.setGeometry(100, 100, 1024, 768);
        w.show();
    }
}

QStringList Titles(const ChildTabWidget& w)
{
    QStringList titles;
    for (int i = 0; i < w.count(); ++i)
        titles << w.TabTitle(i);
    return titles;
}

QPoint Centre(const QRect& r)
{
    return r.center();
}
} // namespace

class TestTabWindows : public QObject {
    Q_OBJECT
private slots:
    // ---- tab bars ---------------------------------------------------------------------------

    void sizeHintFollowsTheShownTabs()
    {
        Skin skin;
        ChildTabWidget w;
        w.TabBar()->SetVisibleTabCount(5);
        // The skin's tab height (QPainterColor.ini's TabHight).
        QCOMPARE(w.TabBar()->sizeHint(), QSize(500, skin.ctx()->nTabHeight));
        QVERIFY(skin.ctx()->nTabHeight > 0);
    }

    void dragOutReportsTabAndPoint()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback, kLog, kDevices}, true);
        w.setCurrentIndex(1);
        ChildTabBar* bar = w.TabBar();
        QSignalSpy relayed(&w, &ChildTabWidget::sig_tabDrag);
        const QPoint below(bar->tabRect(1).center().x(), bar->height() + 60);
        const QPoint from = bar->tabRect(1).center();
        SendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton);
        QVERIFY(bar->PressedInside());
        SendMouse(bar, QEvent::MouseMove, below, Qt::LeftButton, Qt::NoButton);
        // The preview follows the cursor with the page's picture, at most 300 pixels long.
        QVERIFY(bar->DragPreview()->isVisible());
        QCOMPARE(bar->DragPreview()->pos(), bar->mapToGlobal(below));
        const QSize pageSize = pages.Existing(kLog)->size();
        QCOMPARE(bar->DragPreviewLabel()->pixmap().size(), TabWindowRules::DragPreviewSize(pageSize));
        QVERIFY(bar->DragPreviewLabel()->pixmap().width() <= 300);
        SendMouse(bar, QEvent::MouseButtonRelease, below, Qt::NoButton);
        QCOMPARE(relayed.count(), 1);
        QCOMPARE(relayed[0][0].toInt(), 1);
        QCOMPARE(relayed[0][1].toPoint(), bar->mapToGlobal(below));
        // Nobody took the page: it stays, and the tab left of it is selected.
        QCOMPARE(w.count(), 3);
        QCOMPARE(w.currentIndex(), 0);
        QVERIFY(!bar->DragPreview()->isVisible());
        QVERIFY(!bar->PressedInside());
    }

    void releaseInsideOrSidewaysIsNoDragOut()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback, kLog, kDevices}, true);
        ChildTabBar* bar = w.TabBar();
        QSignalSpy relayed(&w, &ChildTabWidget::sig_tabDrag);
        const QPoint from = bar->tabRect(0).center();
        DragTab(bar, 0, QPoint(from.x() + 150, from.y()));
        QVERIFY(!bar->DragPreview()->isVisible());
        DragTab(bar, 0, QPoint(from.x(), bar->height()));
        QCOMPARE(relayed.count(), 0);
        QCOMPARE(w.count(), 3);
    }

    void homeTabNeverLeaves()
    {
        Skin skin;
        ChildTabWidget w;
        w.AddHomeTab();
        w.setGeometry(100, 100, 1024, 768);
        w.show();
        QSignalSpy relayed(&w, &ChildTabWidget::sig_tabDrag);
        DragTab(w.TabBar(), 0, QPoint(40, 200));
        QCOMPARE(relayed.count(), 0);
        QVERIFY(!w.TabBar()->DragPreview()->isVisible());
        QVERIFY(w.isVisible());
    }

    void lastTabDraggedOutHidesTheWindowOrTellsTheFrame()
    {
        Skin skin;
        TestPages pages;
        TestFrame frame(pages);
        frame.addTab(pages.Get(kLog, 0), TabWindowRules::TabTitle(kLog));
        frame.show();
        // Out of the main window: the frame hears that its bar is empty.
        DragTab(frame.Bar(), 0, QPoint(30, 400));
        QCOMPARE(frame.count(), 0);
        QCOMPARE(frame.Emptied(), 1);
        ChildTabWidget* w0 = frame.Window(0);
        QVERIFY(w0->isVisible());
        // Out of a secondary window onto an empty spot: the next window opens, the first hides.
        DragTab(w0->TabBar(), 0, QPoint(30, 400));
        QVERIFY(!w0->isVisible());
        QVERIFY(frame.Window(1)->isVisible());
        QCOMPARE(frame.Window(1)->widget(0), pages.Existing(kLog));
    }

    void lightSkinShowsCaptionedPictures()
    {
        Skin skin(2);
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback}, false);
        w.AddHomeTab();
        // Converted as the tabs went in, so the titles are found before any paint.
        QCOMPARE(w.tabText(1), QString());
        QCOMPARE(w.TabData(1).toString(), QStringLiteral("Main.Playback"));
        QVERIFY(!w.tabIcon(1).isNull());
        QCOMPARE(w.TabTitle(1), QStringLiteral("Main.Playback"));
        QCOMPARE(w.TabTitle(0), TabWindowRules::HomeTitle());
        // A move keeps the title in the data and the picture.
        ChildTabWidget other;
        ChildTabWidget::MovePage(&w, w.TabBar(), 1, &other, other.TabBar(), 0);
        QCOMPARE(other.TabTitle(0), QStringLiteral("Main.Playback"));
        QVERIFY(!other.tabIcon(0).isNull());
        QCOMPARE(other.currentIndex(), 0);
        QCOMPARE(w.count(), 1);
        // A home tab converted to its picture still never leaves.
        w.setGeometry(100, 100, 1024, 768);
        w.show();
        QSignalSpy relayed(&w, &ChildTabWidget::sig_tabDrag);
        const QPoint home = w.TabBar()->tabRect(0).center();
        SendMouse(w.TabBar(), QEvent::MouseButtonPress, home, Qt::LeftButton);
        SendMouse(w.TabBar(), QEvent::MouseMove, QPoint(home.x(), 300), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!w.TabBar()->DragPreview()->isVisible());
        SendMouse(w.TabBar(), QEvent::MouseButtonRelease, QPoint(home.x(), 300), Qt::NoButton);
        QCOMPARE(relayed.count(), 0);
    }

    // ---- moving tabs between windows ---------------------------------------------------------

    void tabsMoveOutAndBack()
    {
        Skin skin;
        TestPages pages;
        TestFrame frame(pages);
        frame.addTab(pages.Get(kPlayback, 0), TabWindowRules::TabTitle(kPlayback));
        frame.addTab(pages.Get(kLog, 0), TabWindowRules::TabTitle(kLog));
        frame.show();
        skin.ctx()->nTabCount = 2;
        // Dropped on the desktop: window 0 opens there with the page, 1024 x 768 or as much of it as
        // the screen holds, moved back onto the screen as far as needed.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint drop = area.center();
        DragTab(frame.Bar(), 0, frame.Bar()->mapFromGlobal(drop));
        ChildTabWidget* w0 = frame.Window(0);
        QVERIFY(w0->isVisible());
        QCOMPARE(w0->size(), QSize(1024, 768).boundedTo(area.size()));
        QVERIFY(area.contains(w0->geometry()));
        QCOMPARE(w0->geometry().right(), area.right());
        QCOMPARE(Titles(*w0), QStringList{TabWindowRules::TabTitle(kPlayback)});
        QCOMPARE(w0->widget(0), pages.Existing(kPlayback));
        QCOMPARE(frame.count(), 1);
        // Dropped on window 0's strip: window 0 takes the second page at its front.
        // (low in the strip: window 0 stands at the screen's top, level with the main strip, and a
        // release within the main strip's rows is no drag out)
        DragTab(frame.Bar(), 0,
                frame.Bar()->mapFromGlobal(w0->pos() + QPoint(500, w0->TabBar()->height() - 4)));
        QCOMPARE(Titles(*w0),
                 (QStringList{TabWindowRules::TabTitle(kLog), TabWindowRules::TabTitle(kPlayback)}));
        QVERIFY(!frame.Window(1)->isVisible());
        // Back onto the main window's strip, one after the other: window 0 hides when empty.
        QCOMPARE(frame.count(), 0);
        QCOMPARE(frame.Emptied(), 1);
        DragTab(w0->TabBar(), 0, w0->TabBar()->mapFromGlobal(QPoint(300, 10)));
        QCOMPARE(frame.count(), 1);
        QVERIFY(w0->isVisible());
        DragTab(w0->TabBar(), 0, w0->TabBar()->mapFromGlobal(QPoint(300, 10)));
        QCOMPARE(frame.count(), 2);
        QCOMPARE(frame.widget(0), pages.Existing(kPlayback));
        QCOMPARE(frame.currentIndex(), 0);
        QVERIFY(!w0->isVisible());
        // Moves never change the open-tab count (the main window got its home tab via sig_tabcount0,
        // which this stand-in only counts).
        QCOMPARE(skin.ctx()->nTabCount.load(), 2);
        // The hidden window is the one reused for the next drop.
        const QPoint again = area.topLeft() + QPoint(10, frame.Bar()->height() + 8); // below the main strip
        DragTab(frame.Bar(), 1, frame.Bar()->mapFromGlobal(again));
        QVERIFY(w0->isVisible());
        QCOMPARE(w0->geometry(), TabWindowRules::FitInside(QRect(again, QSize(1024, 768)), area));
    }

    void closedWindowGivesBackItsCountAndHides()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback, kLog, 0}, false);
        QCOMPARE(skin.ctx()->nTabCount.load(), 3);
        w.setGeometry(100, 100, 1024, 768);
        w.show();
        QPointer<QWidget> launcher = w.widget(0);
        QVERIFY(ChildTabWidget::IsHomeTab(launcher));
        const QPoint close = Centre(w.StripGeometry().CloseRect());
        SendMouse(&w, QEvent::MouseButtonPress, close, Qt::LeftButton);
        QCOMPARE(w.count(), 0);
        QCOMPARE(skin.ctx()->nTabCount.load(), 0);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.TitlePressed());
        // Registry pages live on; the launcher of the home tab goes with its tab.
        QVERIFY(pages.Existing(kPlayback));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!launcher);
    }

    void removingTabsCountsAndHidesAtTheLast()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback, kLog}, true);
        w.RemoveSubTabSlot(0);
        QCOMPARE(skin.ctx()->nTabCount.load(), 1);
        QVERIFY(w.isVisible());
        QCOMPARE(w.ShownTabCount(), 1);
        w.RemoveSubTabSlot(5); // no such tab
        QCOMPARE(skin.ctx()->nTabCount.load(), 1);
        w.RemoveSubTabSlot(0);
        QCOMPARE(skin.ctx()->nTabCount.load(), 0);
        QVERIFY(!w.isVisible());
        QCOMPARE(pages.Existing(kLog)->parentWidget() != nullptr, true);
    }

    // ---- opening tabs ------------------------------------------------------------------------

    void openTabByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("counted");
        QTest::newRow("home") << 0 << 1 << 1 << 1;
        QTest::newRow("playback") << kPlayback << 1 << 1 << 1;
        QTest::newRow("device configuration never") << 10 << 0 << 0 << 0;
        QTest::newRow("no page kind") << 3 << 1 << 0 << 0;
        QTest::newRow("negative") << -4 << 1 << 0 << 0;
    }
    void openTabByType()
    {
        QFETCH(int, type);
        QFETCH(int, result);
        QFETCH(int, tabs);
        QFETCH(int, counted);
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {}, false);
        QCOMPARE(w.OpenTabByType(type), result);
        QCOMPARE(w.count(), tabs);
        QCOMPARE(skin.ctx()->nTabCount.load(), counted);
    }

    void openByTypeAppendsWithoutSelecting()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback, kLog}, false);
        w.setCurrentIndex(0);
        w.OpenTabByType(kEvent);
        QCOMPARE(Titles(w), (QStringList{QStringLiteral("Main.Playback"), QStringLiteral("Main.Log"),
                                         QStringLiteral("Main.Event")}));
        QCOMPARE(w.currentIndex(), 0);
    }

    void aPageNamedTwiceOpensOnce()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback, kLog, kPlayback}, false);
        QCOMPARE(Titles(w), (QStringList{QStringLiteral("Main.Playback"), QStringLiteral("Main.Log")}));
        QCOMPARE(skin.ctx()->nTabCount.load(), 2);
        // Closing its one tab leaves no tab behind that shows it.
        w.RemoveSubTabSlot(0);
        QCOMPARE(w.indexOf(pages.Existing(kPlayback)), -1);
    }

    void liveViewTakesTheFirstFreeNumber()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {}, false);
        skin.ctx()->bLivePageUsed[0] = true;
        skin.ctx()->bLivePageUsed[2] = true;
        QCOMPARE(w.OpenTabByType(kLive), 1);
        QCOMPARE(w.TabTitle(0), QStringLiteral("Main.Live View 2"));
        QCOMPARE(w.widget(0), pages.Existing(kLive, 1));
        QVERIFY(skin.ctx()->bLivePageUsed[1]);
        skin.ctx()->bLivePageUsed[3] = true;
        // All four in use: nothing opens, nothing is counted.
        QCOMPARE(w.OpenTabByType(kLive), 1);
        QCOMPARE(w.count(), 1);
        QCOMPARE(skin.ctx()->nTabCount.load(), 1);
    }

    void missingPageOpensNothing()
    {
        Skin skin;
        ChildTabWidget w;
        w.SetPageProvider([](int, int) { return nullptr; });
        QCOMPARE(w.OpenTabByType(kPlayback), 1);
        QCOMPARE(w.count(), 0);
        QCOMPARE(skin.ctx()->nTabCount.load(), 0);
    }

    void launcherTileReplacesItsHomeTab()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kLog}, false);
        w.AddHomeTab();
        QCOMPARE(skin.ctx()->nTabCount.load(), 2);
        QSignalSpy asked(&w, &ChildTabWidget::sig_tabown);
        QPointer<QWidget> launcher = w.widget(0);
        emit static_cast<FakeLauncher*>(launcher.data())->sig_TabOpen(kPlayback);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked[0][0].toString(), QStringLiteral("Main.Playback"));
        QCOMPARE(Titles(w), (QStringList{QStringLiteral("Main.Playback"), QStringLiteral("Main.Log")}));
        QCOMPARE(w.currentIndex(), 0);
        // The page took the home tab's place and its count.
        QCOMPARE(skin.ctx()->nTabCount.load(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!launcher);
    }

    void openPageElsewhereIsOnlyBroughtForward()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {}, false);
        w.AddHomeTab();
        // The frame finds the page open in another window and answers through bTabFlag.
        connect(&w, &ChildTabWidget::sig_tabown, this, [&skin] { skin.ctx()->bTabFlag = true; });
        w.slot_TabOpen(kPlayback);
        QCOMPARE(w.count(), 1);
        QVERIFY(ChildTabWidget::IsHomeTab(w.widget(0)));
        QVERIFY(pages.m_asked.empty());
    }

    void liveViewFromTileAsksForTheNumbers()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {}, false);
        w.AddHomeTab();
        // The frame recomputes the numbers from the open titles: 1 and 3 are open.
        QSignalSpy asked(&w, &ChildTabWidget::sig_previewown);
        connect(&w, &ChildTabWidget::sig_previewown, this, [&skin] {
            for (int n = 0; n < 4; ++n)
                skin.ctx()->bLivePageUsed[n] = n == 0 || n == 2;
        });
        w.slot_TabOpen(kLive);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked[0][0].toString(), QStringLiteral("Main.Live View"));
        QCOMPARE(Titles(w), QStringList{QStringLiteral("Main.Live View 2")});
        QCOMPARE(w.widget(0), pages.Existing(kLive, 1));
    }

    // ---- shown tabs and the tab-list menu -----------------------------------------------------

    void shownTabsFollowTheWidth()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {}, true);
        for (int type : {kPlayback, kLog, kDevices, kEvent, 8, 11})
            w.OpenTabByType(type);
        w.RefreshTabBar();
        // (1024 - 240 - 24 - 24 - 100) / 100 = 6 tabs fit.
        QCOMPARE(w.MaxShownTabs(), 6);
        QCOMPARE(w.ShownTabCount(), 6);
        QVERIFY(!w.TabListShown());
        w.OpenTabByType(13);
        w.RefreshTabBar();
        QCOMPARE(w.ShownTabCount(), 6);
        QVERIFY(w.TabListShown());
        QCOMPARE(w.TabBar()->sizeHint().width(), 600);
        w.resize(500, 768);
        QCOMPARE(w.ShownTabCount(), 1);
        QVERIFY(!w.TabBar()->styleSheet().isEmpty());
    }

    void tabListMenuBringsAHiddenTabForward()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {}, false);
        w.resize(800, 600); // four tabs fit
        for (int type : {kPlayback, kLog, kDevices, kEvent, 8, 11, 13})
            w.OpenTabByType(type);
        w.RefreshTabBar();
        QCOMPARE(w.ShownTabCount(), 4);
        std::unique_ptr<QMenu> menu(w.BuildTabListMenu());
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Main.User"));
        menu->actions()[1]->trigger();
        QCOMPARE(w.TabTitle(0), QStringLiteral("Main.User"));
        QCOMPARE(w.currentIndex(), 0);
        // A new menu replaces the entries of the last one.
        std::unique_ptr<QMenu> again(w.BuildTabListMenu());
        QCOMPARE(w.TabListActions().size(), 3);
        QVERIFY(!w.TabListActions()[0]->isTriggered());
    }

    void tabListButtonRunsTheMenu()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback, kLog, kDevices, kEvent, 8, 11, 13, 14}, true);
        w.RefreshTabBar();
        QTRY_COMPARE(w.TabBar()->width(), 600);
        QVERIFY(w.TabListShown());
        // The menu lists the two tabs that do not fit; choosing the second brings it forward.
        bool listed = false;
        QTimer::singleShot(0, this, [&] {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            listed = menu->actions().size() == 2;
            menu->actions()[1]->trigger();
            menu->close();
        });
        const QPoint list = Centre(w.StripGeometry().TabListRect());
        SendMouse(&w, QEvent::MouseButtonPress, list, Qt::LeftButton);
        QVERIFY(listed);
        QCOMPARE(w.TabTitle(0), QStringLiteral("Main.Event CFG"));
        QCOMPARE(w.currentIndex(), 0);
        // Closed without a choice: the window does not follow the mouse afterwards.
        QTimer::singleShot(0, this, [] { QApplication::activePopupWidget()->close(); });
        SendMouse(&w, QEvent::MouseButtonPress, list, Qt::LeftButton);
        QVERIFY(!w.TitlePressed());
        const QPoint before = w.pos();
        SendMouse(&w, QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::NoButton);
        QCOMPARE(w.pos(), before);
    }

    // ---- title strip -------------------------------------------------------------------------

    void plusAddsHomeTabsBelowTheLimit()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback}, true);
        skin.ctx()->nTabCount = 18;
        const QPoint plus = Centre(w.StripGeometry().AddTabRect());
        SendMouse(&w, QEvent::MouseButtonPress, plus, Qt::LeftButton);
        SendMouse(&w, QEvent::MouseButtonRelease, plus, Qt::NoButton);
        QCOMPARE(w.count(), 1);
        skin.ctx()->nTabCount = 5;
        SendMouse(&w, QEvent::MouseButtonPress, plus, Qt::LeftButton);
        SendMouse(&w, QEvent::MouseButtonRelease, plus, Qt::NoButton);
        QCOMPARE(w.count(), 2);
        QVERIFY(ChildTabWidget::IsHomeTab(w.widget(0)));
        QCOMPARE(w.currentIndex(), 0);
        QCOMPARE(skin.ctx()->nTabCount.load(), 6);
    }

    void maximiseRestoreAndDragging()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback}, false);
        const QRect normal(100, 100, 700, 500);
        w.setGeometry(normal);
        w.show();
        // Holding the cap drags the window.
        SendMouse(&w, QEvent::MouseButtonPress, QPoint(50, 10), Qt::LeftButton);
        QVERIFY(w.TitlePressed());
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 10), QPointF(180, 150), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &move);
        QCOMPARE(w.pos(), QPoint(130, 140));
        SendMouse(&w, QEvent::MouseButtonRelease, QPoint(50, 10), Qt::NoButton);
        QVERIFY(!w.TitlePressed());
        const QRect moved = w.geometry();
        // Maximise: the screen's work area (System/Maxtype off); while maximised the strip does not drag.
        SendMouse(&w, QEvent::MouseButtonPress, Centre(w.StripGeometry().MaxRect()), Qt::LeftButton);
        SendMouse(&w, QEvent::MouseButtonRelease, Centre(w.StripGeometry().MaxRect()), Qt::NoButton);
        QVERIFY(w.IsMaximized());
        QCOMPARE(w.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
        SendMouse(&w, QEvent::MouseButtonPress, QPoint(50, 10), Qt::LeftButton);
        QMouseEvent drag(QEvent::MouseMove, QPointF(50, 10), QPointF(400, 300), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &drag);
        SendMouse(&w, QEvent::MouseButtonRelease, QPoint(50, 10), Qt::NoButton);
        QCOMPARE(w.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
        // Restore brings back the geometry from before.
        SendMouse(&w, QEvent::MouseButtonPress, Centre(w.StripGeometry().RestoreRect()), Qt::LeftButton);
        SendMouse(&w, QEvent::MouseButtonRelease, Centre(w.StripGeometry().RestoreRect()), Qt::NoButton);
        QVERIFY(!w.IsMaximized());
        QCOMPARE(w.geometry(), moved);
        // With System/Maxtype the whole screen.
        skin.ctx()->bMaxtype = true;
        SendMouse(&w, QEvent::MouseButtonPress, Centre(w.StripGeometry().MaxRect()), Qt::LeftButton);
        QCOMPARE(w.geometry(), QGuiApplication::primaryScreen()->geometry());
        skin.ctx()->bMaxtype = false;
    }

    void minimiseButton()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback}, true);
        SendMouse(&w, QEvent::MouseButtonPress, Centre(w.StripGeometry().MinRect()), Qt::LeftButton);
        QVERIFY(w.windowState() & Qt::WindowMinimized);
        QVERIFY(!w.TitlePressed());
        QCOMPARE(w.HoverButton(), 0);
    }

    void hoverMarksAndToolTip()
    {
        Skin skin;
        TestPages pages;
        ChildTabWidget w;
        Prepare(w, pages, {kPlayback}, true);
        const QPoint close = Centre(w.StripGeometry().CloseRect());
        QCursor::setPos(w.mapToGlobal(close));
        SendMouse(&w, QEvent::MouseMove, close, Qt::NoButton, Qt::NoButton);
        QCOMPARE(w.HoverButton(), int(TitleStripGeometry::kClose));
        QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QStringLiteral("Main.close"), 5000);
        QToolTip::hideText();
        // Moving on and leaving before the second is up shows nothing.
        const QPoint max = Centre(w.StripGeometry().MaxRect());
        SendMouse(&w, QEvent::MouseMove, max, Qt::NoButton, Qt::NoButton);
        QCOMPARE(w.HoverButton(), int(TitleStripGeometry::kMax));
        QCursor::setPos(w.mapToGlobal(QPoint(500, 400)));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&w, &leave);
        QCOMPARE(w.HoverButton(), 0);
        // The delayed tip finds the cursor off its button and shows nothing.
        w.ShowText_max();
        QVERIFY(QToolTip::text() != QStringLiteral("Main.max"));
        QCursor::setPos(w.mapToGlobal(max));
        w.ShowText_max();
        QCOMPARE(QToolTip::text(), QStringLiteral("Main.max"));
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestTabWindows)
#include "tst_tabwindows.moc"
