#pragma once
// The main window's side of the page tabs: opening a page from a home tab or a service, finding a
// page already open in any window and bringing it to the front, opening pages by kind for the
// start-page restore, closing tabs, choosing a tab from the title bar's tab-list menu, and the count
// of tabs the main tab bar shows. Pages come from the page registry and exist once each, so a page
// sits in one tab of one window at a time (inserting it elsewhere takes it out of its old tab).
//
// Shared state in the application context: nTabCount (tabs opened minus closed over all windows),
// bTabFlag (a page was found open and activated), bLivePageUsed (live-view numbers in use).
//
// The frame must:
//  - create it with the main tab widget and the page source, [](int type, int liveIndex) { return
//    CGuiCenter::GetInstance()->GetPage(type, liveIndex); } (it connects the widget's
//    tabCloseRequested itself and refreshes the tab bar whenever the widget is resized);
//  - connect sig_ShownTabCount to the tab bar's SetVisibleTabCount and CTitleBar::SetShownTabCount;
//  - hand over the 17 secondary windows in their order (SetSecondaryWindows) and connect their
//    sig_tabown/sig_previewown to slo_tabown/slo_previewown (direct: they must run before the
//    emitting call returns);
//  - connect the title bar's sig_AddHomeTab to AddHomeTab and sig_TabListChosen to
//    SelectListedTab, the main tab bar's "last tab dragged out" to slo_tabcount0, and services that
//    open a page (the alarm badge: kTabEvent, 1; the device configuration: kTabDeviceCfg, 1) to
//    slot_TabOpen.
// GUI thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "TabType.h"

class QTabWidget;
class QWidget;

class CPageTabs : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxOpenTabs = 18; // a home tab is added only below this count

    // How the secondary windows are driven; the defaults treat them as plain tab widgets.
    struct WindowHooks {
        std::function<int(QTabWidget*)> shownTabs;               // tabs its own bar shows
        std::function<void(QTabWidget*, int index)> moveToFront; // moves a tab to position 0
    };

    // The page of a kind (live view: with its index 0..3); null when it cannot be had.
    using PageSource = std::function<QWidget*(int type, int liveIndex)>;

    CPageTabs(QTabWidget* mainTabs, PageSource pages, QObject* parent = nullptr);

    void SetSecondaryWindows(const QList<QTabWidget*>& windows, WindowHooks hooks = WindowHooks());

    // A new launcher tab at position 0, selected (counted in nTabCount).
    void AddHomeTab();
    // Appends the page of a kind as the last tab, unselected, for the start-page restore; 0 for the
    // device configuration (never reopened) and for a page the user may not open
    // (UserRights::MayOpenPage), else 1 (also when nothing could be opened).
    int OpenTabByType(int type);
    // The shown tab count from the window's width and the title pictures, and the tab bar's style
    // sheet (home-tab sheet while the bar holds only a home tab).
    void RefreshTabBar();

    int ShownTabCount() const { return m_shownTabs; }
    // The title of tab index of a tab widget, read as the skin keeps it.
    static QString TitleOf(const QTabWidget* tabs, int index);

signals:
    void sig_tabown(const QString& title);
    void sig_previewown(const QString& title);
    void sig_ShownTabCount(int shown);

public slots:
    // Opens a page kind: brought to the front where it is open; else inserted at the current
    // position, replacing the home tab there when type is 0 and keeping it behind when type is 1.
    // Nothing opens for a page the user may not open, whichever road asks (UserRights::MayOpenPage).
    void slot_TabOpen(tab_type tabType, int type = 0);
    // Activates the first tab titled title (the main window first, then the visible secondary
    // windows) unless bTabFlag is already set; sets bTabFlag when one was found.
    void slo_tabown(const QString& title);
    // Rebuilds bLivePageUsed from the open titles; with all four live views open, activates live
    // view 1 and sets bTabFlag.
    void slo_previewown(const QString& title);
    // Closes tab index (the page is kept; a launcher is deleted) and adds a home tab when the
    // window is left empty and fewer than 18 tabs are counted.
    void RemoveSubTabSlot(int index);
    // A tab chosen from the tab-list menu: moved to position 0 and selected.
    void SelectListedTab(int index);
    // The main tab bar's last tab was dragged out: a new home tab.
    void slo_tabcount0();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Activate(const QString& title);
    QList<QTabWidget*> VisibleSecondaries() const;

    QPointer<QTabWidget> m_main;
    PageSource m_pages;
    QList<QPointer<QTabWidget>> m_secondaries;
    WindowHooks m_hooks;
    int m_shownTabs = 0;
};
