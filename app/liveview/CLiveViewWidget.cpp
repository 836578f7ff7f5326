/*
 * Builds one live-view page: a fixed left column whose tab buttons switch between the organization
 * tree, the view tree and the PTZ panel, and a CPaneron grid of kPanes video panes with a tool bar
 * for the e-map, tours and picture scale. Each pane's surface is registered in CAppContext under
 * the page number, and the per-pane records live there, read and written under LockWndStates. The
 * LiveService slots that take a window code turn it into a pane of this page with PaneOfCode and
 * ignore codes of other pages. A reconnect timer polls records flagged for reopening until none is
 * left.
 */
#include "CLiveViewWidget.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDecodeChannel.h"
#include "CImageAdjustDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "COrganizationswnd.h"
#include "CPTZwnd.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CViewTreeWidget.h"
#include "ITourExecutor.h"
#include "Inner_Msg_ID.h"
#include "LiveService.h"
#include "LiveSkipTip.h"
#include "LiveViewRules.h"
#include "LogicRoutes.h"
#include "SdkRegistry.h"
#include "SkinStyleSheet.h"
#include "TextKey.h"
#include "UserRights.h"

using namespace LiveViewRules;

namespace {

// One table for the program: the four pages share it (all on the GUI thread).
int s_reconnectCounters[kPanes] = {};

// A 1 x 24 transparent icon: it sets the row height of the combos.
QIcon RowIcon()
{
    QPixmap pixmap(1, 24);
    // Filled transparent because a new QPixmap holds uninitialised pixels, which would otherwise
    // show in the combo rows.
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

void ShowNotice(const char* key)
{
    // The key itself is passed, untranslated, as UTF-8 text to the live service's tip.
    LiveService::Instance()->showTipMessage(QString::fromUtf8(key), true, 0);
}

} // namespace

CLiveViewWidget::Hooks& CLiveViewWidget::PageHooks()
{
    // Made on first use and shared by every page, so hooks set once apply to all four pages until
    // SetHooks runs again.
    static Hooks hooks;
    return hooks;
}

int CLiveViewWidget::Message(const QString& text, bool question)
{
    // When a message hook is set it alone answers and no dialog opens; its result stands in for
    // the one exec would give.
    if (PageHooks().message)
        return PageHooks().message(text, question);
    CInformation box;
    box.setText(text);
    // A question gets a cancel button as well; exec blocks until the box closes and its result is
    // returned.
    if (question)
        box.showCancel();
    return box.exec();
}

void CLiveViewWidget::SetHooks(Hooks hooks)
{
    // The whole set is replaced at once: a new set with an empty message hook brings back the
    // dialog box.
    PageHooks() = std::move(hooks);
}

int CLiveViewWidget::ReconnectCounter(int pane)
{
    // A pane outside 0..kPanes-1 reads 0 instead of indexing past the table; the counters are
    // written only by slot_TimerOut and ResetReconnectCounters.
    return pane >= 0 && pane < kPanes ? s_reconnectCounters[pane] : 0;
}

void CLiveViewWidget::ResetReconnectCounters()
{
    // Clears every pane's counter, whichever page it was counted for.
    for (int& c : s_reconnectCounters)
        c = 0;
}

CLiveViewWidget::CLiveViewWidget(int page, QWidget* parent) : QWidget(parent), m_nPage(page)
{
    CAppContext* ctx = CAppContext::GetInstance();
    // Skin type 1 gets a light text colour for the selected tab, any other skin a dark one;
    // unselected tabs are grey in both.
    m_strCheckedColor = ctx->nSkinType == 1 ? QStringLiteral("#eeeeee") : QStringLiteral("#111111");
    m_strUncheckedColor = QStringLiteral("#7e7e7e");
    // The page's style sheet is read from the current skin's folder.
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/liveviewsheet.qss")));
    // BuildForm comes first: the frames and m_widget_2 that the grids below are laid on are made
    // there.
    BuildForm();

    m_gridOrganizations = new QGridLayout(m_frameOrganizations);
    m_gridOrganizations->setContentsMargins(0, 0, 0, 0);
    m_gridView = new QGridLayout(m_frameView);
    m_gridView->setContentsMargins(0, 0, 0, 0);
    m_gridPTZ = new QGridLayout(m_framePTZ);
    m_gridPTZ->setContentsMargins(0, 0, 0, 0);
    // Each side panel gets the page number and sits alone in its frame's margin-less grid.
    m_pOrganizations = new COrganizationswnd(m_nPage, this);
    m_gridOrganizations->addWidget(m_pOrganizations);
    m_pViewTree = new CViewTreeWidget(m_nPage, this);
    m_gridView->addWidget(m_pViewTree);
    m_pPTZwnd = new CPTZwnd(m_nPage, this);
    m_gridPTZ->addWidget(m_pPTZwnd);

    m_gridVideo = new QGridLayout(m_widget_2);
    m_gridVideo->setContentsMargins(0, 0, 5, 0);
    m_gridVideo->setSpacing(2);
    m_gridVideo->setSizeConstraint(QLayout::SetMaximumSize);
    // One CPaneron holds all kPanes live panes of the page; how many of them show is set by
    // setPageNum below.
    m_pPaneron = new CPaneron(m_widget_2, WND_TYPE_LIVE, kPanes);
    m_gridVideo->addWidget(m_pPaneron, 0, 0);

    // Starts with a requested split of 4, which also writes the split and the window count into
    // the shared context.
    setPageNum(4);
    // No record yet, so the panes' tool buttons start disabled.
    RefreshToolBar(nullptr);
    // A pane whose stream the decoder skipped ahead says so in its tool tip.
    auto* skipTip = new LiveSkipTip(this);
    for (int pane = 0; pane < kPanes; ++pane) {
        // A pane without a surface is neither watched nor registered, so the context has no window
        // for it.
        if (auto* surface = static_cast<QWidget*>(m_pPaneron->GetHWND(pane))) {
            skipTip->Watch(surface);
            // The window-state lock is held only for the registration, once per pane; winId()
            // gives the surface a native handle, which the context keeps with its pane and page.
            const auto lock = CAppContext::LockWndStates();
            ctx->SetLiveWindow(surface, surface->winId(), pane, m_nPage);
        }
    }
    RefreshShowMode();
    // The tool bar must exist before slot_updateCmbTourPlan fills its combo and before
    // ConnectSignals connects its buttons.
    BuildToolBarWidgets();
    slot_updateCmbTourPlan();
    // The picture-adjust dialog is made once per page and kept; the destructor deletes it.
    m_pImageAdjust = new CImageAdjustDialog(m_nPage, this);
    // Connected last, when every widget and panel it names exists; signals emitted during the
    // construction above reach none of these slots.
    ConnectSignals();
}

CLiveViewWidget::~CLiveViewWidget()
{
    m_reconnectTimer.stop();
    // The dialog is a child of this widget: deleting it also takes it off the child list, so Qt
    // does not delete it a second time.
    delete m_pImageAdjust;
    m_pImageAdjust = nullptr;
}

void CLiveViewWidget::BuildForm()
{
    setObjectName(QStringLiteral("CLiveViewWidgetClass"));
    // 853 x 587 is only a starting size; the zero minimum lets the surrounding layout shrink the
    // page freely.
    resize(853, 587);
    setMinimumSize(0, 0);
    setWindowTitle(QStringLiteral("CLiveViewWidget"));
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(m_centralWidget);
    auto* row = new QHBoxLayout(m_centralWidget);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 3, 0);
    m_widget = new QWidget(m_centralWidget);
    m_widget->setObjectName(QStringLiteral("widget"));
    // The left column is fixed at 210 pixels; the video side takes all the rest.
    m_widget->setFixedWidth(210);
    m_widget_2 = new QWidget(m_centralWidget);
    m_widget_2->setObjectName(QStringLiteral("widget_2"));
    m_widget_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(m_widget);
    row->addWidget(m_widget_2);

