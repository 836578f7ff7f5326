/*
 * Hosts a fixed set of video panes of one kind and shows them a page at a time over m_display,
 * using the split layout that LibrarySettings holds at (m_table, m_index). ChoosePerPage sets the
 * page size and the layout; updatePages then places the current page in grid, single (one pane per
 * page) or enlarged (m_active only) mode. A single title bar floats over the pane in m_titleOwner.
 * An event filter turns a press and a release on different grid cells into sig_ChangeWnd. Tool bar
 * calls pass through PaneronToolBars.
 */
#include "CPaneron.h"

#include "CStyleConfig.h"
#include "CVideoTitleWidget.h"
#include "CVideoWidget.h"
#include "LibrarySettings.h"
#include "PaneronToolBars.h"
#include "QMyLabel.h"
#include "QSubWidget.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace {

constexpr int kTitleBarHeight = 20;
constexpr int kDragCursor = 11;
constexpr int kHandCursor = 12;

} // namespace

CPaneron::CPaneron(QWidget* parent, _WND_TYPE type, int paneCount)
    : QWidget(parent), m_paneCount(qMax(0, paneCount)), m_kind(type)
{
    setAcceptDrops(false);
    m_display = new QWidget(this);
    m_display->setObjectName(QStringLiteral("m_disPlayRect"));
    setMouseTracking(true);
    // The gaps between panes show the window's own background from the style sheet.
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(QStringLiteral("CPaneron"));
    LibrarySettings* settings = LibrarySettings::instance();
    settings->buildPresets();

    // Panes start hidden; updatePages shows the ones on the current page.
    for (int i = 0; i < m_paneCount; ++i) {
        CVideoWidget* pane = nullptr;
        switch (m_kind) {
        case WND_TYPE_ALARM:
            pane = new CAlarmWidget(this, i);
            break;
        case WND_TYPE_PLAYBACK:
            pane = new CPlaybackWidget(this, i);
            break;
        case WND_TYPE_TOUR:
            pane = new CTourWidget(this, i);
            break;
        default:
            pane = new CMonitorWidget(this, i);
            break;
        }
        pane->SetKind(m_kind);
        pane->hide();
        m_panes.append(pane);
        // Only live and tour panes are watched for dragging, and each starts with dragging
        // allowed.
        if (m_kind == WND_TYPE_LIVE || m_kind == WND_TYPE_TOUR) {
            pane->installEventFilter(this);
            m_dragAllowed.insert(i, 1);
        }
    }

    if (m_kind == WND_TYPE_LIVE || m_kind == WND_TYPE_TOUR)
        m_monitorBar = PaneronToolBars::CreateMonitorBar(this, m_kind == WND_TYPE_TOUR);
    else if (m_kind == WND_TYPE_PLAYBACK)
        m_playbackBar = PaneronToolBars::CreatePlaybackBar(this);

    m_title = new CVideoTitleWidget(this);
    // Raised so that it stands over the panes created before it.
    m_title->raise();
    m_title->hide();
    if (m_kind == WND_TYPE_ALARM)
        m_title->SetAlarmForm();
    else if (m_kind == WND_TYPE_PLAYBACK)
        m_title->SetPlaybackForm();

    const QString colour =
        settings->styleNumber() == 1 ? QStringLiteral("#191c20") : QStringLiteral("#5c6576");
    // The tool bars' sheet, then the panes' and title bar's, then the panes' own background.
    setStyleSheet(settings->styleSheet(QStringLiteral("liveviewsheet.qss")) +
                  settings->styleSheet(QStringLiteral("panesheet.qss")) +
                  QStringLiteral("QFrame{background-color:") + colour + QStringLiteral(";}"));
}

CPaneron::~CPaneron()
{
    CStyleConfig::release();
}

void CPaneron::SetLanguageFile(const QString& path)
{
    setLanguageFile(path);
}

CVideoWidget* CPaneron::GetVideoWidget(int pane) const
{
    // Each pane lookup returns null for a number out of range, so most methods below do nothing
    // for a bad pane.
    return pane >= 0 && pane < m_panes.size() ? m_panes.at(pane) : nullptr;
}

QWidget* CPaneron::ToolBar() const
{
    return m_monitorBar ? m_monitorBar : m_playbackBar;
}

