#pragma once
// A secondary tab window: a frameless top-level window that holds main pages as tabs, the same page
// objects the main window shows, so several pages can be seen in separate windows at once. It draws
// its own title strip (left cap, tab bar, tab-list button when some tabs do not fit, "+", close,
// maximise or restore, minimise; holding the strip drags the window) and hides itself when its last
// tab goes. It is never destroyed in between: a hidden window is reused for the next dropped tab.
//
// What the frame must create and connect (GUI thread):
//  - 17 windows, each `new ChildTabWidget(nullptr)`, hidden and without tabs, deleted by the frame's
//    destructor;
//  - on each: SetPageProvider (the page registry: [](int t, int i) { return
//    CGuiCenter::GetInstance()->GetPage(t, i); }) and SetHomeTabFactory (makes the launcher CNewtab
//    with the window as parent and connects its sig_TabOpen(tab_type) to the window's
//    slot_TabOpen(int));
//  - directly connected (same thread; the window reads the answers when emit returns):
//      sig_tabDrag(int,QPoint)  -> the frame's slo_tabDrag: move the sender's tab `index` into the
//                                  window under the global point (TabWindowRules::ChooseDropTarget);
//      sig_tabown(QString)      -> slo_tabown: activate an open tab with this title anywhere and set
//                                  CAppContext::bTabFlag;
//      sig_previewown(QString)  -> slo_previewown: recompute bLivePageUsed from the live-view titles
//                                  title + " 1".." 4" of all windows; when all four are in use
//                                  activate " 1" and set bTabFlag.
//  - a tab moves into a window with MovePage(from, fromBar, index, window, window->TabBar(), 0),
//    then the window's RefreshTabBar; a hidden window is first placed at the drop point (PlaceAt)
//    and shown after the move;
//  - the start-page restore: OpenTabByType per saved tab, then setCurrentIndex, PlaceAt(x, y),
//    RefreshTabBar and show().
//
// Shared state in CAppContext (GUI thread, no lock): nTabCount is the open-tab count over all
// windows, bTabFlag the "page already open" answer, bLivePageUsed the four live-view numbers.
// Titles: a tab's title is TabTitle(index) (its text, or in the light skin its data).
//
// GUI thread only.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QTabWidget>
#include <QVariant>
#include <functional>

#include "TitleStripGeometry.h"

class CAction;
class ChildTabBar;
class QMenu;

class ChildTabWidget : public QTabWidget {
    Q_OBJECT
public:
    // The page of a tab type (live view: liveIndex 0..3), from the page registry; null when none.
    using PageProvider = std::function<QWidget*(int tabType, int liveIndex)>;
    // A new home tab's launcher, parented to owner and connected to owner->slot_TabOpen.
    using HomeTabFactory = std::function<QWidget*(ChildTabWidget* owner)>;

    explicit ChildTabWidget(QWidget* parent = nullptr);
    ~ChildTabWidget() override;

    void SetPageProvider(PageProvider provider) { m_pages = std::move(provider); }
    void SetHomeTabFactory(HomeTabFactory factory) { m_homeTabs = std::move(factory); }

    // Adds a home tab at the front, selects it and counts it (nTabCount + 1).
    void AddHomeTab();
    // Appends the page of a type as the last tab, without selecting it (type 0 through AddHomeTab).
    // 0 for the device configuration (never restored into a secondary window) and for a page the
    // user may not open (UserRights::MayOpenPage), else 1, also when nothing was opened (unknown
    // type, no page, no free live-view number).
    int OpenTabByType(int tabType);
    // Recomputes the tabs that fit, hands the count to the tab bar and reloads its style sheet.
    void RefreshTabBar();
    // Gives the window the size of a new secondary window (TabWindowRules::DropWindowGeometry) with
    // its top-left at the global point, kept inside the available area of the screen there
    // (TabWindowRules::FitInside, AvailableAreaAt), so that no part of a new window opens off-screen.
    void PlaceAt(const QPoint& topLeft);

    // Forwards to the tab bar, which a QTabWidget keeps protected.
    void SetTabData(int index, const QVariant& value);
    QVariant TabData(int index) const;
    void MoveTab(int from, int to);
    QString TabTitle(int index) const;

    // State, for the frame and for tests.
    ChildTabBar* TabBar() const { return m_childTabBar; }
    int ShownTabCount() const { return m_shownTabCount; }
    int MaxShownTabs() const { return m_maxShownTabs; }
    bool TabListShown() const { return m_shownTabCount < count(); }
    int HoverButton() const { return m_hoverButton; }
    bool IsMaximized() const { return m_maximized; }
    bool TitlePressed() const { return m_titlePressed; }
    const QList<CAction*>& TabListActions() const { return m_tabListActions; }
    TitleStripGeometry StripGeometry() const;
    // Fills a new tab-list menu (parented to the window) with the tabs that do not fit; the caller
    // runs and deletes it. The press on the tab-list button uses it.
    QMenu* BuildTabListMenu();
    // True for a tab page made by AddHomeTab.
    static bool IsHomeTab(const QWidget* page);
    // Moves the page of tab `index` of one tab window (its bar given, since a QTabWidget keeps it
    // protected) to `position` of another, with its text, data and icon; selects it there. The
    // page leaves the first window as it enters the second. For the frame's tab drops.
    static void MovePage(QTabWidget* from, QTabBar* fromBar, int index, QTabWidget* to, QTabBar* toBar,
                         int position);

signals:
    void sig_tabDrag(int index, QPoint point);
    void sig_tabown(QString title);
    void sig_previewown(QString title);

public slots:
    // Removes a tab (its close button, and the window's close button for every tab); hides the
    // window when none is left. Registry pages are not deleted; a home tab's launcher is.
    void RemoveSubTabSlot(int index);
    // The tab-list menu's choice: moves that tab to the front and selects it.
    void SetTabSelectedSlot();
    void ShowText_addtab();
    void ShowText_tab_list();
    void ShowText_close();
    void ShowText_max();
    void ShowText_reinstate();
    void ShowText_min();
    // The tab bar's drag-out: relayed as sig_tabDrag, then the bar is laid out again.
    void slol_tabDrag(int index, QPoint point);
    // A launcher tile of the current home tab asks for a page: an open one anywhere is brought to
    // the front (by the frame); otherwise the page takes the home tab's place. Nothing for a page
    // the user may not open.
    void slot_TabOpen(int tabType);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The title-button picture (CAppContext::GetTabImage index) the press and paint code use.
    QImage Picture(int index) const;
    void ToggleMaximized();
    void ShowToolTipIfOn(int button, const QString& text);
    void StartToolTipTimer(int button);
    void DropHomeTab(QWidget* page);
    // The registry page of a tab type and its title; a live view takes the first free number.
    // Null when there is none (no provider, no free live-view number, no page).
    QWidget* PageOfType(int tabType, int* liveIndex, QString* title) const;

    bool m_maximized = false;
    int m_hoverButton = 0;
    QList<CAction*> m_tabListActions; // children of the window
    QPoint m_pressPos;
    bool m_titlePressed = false;
    ChildTabBar* m_childTabBar = nullptr;
    int m_shownTabCount = 0;
    int m_maxShownTabs = 0;
    QRect m_normalGeometry;
    QString m_barStyleSheet; // the tab bar's last style sheet, set again only when it changed
    PageProvider m_pages;
    HomeTabFactory m_homeTabs;
};