    auto* column = new QVBoxLayout(m_widget);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    // Tab buttons are 40 pixels tall, their texts translated once here from the keys.
    auto makeButton = [this](const char* name, const char* key) {
        auto* b = new QPushButton(m_widget);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedHeight(40);
        b->setText(Translate(key));
        return b;
    };
    // Frames hold the side panels; their grids are laid on by the constructor after BuildForm
    // returns.
    auto makeFrame = [this](const char* name) {
        auto* f = new QFrame(m_widget);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Raised);
        return f;
    };
    m_btnOrganizations = makeButton("btnOrganizations", TEXT_KEY("LiveView.Organizations"));
    m_frameOrganizations = makeFrame("frameOrganizations");
    m_frameOrganizations->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_btnView = makeButton("btnView", TEXT_KEY("LiveView.View"));
    m_frameView = makeFrame("frameView");
    m_frameView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_btnPTZ = makeButton("btnPTZ", TEXT_KEY("LiveView.PTZ"));
    m_framePTZ = makeFrame("framePTZ");
    // The PTZ frame keeps the column's width; its minimum height is 280, raised to 320 while the
    // PTZ panel shows more functions.
    m_framePTZ->setFixedWidth(210);
    m_framePTZ->setMinimumHeight(280);
    m_framePTZ->setMaximumHeight(10000);
    // Added top to bottom, each tab button standing just above its frame.
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnOrganizations, m_frameOrganizations, m_btnView,
                                                      m_frameView, m_btnPTZ, m_framePTZ})
        column->addWidget(w);

    // Organizations starts selected and shown; View and PTZ start unselected with their frames
    // hidden.
    SetTabStyle(m_btnOrganizations, true);
    SetTabStyle(m_btnView, false);
    SetTabStyle(m_btnPTZ, false);
    m_frameView->hide();
    m_framePTZ->hide();
}

