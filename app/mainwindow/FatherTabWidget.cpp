/*
 * Builds and runs the program's main window. The constructor creates the context, player, logic
 * layer and dispatcher, and the tab machinery: CPageTabs over this window and its hidden secondary
 * windows. It also creates the title bar, the alarm badge and popups, and relays the services' and
 * the data notifier's signals as the window's own. Tab drags from any window end in DropTab, which
 * moves the page to the main window or a secondary one. The start page is restored after
 * construction and saved when the application quits. Exit stops recordings and the backup helper
 * first, and the destructor tears the modules down in a fixed order that ends with the data
 * manager.
 */
#include "FatherTabWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QTimer>

#include "AlarmService.h"
#include "AppRestart.h"
#include "BackupState.h"
#include "CAlarmEventDialog.h"
#include "CAlarmHandle.h"
#include "CAlarmVideoDlg.h"
#include "CAppContext.h"
#include "CConfigureHandle.h"
#include "CDataManager.h"
#include "CEMapDlg.h"
#include "CGuiCenter.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "CLockDialog.h"
#include "CLogicMdl.h"
#include "CLogining.h"
#include "CMyLabel.h"
#include "CMyThread.h"
#include "CNewtab.h"
#include "CPUandRAM.h"
#include "CPageTabs.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CRealPlayHandle.h"
#include "CRecordIndex.h"
#include "CSubRemoteCfg.h"
#include "CTitleBar.h"
#include "CVideoTitleWidget.h"
#include "ChildTabBar.h"
#include "ChildTabWidget.h"
#include "ConfigureService.h"
#include "CrashReport.h"
#include "DataNotifier.h"
#include "DecodeChannelPool.h"
#include "EmapFile.h"
#include "FatherTabBar.h"
#include "FrameRules.h"
#include "Inner_Msg_ID.h"
#include "LiveRules.h"
#include "LiveService.h"
#include "LogicDispatcher.h"
#include "LogicRoutes.h"
#include "MainWindowLink.h"
#include "NewPlayer.h"
#include "PagePersistence.h"
#include "PlaybackService.h"
#include "PreviewRight.h"
#include "ProgramPages.h"
#include "SdkRegistry.h"
#include "SignalRelay.h"
#include "TabWindowRules.h"
#include "TextKey.h"
#include "UserRights.h"

namespace {
// The one main window: set by the constructor, cleared by the destructor; MainWindow() returns it
// and is null outside that span.
FatherTabWidget* g_mainWindow = nullptr;

// Decode channels made at start: 64 live ports and the playback, download and talk ports.
constexpr int kDecodeChannels = 90;

// The path of a file in the data folder: for example "preview.xml" with data path D gives
// D/preview.xml.
QString DataFile(const char* name)
{
    return CAppContext::GetInstance()->strDataPath + QLatin1Char('/') + QLatin1String(name);
}
} // namespace

FatherTabWidget* MainWindow()
{
    return g_mainWindow;
}

FatherTabWidget::FatherTabWidget(QWidget* parent, Hooks hooks)
    : QTabWidget(parent), m_hooks(std::move(hooks)), m_framePort(this)
{
    setObjectName(QStringLiteral("FatherTabWidget"));
    // Each empty hook gets its default here, so later code calls the hooks without checking them.
    // confirmExit asks in a box and is true when exec returns 1, exitLoop ends the Qt event loop,
    // and recordStopWait sleeps for the given milliseconds.
    if (!m_hooks.confirmExit) {
        m_hooks.confirmExit = [] {
            CInformation box;
            box.setText(ProgramEndQuestion(ProgramEnd::Exit));
            box.setGrowsToText(true); // the recording note takes more lines than the box holds
            box.showCancel();
            return box.exec() == 1;
        };
    }
    if (!m_hooks.exitLoop)
        m_hooks.exitLoop = [](int code) { QCoreApplication::exit(code); };
    if (!m_hooks.recordStopWait)
        m_hooks.recordStopWait = [](int ms) { CMyThread::MSleep(unsigned(ms)); };

    g_mainWindow = this;
    // The program routes post through PostLogicMsg from here on, before the logic layer and the
    // dispatcher exist; PostLogicMsg answers -1 while no router is set.
    LogicRoutes::Program().SetPoster([this](Inner_Msg_t* msg) { return PostLogicMsg(msg); });
    SetMainWindowObject(this);
    CAppContext* ctx = CAppContext::GetInstance();
    CPaneron::SetLanguageFile(CInitLanguage::GetInstance()->GetLanguageFile());
    ctx->LoadImages();
    CGuiCenter::GetInstance(); // also creates the event page
    NewPlayer::GetInstance();
    // The logic layer is built before the dispatcher below is started, so the services are
    // attached to the routes when the pump begins.
    InitLogicLayer();
    m_clockText = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setMouseTracking(true);
    // The custom bar must be installed before any tab is added, so every tab gets its drag-out and
    // light-skin title handling.
    m_tabBar = new FatherTabBar(this);
    setTabBar(m_tabBar);
    setTabsClosable(true);
    setUsesScrollButtons(false);
    setMovable(true);
    // The skins style the tabs as 100-pixel boxes, as in the secondary windows; triangular tabs would
    // overlap their neighbours' close buttons.
    setTabShape(QTabWidget::Rounded);
    // CPageTabs holds the main window's tab logic; its page provider is the same registry lookup
    // the secondary windows get.
    m_pageTabs = new CPageTabs(
        this, [](int type, int liveIndex) { return CGuiCenter::GetInstance()->GetPage(type, liveIndex); },
        this);

    // A one-second timer keeps the clock text current.
    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &FatherTabWidget::TimerUpdate);
    m_clock->start(1000);
    m_clockLabel = new CMyLabel(this);
    m_clockLabel->setObjectName(QStringLiteral("labTime"));
    m_clockLabel->setText(m_clockText);

    // The dispatcher pumps the program routes; it is stopped and deleted in ShutdownModules, after
    // the router modules are gone.
    m_dispatcher = new LogicDispatcher(&LogicRoutes::Program());
    m_dispatcher->Start();

    // The badge is a parentless window, deleted at the very end of the destructor; its click opens
    // the event page.
    m_badge = new CAlarmEventDialog;
    m_badge->setVisible(ctx->bEventDialog.load());
    connect(m_badge, &CAlarmEventDialog::sig_OpenEventPage, this, [this] { slot_TabOpen(kTabEvent, 1); });

    // Needs m_tabBar and m_pageTabs, both made above; the relays of CPageTabs' ownership questions
    // follow.
    CreateSecondaryWindows();
    connect(m_pageTabs, &CPageTabs::sig_tabown, this, &FatherTabWidget::sig_tabown);
    connect(m_pageTabs, &CPageTabs::sig_previewown, this, &FatherTabWidget::sig_previewown);

    // BuildParts needs the load popup, the badge and the clock label, so it comes after them.
    m_loadPopup = new CPUandRAM(this);
    m_loadPopup->hide();
    BuildParts();

    // The tab layout and the live windows are saved when the application is about to quit, while
    // the windows still exist.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &FatherTabWidget::SavePreview);

    // Opens StoryageInfo.db; what a killed client left of its recordings, downloads and pictures, of
    // the e-map's picture copies and of its crash report is put right off the GUI thread (the folders
    // may be large).
    {
        const StorageFolders folders = ctx->GetStorageFolders();
        const QString crashFolder = QFileInfo(QFile::decodeName(CrashReportPath())).absolutePath();
        CRecordIndex::GetInstance()->StartRecovery(
            {folders.handleRecord, folders.remoteRecord, folders.picture, EmapFolder(), crashFolder});
    }

    // The login itself is the first operation logged, stamped with the current time.
    InsertOperateInfo(FrameRules::OperationLogMessage(
        FrameRules::LoginLogText(CDataManager::GetInstance()->currentUserName),
        QDateTime::currentSecsSinceEpoch()));
    // The time-sync check runs on this timer id in timerEvent.
    m_timeSyncTimer = startTimer(FrameRules::kTimeSyncCheckMs);

    connect(&m_client, &CClient::sig_BackStatusChange, this, &FatherTabWidget::sig_BackStatusChange);
    // Queued: the resume is handled after the helper's signal returns and runs the exit again
    // without the question (bShowTip false).
    connect(
        &m_client, &CClient::sig_ExitResume, this, [this](bool exit) { on_closeBtn_clicked(exit, false); },
        Qt::QueuedConnection);
    connect(&m_client, &CClient::sig_Tip, this, [](const QString& text) {
        CInformation box;
        box.setText(text);
        box.exec();
    });
    // With the record plan on, the helper is started (StartBackUpProcess does so only in state 0);
    // otherwise a helper already running is adopted and its status shown.
    if (ctx->bStartRecordPlan.load())
        StartBackUpProcess(true);
    else if (m_client.AdoptRunning())
        emit sig_BackStatusChange(); // a helper left running (a crashed client's) is shown as it is

    // The alarm video dialog and the e-map are made last, after the services whose signals ask for
    // them are connected.
    m_alarmVideo = MakeAlarmVideoDialog(this);
    StartTourExecutor();
    connect(this, &FatherTabWidget::sig_showAlarmVideoDlg, this, &FatherTabWidget::slot_ShowAlarmPaneron);
    connect(this, &FatherTabWidget::sig_ShowEmap, this, &FatherTabWidget::slot_ShowEmap);
    m_emap = MakeEmapDialog(this);
}

