/*
 * Keeps the main tab widget and the application context's tab state in step: pages come from
 * m_pages and go into m_main, while nTabCount, bTabFlag and bLivePageUsed are updated alongside.
 * An open request enters slot_TabOpen, which clears bTabFlag and emits sig_tabown or
 * sig_previewown; those reach slo_tabown/slo_previewown synchronously, so Activate may find the
 * page in any window and set bTabFlag before slot_TabOpen reads it again. Each change to the main
 * tab count ends in RefreshTabBar, which recomputes m_shownTabs, the limit Activate uses to decide
 * whether a found tab must first move to position 0.
 */
#include "CPageTabs.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CNewtab.h"
#include "PageTabRules.h"
#include "SkinStyleSheet.h"
#include "TitleBarLayout.h"
#include "UserRights.h"

namespace {

// Brings the top-level window holding w forward, so a tab found in a window without focus becomes
// visible to the user.
void ActivateWindowOf(QWidget* w)
{
    QWidget* window = w->window();
    window->setWindowState(Qt::WindowActive);
    window->activateWindow();
}

} // namespace

CPageTabs::CPageTabs(QTabWidget* mainTabs, PageSource pages, QObject* parent)
    : QObject(parent), m_main(mainTabs), m_pages(std::move(pages))
{
    // With these defaults a secondary window counts all its tabs as shown, so in Activate k + 1 >
    // count never holds and moveToFront is not reached until SetSecondaryWindows supplies hooks.
    m_hooks.shownTabs = [](QTabWidget* w) { return w->count(); };
    m_hooks.moveToFront = [](QTabWidget* w, int index) { w->tabBar()->moveTab(index, 0); };
    // Same object and thread, so these connections run directly: the slot finishes before the emit
    // in slot_TabOpen returns, which that method relies on when it rereads bTabFlag.
    connect(this, &CPageTabs::sig_tabown, this, &CPageTabs::slo_tabown);
    connect(this, &CPageTabs::sig_previewown, this, &CPageTabs::slo_previewown);
    if (m_main) {
        connect(m_main, &QTabWidget::tabCloseRequested, this, &CPageTabs::RemoveSubTabSlot);
        m_main->installEventFilter(this);
    }
}

bool CPageTabs::eventFilter(QObject* watched, QEvent* event)
{
    // The number of tabs that fit follows the window's width.
    if (watched == m_main && event->type() == QEvent::Resize)
        RefreshTabBar();
    return QObject::eventFilter(watched, event);
}

// Windows are held as QPointers, so a destroyed window drops out of VisibleSecondaries; an empty
// hook leaves the previous one in place.
void CPageTabs::SetSecondaryWindows(const QList<QTabWidget*>& windows, WindowHooks hooks)
{
    m_secondaries.clear();
    for (QTabWidget* w : windows)
        m_secondaries.append(w);
    if (hooks.shownTabs)
        m_hooks.shownTabs = std::move(hooks.shownTabs);
    if (hooks.moveToFront)
        m_hooks.moveToFront = std::move(hooks.moveToFront);
}

QString CPageTabs::TitleOf(const QTabWidget* tabs, int index)
{
    return PageTabRules::ReadTitle(CAppContext::GetInstance()->nSkinType, tabs->tabText(index),
                                   tabs->tabBar()->tabData(index).toString());
}

QList<QTabWidget*> CPageTabs::VisibleSecondaries() const
{
    QList<QTabWidget*> visible;
    for (const QPointer<QTabWidget>& w : m_secondaries)
        if (w && w->isVisible())
            visible.append(w);
    return visible;
}

void CPageTabs::AddHomeTab()
{
    if (!m_main)
        return;
    CAppContext::GetInstance()->nTabCount += 1;
    auto* launcher = new CNewtab(m_main);
    m_main->insertTab(0, launcher, PageTabRules::TabText(PageTabRules::Title(kTabHome)));
    m_main->setCurrentIndex(0);
    RefreshTabBar();
    connect(launcher, &CNewtab::sig_TabOpen, this, [this](tab_type type) { slot_TabOpen(type, 0); });
}