void CLiveViewWidget::SetTabStyle(QPushButton* button, bool checked)
{
    // A checked button uses <skin>/LiveView/checkitem.png and checkitem_hover.png; hovering always
    // shows the checked colour, so an unselected tab lights up under the mouse.
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    const QString picture = checked ? QStringLiteral("checkitem") : QStringLiteral("uncheckitem");
    const QString colour = checked ? m_strCheckedColor : m_strUncheckedColor;
    button->setStyleSheet(QStringLiteral("QPushButton{border-image: url(%1/LiveView/%2.png);color:%3;"
                                         "padding-left:0px;}QPushButton:hover{border-image: "
                                         "url(%1/LiveView/%2_hover.png);color:%4;}")
                              .arg(skin, picture, colour, m_strCheckedColor));
}

void CLiveViewWidget::BuildToolBarWidgets()
{
    m_btnEmap = new QPushButton(this);
    m_btnEmap->setFixedSize(18, 18);
    // slot_btnEmapClick unchecks it at once, so it never stays pressed.
    m_btnEmap->setCheckable(true);
    m_btnEmap->setObjectName(QStringLiteral("btnEmap"));
    m_btnEmap->setToolTip(Translate(TEXT_KEY("LiveView.open map")));
    m_cmbTourPlan = new QComboBox(this);
    m_cmbTourPlan->setObjectName(QStringLiteral("cmbTourPlan"));
    // With the 1 x 24 row icon each item row is at least 24 pixels tall.
    m_cmbTourPlan->setIconSize(QSize(1, 24));
    m_cmbTourPlan->setMinimumWidth(110);
    // Plans are added and renamed while the page shows: the combo keeps the longest name whole.
    m_cmbTourPlan->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cmbTourPlan->clear();
    m_btnTourPlan = new QPushButton(this);
    m_btnTourPlan->setFixedSize(18, 18);
    // The check state stands for the tour's state: checked while a tour runs, and
    // slot_updateCmbTourPlan leaves the list alone then.
    m_btnTourPlan->setCheckable(true);
    m_btnTourPlan->setObjectName(QStringLiteral("btnTourPlan"));
    m_btnTourPlan->setToolTip(Translate(TEXT_KEY("LiveView.start tour")));
    // Each call inserts at position 1: the bar shows tour combo, tour button, map button.
    m_pPaneron->addWidget(m_btnEmap);
    m_pPaneron->addWidget(m_btnTourPlan);
    m_pPaneron->addWidget(m_cmbTourPlan);

    m_cmbScale = new QComboBox(this);
    m_cmbScale->setObjectName(QStringLiteral("cmbScale"));
    m_cmbScale->setIconSize(QSize(1, 24));
    m_cmbScale->setMinimumWidth(90);
    const QIcon icon = RowIcon();
    // Each item keeps its WndScase value as data, which slot_cmbScaleChanged reads back; some
    // texts are translated, others shown as written.
    for (const ScaleItem& item : ScaleItems())
        m_cmbScale->addItem(icon, item.translated ? Translate(item.text) : QString::fromLatin1(item.text),
                            item.scale);
    // Applied by hand because the combo's signal is connected only later in ConnectSignals: every
    // pane starts at the first item's scale.
    slot_cmbScaleChanged(0);
    m_pPaneron->insertWidget(5, m_cmbScale);
    // Tours run on page 0 only; StartTourPlan and slot_ChangeShowWnd likewise act there alone.
    if (m_nPage != 0) {
        m_btnTourPlan->hide();
        m_cmbTourPlan->hide();
    }
    // The map opens only for a user with the E-Map page's right, as the page does.
    if (!UserRights::MayOpenPage(kTabEmap))
        m_btnEmap->hide();
}