void FatherTabWidget::CreateSecondaryWindows()
{
    // The main bar's drag-out goes to sloself_tabDrag, its emptied bar to slo_tabcount0, and its
    // width follows the count CPageTabs can show.
    connect(m_tabBar, &FatherTabBar::sig_tabDrag, this, &FatherTabWidget::sloself_tabDrag);
    connect(m_tabBar, &FatherTabBar::sig_tabcount0, this, &FatherTabWidget::slo_tabcount0);
    connect(m_pageTabs, &CPageTabs::sig_ShownTabCount, m_tabBar, &FatherTabBar::SetVisibleTabCount);
    QList<QTabWidget*> windows;
    for (ChildTabWidget*& w : m_windows) {
        // Each window is a parentless top-level, hidden and without tabs, deleted only by this
        // window's destructor.
        w = new ChildTabWidget(nullptr);
        w->SetPageProvider(
            [](int type, int liveIndex) { return CGuiCenter::GetInstance()->GetPage(type, liveIndex); });
        w->SetHomeTabFactory([](ChildTabWidget* owner) {
            // The launcher's parent is the window, so it is destroyed with the window or when its
            // tab removes it.
            auto* launcher = new CNewtab(owner);
            connect(launcher, &CNewtab::sig_TabOpen, owner,
                    [owner](tab_type type) { owner->slot_TabOpen(type); });
            return launcher;
        });
        // Direct: the window reads the answers (bTabFlag, bLivePageUsed) when the signal returns.
        connect(w, &ChildTabWidget::sig_tabDrag, this, &FatherTabWidget::slo_tabDrag, Qt::DirectConnection);
        connect(w, &ChildTabWidget::sig_tabown, this, &FatherTabWidget::slo_tabown, Qt::DirectConnection);
        connect(w, &ChildTabWidget::sig_previewown, this, &FatherTabWidget::slo_previewown,
                Qt::DirectConnection);
        windows.append(w);
    }
    // CPageTabs reaches the secondary windows only through these hooks; the casts hold because
    // every window in the list is a ChildTabWidget.
    CPageTabs::WindowHooks hooks;
    hooks.shownTabs = [](QTabWidget* w) { return static_cast<ChildTabWidget*>(w)->ShownTabCount(); };
    hooks.moveToFront = [](QTabWidget* w, int index) { static_cast<ChildTabWidget*>(w)->MoveTab(index, 0); };
    m_pageTabs->SetSecondaryWindows(windows, hooks);
}

ChildTabWidget* FatherTabWidget::SecondaryWindow(int n) const
{
    // A number out of range, such as one read from a saved file, gives null.
    return n >= 0 && n < kSecondaryWindows ? m_windows[n] : nullptr;
}