const SplitLayout& CPaneron::CurrentLayout() const
{
    return LibrarySettings::instance()->layout(m_table, m_index);
}

int CPaneron::GetTotalPages() const
{
    // Only whole pages count: 36 panes at 16 per page give 2 pages, so OnNextPage stops at page 1.
    return m_perPage > 0 ? m_paneCount / m_perPage : 0;
}

bool CPaneron::PaneOnCurrentPage(int pane) const
{
    // For example, at 4 panes per page, page 2 covers panes 8 to 11.
    return m_perPage > 0 && pane >= m_page * m_perPage && pane < (m_page + 1) * m_perPage;
}

QRect CPaneron::CalcPageRect(const SplitLayout& layout, int position, const QSize& area)
{
    // The empty rectangle returned here fails ShowPageGrid's isValid check, so that pane is
    // hidden.
    if (position < 0 || position >= layout.cells.size() || layout.rows <= 0 || layout.cols <= 0)
        return {};
    const double colWidth = double(area.width()) / layout.cols;
    const double rowHeight = double(area.height()) / layout.rows;
    const SplitCell& c = layout.cells.at(position);
    QRect r;
    r.setLeft(int(c.left * colWidth));
    r.setRight(int(c.right * colWidth));
    r.setTop(int(c.top * rowHeight));
    r.setBottom(int(c.bottom * rowHeight));
    // Example: a 2 x 2 layout on 800 x 600, with a cell running from 0 to 1 in both directions,
    // gives left 0, right 400, top 0 and bottom 300. The 1-pixel inset leaves (1,1) to (399,299),
    // so a gap showing the background separates neighbouring panes.
    return r.adjusted(1, 1, -1, -1);
}

void CPaneron::HidePage(int keep)
{
    // Before any split is chosen there is no page to hide.
    if (m_perPage <= 0)
        return;
    // A bar over a pane that goes away must not stay over whatever comes next.
    if (PaneOnCurrentPage(m_titleOwner) && m_titleOwner != keep)
        hideTitle(m_titleOwner);
    for (int k = 0; k < m_perPage; ++k) {
        CVideoWidget* pane = GetVideoWidget(m_page * m_perPage + k);
        if (pane && pane->Number() != keep)
            pane->hide();
    }
}

void CPaneron::Enlarge(CVideoWidget* pane)
{
    // The title bar stays if this pane owns it, and showTitle below moves it onto the pane's new
    // geometry.
    HidePage(pane->Number());
    pane->setGeometry(m_display->geometry());
    pane->show();
    m_showMode = WND_SHOW_ENLARGED;
    if (m_titleOwner == pane->Number())
        showTitle(m_titleOwner);
}

void CPaneron::ShowPageGrid()
{
    const QSize area = m_display->size();
    for (int k = 0; k < m_perPage; ++k) {
        CVideoWidget* pane = GetVideoWidget(m_page * m_perPage + k);
        if (!pane)
            continue;
        const QRect rect = CalcPageRect(CurrentLayout(), k, area);
        // Positions beyond the layout's cells get no rectangle and are hidden.
        if (rect.isValid()) {
            pane->setGeometry(rect);
            pane->show();
        } else {
            pane->hide();
        }
    }
}

void CPaneron::updatePages()
{
    if (m_perPage <= 0)
        return;
    switch (m_showMode) {
    case WND_SHOW_GRID:
        ShowPageGrid();
        break;
    case WND_SHOW_SINGLE:
        // With one pane per page, the page number is also the pane number.
        if (CVideoWidget* pane = GetVideoWidget(m_page)) {
            pane->setGeometry(m_display->geometry());
            pane->show();
        }
        break;
    case WND_SHOW_ENLARGED:
        for (int k = 0; k < m_perPage; ++k) {
            CVideoWidget* pane = GetVideoWidget(m_page * m_perPage + k);
            if (!pane)
                continue;
            // A page that does not hold the active pane shows nothing.
            if (pane->Number() == m_active) {
                pane->setGeometry(m_display->geometry());
                pane->show();
            } else {
                pane->hide();
            }
        }
        break;
    }
}