void CLiveViewWidget::ConnectSignals()
{
    connect(m_btnEmap, &QPushButton::clicked, this, &CLiveViewWidget::slot_btnEmapClick);
    connect(m_btnTourPlan, &QPushButton::clicked, this, &CLiveViewWidget::slot_btnTourPlanClick);
    connect(m_cmbScale, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CLiveViewWidget::slot_cmbScaleChanged);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &CLiveViewWidget::slot_TimerOut);
    // Both tabs run the same toggle: Organizations and View form one pair that shows exactly one
    // of their two frames.
    connect(m_btnOrganizations, &QPushButton::clicked, this, &CLiveViewWidget::btnView_click);
    connect(m_btnView, &QPushButton::clicked, this, &CLiveViewWidget::btnView_click);
    connect(m_btnPTZ, &QPushButton::clicked, this, &CLiveViewWidget::btnPTZ_click);
    connect(this, &CLiveViewWidget::sig_RefreshInterface, this, &CLiveViewWidget::slo_RefreshInterface);

    // A view restore closes the windows and sets the split before it writes the records: direct.
    connect(m_pViewTree, &CViewTreeWidget::sig_setPageNum, this, &CLiveViewWidget::slot_setPageNum);
    connect(m_pViewTree, &CViewTreeWidget::sig_closeAllWnd, this, &CLiveViewWidget::slot_closeAllWnd);
    // The organization panel asks for a split through setPageNum, so its count is rounded like any
    // other request.
    connect(m_pOrganizations, &COrganizationswnd::sig_ChangeWndNum, this, &CLiveViewWidget::setPageNum);
    m_pOrganizations->AttachVideoWindow(m_pPaneron);
    connect(m_pPTZwnd, &CPTZwnd::sig_MoreFunctions, this, &CLiveViewWidget::btnMoreFunctions_click);
    connect(m_pPTZwnd, &CPTZwnd::sig_btnMouse, this, &CLiveViewWidget::slot_MousePtz);

    CPaneron* p = m_pPaneron;
    connect(p, &CPaneron::sig_activeWnd, this, &CLiveViewWidget::slot_onActiveWnd);
    connect(p, &CPaneron::sig_OnRightMouseClick, this, &CLiveViewWidget::slot_OnRBtnWnd);
    connect(p, &CPaneron::sig_OnWndBtnClick, this, &CLiveViewWidget::slot_OnWndBtnClick);
    connect(p, &CPaneron::sig_SendPtzCommand, this, &CLiveViewWidget::slot_OnPTZSend);
    connect(p, &CPaneron::sig_RectanglePoint, this, &CLiveViewWidget::slot_RectanglePoint);
    connect(p, &CPaneron::sig_ChangeWnd, this, &CLiveViewWidget::slot_ExchangeDisplay);
    connect(p, &CPaneron::sig_SelectRegion, this, &CLiveViewWidget::slot_RealRange);
    connect(p, &CPaneron::sig_wndNumberChanged, this, &CLiveViewWidget::onWndNumberChanged);
    connect(p, &CPaneron::sig_VoiceChanged, this, &CLiveViewWidget::slot_setDecVoice);
    connect(p, &CPaneron::sig_DbClickWnd, this, &CLiveViewWidget::slot_DbClickWnd);
    connect(p, &CPaneron::sig_sendMouseMsg, this, &CLiveViewWidget::slot_MouseMsg);

    LiveService* live = LiveService::Instance();
    // Every page connects to the one live service; the slots below that take a window code turn it
    // into a pane of this page and drop the rest.
    connect(live, &LiveService::sig_SetWndTitle, this, &CLiveViewWidget::slot_SetWindTitle);
    connect(live, &LiveService::sig_SetWndBtnState, this, &CLiveViewWidget::slot_SetWndBtnState);
    connect(live, &LiveService::sig_setActiceWnd, this, &CLiveViewWidget::slo_setActiceWnd);
    connect(live, &LiveService::sig_SetFunctionParam, this, &CLiveViewWidget::slo_SetFunctionParam);
    connect(live, &LiveService::sig_resetWnd, this, &CLiveViewWidget::slot_resetWnd);
    connect(live, &LiveService::sig_EnableRefresWnd, this, &CLiveViewWidget::slot_OnRefreshWnd);
    // Every page starts its own timer on this signal, and each timer polls only its own page's
    // records.
    connect(live, &LiveService::sig_startReconnectTimer, this, &CLiveViewWidget::slot_startReconnectTimer);
    connect(live, &LiveService::sig_ChangeShowWnd, this, &CLiveViewWidget::slot_ChangeShowWnd);
    connect(live, &LiveService::sig_setVoice, this, &CLiveViewWidget::slot_setVoice);
    // Page changes go straight to the paneron, not through this widget.
    connect(live, &LiveService::sig_changePageNo, m_pPaneron,
            qOverload<int, int>(&CPaneron::slot_changePageNo));
    connect(live, &LiveService::sig_updateCmbTourPlan, this, &CLiveViewWidget::slot_updateCmbTourPlan);
}

CPlayWndInfo* CLiveViewWidget::Record(int pane) const
{
    if (pane < 0 || pane >= kPanes)
        return nullptr;
    // The record lives in the shared context; callers read or write its fields only under
    // LockWndStates.
    return CAppContext::GetInstance()->GetLiveWndState(m_nPage, pane);
}

// ---- Left tabs ---------------------------------------------------------------------------------------

