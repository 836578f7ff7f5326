// The main window's page tabs offscreen, on plain tab widgets: a fake page source hands out one page
// per kind (four live views), as the registry does. Opening from a launcher, finding a page open in
// another window, the live-view numbers, closing, the restore's opening by kind, the tab list.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <map>
#include <memory>

#include "CAppContext.h"
#include "CNewtab.h"
#include "CPageTabs.h"
#include "CPictureToolButton.h"
#include "PageTabRules.h"
#include "SkinFixture.h"
#include "SkinStyleSheet.h"

namespace {

// One page per kind and live index, created on first request and never deleted by the tabs.
class FakeRegistry {
public:
    // Pages are keyed by type * 10 + live index, so live view 2 with index 3 is 23 and log 9 with
    // index 0 is 90. Keys stay unique while the index is below 10, and the tests use 0 to 3.
    QWidget* Page(int type, int liveIndex)
    {
        const int key = type * 10 + liveIndex;
        auto it = m_pages.find(key);
        // A missing entry, or one whose QPointer went null because a tab widget deleted the page,
        // gets a fresh label. The stale entry is erased first because emplace does not overwrite
        // an existing key.
        if (it == m_pages.end() || it->second.isNull()) {
            m_pages.erase(key);
            auto* page = new QLabel(QStringLiteral("page %1/%2").arg(type).arg(liveIndex));
            // The object name page_<type>_<index> is what closingTheLastTab reads back.
            page->setObjectName(QStringLiteral("page_%1_%2").arg(type).arg(liveIndex));
            it = m_pages.emplace(key, page).first;
        }
        return it->second;
    }
    // Pages that a tab widget held were deleted with it; the rest end here.
    ~FakeRegistry()
    {
        // Deleting a null data() is a no-op, so pages already deleted along with their tab widget
        // are skipped.
        for (auto& [key, page] : m_pages)
            delete page.data();
    }

private:
    // QPointer turns null when its page is deleted elsewhere. This is how both Page and the
    // destructor notice pages that the tab widgets took down.
    std::map<int, QPointer<QWidget>> m_pages;
};

struct Frame {
    // Members are destroyed in reverse order. The registry, declared first, therefore outlives the
    // tab widgets and CPageTabs, whose factory lambda refers to it.
    FakeRegistry registry;
    QTabWidget main;
    // Seventeen plain tab widgets, indices 0 to 16, stand in for the secondary windows. They stay
    // hidden unless a test shows one.
    std::vector<std::unique_ptr<QTabWidget>> windows;
    std::unique_ptr<CPageTabs> tabs;

    Frame()
    {
        // CAppContext is one shared instance that lives across tests. The tab count, the flag
        // checked after a page is found elsewhere, the live-view slots and the rights are all
        // reset here before the tabs are built.
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->nTabCount = 0;
        ctx->bTabFlag = false;
        for (auto& used : ctx->bLivePageUsed)
            used = false;
        ctx->nUserRight = 0xFFFF;
        // shownCountFollowsTheWidth works out its expected count from this 1024-pixel width.
        main.resize(1024, 768);
        // CPageTabs gets pages only through this lambda, so every page the tests compare against
        // comes from the registry.
        tabs = std::make_unique<CPageTabs>(
            &main, [this](int type, int index) { return registry.Page(type, index); });
        QList<QTabWidget*> list;
        for (int i = 0; i < 17; ++i) {
            windows.push_back(std::make_unique<QTabWidget>());
            list.append(windows.back().get());
        }
        tabs->SetSecondaryWindows(list);
    }
    // Titles are read through CPageTabs::TitleOf instead of tabText, so the lists compared are the
    // titles CPageTabs itself reports.
    QStringList Titles(QTabWidget* w) const
    {
        QStringList titles;
        for (int i = 0; i < w->count(); ++i)
            titles << CPageTabs::TitleOf(w, i);
        return titles;
    }
    // QVERIFY inside this void helper returns only from the helper. The failure is still recorded,
    // but the calling test goes on to its next check.
    void ClickTile(const char* name)
    {
        // The main widget's current tab must be a launcher for a tile to be found.
        auto* launcher = qobject_cast<CNewtab*>(main.currentWidget());
        QVERIFY(launcher);
        auto* tile = launcher->findChild<CPictureToolButton*>(QLatin1String(name));
        QVERIFY(tile);
        tile->click();
    }
    // Live-view numbers in titles are 1-based while registry indices are 0-based, so index 2
    // carries the title Live(3).
    QString Live(int n) const { return PageTabRules::Title(kTabLiveView, n); }
};

int Count()
{
    return CAppContext::GetInstance()->nTabCount;
}

} // namespace