void CPaneron::ChoosePerPage(int count, int table, int index)
{
    // The old page is hidden while m_page and m_perPage still name it; after the fields change,
    // HidePage would hide the wrong panes.
    HidePage();
    m_page = 0;
    m_table = table;
    m_index = index;
    m_perPage = count;
    // An active pane beyond the new page size moves to pane 0.
    if (m_active < 0 || m_active >= count)
        slot_setActiveWnd(0);
    m_showMode = m_perPage == 1 ? WND_SHOW_SINGLE : WND_SHOW_GRID;
    // The tool bar marks the split shown, whichever road chose it (its own buttons, the chooser, a
    // caller's count, a saved layout): a custom layout is no count of the split buttons, so none.
    PaneronToolBars::SetShowWndNo(m_monitorBar, table == LibrarySettings::Normal ? count : 0);
}

void CPaneron::SetShowWndNo(int count)
{
    slot_changePageNo(count);
}

void CPaneron::slot_changePageNo(int count)
{
    // A count of 32 is shown as 36 per page.
    const int perPage = count == 32 ? 36 : count;
    const int index = presetIndexForPaneCount(perPage);
    // A count without a normal layout would leave the page without cells; one above the pane count
    // (also 32 on fewer than 36 panes) would leave the window without a page.
    if (index < 0 || perPage > m_paneCount)
        return;
    ChoosePerPage(perPage, LibrarySettings::Normal, index);
    updatePages();
}

void CPaneron::slot_changePageNo(int type, int no)
{
    // A type of 0 picks from the normal table; any other type picks from the custom table.
    if (no < 0 || no >= LibrarySettings::kTableSize)
        return;
    if (type == 0) {
        // The normal layout is chosen again through its pane count, by the count overload below.
        const int count = LibrarySettings::instance()->layout(LibrarySettings::Normal, no).paneCount;
        emit sig_wndNumberChanged(count);
        slot_changePageNo(count);
        return;
    }
    const SplitLayout& layout = LibrarySettings::instance()->layout(LibrarySettings::Custom, no);
    // A custom layout that is invalid, or needs more panes than the window has, is ignored without
    // a signal.
    if (!layout.IsValid() || layout.paneCount > m_paneCount)
        return;
    ChoosePerPage(layout.paneCount, LibrarySettings::Custom, no);
    emit sig_wndNumberChanged(m_perPage);
    updatePages();
}

void CPaneron::OnNextPage()
{
    if (m_perPage <= 0 || m_page + 1 >= GetTotalPages())
        return;
    HidePage();
    ++m_page;
    // Turning a page ends any enlarged view; the new page shows as a grid or as a single pane.
    m_showMode = m_perPage == 1 ? WND_SHOW_SINGLE : WND_SHOW_GRID;
    updatePages();
}

void CPaneron::OnPreviePage()
{
    if (m_perPage <= 0 || m_page == 0)
        return;
    HidePage();
    --m_page;
    m_showMode = m_perPage == 1 ? WND_SHOW_SINGLE : WND_SHOW_GRID;
    updatePages();
}

void CPaneron::ChangeFull(bool full)
{
    // The title bar is hidden whichever way the window goes.
    setTitleShow(false);
    if (full) {
        // The flags are saved only on the way in, so a second call does not overwrite them with
        // the frameless flags.
        if (!m_full)
            m_savedFlags = windowFlags();
        m_full = 1;
        // In Qt, setWindowFlags hides the widget, and showFullScreen shows it again.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        showFullScreen();
        // The window is sized to the primary screen, whichever screen it was on.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            resize(screen->geometry().size());
        return;
    }
    LeaveFullScreen();
    // A pane under remote mouse control (set by setMousMsg) returns to the grid and loses that
    // control.
    if (m_remotePane >= 0) {
        CVideoWidget* pane = GetVideoWidget(m_remotePane);
        m_remotePane = -1;
        m_showMode = WND_SHOW_GRID;
        ShowPageGrid();
        if (pane)
            pane->SetMouseMsg(false);
    }
}

void CPaneron::LeaveFullScreen()
{
    // Only a window that went full screen goes back: its own flags return, so an embedded window is
    // embedded again and a window of its own stays one.
    if (!m_full)
        return;
    m_full = 0;
    setWindowFlags(m_savedFlags);
    showNormal();
}

void CPaneron::slot_wndfullScreen()
{
    ChangeFull(true);
}

void CPaneron::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves full screen and also ends a pane's remote control.
    if (event->key() == Qt::Key_Escape)
        ChangeFull(false);
}