void CLiveViewWidget::btnView_click()
{
    // Organizations and View take turns: one click selects View and hides the tree, the next
    // brings Organizations back.
    m_bViewOpen = !m_bViewOpen;
    SetTabStyle(m_btnView, m_bViewOpen);
    SetTabStyle(m_btnOrganizations, !m_bViewOpen);
    m_frameOrganizations->setVisible(!m_bViewOpen);
    m_frameView->setVisible(m_bViewOpen);
}

void CLiveViewWidget::btnPTZ_click()
{
    // The PTZ tab opens and closes on its own, independent of the pair above.
    m_bPTZOpen = !m_bPTZOpen;
    SetTabStyle(m_btnPTZ, m_bPTZOpen);
    m_framePTZ->setVisible(m_bPTZOpen);
}

void CLiveViewWidget::btnMoreFunctions_click()
{
    m_bMoreFunctions = !m_bMoreFunctions;
    // 320 pixels while the extra PTZ functions show, 280 otherwise, so the frame grows to fit
    // them.
    m_framePTZ->setMinimumHeight(m_bMoreFunctions ? 320 : 280);
}

// ---- Split, show mode, ratio -------------------------------------------------------------------------

void CLiveViewWidget::RefreshShowMode()
{
    // GetShowMode writes the mode through the reference; grid is what remains if it writes
    // nothing.
    __WND_SHOW_MODE mode = WND_SHOW_GRID;
    m_pPaneron->GetShowMode(mode);
    // The live request handle and the trees choose main or sub stream by it.
    CAppContext::GetInstance()->nLiveShowMode = int(mode);
}

void CLiveViewWidget::setPageNum(int num)
{
    // The request is rounded to a supported split first; the panes, m_nSplit and both context
    // counts then hold the same number.
    const int count = RoundSplitCount(num);
    m_pPaneron->SetShowWndNo(count);
    m_nSplit = count;
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->nLiveSplit = count;
    ctx->nLiveWndCount = count;
    RefreshShowMode();
}

void CLiveViewWidget::slot_setPageNum(int num)
{
    setPageNum(num);
}

void CLiveViewWidget::onWndNumberChanged(int num)
{
    // The paneron has already changed its panes, so num is taken as reported, without rounding and
    // without calling back into the paneron.
    m_nSplit = num;
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->nLiveSplit = num;
    ctx->nLiveWndCount = num;
    RefreshShowMode();
    // The active pane, if still shown, gets its stream switched because the new show mode may call
    // for the other stream; active pane 5 after a drop to 4 panes is left alone.
    const int active = ctx->nActiveWnd[m_nPage].load();
    if (active < num)
        CRealPlayHandle::GetInstance()->SwitchLiveStream(WndCode(m_nPage, active));
}

void CLiveViewWidget::slot_ChangeShowWnd(int num)
{
    // A tour's task sets the split of page 0: the split chooser and the page's count follow it.
    if (m_nPage == 0)
        setPageNum(num);
}

void CLiveViewWidget::slot_cmbScaleChanged(int index)
{
    // Nothing happens without the combo, or for index -1, which a combo with no current item
    // reports.
    if (!m_cmbScale || index < 0)
        return;
    const auto scale = static_cast<WndScase>(m_cmbScale->itemData(index).toInt());
    // Every pane of the page gets the same scale, shown or not.
    for (int pane = 0; pane < kPanes; ++pane)
        m_pPaneron->setScaseType(scale, pane);
}

// ---- E-map and tour ----------------------------------------------------------------------------------

void CLiveViewWidget::slot_btnEmapClick()
{
    // Unchecked at once, so the checkable button acts as a plain push button.
    m_btnEmap->setChecked(false);
    // The right is checked again at each click, not only when the button was hidden at build time.
    if (!UserRights::MayOpenPage(kTabEmap))
        return;
    // When no IEmapOpener is registered the user gets a notice instead of the map.
    if (IEmapOpener* emap = LogicPort<IEmapOpener>::Get())
        emap->ShowEmap();
    else
        ShowNotice(TEXT_KEY("LiveView.The electronic map is not available."));
}

void CLiveViewWidget::slot_updateCmbTourPlan()
{
    // While a tour runs the list stays as it is, so the combo keeps showing the running plan.
    if (m_btnTourPlan->isChecked())
        return;
    m_cmbTourPlan->clear();
    const QIcon icon = RowIcon();
    // Plans are walked with the scheme's own first/next cursor, in the scheme's order.
    XMLMonitorScheme& scheme = CDataManager::GetInstance()->GetMonitorScheme();
    // The combo keeps the plan's id, not the record: a plan deleted meanwhile is then simply not found.
    for (XMLPlan* plan = scheme.GetFirstPlan(); plan; plan = scheme.GetNextPlan())
        m_cmbTourPlan->addItem(icon, QString::fromStdString(plan->strName), plan->GetId());
}

