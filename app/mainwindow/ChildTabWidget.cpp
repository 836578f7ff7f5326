/*
 * A frameless secondary tab window that holds pages dragged or opened into it and paints its own
 * title strip from the skin's tab pictures. TitleStripGeometry lays the strip out, and the window
 * handles hover marks, delayed tool tips, dragging of the window and presses on the strip's
 * buttons. Pages come from the m_pages callback through PageOfType. Home-tab launchers come from
 * m_homeTabs and carry a property, so they are deleted with their tab. Each tab the window opens
 * raises CAppContext::nTabCount and each it closes lowers it; MovePage changes no count.
 * RefreshTabBar works out from the width how many tabs the bar shows, and the rest are reached
 * through the tab-list menu.
 */
#include "ChildTabWidget.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include "CAction.h"
#include "CAppContext.h"
#include "CInitLanguage.h"
#include "ChildTabBar.h"
#include "PageTabRules.h"
#include "SkinStyleSheet.h"
#include "TabWindowRules.h"
#include "UserRights.h"

namespace {
// Indexes of CAppContext::GetTabImage.
enum TabImage {
    // Each button's picture is followed by its hover ("pass") picture, which PassPicture picks by
    // button.
    kAddTab = 0,
    kAddTabPass = 1,
    kTabList = 2,
    kTabListPass = 3,
    kTitle = 4,
    kBlank = 5,
    kClose = 6,
    kClosePass = 7,
    kMin = 8,
    kMinPass = 9,
    kMax = 10,
    kMaxPass = 11,
    kReinstate = 12,
    kReinstatePass = 13,
};
constexpr int kLightSkin = 2;
// The light skin keeps its title buttons this far from the right edge.
constexpr int kLightSkinButtonMarginPx = 10;
// A button's tool tip shows when the cursor still rests on it this long after a move.
constexpr int kToolTipDelayMs = 1000;
// A dynamic property that marks a page as a home-tab launcher; AddHomeTab sets it and IsHomeTab
// reads it.
const char* const kHomeTabProperty = "zorvikHomeTab";

// Maps a strip button to its hover picture for paintEvent; any other value gives -1.
int PassPicture(int button)
{
    switch (button) {
    case TitleStripGeometry::kAddTab:
        return kAddTabPass;
    case TitleStripGeometry::kTabList:
        return kTabListPass;
    case TitleStripGeometry::kClose:
        return kClosePass;
    case TitleStripGeometry::kMax:
        return kMaxPass;
    case TitleStripGeometry::kRestore:
        return kReinstatePass;
    case TitleStripGeometry::kMin:
        return kMinPass;
    default:
        return -1;
    }
}
} // namespace