void CPaneron::resizeEvent(QResizeEvent* event)
{
    const int w = width(), h = height();
    if (m_kind == WND_TYPE_LIVE || m_kind == WND_TYPE_TOUR) {
        // In full screen the display gets the whole window and the bar shrinks to nothing.
        if (m_full) {
            m_monitorBar->setGeometry(0, 0, 0, 0);
            m_display->setGeometry(0, 0, w, h);
        } else {
            m_monitorBar->setGeometry(0, h - kMonitorBarHeight, w, kMonitorBarHeight);
            m_display->setGeometry(0, 0, w, h - kMonitorBarHeight);
        }
    } else if (m_kind == WND_TYPE_PLAYBACK) {
        const int barHeight = PaneronToolBars::PlaybackBarHeight();
        // An enlarged playback view shifts the display by 1 px.
        const int b = m_showMode == WND_SHOW_ENLARGED ? 1 : 0;
        if (m_full) {
            m_playbackBar->setGeometry(0, 0, 0, 0);
            m_display->setGeometry(b, b, w, h);
        } else {
            m_playbackBar->setGeometry(0, h - barHeight + 1, w, barHeight);
            m_display->setGeometry(b, b, w, h - barHeight);
        }
    } else {
        m_display->setGeometry(0, 0, w, h);
    }
    // The panes follow the new display size.
    updatePages();
    QWidget::resizeEvent(event);
}

void CPaneron::SetActiveWnd(int pane)
{
    // This signal is sent on every call, even when the pane is already active.
    emit sig_Activechangebefor(m_active);
    if (pane == m_active)
        return;
    // The new pane is marked before the old one is cleared. A number out of range still becomes
    // m_active, with no pane marked.
    if (CVideoWidget* next = GetVideoWidget(pane))
        next->SetActive(true);
    if (CVideoWidget* previous = GetVideoWidget(m_active))
        previous->SetActive(false);
    m_active = pane;
    emit sig_activeWnd(pane);
}

void CPaneron::slot_setActiveWnd(int pane)
{
    SetActiveWnd(pane);
}

void* CPaneron::GetHWND(int pane) const
{
    CVideoWidget* p = GetVideoWidget(pane);
    // The pane's drawing surface, returned as a QWidget pointer inside a void*.
    return p ? static_cast<QWidget*>(p->GetSurfaceLabel()) : nullptr;
}

void CPaneron::GetWindowRect(int pane, int& width, int& height) const
{
    // A bad pane leaves width and height as they were.
    if (CVideoWidget* p = GetVideoWidget(pane)) {
        width = p->width();
        height = p->height();
    }
}

void CPaneron::EnableRefresh(int pane, bool on)
{
    if (CVideoWidget* p = GetVideoWidget(pane))
        p->setSurfaceUpdatesEnabled(on);
}

bool CPaneron::UpdateEnable(int pane) const
{
    CVideoWidget* p = GetVideoWidget(pane);
    return p && p->surfaceUpdatesEnabled();
}

void CPaneron::ResetWnd(int pane)
{
    CVideoWidget* p = GetVideoWidget(pane);
    if (!p)
        return;
    // Resetting the active pane also disables the playback bar's tool buttons.
    if (pane == m_active)
        SetToolBtnEnable(false, false);
    p->EmitResetWnd();
}

void CPaneron::ClearPicture(int pane)
{
    CVideoWidget* p = GetVideoWidget(pane);
    if (!p)
        return;
    p->GetSurfaceLabel()->ClearFrame();
    p->GetSurfaceLabel()->update();
}

void CPaneron::SetTitle(int pane, const QString& text)
{
    // Title, message and speed all go through the pane's EmitWndMesInfo, distinguished by message
    // kind; speed carries the number and no text.
    if (CVideoWidget* p = GetVideoWidget(pane))
        p->EmitWndMesInfo(WND_MSG_TITLE, 0, text);
}

void CPaneron::SetMessage(int pane, const QString& text)
{
    if (CVideoWidget* p = GetVideoWidget(pane))
        p->EmitWndMesInfo(WND_MSG_MESSAGE, 0, text);
}

void CPaneron::SetSpeedInfo(int pane, int speed)
{
    if (CVideoWidget* p = GetVideoWidget(pane))
        p->EmitWndMesInfo(WND_MSG_SPEED, speed, QString());
}