void CLiveViewWidget::slot_btnTourPlanClick()
{
    CAppContext* ctx = CAppContext::GetInstance();
    // With no plan in the combo the click is undone and nothing starts or stops.
    if (m_cmbTourPlan->currentIndex() < 0) {
        m_btnTourPlan->setChecked(false);
        return;
    }
    ITourExecutor* executor = LogicPort<ITourExecutor>::Get();
    // The click has already flipped the check: checked now means start, unchecked means stop.
    if (m_btnTourPlan->isChecked()) {
        const int planId = m_cmbTourPlan->currentData().toInt();
        if (!executor) {
            m_btnTourPlan->setChecked(false);
            ShowNotice(TEXT_KEY("LiveView.Tour plans are not available."));
            return;
        }
        // A plan that cannot be set or a tour that will not start undoes the click and reloads the
        // list, which drops a plan deleted meanwhile.
        if (!executor->SetPlan(planId, 1) || !executor->Start()) {
            m_btnTourPlan->setChecked(false);
            slot_updateCmbTourPlan();
            return;
        }
        // The run state is copied, changed and set back whole; the plan's id is also kept in
        // nTourPlanID.
        RunStateInfo state = ctx->GetRunState();
        state.bTourRunning = 1;
        state.strTourName = m_cmbTourPlan->currentText();
        state.nTourID = planId;
        ctx->SetRunState(state);
        ctx->nTourPlanID = planId;
        // The combo is locked while the tour runs, so the plan shown stays the running one.
        m_cmbTourPlan->setEnabled(false);
        m_btnTourPlan->setToolTip(Translate(TEXT_KEY("LiveView.stop tour")));
    } else {
        // Without an executor nothing is stopped, but the run state and the controls are still
        // reset.
        if (executor)
            executor->Stop();
        RunStateInfo state = ctx->GetRunState();
        state.bTourRunning = 0;
        state.strTourName.clear();
        state.nTourID = -1;
        ctx->SetRunState(state);
        ctx->nTourPlanID = -1;
        m_cmbTourPlan->setEnabled(true);
        m_btnTourPlan->setToolTip(Translate(TEXT_KEY("LiveView.start tour")));
        // Refilled here because slot_updateCmbTourPlan skips refills while the button is checked.
        slot_updateCmbTourPlan();
    }
}

void CLiveViewWidget::StartTourPlan(int planId)
{
    if (m_nPage != 0)
        return;
    // Checked first, so the shared click handler takes the start path; a plan id not in the combo
    // leaves the current item to be started.
    m_btnTourPlan->setChecked(true);
    const int index = m_cmbTourPlan->findData(planId);
    if (index >= 0)
        m_cmbTourPlan->setCurrentIndex(index);
    slot_btnTourPlanClick();
}

// ---- Active window and tool bar ----------------------------------------------------------------------

void CLiveViewWidget::slot_onActiveWnd(int nNum)
{
    CAppContext* ctx = CAppContext::GetInstance();
    // The previous active pane is read before it is replaced, to tell a repeated activation from a
    // new one.
    const int previous = ctx->nActiveWnd[m_nPage].load();
    ctx->nActiveWnd[m_nPage] = nNum;
    // Sent to this widget itself and delivered at once, so the tool bar and PTZ panel follow the
    // new pane before the sound is handled.
    emit sig_RefreshInterface(nNum);
    // While a talk session runs the sound is left as it is.
    if (ctx->lTalkDevID.load() != 0)
        return;
    CPlayWndInfo* record = Record(nNum);
    if (!record)
        return;
    // State and sound flag are read together under the lock, then used after it is released.
    bool live = false, soundOn = false;
    {
        const auto lock = CAppContext::LockWndStates();
        live = record->nState == 1;
        soundOn = record->bSoundOn != 0;
    }
    // Activating a pane that does not play stops all sound, even when it is the same pane again.
    if (!live) {
        StopAllSound(*SdkRegistry::GetInstance());
        return;
    }
    // The same live pane again changes nothing: clicking live pane 3 twice opens its sound only
    // once.
    if (nNum == previous)
        return;
    // A new live pane with sound on opens its sound and asks for its volume; with sound off all
    // sound stops.
    if (soundOn) {
        CRealPlayHandle::GetInstance()->OpenLiveSound(*record);
        CRealPlayHandle::GetInstance()->QueryLiveVolume(*record);
    } else {
        StopAllSound(*SdkRegistry::GetInstance());
    }
}