void FatherTabWidget::BuildParts()
{
    // The window's services emit signals the window relays as its own.
    for (const QObject* part : {static_cast<QObject*>(&m_logs)}) {
        // The part's signals are relayed by name; names the window lacks are logged and the start
        // goes on.
        const QStringList missing = RelaySignals(part, this);
        if (!missing.isEmpty())
            qWarning("main window: signals not relayed: %s", qPrintable(missing.join(QStringLiteral(", "))));
    }
    ForwardDataChanges();
    ForwardServiceSignals();
    m_emitters.SetNoticeParent(this);
    // Deleting devices and groups closes their live and alarm windows through the live-view
    // handle, not only the bare logout notification.
    m_edits.SetCloseAndLogout([](int devId, int loginHandle, int family) {
        CRealPlayHandle::GetInstance()->CloseAndLogoutDevice(devId, loginHandle, family);
    });
    m_emitters.SetAlarmBadge(m_badge, this);
    m_badge->SetMainWindow(this);

    m_titleBar = new CTitleBar(this);
    m_titleBar->SetTabWidget(this);
    m_titleBar->SetClockLabel(m_clockLabel);
    m_titleBar->SetLoadPopup(m_loadPopup);
    // Where the popup opens below its button (when the strip has no room for it), it leaves the
    // title bars (and their buttons) of the live page's top panes in view.
    m_titleBar->SetLoadPopupKeepFree(CVideoTitleWidget::kHeight);
    // Notices rest in the strip's free part when the screen corner is covered by a window.
    CHintDialog::SetFreeBand(
        [bar = QPointer<CTitleBar>(m_titleBar)] { return bar ? bar->FreeBand() : QRect(); });
    connect(m_pageTabs, &CPageTabs::sig_ShownTabCount, m_titleBar, &CTitleBar::SetShownTabCount);
    // The title bar's close asks the question (bShowTip true) and ends the program when confirmed.
    connect(m_titleBar, &CTitleBar::sig_CloseClicked, this, [this] { on_closeBtn_clicked(true, true); });
    connect(m_titleBar, &CTitleBar::sig_AddHomeTab, this, &FatherTabWidget::AddHomeTab);
    connect(m_titleBar, &CTitleBar::sig_TabListChosen, m_pageTabs, &CPageTabs::SelectListedTab);
    connect(m_titleBar, &CTitleBar::sig_LockScreen, this, &FatherTabWidget::LockScreen);
    connect(m_titleBar, &CTitleBar::sig_SwitchUser, this, &FatherTabWidget::SwitchUser);
    connect(m_titleBar, &CTitleBar::sig_SystemConfig, this, [this] { RunSystemConfig(this); });
}

void FatherTabWidget::ForwardDataChanges()
{
    // The notifier's changes are relayed as the window's own signals; each removal becomes two
    // signals, the tree item's first.
    DataNotifier* n = DataNotifier::Instance();
    connect(n, &DataNotifier::sig_DeviceAdded, this, &FatherTabWidget::sig_AddDevice);
    connect(n, &DataNotifier::sig_DeviceRemoving, this, [this](int devId, int groupId) {
        emit sig_DelDevTreeItem(devId, true);
        emit sig_DelDevice(devId, groupId);
    });
    connect(n, &DataNotifier::sig_DeviceChanged, this, &FatherTabWidget::sig_UpdateDevice);
    connect(n, &DataNotifier::sig_DeviceMoving, this, &FatherTabWidget::sig_DropDevice);
    connect(n, &DataNotifier::sig_GroupAdded, this, &FatherTabWidget::sig_AddGroupOrg);
    connect(n, &DataNotifier::sig_GroupChanged, this, &FatherTabWidget::sig_EditGroupOrg);
    connect(n, &DataNotifier::sig_GroupMoved, this, &FatherTabWidget::sig_DropGroup);
    connect(n, &DataNotifier::sig_GroupRemoved, this, [this](int groupId) {
        emit sig_DelOrgItem(groupId, true);
        emit sig_DelGroupOrg(groupId);
    });
    connect(n, &DataNotifier::sig_DeviceLoggedIn, this, &FatherTabWidget::sig_LoginDevice);
    connect(n, &DataNotifier::sig_DeviceLoggedOut, this, &FatherTabWidget::sig_LogoutDevice);
    connect(n, &DataNotifier::sig_DeviceChannelsKnown, this,
            [this](int devId, int channels, int alarmOutputs, bool ipc) {
                // The tree item is read under the manager's lock and stays null when the device is
                // gone; the signal goes out in either case.
                QTreeWidgetItem* item = nullptr;
                CDataManager* mgr = CDataManager::GetInstance();
                if (DeviceRef device{mgr->GetDevice(devId)}) {
                    mgr->Lock();
                    item = device->pTreeItem;
                    mgr->Unlock();
                }
                emit sig_CreateDevChannelItem(item, devId, channels, alarmOutputs, ipc);
            });
    connect(n, &DataNotifier::sig_DeviceIconChanged, this, &FatherTabWidget::sig_SetDevImage);
    connect(n, &DataNotifier::sig_ChannelIconChanged, this, &FatherTabWidget::sig_SetChannelImage);
    connect(n, &DataNotifier::sig_ViewsChanged, this, &FatherTabWidget::sig_updateView);
}

void FatherTabWidget::ForwardServiceSignals()
{
    LiveService* live = LiveService::Instance();
    // The emitters take the live service's remaining signals themselves; the connections below
    // relay the rest one by one.
    m_emitters.Attach(live);
    connect(live, &LiveService::sig_SetFunctionParam, this, &FatherTabWidget::sig_SetFunctionParam);
    connect(live, &LiveService::sig_EnableRefresWnd, this, &FatherTabWidget::sig_EnableRefresWnd);
    connect(live, &LiveService::sig_PlaybackEnableRefresWnd, this,
            &FatherTabWidget::sig_PlaybackEnableRefresWnd);
    connect(live, &LiveService::sig_CFGEnableRefresWnd, this, &FatherTabWidget::sig_CFGEnableRefresWnd);
    connect(live, &LiveService::sig_EmapEnableRefresWnd, this, &FatherTabWidget::sig_EmapEnableRefresWnd);
    connect(live, &LiveService::sig_resetWnd, this, &FatherTabWidget::sig_resetWnd);
    connect(live, &LiveService::sig_resetAlarmWnd, this, &FatherTabWidget::sig_resetAlarmWnd);
    connect(live, &LiveService::sig_freshRtMonitor, this, &FatherTabWidget::sig_freshRtMonitor);
    connect(live, &LiveService::sig_SetWndMessage, this, &FatherTabWidget::sig_SetWndMessage);
    connect(live, &LiveService::sig_SetWndTitle, this, &FatherTabWidget::sig_SetWndTitle);
    connect(live, &LiveService::sig_setActiceWnd, this, &FatherTabWidget::sig_setActiceWnd);
    connect(live, &LiveService::sig_RefreshWndBtnStatus, this, &FatherTabWidget::sig_RefreshWndBtnStatus);
    connect(live, &LiveService::sig_SetWndBtnState, this, &FatherTabWidget::sig_SetWndBtnState);
    connect(live, &LiveService::sig_OnLogicMsgNotify, this, &FatherTabWidget::sig_OnLogicMsgNotify);
    connect(live, &LiveService::sig_startReconnectTimer, this, &FatherTabWidget::sig_startReconnectTimer);
    connect(live, &LiveService::sig_ChangeShowWnd, this, &FatherTabWidget::sig_ChangeShowWnd);
    connect(live, &LiveService::sig_showTipMessage, this, &FatherTabWidget::sig_showTipMessage);
    connect(live, &LiveService::sig_showAlarmVideoDlg, this, &FatherTabWidget::sig_showAlarmVideoDlg);
    connect(live, &LiveService::sig_ShowEmap, this, &FatherTabWidget::sig_ShowEmap);
    connect(live, &LiveService::sig_updateCmbTourPlan, this, &FatherTabWidget::sig_updateCmbTourPlan);
    connect(live, &LiveService::sig_changePageNo, this, &FatherTabWidget::sig_changePageNo);
    connect(live, &LiveService::sig_setVoice, this, &FatherTabWidget::sig_setVoice);
    connect(live, &LiveService::sig_setColor, this, &FatherTabWidget::sig_setColor);
    connect(live, &LiveService::sig_ptzOnLogicMsgAck, this,
            [this](Inner_Msg_t request, Inner_Msg_t answer) { emit sig_ptzOnLogicMsgAck(request, answer); });
    connect(PlaybackService::Instance(), &PlaybackService::sig_SetToolBtnEnable, this,
            &FatherTabWidget::sig_SetToolBtnEnable);
    ConfigureService* config = ConfigureService::Instance();
    // The configure service's answer structs are unpacked into the window's multi-argument
    // signals.
    connect(config, &ConfigureService::sig_ChangeDevInfoResult, this,
            [this](const NetSettingsAnswer& a) { emit sig_ChangeDevInfoResult(a.result, a.login, a.net); });
    connect(config, &ConfigureService::sig_ChangeOverNetDevInfoResult, this,
            [this](const LanNetSettingsAnswer& a) {
                emit sig_ChangeOverNetDevInfoResult(a.result, a.login, a.net);
            });
    connect(config, &ConfigureService::sig_searchResult, this,
            [this](const SearchResultNotice& n) { emit sig_searchResult(n.result, n.count, n.family); });
    // Direct: the inserts run on the pump thread, one at a time, in the order the records came.
    connect(
        AlarmService::Instance(), &AlarmService::sig_logRecord, &m_logs,
        [this](const LogRecordNotice& record) {
            // Operation records and alarm records go to their own log tables.
            if (record.IsOperation())
                m_logs.InsertOperateInfo(record);
            else
                m_logs.InsertAlarmInfo(record);
        },
        Qt::DirectConnection);
}