// Live views take the first free number: the number is marked used before the next restore call
// asks again, so two restored live views get numbers 1 and 2.
int CPageTabs::OpenTabByType(int type)
{
    // A page the user may not open is not restored (saved by a user with more rights).
    if (type == kTabDeviceCfg || !UserRights::MayOpenPage(tab_type(type)))
        return 0;
    if (!m_main || !m_pages)
        return 1;
    CAppContext* ctx = CAppContext::GetInstance();
    const int n = m_main->count();
    if (type == kTabHome) {
        AddHomeTab();
    } else if (type == kTabLiveView) {
        const int p = ctx->GetFreeLivePage();
        // GetFreeLivePage answers below 0 when no number is free; 1 is still returned so the
        // restore carries on.
        if (p < 0)
            return 1; // all four live views are open: a fifth is never opened
        if (QWidget* page = m_pages(kTabLiveView, p)) {
            ctx->bLivePageUsed[p] = true;
            m_main->insertTab(n, page, PageTabRules::TabText(PageTabRules::Title(kTabLiveView, p + 1)));
            ctx->nTabCount += 1;
        }
    } else if (PageTabRules::IsRestorableKind(type)) {
        if (QWidget* page = m_pages(type, 0)) {
            m_main->insertTab(n, page, PageTabRules::TabText(PageTabRules::Title(type)));
            ctx->nTabCount += 1;
        }
    }
    return 1;
}

void CPageTabs::RefreshTabBar()
{
    if (!m_main)
        return;
    const CAppContext* ctx = CAppContext::GetInstance();
    std::array<QSize, kTitlePictures> pictures{};
    for (int i = 0; i < kTitlePictures; ++i)
        pictures[i] = ctx->GetTabImage(i).size();
    // ShownTabCount bounds the tab count by what fits the window's width, given the title
    // pictures' sizes; the signal goes out before the sheet changes so the bar and title bar
    // agree.
    m_shownTabs = TitleBarLayout::ShownTabCount(
        m_main->count(), TitleBarLayout::MaxShownTabs(m_main->window()->width(), pictures));
    emit sig_ShownTabCount(m_shownTabs);
    const QString first = m_main->count() > 0 ? TitleOf(m_main, 0) : QString();
    const QString sheet = ReadSkinStyleSheet(
        PageTabRules::TabBarSheetFile(m_main->count(), first, PageTabRules::Title(kTabHome)));
    // Setting a sheet polishes the bar again; while a window edge is dragged that would happen at
    // every step for the same text.
    if (m_main->tabBar()->styleSheet() != sheet)
        m_main->tabBar()->setStyleSheet(sheet);
}

void CPageTabs::slot_TabOpen(tab_type tabType, int type)
{
    if (!m_main || !m_pages || !UserRights::MayOpenPage(tabType))
        return;
    CAppContext* ctx = CAppContext::GetInstance();
    // Cleared before the emit so that only an activation during this request can stop it below.
    ctx->bTabFlag = false;
    if (tabType == kTabLiveView)
        emit sig_previewown(CInitLanguage::GetInstance()->Translate("Main.Live View"));
    else if (PageTabRules::IsSinglePageKind(tabType))
        emit sig_tabown(PageTabRules::Title(tabType));
    else
        return; // a kind that names no page opens nothing
    if (ctx->bTabFlag)
        return; // the open tab has been brought to the front

    // currentIndex is -1 on an empty widget; the page then goes to position 0.
    const int i = std::max(0, m_main->currentIndex());
    QWidget* page = nullptr;
    QString title;
    if (tabType == kTabLiveView) {
        // bLivePageUsed was rebuilt from the titles by slo_previewown; the flag itself is set only
        // by the restore, since every request recomputes them.
        const int n = ctx->GetFreeLivePage();
        if (n < 0)
            return;
        page = m_pages(kTabLiveView, n);
        title = PageTabRules::Title(kTabLiveView, n + 1);
    } else {
        page = m_pages(tabType, 0);
        title = PageTabRules::Title(tabType);
    }
    if (!page)
        return;
    m_main->insertTab(i, page, PageTabRules::TabText(title));
    // Example: the home tab is current at 2; the page is inserted at 2, the home tab moves to 3
    // and is removed, so the count stays the same and nTabCount is not raised. With type 1 the
    // home tab stays at i + 1.
    if (type == 0 && i + 1 < m_main->count()) {
        // The page takes the home tab's place and its count; the launcher goes with its tab.
        QWidget* replaced = m_main->widget(i + 1);
        m_main->removeTab(i + 1);
        if (qobject_cast<CNewtab*>(replaced))
            replaced->deleteLater();
    }
    m_main->setCurrentIndex(i);
    RefreshTabBar();
}