class TestPageTabs : public QObject {
    Q_OBJECT
private slots:
    void homeTabIsCountedAndSelected()
    {
        Frame f;
        f.tabs->AddHomeTab();
        f.tabs->AddHomeTab();
        QCOMPARE(f.main.count(), 2);
        QCOMPARE(Count(), 2);
        // Both home tabs are counted in nTabCount, and index 0 is expected current after the
        // second addition.
        QCOMPARE(f.main.currentIndex(), 0);
        QVERIFY(qobject_cast<CNewtab*>(f.main.widget(0)));
        QCOMPARE(f.main.tabText(0), PageTabRules::Title(kTabHome));
    }

    void launcherClickReplacesItsHomeTab()
    {
        Frame f;
        f.tabs->AddHomeTab();
        QPointer<QWidget> launcher = f.main.widget(0);
        f.ClickTile("Playback");
        QCOMPARE(f.Titles(&f.main), QStringList{PageTabRules::Title(kTabPlayback)});
        // The Playback page is expected at index 0, in the launcher's place, and not beside it.
        QCOMPARE(f.main.widget(0), f.registry.Page(kTabPlayback, 0));
        QCOMPARE(Count(), 1); // the page took over the home tab's count
        // QTRY_VERIFY polls while processing events, so a launcher deleted later through the event
        // loop still passes.
        QTRY_VERIFY(launcher.isNull());
    }

    void pageOpenElsewhereComesToTheFront()
    {
        Frame f;
        QTabWidget* w3 = f.windows[3].get();
        // The Playback page sits behind an "Other" tab in shown window 3, so finding it means
        // bringing it to the front there.
        w3->addTab(new QLabel("other"), "Other");
        w3->addTab(f.registry.Page(kTabPlayback, 0), PageTabRules::Title(kTabPlayback));
        w3->setCurrentIndex(0);
        w3->show();
        f.tabs->AddHomeTab();
        f.ClickTile("Playback");
        QCOMPARE(w3->currentWidget(), f.registry.Page(kTabPlayback, 0));
        // Nothing opens in the main widget: its launcher stays, and bTabFlag is expected to be
        // set.
        QCOMPARE(f.main.count(), 1);
        QVERIFY(qobject_cast<CNewtab*>(f.main.widget(0)));
        QVERIFY(CAppContext::GetInstance()->bTabFlag);
    }

    void hiddenWindowIsNotSearched()
    {
        Frame f;
        QTabWidget* w5 = f.windows[5].get();
        // A page with the same title in a hidden window is ignored, so the click opens a fresh Log
        // page in main.
        w5->addTab(new QLabel("log elsewhere"), PageTabRules::Title(kTabLog)); // window 5 stays hidden
        f.tabs->AddHomeTab();
        f.ClickTile("Log");
        QCOMPARE(f.Titles(&f.main), QStringList{PageTabRules::Title(kTabLog)});
    }

    void tabBeyondTheShownOnesMovesToTheFront()
    {
        Frame f;
        QTabWidget* w0 = f.windows[0].get();
        for (const char* t : {"A", "B", "C"})
            w0->addTab(new QLabel(t), t);
        w0->addTab(f.registry.Page(kTabEvent, 0), PageTabRules::Title(kTabEvent));
        w0->show();
        CPageTabs::WindowHooks hooks;
        // The hook reports two shown tabs per window, so the Event page at index 3 counts as out
        // of sight. It is expected to move to index 0 and become current.
        hooks.shownTabs = [](QTabWidget*) { return 2; };
        QList<QTabWidget*> list;
        for (auto& w : f.windows)
            list.append(w.get());
        // The same windows are passed again, this time with the hooks.
        f.tabs->SetSecondaryWindows(list, hooks);
        f.tabs->AddHomeTab();
        // The page is opened straight through slot_TabOpen with 1 as the second argument, not by a
        // launcher click.
        f.tabs->slot_TabOpen(kTabEvent, 1);
        QCOMPARE(CPageTabs::TitleOf(w0, 0), PageTabRules::Title(kTabEvent));
        QCOMPARE(w0->currentIndex(), 0);
    }

    void liveViewTakesTheFirstFreeNumber()
    {
        Frame f;
        // Pages 0, 1 and 3 are added straight to main with titles 1, 2 and 4, while every
        // bLivePageUsed flag is still false. The expected index 2 and title 3 therefore follow the
        // pages actually open.
        for (int index : {0, 1, 3})
            f.main.addTab(f.registry.Page(kTabLiveView, index), f.Live(index + 1));
        f.tabs->AddHomeTab();
        f.ClickTile("LiveView");
        QCOMPARE(f.main.currentWidget(), f.registry.Page(kTabLiveView, 2));
        QCOMPARE(f.main.tabText(f.main.currentIndex()), f.Live(3));
    }