FatherTabWidget::~FatherTabWidget()
{
    // The clock label goes first; TimerUpdate checks for null, so a tick during the teardown does
    // nothing.
    delete m_clockLabel;
    m_clockLabel = nullptr;
    // The windows' pages are registry pages: they go with the windows, which are the last to hold
    // them.
    for (ChildTabWidget*& w : m_windows) {
        delete w;
        w = nullptr;
    }
    // Recordings are stopped and the storage recovery waited for before the modules they need are
    // shut down.
    StopLocalRecordings();
    CRecordIndex::GetInstance()->WaitForRecovery(true);
    ShutdownModules();
    // The title bar and the badge's links go before the popup and the badge they point at.
    CHintDialog::SetFreeBand({});
    delete m_titleBar;
    m_titleBar = nullptr;
    delete m_loadPopup;
    m_loadPopup = nullptr;
    // The frame's registrations are withdrawn, so nothing posts through or reaches this window any
    // more.
    SetMainWindowObject(nullptr);
    LogicRoutes::Program().SetPoster({});
    m_framePort.Reset();
    g_mainWindow = nullptr;
    // The badge has no parent; the program ends with the window, so it goes with it here.
    delete m_badge;
}

void FatherTabWidget::InitLogicLayer()
{
    // The SDKs and the decode channels exist before any service or router uses them.
    SdkRegistry::GetInstance()->LoadAll();
    DecodeChannelPool::GetInstance()->CreateChannels(kDecodeChannels);
    // The services take their answers and notifications from the routes before the pump starts.
    LiveService::Instance();
    PlaybackService::Instance();
    ConfigureService::Instance();
    AlarmService::Instance();
    auto router = std::make_unique<CLogicMdl>();
    // The router reports to GuiMsgCallback with this window as context; the context takes
    // ownership of the router.
    router->SetGuiCallback(&FatherTabWidget::GuiMsgCallback, this);
    CAppContext::GetInstance()->SetLogicMdl(std::move(router));
}

void FatherTabWidget::ShutdownModules()
{
    // The timers of the load popup, the alarm video and the tour go first, so none of them fires
    // into a module being torn down.
    if (m_loadPopup)
        m_loadPopup->Stop();
    if (m_alarmVideo)
        m_alarmVideo->StopTimer();
    EndTourExecutor();
    CAlarmHandle::DestroyInstance(); // stops the alarm filter without a time limit
    // Local playback files close on their decode channels; remote plays end with their module.
    CPlaybackHandle::GetInstance()->StopAll();
    // Every router module stops its sessions as it is deleted; the pump still dispatches meanwhile.
    CAppContext::GetInstance()->DeleteLogicMdl();
    m_dispatcher->Stop();
    delete m_dispatcher;
    m_dispatcher = nullptr;
    // No answer reaches the services and the handles any more.
    AlarmService::DestroyInstance();
    ConfigureService::DestroyInstance();
    PlaybackService::DestroyInstance();
    LiveService::DestroyInstance();
    CPlaybackHandle::DestroyInstance();
    CRealPlayHandle::DestroyInstance();
    DecodeChannelPool::DestroyInstance();
    CConfigureHandle::DestroyInstance();
    CRecordIndex::DestroyInstance();
    SdkRegistry::DestroyInstance();
    // Last: stops the data.xml saver (writing pending changes) and the log purger.
    CDataManager::DestroyInstance();
}

// Called from the router, possibly off the GUI thread; it only queues the message for the GUI
// through the context and always returns 0. A null context drops the message.
int FatherTabWidget::GuiMsgCallback(const Inner_Msg_Ex_t* env, void* self)
{
    if (self)
        CAppContext::GetInstance()->PostGuiMessage(env->msg);
    return 0;
}

// A request is registered with the context before routing. The result is 0 when a router took the
// message, and -1 when none is set, before InitLogicLayer or after ShutdownModules.
int FatherTabWidget::PostLogicMsg(Inner_Msg_t* msg)
{
    CAppContext* ctx = CAppContext::GetInstance();
    if (msg->kind == MSG_KIND_REQUEST)
        ctx->RegisterRequest(msg);
    ILogicRouter* router = ctx->GetLogicMdl();
    if (!router)
        return -1;
    router->PostMsg(*msg);
    return 0;
}

void FatherTabWidget::SetChannelImage(int devId, int channel, int image, int ipc, int alarm)
{
    // The int flags become bools: any non-zero value counts as true.
    LiveService::Instance()->SetChannelImage(devId, channel, image, ipc != 0, alarm != 0);
}

void FatherTabWidget::SetFunctionParam(int wndCode, int value)
{
    // The forwarders from here on keep the window's own interface; each passes its arguments to
    // the live service unchanged.
    LiveService::Instance()->SetFunctionParam(wndCode, value);
}