// Frameless, so the strip painted in paintEvent is the window's only title bar; mouse tracking
// lets mouseMoveEvent see moves with no button held.
ChildTabWidget::ChildTabWidget(QWidget* parent) : QTabWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setMouseTracking(true);
    m_childTabBar = new ChildTabBar(this);
    setTabBar(m_childTabBar);
    setUsesScrollButtons(false);
    setTabsClosable(true);
    setMovable(true);
    // North tabs drawn wholly by the skin's style sheet: with the triangular shape the platform style
    // draws slanted outlines over the sheet's tabs.
    setTabShape(QTabWidget::Rounded);
    // A tab's close button goes through RemoveSubTabSlot, which also lowers the open-tab count and
    // closes the window once the last tab is gone.
    connect(this, &QTabWidget::tabCloseRequested, this, &ChildTabWidget::RemoveSubTabSlot);
    connect(m_childTabBar, &ChildTabBar::sigl_tabDrag, this, &ChildTabWidget::slol_tabDrag);
    setWindowTitle(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

ChildTabWidget::~ChildTabWidget()
{
    m_tabListActions.clear(); // children of the window, deleted with it
}

bool ChildTabWidget::IsHomeTab(const QWidget* page)
{
    return page && page->property(kHomeTabProperty).toBool();
}

// Counts the tab first, then builds its launcher with m_homeTabs; an empty widget is used when no
// builder is set or the builder gives null. The home tab always goes first and becomes current. No
// limit is checked here: the new-tab press checks CanAddHomeTab.
void ChildTabWidget::AddHomeTab()
{
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->nTabCount += 1;
    QWidget* launcher = m_homeTabs ? m_homeTabs(this) : nullptr;
    if (!launcher)
        launcher = new QWidget(this);
    launcher->setProperty(kHomeTabProperty, true);
    insertTab(0, launcher, TabWindowRules::HomeTitle());
    setCurrentIndex(0);
    RefreshTabBar();
}

// Returns 0 only for the device-configuration type or a page the user may not open. Any other type
// returns 1 even when nothing is inserted, e.g. a live view with no free number or a page already
// here. New pages go after the last tab.
int ChildTabWidget::OpenTabByType(int tabType)
{
    if (tabType == TabWindowRules::kDeviceCfgTab || !UserRights::MayOpenPage(tab_type(tabType)))
        return 0;
    const int n = count();
    if (tabType == TabWindowRules::kHomeTab) {
        AddHomeTab();
        return 1;
    }
    int liveIndex = -1;
    QString title;
    QWidget* page = PageOfType(tabType, &liveIndex, &title);
    // A page has one tab: a type named twice for one window (a hand-edited page file) opens once
    // and is counted once.
    if (!page || indexOf(page) >= 0)
        return 1;
    CAppContext* ctx = CAppContext::GetInstance();
    if (liveIndex >= 0)
        ctx->bLivePageUsed[liveIndex] = true;
    insertTab(n, page, PageTabRules::TabText(title));
    ctx->nTabCount += 1;
    return 1;
}

// Returns null for a type without a title key, for the home type, or when no page callback is set.
// A live view takes the first free live number p, asks m_pages for p and is titled p + 1, so free
// number 2 gives title number 3. Other types ask for number 0.
QWidget* ChildTabWidget::PageOfType(int tabType, int* liveIndex, QString* title) const
{
    if (!TabWindowRules::TitleKey(tabType) || tabType == TabWindowRules::kHomeTab || !m_pages)
        return nullptr;
    if (tabType != TabWindowRules::kLiveViewTab) {
        *title = TabWindowRules::TabTitle(tabType);
        return m_pages(tabType, 0);
    }
    // With all four live-view numbers in use no fifth live view opens.
    const int p = CAppContext::GetInstance()->GetFreeLivePage();
    if (p < 0)
        return nullptr;
    *liveIndex = p;
    *title = TabWindowRules::TabTitle(tabType, p + 1);
    return m_pages(tabType, p);
}

// Within one widget, the position is clamped to the last index: with 3 tabs, position 5 moves the
// tab to index 2. Across widgets, the text, data and icon are read before the insert and set at
// the index insertTab returns.
void ChildTabWidget::MovePage(QTabWidget* from, QTabBar* fromBar, int index, QTabWidget* to, QTabBar* toBar,
                              int position)
{
    QWidget* page = from->widget(index);
    if (!page)
        return;
    if (from == to) {
        fromBar->moveTab(index, std::min(position, from->count() - 1));
        from->setCurrentIndex(std::min(position, from->count() - 1));
        return;
    }
    const QString text = from->tabText(index);
    const QVariant data = fromBar->tabData(index);
    const QIcon icon = from->tabIcon(index);
    const int at = to->insertTab(position, page, text);
    toBar->setTabData(at, data);
    to->setTabIcon(at, icon);
    to->setCurrentIndex(at);
}

// TabWindowRules derives the most tabs the bar may show from the width and the summed width of the
// add, list and title pictures. The bar shows that many of the open tabs, and the rest become the
// tab-list menu's entries.
void ChildTabWidget::RefreshTabBar()
{
    const CAppContext* ctx = CAppContext::GetInstance();
    const int pictures = ctx->GetTabImage(kAddTab).width() + ctx->GetTabImage(kTabList).width() +
                         ctx->GetTabImage(kTitle).width();
    m_maxShownTabs = TabWindowRules::MaxShownTabs(width(), pictures);
    m_shownTabCount = TabWindowRules::ShownTabCount(count(), m_maxShownTabs);
    m_childTabBar->SetVisibleTabCount(m_shownTabCount);
    // The file is read on every refresh so an edited skin shows at once; the bar is styled again
    // only when the text changed, which keeps resizing smooth.
    const QString sheet = ReadSkinStyleSheet(QStringLiteral("/mystylesheet.qss"));
    if (sheet != m_barStyleSheet) {
        m_barStyleSheet = sheet;
        m_childTabBar->setStyleSheet(sheet);
    }
    update();
}

void ChildTabWidget::SetTabData(int index, const QVariant& value)
{
    m_childTabBar->setTabData(index, value);
}

QVariant ChildTabWidget::TabData(int index) const
{
    return m_childTabBar->tabData(index);
}

void ChildTabWidget::MoveTab(int from, int to)
{
    m_childTabBar->moveTab(from, to);
}

QString ChildTabWidget::TabTitle(int index) const
{
    return m_childTabBar->TabTitle(index);
}

void ChildTabWidget::DropHomeTab(QWidget* page)
{
    // A launcher belongs to its tab alone; deleted later, as it may be the sender of this call.
    if (IsHomeTab(page))
        page->deleteLater();
}

// An out-of-range index is ignored. Every removed tab, home or not, lowers the count; removing the
// last one closes the window instead of refreshing the bar.
void ChildTabWidget::RemoveSubTabSlot(int index)
{
    if (index < 0 || index >= count())
        return;
    QWidget* page = widget(index);
    removeTab(index);
    DropHomeTab(page);
    CAppContext::GetInstance()->nTabCount -= 1;
    if (count() > 0)
        RefreshTabBar();
    else
        close();
}

// Entry e stands for tab e + m_shownTabCount: with 5 tabs shown, entry 2 moves tab 7 to the front
// and makes it current. It reads the flag that the action's own slot set before this one ran, and
// only the first triggered entry counts.
void ChildTabWidget::SetTabSelectedSlot()
{
    for (int e = 0; e < m_tabListActions.size(); ++e) {
        if (m_tabListActions[e]->isTriggered()) {
            MoveTab(e + m_shownTabCount, 0);
            setCurrentIndex(0);
            m_titlePressed = false;
            return;
        }
    }
}

// Lists the tabs the bar does not show, in order; the list is empty when all are shown. The
// previous menu's actions are deleted here, since their parent is the window rather than the menu.
QMenu* ChildTabWidget::BuildTabListMenu()
{
    auto* menu = new QMenu(this);
    qDeleteAll(m_tabListActions); // the entries of the last menu
    m_tabListActions.clear();
    for (int i = m_shownTabCount; i < count(); ++i) {
        auto* action = new CAction(PageTabRules::TabText(TabTitle(i)), this);
        m_tabListActions.append(action);
        menu->addAction(action);
        // After the action's own flag slot, which its constructor connected.
        connect(action, &QAction::triggered, this, &ChildTabWidget::SetTabSelectedSlot);
    }
    return menu;
}

// The bar is refreshed after the relay, so the shown count follows whatever the receivers of
// sig_tabDrag did to the tabs.
void ChildTabWidget::slol_tabDrag(int index, QPoint point)
{
    emit sig_tabDrag(index, point);
    RefreshTabBar();
}

// Ignores home, untitled and forbidden types. It clears bTabFlag and announces the title; if a
// receiver sets the flag while the signal runs, the open counts as handled and this window adds
// nothing.
void ChildTabWidget::slot_TabOpen(int tabType)
{
    CAppContext* ctx = CAppContext::GetInstance();
    if (tabType == TabWindowRules::kHomeTab || !TabWindowRules::TitleKey(tabType) ||
        !UserRights::MayOpenPage(tab_type(tabType)))
        return;
    ctx->bTabFlag = false;
    if (tabType == TabWindowRules::kLiveViewTab)
        emit sig_previewown(Translate("Main.Live View"));
    else
        emit sig_tabown(TabWindowRules::TabTitle(tabType));
    if (ctx->bTabFlag)
        return;
    const int i = currentIndex();
    // The live-view flags are not set here: the frame recomputes them from the titles each time.
    int liveIndex = -1;
    QString title;
    QWidget* page = PageOfType(tabType, &liveIndex, &title);
    if (!page)
        return;
    if (indexOf(page) >= 0) { // open here already (the frame does not search hidden windows)
        setCurrentIndex(indexOf(page));
        return;
    }
    // The new tab takes the current tab's place and pushes that tab right; with no current tab
    // (-1), it goes to index 0.
    const int at = std::max(i, 0);
    insertTab(at, page, PageTabRules::TabText(title));
    // The page takes the place (and the count) of the home tab whose tile was clicked, so the
    // open-tab count keeps matching the tabs; in front of any other tab it counts as a new one.
    QWidget* previous = at + 1 < count() ? widget(at + 1) : nullptr;
    if (IsHomeTab(previous)) {
        removeTab(at + 1);
        DropHomeTab(previous);
    } else {
        ctx->nTabCount += 1;
    }
    setCurrentIndex(at);
    RefreshTabBar();
}

// ---- title strip ------------------------------------------------------------------------------

QImage ChildTabWidget::Picture(int index) const
{
    return CAppContext::GetInstance()->GetTabImage(index);
}

// Built anew on each call from the current picture sizes, width, bar size and skin, so it matches
// what is painted; the light skin adds its button margin.
TitleStripGeometry ChildTabWidget::StripGeometry() const
{
    const CAppContext* ctx = CAppContext::GetInstance();
    TitleStripPictures p;
    p.title = Picture(kTitle).size();
    p.tabList = Picture(kTabList).size();
    p.addTab = Picture(kAddTab).size();
    p.close = Picture(kClose).size();
    p.max = Picture(kMax).size();
    p.reinstate = Picture(kReinstate).size();
    p.min = Picture(kMin).size();
    const int margin = ctx->nSkinType == kLightSkin ? kLightSkinButtonMarginPx : 0;
    return TitleStripGeometry(p, width(), m_childTabBar->size(), ctx->nTabTop, margin, TabListShown());
}

// The strip is painted only while the window has tabs, before QTabWidget's own painting. The
// background, cap, new-tab and rest pictures are scaled into their rects, while the buttons keep
// their picture size at their rect's top-left.
void ChildTabWidget::paintEvent(QPaintEvent* event)
{
    if (count() > 0) {
        const TitleStripGeometry g = StripGeometry();
        const int bh = m_childTabBar->height();
        QPainter painter(this);
        // The background and the rest of the strip stretch; the pictures on it keep their size.
        painter.drawImage(QRect(0, 0, width(), bh), Picture(kBlank));
        painter.drawImage(g.CapRect(), Picture(kTitle));
        if (g.TabListShown())
            painter.drawImage(g.TabListRect(), Picture(kTabList));
        painter.drawImage(g.AddTabRect(), Picture(kAddTab));
        painter.drawImage(g.RestRect(), Picture(kBlank));
        painter.drawImage(g.CloseRect().topLeft(), Picture(kClose));
        if (m_maximized)
            painter.drawImage(g.RestoreRect().topLeft(), Picture(kReinstate));
        else
            painter.drawImage(g.MaxRect().topLeft(), Picture(kMax));
        painter.drawImage(g.MinRect().topLeft(), Picture(kMin));
        const QRect hover = g.HoverRect(m_hoverButton);
        if (!hover.isEmpty())
            painter.drawImage(hover, Picture(PassPicture(m_hoverButton)));
    }
    QTabWidget::paintEvent(event);
}

// Each move over a button starts another single-shot timer of kToolTipDelayMs; the tip shows only
// if ShowToolTipIfOn finds the cursor still in that button's zone when the timer fires.
void ChildTabWidget::StartToolTipTimer(int button)
{
    switch (button) {
    case TitleStripGeometry::kAddTab:
        QTimer::singleShot(kToolTipDelayMs, this, &ChildTabWidget::ShowText_addtab);
        break;
    case TitleStripGeometry::kTabList:
        QTimer::singleShot(kToolTipDelayMs, this, &ChildTabWidget::ShowText_tab_list);
        break;
    case TitleStripGeometry::kClose:
        QTimer::singleShot(kToolTipDelayMs, this, &ChildTabWidget::ShowText_close);
        break;
    case TitleStripGeometry::kMax:
        QTimer::singleShot(kToolTipDelayMs, this, &ChildTabWidget::ShowText_max);
        break;
    case TitleStripGeometry::kRestore:
        QTimer::singleShot(kToolTipDelayMs, this, &ChildTabWidget::ShowText_reinstate);
        break;
    case TitleStripGeometry::kMin:
        QTimer::singleShot(kToolTipDelayMs, this, &ChildTabWidget::ShowText_min);
        break;
    default:
        break;
    }
}

void ChildTabWidget::mouseMoveEvent(QMouseEvent* event)
{
    // While the strip is held, the window keeps the press point under the cursor: pressed at (100,
    // 10) with the cursor now at global (600, 300), its top-left goes to (500, 290). A maximised
    // window does not move.
    if (m_titlePressed && !m_maximized) {
        move(event->globalPosition().toPoint() - m_pressPos);
        return;
    }
    m_pressPos = event->position().toPoint();
    const int hit = StripGeometry().MoveHit(m_pressPos, m_maximized);
    if (hit != m_hoverButton) {
        m_hoverButton = hit;
        update();
    }
    StartToolTipTimer(hit);
}

// Gives the window the drop-window size at topLeft, fitted into the available area of the screen
// at that point.
void ChildTabWidget::PlaceAt(const QPoint& topLeft)
{
    setGeometry(TabWindowRules::FitInside(QRect(topLeft, TabWindowRules::DropWindowGeometry().size()),
                                          TabWindowRules::AvailableAreaAt(topLeft)));
}

// Maximising saves the normal geometry for the way back and fills the primary screen: its whole
// area when bMaxtype is set, else its available area. Without a primary screen, the flag still
// flips.
void ChildTabWidget::ToggleMaximized()
{
    if (!m_maximized) {
        m_maximized = true;
        m_normalGeometry = geometry();
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            setGeometry(CAppContext::GetInstance()->bMaxtype ? screen->geometry()
                                                             : screen->availableGeometry());
    } else {
        m_maximized = false;
        setGeometry(m_normalGeometry);
    }
}

// Only the left button acts. A press in the top HoldRows rows starts the hold that mouseMoveEvent
// drags by, from m_pressPos.
void ChildTabWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const TitleStripGeometry g = StripGeometry();
        if (pos.y() < g.HoldRows())
            m_titlePressed = true;
        m_pressPos = pos;
        switch (g.PressHit(pos)) {
        case TitleStripGeometry::kTabList: {
            QMenu* menu = BuildTabListMenu();
            menu->exec(QCursor::pos());
            delete menu;
            // The menu took the release: whatever was chosen, the window stops following the mouse.
            m_titlePressed = false;
            break;
        }
        case TitleStripGeometry::kAddTab:
            if (TabWindowRules::CanAddHomeTab(CAppContext::GetInstance()->nTabCount))
                AddHomeTab();
            if (!g.TabListShown() && m_hoverButton != 0) {
                m_hoverButton = 0;
                update();
            }
            break;
        case TitleStripGeometry::kClose:
            // Tabs are removed from the last down so the remaining indexes stay valid; each
            // removal lowers the count, and the last one already closes the window.
            for (int i = count() - 1; i >= 0; --i)
                RemoveSubTabSlot(i);
            close();
            break;
        case TitleStripGeometry::kMax:
            ToggleMaximized();
            if (m_hoverButton != 0) {
                m_hoverButton = 0;
                update();
            }
            break;
        case TitleStripGeometry::kMin:
            if (windowState() != Qt::WindowMinimized) {
                setWindowState(Qt::WindowMinimized);
                m_titlePressed = false;
                m_hoverButton = 0;
            }
            break;
        default:
            break;
        }
    }
    QWidget::mousePressEvent(event);
}

void ChildTabWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_titlePressed = false;
}

// Leaving the window ends any hold, so a cursor that escapes during a drag stops the drag.
void ChildTabWidget::leaveEvent(QEvent* event)
{
    if (m_hoverButton != 0) {
        m_hoverButton = 0;
        update();
    }
    m_titlePressed = false;
    QTabWidget::leaveEvent(event);
}

void ChildTabWidget::hideEvent(QHideEvent* event)
{
    // A window hidden while its strip was held (its close button) never sees the release: it must
    // not follow the mouse when it is shown again for the next dropped tab.
    m_titlePressed = false;
    m_hoverButton = 0;
    QTabWidget::hideEvent(event);
}

void ChildTabWidget::resizeEvent(QResizeEvent* event)
{
    RefreshTabBar();
    QTabWidget::resizeEvent(event);
}

void ChildTabWidget::ShowToolTipIfOn(int button, const QString& text)
{
    const QPoint cursor = QCursor::pos();
    if (StripGeometry().InToolTipZone(button, mapFromGlobal(cursor)))
        QToolTip::showText(cursor, text);
}

void ChildTabWidget::ShowText_addtab()
{
    ShowToolTipIfOn(TitleStripGeometry::kAddTab, Translate("Main.new tab"));
}

void ChildTabWidget::ShowText_tab_list()
{
    ShowToolTipIfOn(TitleStripGeometry::kTabList, Translate("Main.tab list"));
}

void ChildTabWidget::ShowText_close()
{
    ShowToolTipIfOn(TitleStripGeometry::kClose, Translate("Main.close"));
}

void ChildTabWidget::ShowText_max()
{
    ShowToolTipIfOn(TitleStripGeometry::kMax, Translate("Main.max"));
}

void ChildTabWidget::ShowText_reinstate()
{
    ShowToolTipIfOn(TitleStripGeometry::kRestore, Translate("Main.reinstate"));
}

void ChildTabWidget::ShowText_min()
{
    ShowToolTipIfOn(TitleStripGeometry::kMin, Translate("Main.min"));
}