    void fifthLiveViewSelectsTheFirst()
    {
        Frame f;
        // Main and window 1 together hold all four live-view pages, so a fifth request finds no
        // free number.
        f.main.addTab(f.registry.Page(kTabLiveView, 0), f.Live(1));
        f.main.addTab(f.registry.Page(kTabLiveView, 2), f.Live(3));
        QTabWidget* w1 = f.windows[1].get();
        w1->addTab(f.registry.Page(kTabLiveView, 1), f.Live(2));
        w1->addTab(f.registry.Page(kTabLiveView, 3), f.Live(4));
        w1->show();
        f.tabs->AddHomeTab();
        f.ClickTile("LiveView");
        QCOMPARE(f.main.count(), 3);
        // The live view with index 0 in main is expected to be current, with the launcher still at
        // index 0 and main holding 3 tabs.
        QCOMPARE(f.main.currentWidget(), f.registry.Page(kTabLiveView, 0));
        QVERIFY(qobject_cast<CNewtab*>(f.main.widget(0)));
        CAppContext* ctx = CAppContext::GetInstance();
        // After the request every live-view slot is marked used.
        for (const auto& used : ctx->bLivePageUsed)
            QVERIFY(used);
        // Opening by kind with all four in use returns 1 and adds no tab.
        QCOMPARE(f.tabs->OpenTabByType(kTabLiveView), 1);
        QCOMPARE(f.main.count(), 3);
    }

    void serviceKeepsThePreviousTabBehind()
    {
        Frame f;
        f.main.addTab(f.registry.Page(kTabLog, 0), PageTabRules::Title(kTabLog));
        // Called directly, the device configuration page is expected in front of the existing Log
        // tab, not replacing it, and selected.
        f.tabs->slot_TabOpen(kTabDeviceCfg, 1);
        QCOMPARE(f.Titles(&f.main),
                 (QStringList{PageTabRules::Title(kTabDeviceCfg), PageTabRules::Title(kTabLog)}));
        QCOMPARE(f.main.currentIndex(), 0);
    }

    void titleWithAmpersandIsFoundAgain()
    {
        Frame f;
        f.tabs->AddHomeTab();
        // The first click replaces the first launcher with the tour page. The second launcher then
        // finds that page instead of opening another.
        f.ClickTile("TourTask");
        f.tabs->AddHomeTab();
        f.ClickTile("TourTask");
        // The second launcher stays; the open tour page came to the front.
        QCOMPARE(f.main.count(), 2);
        QCOMPARE(f.main.currentWidget(), f.registry.Page(kTabTourTask, 0));
        QCOMPARE(CPageTabs::TitleOf(&f.main, f.main.currentIndex()), PageTabRules::Title(kTabTourTask));
    }

    void kindWithoutPageOpensNothing()
    {
        Frame f;
        f.tabs->AddHomeTab();
        // FakeRegistry::Page would hand out a label for kind 3 too, so opening nothing here is
        // CPageTabs's own choice for that kind.
        f.tabs->slot_TabOpen(static_cast<tab_type>(3), 0);
        QCOMPARE(f.main.count(), 1);
        QVERIFY(qobject_cast<CNewtab*>(f.main.widget(0)));
    }

    void closingTheLastTab_data()
    {
        QTest::addColumn<int>("counted");
        QTest::addColumn<bool>("homeTabAdded");
        // The expected results fit CanAddHomeTab from the rules test. After the close, 4 counted
        // tabs may take a new home tab, while 18 may not.
        QTest::newRow("five counted") << 5 << true;
        QTest::newRow("eighteen counted") << 19 << false;
    }
    void closingTheLastTab()
    {
        QFETCH(int, counted);
        QFETCH(bool, homeTabAdded);
        Frame f;
        f.main.addTab(f.registry.Page(kTabLog, 0), PageTabRules::Title(kTabLog));
        CAppContext::GetInstance()->nTabCount = counted;
        // tabCloseRequested is emitted by hand, as if tab 0's close button were pressed.
        emit f.main.tabCloseRequested(0);
        QCOMPARE(f.main.count(), homeTabAdded ? 1 : 0);
        // When a home tab is added, the count drops for the closed Log tab and rises again for the
        // launcher, so it ends unchanged.
        QCOMPARE(Count(), homeTabAdded ? counted : counted - 1);
        QCOMPARE(f.registry.Page(kTabLog, 0)->objectName(), QStringLiteral("page_9_0"));
    }