void FatherTabWidget::EnableRefresWnd(int wnd, bool on, int wndType)
{
    LiveService::Instance()->EnableRefresWnd(wnd, on, wndType);
}

void FatherTabWidget::resetWnd(int wnd, int wndType)
{
    LiveService::Instance()->resetWnd(wnd, wndType);
}

void FatherTabWidget::freshRtMonitor(int wndCode)
{
    LiveService::Instance()->freshRtMonitor(wndCode);
}

void FatherTabWidget::SetWndMessage(int wnd, int wndType, const QString& text)
{
    LiveService::Instance()->SetWndMessage(wnd, wndType, text);
}

void FatherTabWidget::SetWndTitle(int wnd, int wndType, const QString& title)
{
    LiveService::Instance()->SetWndTitle(wnd, wndType, title);
}

void FatherTabWidget::setActiceWnd(int wndCode)
{
    LiveService::Instance()->setActiceWnd(wndCode);
}

void FatherTabWidget::RefreshWndBtnStatus(int wndCode)
{
    LiveService::Instance()->RefreshWndBtnStatus(wndCode);
}

void FatherTabWidget::SetDevImage(int devId, int image, bool ipc)
{
    LiveService::Instance()->SetDevImage(devId, image, ipc);
}

void FatherTabWidget::CreateDevChannelItem(QTreeWidgetItem* item, int devId, int channels, int extra,
                                           bool ipc)
{
    LiveService::Instance()->CreateDevChannelItem(item, devId, channels, extra, ipc);
}

void FatherTabWidget::LoginDevice(int devId)
{
    LiveService::Instance()->LoginDevice(devId);
}

void FatherTabWidget::LogoutDevice(int devId, int orgId, bool emitSignal)
{
    LiveService::Instance()->LogoutDevice(devId, orgId, emitSignal);
}

void FatherTabWidget::OnLogicMsgNotify(const Inner_Msg_t& msg)
{
    LiveService::Instance()->OnLogicMsgNotify(msg);
}

void FatherTabWidget::startReconnectTimer()
{
    LiveService::Instance()->startReconnectTimer();
}

void FatherTabWidget::ShowEmap()
{
    LiveService::Instance()->ShowEmap();
}

void FatherTabWidget::updateCmbTourPlan()
{
    LiveService::Instance()->updateCmbTourPlan();
}

void FatherTabWidget::updateView()
{
    // Views are announced through the notifier, whose sig_ViewsChanged comes back here as
    // sig_updateView.
    DataNotifier::Instance()->ViewsChanged();
}

// ---- Title area -----------------------------------------------------------------------------

void FatherTabWidget::resizeEvent(QResizeEvent* event)
{
    // The base layout runs first, so the fit count uses the new width; m_pageTabs may still be
    // null for a resize during construction.
    QTabWidget::resizeEvent(event);
    if (m_pageTabs)
        m_pageTabs->RefreshTabBar();
}

void FatherTabWidget::TimerUpdate()
{
    // m_clockText keeps the last text also while the label is gone.
    m_clockText = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    if (m_clockLabel)
        m_clockLabel->setText(m_clockText);
}

void FatherTabWidget::slo_red()
{
    m_titleBar->slo_red();
}

void FatherTabWidget::slo_normal()
{
    m_titleBar->slo_normal();
}

void FatherTabWidget::slot_full(bool memory)
{
    m_titleBar->slot_full(memory);
}

// ---- Time sync ------------------------------------------------------------------------------

void FatherTabWidget::timerEvent(QTimerEvent* event)
{
    // Only the sync timer is handled here; any other timer goes to the base class.
    if (event->timerId() == m_timeSyncTimer)
        CheckTimeSync(QDateTime::currentDateTime());
    else
        QTabWidget::timerEvent(event);
}

// Returns the number of sync requests posted: 0 when not due, else one per device with a non-zero
// login handle. Example: three stored devices, two logged in, give 2.
int FatherTabWidget::CheckTimeSync(const QDateTime& now)
{
    CAppContext* ctx = CAppContext::GetInstance();
    if (!FrameRules::TimeSyncDue(ctx->bIsCheck.load(), ctx->nCheckDate.load(), ctx->strCheckTime, now))
        return 0;
    int posted = 0;
    CDataManager* mgr = CDataManager::GetInstance();
    // The same release-then-look-up walk as AnnounceAllDevices, so no record is held while
    // posting.
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        const bool loggedIn = d->lLoginHandle != 0;
        d->Release();
        if (loggedIn) {
            DeviceEdits::NotifyLogin(MSG_SYNC_TIME, id);
            ++posted;
        }
        d = mgr->GetNextDevice(id);
    }
    return posted;
}

// ---- Exit -----------------------------------------------------------------------------------

void FatherTabWidget::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager as well: unsaved edits are asked about first (nothing once asked).
    CGuiCenter::AskPagesToSave();
    // The secondary windows are top-level, so closeAllWindows closes them too.
    QApplication::closeAllWindows();
    event->accept();
}

void FatherTabWidget::on_closeBtn_clicked(bool bExit, bool bShowTip)
{
    // With bShowTip, a declined question ends here with nothing changed.
    if (bShowTip && !m_hooks.confirmExit())
        return;
    // Edits the pages hold unsaved are saved or dropped as the operator answers, before anything ends.
    CGuiCenter::AskPagesToSave();
    CAppContext* ctx = CAppContext::GetInstance();
    RunStateInfo state = ctx->GetRunState();
    // bExitArg records whether this exit ends the event loop (bExit) or only closes the windows.
    state.bExitArg = bExit ? 1 : 0;
    ctx->SetRunState(state);
    // Recordings stop before the backup state is read again, since it may have changed meanwhile.
    StopLocalRecordings();
    state = ctx->GetRunState();
    // A helper in any non-zero state postpones the exit: bExiting is set and the helper is told to
    // quit.
    if (state.nBackupState != 0) {
        state.bExiting = 1;
        ctx->SetRunState(state);
        // true: the controller resumes this exit once the helper ended (sig_ExitResume). false: no
        // helper was under control although a state was set; the exit ends here, and a second exit
        // goes straight on, as the state is 0 now.
        m_client.QuitProcess();
        emit sig_BackStatusChange();
        return;
    }
    // Without a helper the exit finishes here; bExit false leaves the event loop running.
    QApplication::closeAllWindows();
    if (bExit)
        m_hooks.exitLoop(kExitCode);
}