void CLiveViewWidget::slo_RefreshInterface(int nWndIndex)
{
    // Without a record the tool bar is left as it is, but the PTZ panel still moves to the pane.
    if (CPlayWndInfo* record = Record(nWndIndex)) {
        bool live;
        {
            const auto lock = CAppContext::LockWndStates();
            live = record->nState == 1;
        }
        // A pane that does not play gets disabled tool buttons.
        RefreshToolBar(live ? record : nullptr);
    }
    if (m_pPTZwnd)
        m_pPTZwnd->SetCurrentWnd(nWndIndex);
}

void CLiveViewWidget::slo_setActiceWnd(int nWndNo)
{
    // A window code of another page gives a negative pane and is ignored; the same check guards
    // each code-taking slot below.
    const int pane = PaneOfCode(nWndNo, m_nPage);
    if (pane >= 0)
        m_pPaneron->SetActiveWnd(pane);
}

void CLiveViewWidget::slo_SetFunctionParam(int nWndNo, int nMode)
{
    const int pane = PaneOfCode(nWndNo, m_nPage);
    if (pane >= 0)
        m_pPaneron->SetFunctionParam(pane, nMode);
}

void CLiveViewWidget::RefreshToolBar(CPlayWndInfo* record)
{
    if (!m_pPaneron)
        return;
    // Null stands for no playing pane: the tool buttons are disabled and nothing else changes.
    if (!record) {
        m_pPaneron->SetToolBtnEnable(false, false);
        return;
    }
    // The fields are copied under the lock, and the paneron is updated after it is released.
    int pane, soundOn, localRecord;
    bool analog;
    {
        const auto lock = CAppContext::LockWndStates();
        pane = record->nWndNo;
        soundOn = record->bSoundOn;
        localRecord = record->bLocalRecord;
        analog = record->bAnalog != 0;
    }
    m_pPaneron->SetToolBtnEnable(true, analog);
    SetSoundButton(pane, soundOn);
    SetRecordButton(pane, localRecord);
    // Any message left on the pane is cleared, since the pane now plays.
    m_pPaneron->SetMessage(pane, QString());
}

void CLiveViewWidget::SetSoundButton(int pane, int state)
{
    if (m_pPaneron)
        m_pPaneron->SetWndBtnState(pane, BTN_AUDIO, state);
}

void CLiveViewWidget::SetRecordButton(int pane, int state)
{
    if (m_pPaneron)
        m_pPaneron->SetWndBtnState(pane, BTN_LOCAL_RECORD, state);
}

// ---- Titles, messages, reset, repaint, volume -------------------------------------------------------

void CLiveViewWidget::slot_SetWndBtnState(int code, Btn_type_EX button, int state)
{
    const int pane = PaneOfCode(code, m_nPage);
    if (pane < 0)
        return;
    // Only the local-record and audio buttons are handled; any other button is ignored.
    if (button == BTN_LOCAL_RECORD)
        SetRecordButton(pane, state);
    else if (button == BTN_AUDIO)
        SetSoundButton(pane, state);
}

void CLiveViewWidget::slot_SetWindTitle(int nWndNo, int nWndType, QString strMessage)
{
    const int pane = PaneOfCode(nWndNo, m_nPage);
    if (pane < 0)
        return;
    // Only window type 0 sets the title; the PTZ panel is refreshed for the active pane either
    // way.
    if (nWndType == 0)
        m_pPaneron->SetTitle(pane, strMessage);
    if (m_pPTZwnd && pane == CAppContext::GetInstance()->nActiveWnd[m_nPage].load())
        m_pPTZwnd->SetCurrentWnd(pane);
}

void CLiveViewWidget::slot_SetMessage(int nWndNo, int nWndType, QString strMessage)
{
    // Takes a pane index, not a window code (slot_SetWndMessage converts one); types other than 0
    // are dropped.
    if (nWndType != 0)
        return;
    // A message says the pane shows no live video: a last picture kept would cover it and look live.
    if (!strMessage.isEmpty())
        m_pPaneron->ClearPicture(nWndNo);
    // An empty message only clears the text and keeps the picture.
    m_pPaneron->SetMessage(nWndNo, strMessage);
}

void CLiveViewWidget::slot_SetWndMessage(int nWndNo, int nWndType, QString strMessage)
{
    const int pane = PaneOfCode(nWndNo, m_nPage);
    if (pane >= 0)
        slot_SetMessage(pane, nWndType, strMessage);
}

void CLiveViewWidget::slot_resetWnd(int nWndNo)
{
    const int pane = PaneOfCode(nWndNo, m_nPage);
    if (pane < 0)
        return;
    m_pPaneron->ResetWnd(pane);
    // The PTZ panel follows only when the reset pane is the active one.
    if (m_pPTZwnd && pane == CAppContext::GetInstance()->nActiveWnd[m_nPage].load())
        m_pPTZwnd->SetCurrentWnd(pane);
}