    void closedLauncherIsDeleted()
    {
        Frame f;
        f.main.addTab(f.registry.Page(kTabLog, 0), PageTabRules::Title(kTabLog));
        f.tabs->AddHomeTab();
        QPointer<QWidget> launcher = f.main.widget(0);
        // Only the launcher was counted, since the Log page was added directly to main. Removing
        // the launcher brings the count from 1 to 0.
        f.tabs->RemoveSubTabSlot(0);
        QCOMPARE(f.main.count(), 1);
        QCOMPARE(Count(), 0);
        QTRY_VERIFY(launcher.isNull());
        f.tabs->RemoveSubTabSlot(5); // out of range: nothing
        QCOMPARE(f.main.count(), 1);
    }

    void openByKindForTheRestore_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("lastTitle");
        // Device configuration returns 0 and opens nothing. Playback and live view return 1 and
        // append a tab, while kinds 3 and 99 return 1 though nothing opens.
        QTest::newRow("device configuration") << 10 << 0 << QString();
        QTest::newRow("playback") << 7 << 1 << PageTabRules::Title(kTabPlayback);
        QTest::newRow("live view") << 2 << 1 << PageTabRules::Title(kTabLiveView, 1);
        QTest::newRow("no page kind") << 3 << 1 << QString();
        QTest::newRow("out of range") << 99 << 1 << QString();
    }
    void openByKindForTheRestore()
    {
        QFETCH(int, type);
        QFETCH(int, result);
        QFETCH(QString, lastTitle);
        Frame f;
        f.main.addTab(new QLabel("first"), "First");
        // The first tab is a plain label, so an opened page lands at index 1.
        QCOMPARE(f.tabs->OpenTabByType(type), result);
        const bool opened = !lastTitle.isEmpty();
        QCOMPARE(f.main.count(), opened ? 2 : 1);
        QCOMPARE(Count(), opened ? 1 : 0);
        QCOMPARE(f.main.currentIndex(), 0); // appended, not selected
        if (opened)
            QCOMPARE(CPageTabs::TitleOf(&f.main, 1), lastTitle);
    }

    void tabFromTheListMovesToTheFront()
    {
        Frame f;
        for (const char* t : {"A", "B", "C", "D"})
            f.main.addTab(new QLabel(t), t);
        // SelectListedTab(3) is expected to move D to index 0 and select it, with the others
        // keeping their order behind it.
        f.tabs->SelectListedTab(3);
        QCOMPARE(f.Titles(&f.main), (QStringList{"D", "A", "B", "C"}));
        QCOMPARE(f.main.currentIndex(), 0);
    }

    void tabBarSheetFollowsTheHomeTab()
    {
        // With SkinFixture in place, the home sheet is expected to read as non-empty text.
        SkinFixture skin(1);
        Frame f;
        f.tabs->AddHomeTab();
        const QString homeSheet = ReadSkinStyleSheet(QStringLiteral("/newtabsheet.qss"));
        QVERIFY(!homeSheet.isEmpty());
        // A bar holding only the launcher carries newtabsheet.qss.
        QCOMPARE(f.main.tabBar()->styleSheet(), homeSheet);
        f.tabs->OpenTabByType(kTabLog);
        f.tabs->RefreshTabBar();
        QCOMPARE(f.main.tabBar()->styleSheet(), ReadSkinStyleSheet(QStringLiteral("/mystylesheet.qss")));
    }

    void shownCountFollowsTheWidth()
    {
        Frame f;
        // sig_ShownTabCount carries how many tabs fit, and the test reads only its last emission.
        QSignalSpy spy(f.tabs.get(), &CPageTabs::sig_ShownTabCount);
        for (int i = 0; i < 10; ++i)
            f.main.addTab(new QLabel, QString::number(i));
        // No skin: the title pictures are empty, so (1024 - 130) / 100 tabs fit.
        f.tabs->RefreshTabBar();
        // 894 / 100 truncates to 8.
        QCOMPARE(spy.last().at(0).toInt(), 8);
        // The widget is shown first because a hidden widget gets its resize event only when shown.
        // Once shown, resize delivers it at once, and CPageTabs refreshes from it.
        f.main.show();
        f.main.resize(100, 768); // a resize refreshes by itself
        // At 100 pixels, less than the 130 taken off, the count is expected to stop at 0 instead
        // of going negative.
        QCOMPARE(spy.last().at(0).toInt(), 0);
    }
};

QTEST_MAIN(TestPageTabs)
#include "tst_pagetabs.moc"