namespace {
// Handed to the stop thread by pointer; it lives on StopLocalRecordings' stack, which waits for
// the thread, so it outlives it.
struct RecordStopJob {
    std::function<void(int)> wait;
    int passes = 0;
};

std::vector<FrameRules::RecordingChannel> RecordingChannels()
{
    std::vector<std::pair<std::string, uint8_t>> table;
    CDataManager* mgr = CDataManager::GetInstance();
    uint8_t flag = 0;
    std::string key;
    // The table is walked by key until a lookup gives non-zero. The key is copied first because
    // GetNextChannelRecording writes the next key into the same string it searches from.
    for (int r = mgr->GetFirstChannelRecording(&flag, &key); r == 0;) {
        table.emplace_back(key, flag);
        const std::string previous = key;
        r = mgr->GetNextChannelRecording(previous, &flag, &key);
    }
    return FrameRules::ChannelsRecording(table);
}

int RecordStopThreadProc(void* arg)
{
    // Runs on the stop thread: StopRecordings gets the channel list, posts a stop request per
    // channel with the device in param[6] and the channel in param[0], and waits through the hook;
    // the pass count goes back through the job.
    auto* job = static_cast<RecordStopJob*>(arg);
    const FrameRules::RecordStopResult result = FrameRules::StopRecordings(
        RecordingChannels,
        [](const FrameRules::RecordingChannel& c) {
            Inner_Msg_t msg{};
            msg.id = MSG_RP_STOP_RECORD;
            msg.kind = MSG_KIND_REQUEST;
            msg.param[6] = c.devId;
            msg.param[0] = c.channel;
            PostLogicMsg(&msg);
        },
        job->wait);
    job->passes = result.passes;
    if (!result.stopped)
        qWarning("main window: recordings did not report their stop after %d passes; exiting without them",
                 result.passes);
    return 0;
}
} // namespace

// Blocks the caller until the stop thread ends and returns its pass count; the thread object
// exists only during the call.
int FatherTabWidget::StopLocalRecordings()
{
    RecordStopJob job;
    job.wait = m_hooks.recordStopWait;
    m_recordStopThread = new CMyThread;
    m_recordStopThread->SetCallback(&RecordStopThreadProc, &job);
    m_recordStopThread->start();
    m_recordStopThread->wait();
    delete m_recordStopThread;
    m_recordStopThread = nullptr;
    return job.passes;
}

// ---- Backup helper --------------------------------------------------------------------------

void FatherTabWidget::SendBackUpStart()
{
    const int state = CAppContext::GetInstance()->GetRunState().nBackupState;
    // A start is sent in every state but 0 and 2; the status signal goes out either way.
    if (state != 0 && state != 2)
        m_client.SendStart();
    emit sig_BackStatusChange();
}

void FatherTabWidget::SendBackUpPause()
{
    // A pause is sent only in state 2.
    if (CAppContext::GetInstance()->GetRunState().nBackupState == 2)
        m_client.SendPause();
    emit sig_BackStatusChange();
}

void FatherTabWidget::StartBackUpProcess(bool timeRecord)
{
    // A helper is started only in state 0, so a second call does not start another.
    if (CAppContext::GetInstance()->GetRunState().nBackupState == 0)
        m_client.StartProcess(timeRecord);
    emit sig_BackStatusChange();
}

void FatherTabWidget::StopBackUpProcess()
{
    // The state is cleared whatever QuitProcess did, so the next start is allowed.
    m_client.QuitProcess();
    CAppContext* ctx = CAppContext::GetInstance();
    RunStateInfo state = ctx->GetRunState();
    state.nBackupState = 0;
    ctx->SetRunState(state);
}

// ---- Services -------------------------------------------------------------------------------

void FatherTabWidget::showTipMessage(const QString& text, bool show, int type)
{
    LiveService::Instance()->showTipMessage(text, show, type);
}

void FatherTabWidget::slot_showTipMessage(QString text, int type)
{
    m_emitters.slot_showTipMessage(text, type);
}

void FatherTabWidget::InsertOperateInfo(const Inner_Msg_t& msg)
{
    // The message is unpacked into a record before it reaches the log store.
    m_logs.InsertOperateInfo(LogRecordNotice::Unpack(msg));
}

void FatherTabWidget::InsertAlarmInfo(const Inner_Msg_t& msg)
{
    m_logs.InsertAlarmInfo(LogRecordNotice::Unpack(msg));
}

void FatherTabWidget::RefreshEventDialog()
{
    m_emitters.RefreshEventDialog();
}

void FatherTabWidget::RefreshAlarmCount()
{
    m_emitters.RefreshAlarmCount();
}

void FatherTabWidget::slot_ShowAlarmPaneron(bool)
{
    // Each popup is placed after it is shown, so PlaceAlarmPopups sees both as visible when they
    // open together.
    if (m_alarmVideo)
        m_alarmVideo->show();
    PlaceAlarmPopups();
}

void FatherTabWidget::slot_ShowEmap()
{
    if (m_emap)
        m_emap->ShowEmap();
    PlaceAlarmPopups();
}

void FatherTabWidget::PlaceAlarmPopups()
{
    // One alarm may pop up both its video and the e-map; opened at the same place, the map would hide
    // the video. Where they overlap they stand side by side within the screen; an arrangement of the
    // operator's own that keeps them apart stays.
    if (!m_alarmVideo || !m_emap || !m_alarmVideo->isVisible() || !m_emap->isVisible())
        return;
    const QRect video = m_alarmVideo->frameGeometry();
    const QRect map = m_emap->frameGeometry();
    if (!video.intersects(map))
        return;
    // The screen area available at the video's centre bounds both places; the two minimum size
    // hints are passed along with it.
    const TabWindowRules::SideBySidePlaces places =
        TabWindowRules::SideBySide(video, map, TabWindowRules::AvailableAreaAt(video.center()),
                                   m_alarmVideo->minimumSizeHint(), m_emap->minimumSizeHint());
    m_alarmVideo->setGeometry(places.first);
    m_emap->setGeometry(places.second);
}

void FatherTabWidget::slot_ShowRemoteConfigure(long devId)
{
    // The device configuration is shown only to a user with its right, whichever road asks.
    if (!UserRights::MayOpenPage(kTabDeviceCfg) ||
        !DeviceRef(CDataManager::GetInstance()->GetDevice(static_cast<int>(devId))))
        return;
    slot_TabOpen(kTabDeviceCfg);
    // The device is set only when the page is a CSubRemoteCfg; otherwise the tab stays open
    // without one.
    if (auto* page = qobject_cast<CSubRemoteCfg*>(CGuiCenter::GetInstance()->GetDeviceCfgWidget())) {
        page->RefreshDevice(static_cast<int>(devId));
        page->ShowCfgWindow(true);
    }
}

void FatherTabWidget::RestartApp()
{
    AppRestartActions actions(&m_client, this);
    ::RestartApp(actions);
}