QString CPaneron::GetSpeedInfo() const
{
    CVideoWidget* p = GetVideoWidget(m_active);
    return p ? p->GetSpeedInfo() : QString();
}

void CPaneron::setAlarm(int pane, const QString& text)
{
    if (CVideoWidget* p = GetVideoWidget(pane))
        p->SetOverlayText(text);
}

void CPaneron::setTour(int pane, int count)
{
    if (CVideoWidget* p = GetVideoWidget(pane))
        p->setTour(count);
}

void CPaneron::clearText()
{
    // Clears the overlay text on every pane, shown or not.
    for (CVideoWidget* p : m_panes)
        p->SetOverlayText(QString());
}

void CPaneron::SetBtnCheck(int pane, Btn_type_EX button, bool checked)
{
    if (CVideoWidget* p = GetVideoWidget(pane))
        p->SetBtnCheck(button, checked);
}

void CPaneron::setBtnCheck(int pane, Btn_type_EX button)
{
    // Unlike SetBtnCheck, this lower-case version flips the button's state instead of setting it.
    if (CVideoWidget* p = GetVideoWidget(pane))
        p->ToggleBtn(button);
}

bool CPaneron::btncheck(int pane, Btn_type_EX button) const
{
    CVideoWidget* p = GetVideoWidget(pane);
    return p && p->btncheck(button);
}

void CPaneron::SetWndBtnState(int pane, Btn_type_EX button, int state)
{
    // The playback bar mirrors only the active pane. Of the pane's own buttons, only local record
    // and audio follow, and they are checked when state is non-zero.
    if (pane == m_active && m_kind == WND_TYPE_PLAYBACK)
        PaneronToolBars::SetWndBtnState(m_playbackBar, button, state);
    CVideoWidget* p = GetVideoWidget(pane);
    if (p && (button == BTN_LOCAL_RECORD || button == BTN_AUDIO))
        p->SetBtnCheck(button, state != 0);
}

void CPaneron::SetFunctionParam(int pane, int mode)
{
    CVideoWidget* p = GetVideoWidget(pane);
    if (!p)
        return;
    p->SetFunction(mode);
    // Mode 0 allows dragging the pane; any other mode stops it.
    m_dragAllowed[pane] = mode == 0 ? 1 : 0;
}

void CPaneron::setMousMsg(int pane, bool on)
{
    CVideoWidget* p = GetVideoWidget(pane);
    if (!p)
        return;
    if (on) {
        // The pane is enlarged first, so it fills the display that full screen then stretches.
        Enlarge(p);
        slot_wndfullScreen();
        // Set after going full screen; ChangeFull(false) reads it later to undo this.
        m_remotePane = pane;
    } else {
        LeaveFullScreen();
        // On leaving full screen, the page returns to single or grid view, not to the enlarged
        // pane.
        m_showMode = m_perPage == 1 ? WND_SHOW_SINGLE : WND_SHOW_GRID;
        updatePages();
        m_remotePane = -1;
    }
    p->SetMouseMsg(on);
}

bool CPaneron::mousMsg(int pane) const
{
    CVideoWidget* p = GetVideoWidget(pane);
    return p && p->IsMouseMsg();
}

void CPaneron::setScaseType(WndScase mode, int pane)
{
    if (CVideoWidget* p = GetVideoWidget(pane))
        p->SetScaseType(mode);
}

WndScase CPaneron::getScaseType(int pane) const
{
    CVideoWidget* p = GetVideoWidget(pane);
    return p ? p->GetScaseType() : SCASE_FILL;
}

void CPaneron::ExchangeDisplay(int paneA, int paneB)
{
    CVideoWidget* a = GetVideoWidget(paneA);
    CVideoWidget* b = GetVideoWidget(paneB);
    if (!a || !b)
        return;
    int wa = 0, ha = 0, wb = 0, hb = 0;
    a->GetVideoSize(wa, ha);
    b->GetVideoSize(wb, hb);
    const WndScase ma = a->GetScaseType(), mb = b->GetScaseType();
    // Video size and scale mode trade places between the two panes.
    a->SetVideoSize(wb, hb);
    b->SetVideoSize(wa, ha);
    a->SetScaseType(mb);
    b->SetScaseType(ma);
}