void CLiveViewWidget::slot_OnRefreshWnd(int nWnd, bool bEnable)
{
    const int pane = PaneOfCode(nWnd, m_nPage);
    if (pane < 0 || !m_pPaneron)
        return;
    m_pPaneron->EnableRefresh(pane, bEnable);
    // On: the window's stream stopped (device lost, data stalled, closed): its last picture goes.
    // Off: video plays in it again, and what the pane said meanwhile is over.
    if (bEnable)
        m_pPaneron->ClearPicture(pane);
    else
        m_pPaneron->SetMessage(pane, QString());
}

void CLiveViewWidget::slot_setVoice(int level)
{
    m_pPaneron->SetVoiceValue(-1, level);
}

// ---- Reconnect ---------------------------------------------------------------------------------------

void CLiveViewWidget::slot_startReconnectTimer()
{
    // Started only when idle: QTimer::start on a running timer restarts its interval, so repeated
    // requests would keep delaying the next poll.
    if (!m_reconnectTimer.isActive())
        m_reconnectTimer.start(kReconnectIntervalMs);
}

void CLiveViewWidget::slot_TimerOut()
{
    CDataManager* mgr = CDataManager::GetInstance();
    if (!mgr)
        return;
    // Tracks whether any pane still waits; the timer stops after a pass that finds none.
    bool pending = false;
    for (int pane = 0; pane < kPanes; ++pane) {
        CPlayWndInfo* record = Record(pane);
        if (!record)
            continue;
        int devId, channel;
        {
            const auto lock = CAppContext::LockWndStates();
            // Only records flagged for reopening are polled; the flag is not cleared here, so a
            // flagged pane keeps the timer running.
            if (!record->bReopen)
                continue;
            devId = record->lDevID;
            channel = record->nChannel;
        }
        pending = true;
        // Any login state other than 2 counts as away: the pane is cleared and, when ReconnectTick
        // says so, told the device is being connected.
        if (mgr->GetDeviceLoginState(devId) != 2) {
            // The device is away: a picture that reached the pane after its stream was stopped must
            // not stay there looking live.
            m_pPaneron->ClearPicture(pane);
            if (ReconnectTick(&s_reconnectCounters[pane]))
                slot_SetMessage(pane, 0, Translate(TEXT_KEY("LiveView.Connecting device now")));
            continue;
        }
        // A device reference that comes back empty skips the pane for this tick and keeps its
        // counter.
        DeviceRef device(mgr->GetDevice(devId));
        if (!device)
            continue;
        const int videoChannels = device->nVideoChannel;
        // The device reference is dropped as soon as its channel count is read.
        device.reset();
        // Channel-state key of device and channel: device 12, channel 3 gives "12:3".
        const std::string key = std::to_string(devId) + ":" + std::to_string(channel);
        bool restartRecord = false;
        {
            const auto lock = CAppContext::LockWndStates();
            // Channels below the device's video channel count are analog: with 4 video channels,
            // channel 2 sets 1 and channel 5 sets 0.
            record->bAnalog = channel < videoChannels ? 1 : 0;
            // Takes the open gate of a closed channel; only the gate changes, whatever the live module
            // stores meanwhile.
            if (mgr->ModifyChannelState(key, true, [](CHANNEL_STATE& state) {
                    // A channel already open, or one without the gate, returns false and nothing
                    // is posted; as the gate is cleared on success, a later tick for the same pane
                    // posts no second open.
                    if (state.bOpenGate != 1 || state.bOpen != 0)
                        return false;
                    state.bOpenGate = 0;
                    return true;
                })) {
                // The open request is built under the window-state lock from one consistent view
                // of the record and carries this page's window code.
                Inner_Msg_t msg{};
                msg.id = MSG_RP_OPEN_VIEW;
                msg.kind = MSG_KIND_NOTIFY;
                msg.param[0] = record->nChannel;
                msg.param[1] = record->nStreamType;
                msg.param[2] = record->nWndKind;
                msg.param[4] = reinterpret_cast<intptr_t>(record->pWnd);
                msg.param[5] = static_cast<intptr_t>(record->hWnd);
                msg.param[6] = record->lDevID;
                msg.param[8] = WndCode(m_nPage, pane);
                msg.param[9] = record->bNeverFocus;
                PostLogicMsg(&msg);
                // Local recording is restarted after the lock is released, and only when this tick
                // posted the open.
                restartRecord = record->bLocalRecord != 0;
            }
        }
        if (restartRecord)
            CRealPlayHandle::GetInstance()->StartLocalRecord(*record);
        // The counter restarts once the device is logged in and found, whether or not an open was
        // posted.
        s_reconnectCounters[pane] = 0;
    }
    // No flagged pane was found: polling stops until slot_startReconnectTimer runs again.
    if (!pending)
        m_reconnectTimer.stop();
}