void FatherTabWidget::login()
{
    // m_logining guards against a second splash; exec blocks until loginquit closes it.
    if (m_logining)
        return;
    m_logining = new CLogining;
    m_logining->resize(754, 478);
    m_logining->exec();
}

void FatherTabWidget::loginquit()
{
    if (!m_logining)
        return;
    CLogining* splash = m_logining;
    // Cleared before the close, so a re-entrant call finds no splash and returns.
    m_logining = nullptr;
    splash->close();
    // Deleted once its modal loop in login() has returned.
    splash->deleteLater();
}

void FatherTabWidget::SwitchUser()
{
    AppRestartActions actions(&m_client, this);
    actions.QuitBackup();
    actions.HideWindow();
    actions.QuitApplication();
    actions.StartProgram(actions.ProgramPath(), {});
}

bool FatherTabWidget::LockScreen()
{
    const QString user = CAppContext::GetInstance()->strUserName;
    // Without a stored password the screen stays unlocked and false is returned after the tip;
    // otherwise the lock dialog blocks until it ends, and true is returned.
    if (!StoredPasswordCheck::HasStoredPassword(user)) {
        showTipMessage(TEXT_KEY("Main.No password is stored for this user; the screen is not locked."), true,
                       1);
        return false;
    }
    CLockDialog lock(user, m_passwordCheck);
    lock.resize(325, 169);
    lock.exec();
    return true;
}

// ---- Page tabs --------------------------------------------------------------------------------

void FatherTabWidget::AddHomeTab()
{
    // The tab slots from here on pass straight to CPageTabs, which keeps the main window's tab
    // logic.
    m_pageTabs->AddHomeTab();
}

int FatherTabWidget::OpenTabByType(int type)
{
    return m_pageTabs->OpenTabByType(type);
}

void FatherTabWidget::slot_TabOpen(tab_type tabType, int type)
{
    m_pageTabs->slot_TabOpen(tabType, type);
}

void FatherTabWidget::slo_tabown(QString title)
{
    m_pageTabs->slo_tabown(title);
}

void FatherTabWidget::slo_previewown(QString title)
{
    m_pageTabs->slo_previewown(title);
}

void FatherTabWidget::RemoveSubTabSlot(int index)
{
    m_pageTabs->RemoveSubTabSlot(index);
}

void FatherTabWidget::slo_tabcount0()
{
    m_pageTabs->slo_tabcount0();
}

void FatherTabWidget::sloself_tabDrag(int index, QPoint point)
{
    // The main bar's own drag: fromMain true.
    DropTab(this, tabBar(), index, point, true);
}

void FatherTabWidget::slo_tabDrag(int index, QPoint point)
{
    // sender() is a secondary window, since only their sig_tabDrag is connected here; any other
    // sender is dropped by the cast.
    if (auto* from = qobject_cast<ChildTabWidget*>(sender()))
        DropTab(from, from->TabBar(), index, point, false);
}

void FatherTabWidget::DropTab(QTabWidget* from, QTabBar* fromBar, int index, const QPoint& point,
                              bool fromMain)
{
    // Visibility and geometry of each secondary window, in index order, so target.window indexes
    // m_windows.
    std::vector<TabWindowRules::DropWindow> windows;
    for (const ChildTabWidget* w : m_windows)
        windows.push_back({w->isVisible(), w->geometry()});
    const TabWindowRules::DropTarget target =
        TabWindowRules::ChooseDropTarget(fromMain, geometry(), tabBar()->height(), windows, point);
    switch (target.kind) {
    case TabWindowRules::DropTarget::None:
        return; // every secondary window is open and none lies under the point: the tab stays
    case TabWindowRules::DropTarget::MainWindow:
        // A drop on the main window puts the page first, selects it and brings the main window
        // forward.
        ChildTabWidget::MovePage(from, fromBar, index, this, tabBar(), 0);
        setCurrentIndex(0);
        setWindowState(Qt::WindowActive);
        activateWindow();
        break;
    case TabWindowRules::DropTarget::OpenWindow: {
        ChildTabWidget* w = m_windows[target.window];
        ChildTabWidget::MovePage(from, fromBar, index, w, w->TabBar(), 0);
        // The main window selects its first tab again when one is left.
        if (count() > 0)
            setCurrentIndex(0);
        w->setWindowState(Qt::WindowActive);
        w->activateWindow();
        w->RefreshTabBar();
        break;
    }
    case TabWindowRules::DropTarget::HiddenWindow: {
        ChildTabWidget* w = m_windows[target.window];
        w->PlaceAt(point);
        // A hidden window is placed at the drop point, gets the page appended and is then shown;
        // only a drag from the main window activates it.
        ChildTabWidget::MovePage(from, fromBar, index, w, w->TabBar(), w->count());
        w->show();
        if (fromMain) {
            w->setWindowState(Qt::WindowActive);
            w->activateWindow();
        }
        w->RefreshTabBar();
        break;
    }
    }
    // The main window's fit is recomputed after every drop, whatever the target.
    m_pageTabs->RefreshTabBar();
}

// ---- Start page and persistence ---------------------------------------------------------------

void FatherTabWidget::RestoreStartPage()
{
    CAppContext* ctx = CAppContext::GetInstance();
    // nInitPage 0 opens a home tab, 1 a home tab plus the live view, and any other value the saved
    // pages.
    switch (ctx->nInitPage.load()) {
    case 0:
        AddHomeTab();
        break;
    case 1:
        AddHomeTab();
        slot_TabOpen(kTabLiveView, 0);
        break;
    default:
        RestoreLastPages();
        break;
    }
    m_pageTabs->RefreshTabBar();
    // The saved live windows come back only when bRecoverPreview is set. Devices are announced
    // last, after the live windows are filled.
    if (ctx->bRecoverPreview.load())
        RestorePreview();
    m_edits.AnnounceAllDevices();
}

void FatherTabWidget::RestoreLastPages()
{
    std::vector<PagePersistence::SavedPage> pages;
    // A LastPage.xml that cannot be read leaves one home tab.
    if (PagePersistence::ReadLastPage(DataFile("LastPage.xml"), &pages) != 0) {
        AddHomeTab();
        return;
    }
    for (const PagePersistence::SavedPage& page : pages) {
        if (page.no == PagePersistence::kMainWindow) {
            // Each saved type is opened, and the index ReplayTabs returns is selected.
            const int current =
                PagePersistence::ReplayTabs(page, [this](int type) { return OpenTabByType(type) == 1; });
            setCurrentIndex(current);
            // The main window never stays empty; a secondary window without tabs stays hidden
            // instead.
            if (count() == 0)
                AddHomeTab();
            // Saved on another screen layout, the position may lie off every screen now.
            const QPoint at(page.x, page.y);
            // The saved position is kept inside the available area of the screen there, so the
            // window opens on a screen.
            move(TabWindowRules::FitInside(QRect(at, size()), TabWindowRules::AvailableAreaAt(at)).topLeft());
        } else if (ChildTabWidget* w = SecondaryWindow(page.no)) {
            const int current =
                PagePersistence::ReplayTabs(page, [w](int type) { return w->OpenTabByType(type) == 1; });
            w->setCurrentIndex(current);
            if (w->count() > 0) {
                // Placed and laid out before it is shown, so it appears at its saved place with
                // its tabs fitted.
                w->PlaceAt(QPoint(page.x, page.y));
                w->RefreshTabBar();
                w->show();
            }
        }
    }
}