bool CPageTabs::Activate(const QString& title)
{
    for (int k = 0; k < m_main->count(); ++k) {
        if (TitleOf(m_main, k) != title)
            continue;
        // A tab past the shown ones would be hidden in the bar. Example: 5 shown, the match at k =
        // 7 is moved to 0 and selected; at k = 3 it is just selected.
        if (k + 1 > m_shownTabs) {
            m_main->tabBar()->moveTab(k, 0);
            m_main->setCurrentIndex(0);
        } else {
            m_main->setCurrentIndex(k);
        }
        ActivateWindowOf(m_main);
        return true;
    }
    // Only reached when the main window holds no tab with this title; the first visible secondary
    // with a match wins.
    for (QTabWidget* w : VisibleSecondaries()) {
        for (int k = 0; k < w->count(); ++k) {
            if (TitleOf(w, k) != title)
                continue;
            if (k + 1 > m_hooks.shownTabs(w)) {
                m_hooks.moveToFront(w, k);
                w->setCurrentIndex(0);
            } else {
                w->setCurrentIndex(k);
            }
            ActivateWindowOf(w);
            return true;
        }
    }
    return false;
}

void CPageTabs::slo_tabown(const QString& title)
{
    CAppContext* ctx = CAppContext::GetInstance();
    // Every window's sig_tabown ends here; once one activation set bTabFlag, later emits for the
    // same request do nothing.
    if (!m_main || ctx->bTabFlag)
        return;
    if (Activate(title))
        ctx->bTabFlag = true;
}

void CPageTabs::slo_previewown(const QString& title)
{
    if (!m_main)
        return;
    CAppContext* ctx = CAppContext::GetInstance();
    QStringList titles;
    for (int k = 0; k < m_main->count(); ++k)
        titles.append(TitleOf(m_main, k));
    for (QTabWidget* w : VisibleSecondaries())
        for (int k = 0; k < w->count(); ++k)
            titles.append(TitleOf(w, k));
    // used holds one flag per live number; the loop copies them into the context and notes whether
    // every number is taken.
    const auto used = PageTabRules::LiveNumbersInUse(titles, title);
    bool all = true;
    for (int n = 0; n < PageTabRules::kLivePages; ++n) {
        ctx->bLivePageUsed[n] = used[n];
        all = all && used[n];
    }
    // A fifth live view is never opened: live view 1 comes to the front instead.
    if (all && Activate(title + QStringLiteral(" 1")))
        ctx->bTabFlag = true;
}

void CPageTabs::RemoveSubTabSlot(int index)
{
    if (!m_main || index < 0 || index >= m_main->count())
        return;
    CAppContext* ctx = CAppContext::GetInstance();
    QWidget* page = m_main->widget(index);
    m_main->removeTab(index);
    ctx->nTabCount -= 1;
    // Registry pages live on for their next tab; a launcher belongs to its tab alone.
    if (qobject_cast<CNewtab*>(page))
        page->deleteLater();
    // Example: the main window is emptied while the tabs counted over all windows are 18 or more;
    // no home tab is added and the main widget stays empty.
    if (m_main->count() == 0 && ctx->nTabCount < kMaxOpenTabs)
        AddHomeTab();
    else
        RefreshTabBar();
}

void CPageTabs::SelectListedTab(int index)
{
    if (!m_main || index < 0 || index >= m_main->count())
        return;
    // The index comes from the title bar's list, whose entries start at the first hidden tab, so
    // the chosen tab becomes the first shown one.
    m_main->tabBar()->moveTab(index, 0);
    m_main->setCurrentIndex(0);
}

void CPageTabs::slo_tabcount0()
{
    AddHomeTab();
}