void CPaneron::showTitle(int pane)
{
    CVideoWidget* p = GetVideoWidget(pane);
    if (!p)
        return;
    // The bar copies the pane's title, its remote-control flag and its zoom, record and audio
    // marks.
    m_titleOwner = pane;
    m_title->SetTitleText(p->CombinedTitle());
    m_title->SetRemoteVisible(p->IsMouseMsg());
    for (Btn_type_EX b : {BTN_ZOOM, BTN_LOCAL_RECORD, BTN_AUDIO})
        m_title->SetBtnChecked(b, p->btncheck(b));
    const QRect g = p->geometry();
    m_title->setMinimumWidth(qMax(0, g.width() - 2));
    // Inset by 1 px on each side so the bar sits inside the pane's edges, 20 px high.
    m_title->setGeometry(g.x() + 1, g.y() + 1, qMax(0, g.width() - 2), kTitleBarHeight);
    setTitleShow(true);
}

void CPaneron::hideTitle(int pane)
{
    // Only the owner can hide the bar, and -1 means there is no owner.
    if (pane != m_titleOwner || pane < 0)
        return;
    m_titleOwner = -1;
    m_title->hide();
}

void CPaneron::hideTit()
{
    // Delegates to the owner pane, which decides whether to hide the bar.
    if (CVideoWidget* p = GetVideoWidget(m_titleOwner))
        p->HideTitleIfLeft();
}

void CPaneron::setTitleShow(bool show)
{
    if (show) {
        m_title->show();
        m_title->raise();
    } else {
        m_title->hide();
    }
    m_title->update();
}

void CPaneron::setText(const QString& text, int pane)
{
    // Updates reach the bar only from its owner; the pane >= 0 test keeps a -1 argument from
    // matching "no owner".
    if (pane == m_titleOwner && pane >= 0)
        m_title->SetTitleText(text);
}

void CPaneron::setChecked(Btn_type_EX button, bool checked, int pane)
{
    if (pane == m_titleOwner && pane >= 0)
        m_title->SetBtnChecked(button, checked);
}

void CPaneron::setTitleMousMsg(bool on, int pane)
{
    if (pane == m_titleOwner && pane >= 0)
        m_title->SetRemoteVisible(on);
}

void CPaneron::slot_wndBtnClick(Btn_type_EX button)
{
    // Title bar clicks go to the pane under the bar, and the alarm stop button has its own slot.
    CVideoWidget* owner = GetVideoWidget(m_titleOwner);
    if (!owner)
        return;
    if (button == BTN_ALARM_STOP)
        owner->slot_onStopClick();
    else
        owner->slot_wndBtnClick(button);
}

void CPaneron::SetToolBtnEnable(bool enable, bool audio)
{
    PaneronToolBars::SetToolBtnEnable(m_playbackBar, enable, audio);
}

void CPaneron::SetProgressValue(int pane, int value)
{
    // Only the active pane moves the shared progress and voice controls.
    if (pane == m_active)
        PaneronToolBars::SetProgressValue(m_playbackBar, value);
}

void CPaneron::SetVoiceValue(int pane, int value)
{
    if (pane == m_active)
        PaneronToolBars::SetVoiceValue(m_playbackBar, value);
}

void CPaneron::ChangePlaybackViewType(PlaybackViewType type)
{
    PaneronToolBars::ChangePlaybackViewType(m_playbackBar, type);
}

void CPaneron::GetSelectedTime(short& h1, short& m1, short& s1, short& h2, short& m2, short& s2)
{
    PaneronToolBars::GetSelectedTime(m_playbackBar, h1, m1, s1, h2, m2, s2);
}

void CPaneron::SetTimerSliderPose(short& h, short& m, short& s)
{
    PaneronToolBars::SetTimerSliderPose(m_playbackBar, h, m, s);
}

void CPaneron::SetTimerPeriod(unsigned* colours)
{
    PaneronToolBars::SetTimerPeriod(m_playbackBar, colours);
}

void CPaneron::addWidget(QWidget* w)
{
    PaneronToolBars::AddWidget(m_monitorBar, w);
}

void CPaneron::insertWidget(int index, QWidget* w)
{
    PaneronToolBars::InsertWidget(m_monitorBar, index, w);
}

void CPaneron::slot_OnRightMouseClick(int pane)
{
    emit sig_OnRightMouseClick(pane);
}