void FatherTabWidget::RestorePreview()
{
    CAppContext* ctx = CAppContext::GetInstance();
    CGuiCenter::GetInstance()->GetLiveViewWidget(0);
    PagePersistence::SavedPreview preview;
    if (PagePersistence::ReadPreview(DataFile("preview.xml"), &preview) != 0)
        return;
    // screenNumber holds two values in its tens and units: for example 23 gives changePageNo(2,
    // 3); a negative number leaves the page as it is.
    if (preview.screenNumber >= 0)
        LiveService::Instance()->changePageNo(preview.screenNumber / 10, preview.screenNumber % 10);
    // Only the saved windows that WindowsWithPreviewRight returns for the live window count are
    // restored.
    const auto windows = WindowsWithPreviewRight(preview, ctx->nLiveWndCount.load());
    CDataManager* mgr = CDataManager::GetInstance();
    int restored = 0;
    for (const PagePersistence::SavedWindow& w : windows) {
        // A window whose device is gone is skipped.
        DeviceRef device(mgr->GetDevice(w.devId));
        if (!device)
            continue;
        // The window-state lock is held for the rest of each pass, around the message, the title
        // and the state writes.
        auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* info = ctx->GetLiveWndState(0, w.wndNo);
        if (!info)
            continue;
        LiveService::Instance()->SetWndMessage(w.wndNo, LiveService::kLiveWnd,
                                               Translate("Main.Connecting device now"));
        const QString title = mgr->GetChannelDisplayName(w.devId, w.channel);
        // The device is announced to the login module before the pane's state is filled.
        DeviceEdits::NotifyLogin(MSG_DEVICE_ADDED, w.devId);
        LiveService::Instance()->SetWndTitle(w.wndNo, LiveService::kLiveWnd, title);
        info->lDevID = w.devId;
        info->nChannel = w.channel;
        info->nWndKind = WND_KIND_LIVE_USER;
        info->nStreamType = w.streamType;
        info->nState = 1;
        info->nPlayStatus = 1;
        info->bReopen = 1;
        info->bNeverFocus = w.neverFocus;
        ++restored;
    }
    // The reconnect timer starts only when at least one pane was filled.
    if (restored > 0)
        LiveService::Instance()->startReconnectTimer();
    // A tour that ran when the program ended runs again on the first live page.
    bool planOk = false;
    // A tour resumes only when one was saved and its plan id reads as a number.
    const int planId = preview.planId.toInt(&planOk);
    if (preview.tour && planOk)
        if (auto* live = qobject_cast<CLiveViewWidget*>(CGuiCenter::GetInstance()->GetLiveViewWidget(0)))
            live->StartTourPlan(planId);
}

void FatherTabWidget::SavePreview()
{
    CAppContext* ctx = CAppContext::GetInstance();
    // The tab layout is written only when the start page is the saved pages (2).
    if (ctx->nInitPage.load() == 2) {
        PagePersistence::SavedPage main;
        main.no = PagePersistence::kMainWindow;
        main.current = currentIndex();
        main.x = x();
        main.y = y();
        for (int i = 0; i < count(); ++i) {
            // A tab whose title maps to no type (a negative one) is left out of the saved list.
            const int type = FrameRules::TabTypeOfTitle(CPageTabs::TitleOf(this, i));
            if (type >= 0)
                main.tabTypes.push_back(type);
        }
        std::vector<PagePersistence::SavedPage> pages{main};
        for (int n = 0; n < kSecondaryWindows; ++n) {
            const ChildTabWidget* w = m_windows[n];
            // A secondary window without tabs is not saved, so it stays hidden at the next start.
            if (w->count() == 0)
                continue;
            PagePersistence::SavedPage page;
            page.no = n;
            page.current = w->currentIndex();
            page.x = w->x();
            page.y = w->y();
            for (int i = 0; i < w->count(); ++i)
                if (const int type = FrameRules::TabTypeOfTitle(w->TabTitle(i)); type >= 0)
                    page.tabTypes.push_back(type);
            pages.push_back(page);
        }
        if (!PagePersistence::WriteLastPage(DataFile("LastPage.xml"), pages))
            qWarning("main window: LastPage.xml could not be written; the old file is kept");
    }
    const SystemLoad::Counters counters = m_loadPopup ? m_loadPopup->Counters() : SystemLoad::Counters();
    // The live windows are not saved when the load popup counted a memory or CPU peak, or when
    // recovery is off; the older preview.xml then stays as it was.
    if (counters.memHigh != 0 || counters.cpuHigh != 0 || !ctx->bRecoverPreview.load())
        return;
    PagePersistence::SavedPreview preview;
    preview.screenNumber = -1; // the live page's split window keeps its own layout
    const RunStateInfo run = ctx->GetRunState();
    // A tour is saved only while it runs with a plan id other than -1.
    preview.tour = run.bTourRunning == 1 && run.nTourID != -1;
    if (preview.tour)
        preview.planId = QString::number(run.nTourID);
    {
        auto lock = CAppContext::LockWndStates();
        // The loop is bounded by both the configured pane count and the size of the state table.
        const int panes = qMin(ctx->nLiveWndCount.load(), CAppContext::kLiveWindows);
        for (int n = 0; n < panes; ++n) {
            const CPlayWndInfo* info = ctx->GetLiveWndState(0, n);
            // Only panes of kind WND_KIND_LIVE_USER are saved, and a linked pane is saved only
            // when it has a title.
            if (!info || info->nWndKind != WND_KIND_LIVE_USER)
                continue;
            if (info->pLinked && info->strTitle.isEmpty())
                continue;
            PagePersistence::SavedWindow w;
            w.wndNo = n;
            w.streamType = info->nStreamType;
            w.devId = info->lDevID;
            w.channel = info->nChannel;
            w.playStatus = info->nPlayStatus;
            w.neverFocus = info->bNeverFocus;
            preview.windows.push_back(w);
        }
    }
    if (!PagePersistence::WritePreview(DataFile("preview.xml"), preview))
        qWarning("main window: preview.xml could not be written; the old file is kept");
}