void CPaneron::slot_OnWndBtnClicked(int pane, Btn_type_EX button)
{
    emit sig_OnWndBtnClick(pane, button);
}

void CPaneron::slot_OnWndBtnClicked(Btn_type_EX button)
{
    switch (button) {
    case BTN_PREVIOUS_PAGE:
        OnPreviePage();
        return;
    case BTN_NEXT_PAGE:
        OnNextPage();
        return;
    case BTN_DOWNLOAD:
        emit sig_btnDownload_click();
        return;
    case BTN_SAVE_VIEW:
        // Save view needs only an active pane. Other buttons need the active pane to lie below the
        // end of the current page; for example, with 4 panes per page on page 1, that is panes 0
        // to 7.
        if (m_active >= 0)
            emit sig_OnWndBtnClick(m_active, button);
        return;
    default:
        if (m_active >= 0 && m_active < (m_page + 1) * m_perPage)
            emit sig_OnWndBtnClick(m_active, button);
        return;
    }
}

void CPaneron::slot_dbWndClick(int pane, int param)
{
    CVideoWidget* p = GetVideoWidget(pane);
    // Double clicks are ignored for a pane under remote control and in tour windows.
    if (!p || p->IsMouseMsg() || m_kind == WND_TYPE_TOUR)
        return;
    // A param of 1 only reports the double click. Otherwise the click toggles between grid and
    // enlarged views, and a single view stays as it is.
    if (param != 1) {
        if (m_showMode == WND_SHOW_GRID) {
            Enlarge(p);
        } else if (m_showMode == WND_SHOW_ENLARGED) {
            ShowPageGrid();
            m_showMode = WND_SHOW_GRID;
        }
    }
    emit sig_DbClickWnd(pane);
}

void CPaneron::slot_SliderMoved(int value)
{
    // Slider, voice and timer moves are reported for the active pane.
    emit sig_SliderMoved(m_active, value);
}

void CPaneron::slot_VoiceChanged(int value)
{
    emit sig_VoiceChanged(m_active, value);
}

void CPaneron::slot_TimerSliderMoved()
{
    emit sig_TimerSliderReleased(m_active);
}

void CPaneron::slot_TimerSliderDbClick()
{
    emit sig_TimerSliderdbClicked(m_active);
}

void CPaneron::slot_MouseBtnRelease() {}

int CPaneron::PositionAt(const QPoint& globalPos) const
{
    // Only grid cells can be dragged from or dropped on.
    if (m_showMode != WND_SHOW_GRID)
        return -1;
    // Pane geometry is relative to this window, so it is shifted by the window's global origin
    // before the hit test.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    for (int k = 0; k < m_perPage; ++k) {
        CVideoWidget* p = GetVideoWidget(m_page * m_perPage + k);
        // Returns the position on the page, not the pane number.
        if (p && p->geometry().translated(origin).contains(globalPos))
            return k;
    }
    return -1;
}

bool CPaneron::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (type == QEvent::MouseButtonPress) {
            const int position = PositionAt(global);
            m_dragging = false;
            if (position >= 0) {
                m_dragSource = m_page * m_perPage + position;
                // A pane with no entry reads as 0 and cannot be dragged.
                m_dragging = m_dragAllowed.value(m_dragSource) == 1;
            }
        } else if (type == QEvent::MouseMove && m_dragging) {
            if (CVideoWidget* source = GetVideoWidget(m_dragSource))
                source->SetCursorType(kDragCursor);
        } else if (type == QEvent::MouseButtonRelease && m_dragging) {
            const int position = PositionAt(global);
            const int target = position >= 0 ? m_page * m_perPage + position : -1;
            // A release on another cell asks for a swap through sig_ChangeWnd; a release on the
            // same cell, or off the grid, only resets the cursor.
            if (target >= 0 && target != m_dragSource) {
                emit sig_ChangeWnd(m_dragSource, target);
                if (CVideoWidget* t = GetVideoWidget(target))
                    t->SetCursorType(kHandCursor);
            } else if (CVideoWidget* source = GetVideoWidget(m_dragSource)) {
                source->SetCursorType(kHandCursor);
            }
            m_dragging = false;
        }
    }
    // The event always goes on to the pane, so clicks still reach it.
    return QWidget::eventFilter(watched, event);
}
