#pragma once
// The program's one main window: a frameless tab widget whose tabs are the pages of the page
// registry. Its constructor starts the logic side of the program (SDK plug-ins and decoders, the
// decode pool, the router and its modules, the message pump with its dispatcher), the clock, the
// floating alarm badge, the system-load popup, the recording index, the login entry of the
// operation log, the daily time-sync check and, when the settings ask for it, the backup helper.
// The exit path (on_closeBtn_clicked) asks for confirmation, lets the pages with unsaved edits ask
// about them, stops the local recordings (a bounded number of passes), lets the backup helper quit
// and closes the windows; the destructor shuts every service and module down in a fixed order.
//
// Threads: everything here runs on the GUI thread except what the header marks otherwise. The
// message pump (LogicDispatcher) hands answers and notifications to the routes of the logic layer's
// services (LiveService, PlaybackService, ConfigureService, AlarmService) on its own thread; their
// signals reach the pages, and the window's forwards of them, through queued connections. The
// forwards of the live service's emitters and PostLogicMsg are callable from any thread.
//
// The window is assembled from parts of its own: the title bar (CTitleBar), the page tabs and the
// new-tab launcher (CPageTabs, CNewtab), its tab bar with drag-out (FatherTabBar) and the 17 hidden
// secondary tab windows (ChildTabWidget, deleted by the destructor), the services for pages and logic
// (DeviceEdits and LogInserts, whose signals the window relays as its own; FrameEmitters for notices and
// the alarm badge), the lock screen, the backup controller (CClient), the load popup and the alarm badge.
// Pages connect themselves to the logic layer's service objects; the window's signals of the same names
// are forwards of those (and of its services), kept for what still listens to the window.
// The device trees and lists connect to the data notifier (DataNotifier.h); the window's device, group,
// login, tree-icon and view signals repeat the notifier's (ForwardDataChanges).
#include <QTabWidget>
#include <functional>

#include "CClient.h"
#include "DeviceEdits.h"
#include "FrameEmitters.h"
#include "IMainFrame.h"
#include "Inner_Msg_t.h"
#include "LogInserts.h"
#include "PaneronTypes.h"
#include "QuenSDK.h"
#include "TabType.h"
#include "UnlockCheck.h"

class CAlarmEventDialog;
class CAlarmVideoDlg;
class CEMapDlg;
class CLogining;
class ChildTabWidget;
class FatherTabBar;
class QTabBar;
class CMyLabel;
class CMyThread;
class CPUandRAM;
class CPageTabs;
class CTitleBar;
class CPlayWndInfo;
class LogicDispatcher;
class QTimer;
class QTreeWidgetItem;
struct Inner_Msg_Ex_t;

class FatherTabWidget : public QTabWidget, public IMainFrame {
    Q_OBJECT
public:
    // Tests replace the questions and the program end; the program keeps the defaults.
    struct Hooks {
        // The exit confirmation: true to go on. Default: a CInformation box with Cancel asking
        // ProgramEndQuestion("Main.Are you sure to exit application?").
        std::function<bool()> confirmExit;
        // Ends the event loop with an exit code. Default: QCoreApplication::exit.
        std::function<void(int code)> exitLoop;
        // The pause between two passes of the recording stop. Default: a sleep on the stop thread.
        std::function<void(int ms)> recordStopWait;
    };

    // The exit code of an exit with bExit true.
    static constexpr int kExitCode = 773;

    explicit FatherTabWidget(QWidget* parent = nullptr, Hooks hooks = Hooks());
    // Ordered shutdown: secondary windows, recordings, load popup, alarm filter, playback, router,
    // pump, handles, decode pool, recording index, SDK registry, data manager.
    ~FatherTabWidget() override;

    // Opens the start page of Basic/Init (0 home tab, 1 live view, 2 the pages of LastPage.xml), then
    // announces every device to the login module. Once, before the window is shown.
    void RestoreStartPage();

    // The e-map viewer dialog (GUI thread); null while the constructor runs.
    CEMapDlg* EmapDialog() const { return m_emap; }
    CAlarmVideoDlg* AlarmVideoDialog() const { return m_alarmVideo; }

    // ---- Requests and the live service's emitters -----------------------------------------------
    // Thin forwards under the names the pages of the program are described with; inside the program
    // the pages post through PostLogicMsg (LogicRoutes.h) and hear the logic layer from the services.
    // Any thread: registers a request (kind 0), then hands the message to the router. 0, or -1 when
    // no router runs (nothing will answer). The window installs it as the program's request entry
    // (LogicRoutes::SetPoster).
    int PostLogicMsg(Inner_Msg_t* msg);
    // Any thread: each calls the live service's emitter of the same name (LiveService), whose signal
    // the window forwards as its own; the tree changes (images, channel items, login and logout) reach
    // the window's signals through the data notifier the service announces them to.
    void SetChannelImage(int devId, int channel, int image, int ipc, int alarm);
    void SetFunctionParam(int wndCode, int value);
    void EnableRefresWnd(int wnd, bool on, int wndType);
    void resetWnd(int wnd, int wndType);
    void freshRtMonitor(int wndCode);
    void SetWndMessage(int wnd, int wndType, const QString& text);
    void SetWndTitle(int wnd, int wndType, const QString& title);
    void setActiceWnd(int wndCode);
    void RefreshWndBtnStatus(int wndCode);
    void SetDevImage(int devId, int image, bool ipc);
    void CreateDevChannelItem(QTreeWidgetItem* item, int devId, int channels, int extra, bool ipc);
    void LoginDevice(int devId);
    // Announced only when emitSignal is true.
    void LogoutDevice(int devId, int orgId, bool emitSignal);
    // A live notification for the trees (a login state is announced through the data notifier).
    void OnLogicMsgNotify(const Inner_Msg_t& msg);
    void startReconnectTimer();
    void ShowEmap();
    void updateCmbTourPlan();

    // ---- IMainFrame (GUI thread) -----------------------------------------------------------------
    void ShowRemoteConfigure(int devId) override { slot_ShowRemoteConfigure(devId); }

    // ---- Services (GUI thread unless marked) ---------------------------------------------------
    // Any thread: a sliding notice with the translation of the text, built on the GUI thread.
    void showTipMessage(const QString& text, bool show, int type);
    // Pump thread (the alarm service's log records), or the GUI thread before the pump runs: the two
    // log inserts of notification 5 (an entry of the pool, the user's log table, the signal).
    void InsertOperateInfo(const Inner_Msg_t& msg);
    void InsertAlarmInfo(const Inner_Msg_t& msg);
    // Shows or hides the floating alarm badge by Alarm/EventDialog.
    void RefreshEventDialog();
    // The badge's count and the title bar.
    void RefreshAlarmCount();
    // Device and group edits (0 or -1 as DeviceEdits documents).
    int AddDevice(DEVICE_INFO device) override { return m_edits.AddDevice(device); }
    std::vector<int> AddDevices(const std::vector<DEVICE_INFO>& devices) override
    {
        return m_edits.AddDevices(devices);
    }
    void DelDevice(DEVICE_INFO device) override { m_edits.DelDevice(device); }
    int ModifyDevice(DEVICE_INFO device) override { return m_edits.ModifyDevice(device); }
    int AddGroupOrg(ORG_INFO* org) override { return m_edits.AddGroupOrg(org); }
    int DelGroupOrg(ORG_INFO org) override { return m_edits.DelGroupOrg(org); }
    int EditGroupOrg(ORG_INFO org) override { return m_edits.EditGroupOrg(org); }
    // Any thread: the saved views changed (DataNotifier::ViewsChanged), so that every view tree reloads.
    void updateView();
    DeviceEdits* Edits() { return &m_edits; }
    // The restart after a setting that needs one: asks, then quits the backup helper and starts the
    // program again.
    void RestartApp();
    // Runs the lock screen until the logged-in user's password is typed. A user without a stored
    // password could never unlock: the lock is refused with a notice and false returned.
    bool LockScreen();

    // Backup helper (the record-plan page drives it through these).
    void SendBackUpStart();
    void SendBackUpPause();
    void StartBackUpProcess(bool timeRecord);
    void StopBackUpProcess();
    void BackStatusChange() { emit sig_BackStatusChange(); }
    CClient* BackupClient() { return &m_client; }

    // Page tabs: a home tab at position 0; the page of a type appended for the start-page restore
    // (refuses 10; 1 otherwise).
    void AddHomeTab();
    int OpenTabByType(int type);
    CPageTabs* PageTabs() const { return m_pageTabs; }
    static constexpr int kSecondaryWindows = 17;
    // Secondary tab window 0..16 (hidden while it has no tab); null outside the range.
    ChildTabWidget* SecondaryWindow(int n) const;
    CTitleBar* TitleBar() const { return m_titleBar; }

    // ---- Exit and shutdown parts (tests call them) ---------------------------------------------
    // Posts request 158 for every recording channel once a pass until none records or the passes run
    // out; waits for it on the record-stop thread. Returns the passes made.
    int StopLocalRecordings();
    // The current clock text "hh:mm:ss".
    QString ClockText() const { return m_clockText; }
    CAlarmEventDialog* AlarmBadge() const { return m_badge; }
    CPUandRAM* LoadPopup() const { return m_loadPopup; }
    // Writes the device time-sync notifications when the settings say it is due at `now` (the 60 s
    // timer calls it with the current time). Returns the notifications posted.
    int CheckTimeSync(const QDateTime& now);

signals:
    // Repeat the data notifier's signals, on the GUI thread, right after them (ForwardDataChanges):
    // sig_DelDevTreeItem(id, true) and sig_DelDevice(id, group) its sig_DeviceRemoving, sig_DelOrgItem(id,
    // true) and sig_DelGroupOrg(id) its sig_GroupRemoved, sig_CreateDevChannelItem with the device's item
    // of page 0's tree (null when there is none) its sig_DeviceChannelsKnown, the others the one of the
    // same meaning.
    void sig_AddDevice(long devId);
    void sig_DelDevTreeItem(long devId, bool removeItem);
    void sig_DelOrgItem(long orgId, bool removeItem);
    void sig_DelDevice(long devId, long orgId);
    void sig_UpdateDevice(long devId);
    void sig_DropDevice(long devId, long orgId);
    void sig_AddGroupOrg(long orgId);
    void sig_DelGroupOrg(long orgId);
    void sig_EditGroupOrg(long orgId);
    void sig_DropGroup(long childId, long parentId);
    void sig_startReconnectTimer();
    void sig_SetWndTitle(int window, int windowType, QString text);
    void sig_SetWndMessage(int window, int windowType, QString text);
    void sig_OnLogicMsgNotify(Inner_Msg_t msg);
    void sig_resetWnd(int window);
    void sig_resetAlarmWnd(int window);
    void sig_CreateDevChannelItem(QTreeWidgetItem* item, long devId, int a, int b, bool c);
    void sig_SetDevImage(long devId, int image, bool online);
    void sig_SetChannelImage(long devId, int channel, int image, bool ipc, bool alarm);
    void sig_freshRtMonitor(int window);
    void sig_RefreshWndBtnStatus(CPlayWndInfo* info);
    void sig_SetWndBtnState(int window, Btn_type_EX button, int state);
    void sig_setActiceWnd(int window);
    void sig_SetFunctionParam(int window, int value);
    void sig_EnableRefresWnd(int window, bool on);
    void sig_PlaybackEnableRefresWnd(int window, bool on);
    void sig_CFGEnableRefresWnd(int window, bool on);
    void sig_EmapEnableRefresWnd(int window, bool on);
    void sig_ChangeDevInfoResult(int result, LOGININFO login, VG_NET_CONFIGURE net);
    void sig_ChangeOverNetDevInfoResult(int result, LOGININFO login, VG_CONFIG_NET_COMMON net);
    void sig_LogoutDevice(long devId, long orgId);
    void sig_LoginDevice(long devId);
    void sig_InsertAlarmInfo(long entry);
    void sig_InsertOperateInfo(long entry, QString text);
    void sig_showTipMessage(QString text, int type);
    void sig_ChangeShowWnd(int count);
    void sig_showAlarmVideoDlg(bool show);
    void sig_BackStatusChange();
    void sig_ShowEmap();
    void sig_SetToolBtnEnable(bool a, bool b);
    void sig_setColor(int brightness, int contrast, int saturation, int hue);
    void sig_ptzOnLogicMsgAck(Inner_Msg_t request, Inner_Msg_t& response);
    void sig_setVoice(int volume);
    void sig_changePageNo(int kind, int index);
    void sig_updateCmbTourPlan();
    void sig_tabown(QString title);
    void sig_previewown(QString title);
    void sig_searchResult(int result, int count, int family);
    void sig_updateView();

public slots:
    void slot_showTipMessage(QString text, int type);
    void slot_ShowAlarmPaneron(bool show);
    void slot_ShowEmap();
    // The alarm video pop-up and the e-map pop-up, both shown and overlapping, side by side.
    void PlaceAlarmPopups();
    // The device tree's "remote configuration" of a device: a known device opens the Device CFG page.
    void slot_ShowRemoteConfigure(long devId);
    void RemoveSubTabSlot(int index);
    void TimerUpdate();
    // The exit path: confirmation (bShowTip), recordings, backup helper, closing; with bExit the
    // event loop ends with kExitCode.
    void on_closeBtn_clicked(bool bExit = false, bool bShowTip = true);
    void slot_TabOpen(tab_type tabType, int type = 0);
    void slo_tabown(QString title);
    void slo_previewown(QString title);
    // A tab of the main window, or of the sending secondary window, dropped outside its tab bar at a
    // global point: the page moves to the window under the point, or into a hidden secondary window
    // opened there.
    void sloself_tabDrag(int index, QPoint point);
    void slo_tabDrag(int index, QPoint point);
    // The main tab bar's last tab was dragged out: a new home tab.
    void slo_tabcount0();
    void slo_red();
    void slo_normal();
    void slot_full(bool memory);
    // aboutToQuit: LastPage.xml (Basic/Init 2) and preview.xml (Basic/RecoverPreview).
    void SavePreview();
    // The loading splash: login() creates it and runs it modally (it returns once loginquit() has
    // closed it); loginquit() closes and deletes it. A second login() while one runs does nothing.
    void login();
    void loginquit();

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The router's GUI callback (router thread, under its lock): the message goes into the GUI queue.
    static int GuiMsgCallback(const Inner_Msg_Ex_t* env, void* self);
    void InitLogicLayer();
    void BuildParts();
    void ForwardDataChanges();
    void ShutdownModules();
    void RestoreLastPages();
    void RestorePreview();
    void SwitchUser();
    void CreateSecondaryWindows();
    void DropTab(QTabWidget* from, QTabBar* fromBar, int index, const QPoint& point, bool fromMain);

    // The services' signals become the window's own (the names the pages are described with), the
    // log records go to the inserts.
    void ForwardServiceSignals();

    Hooks m_hooks;
    CLogining* m_logining = nullptr; // the loading splash while login() runs it
    QString m_clockText;
    CClient m_client;
    DeviceEdits m_edits;
    LogInserts m_logs;
    FrameEmitters m_emitters;
    StoredPasswordCheck m_passwordCheck;
    LogicDispatcher* m_dispatcher = nullptr;
    LogicPort<IMainFrame>::Registration m_framePort;
    CMyThread* m_recordStopThread = nullptr;
    QTimer* m_clock = nullptr;
    CMyLabel* m_clockLabel = nullptr;
    CTitleBar* m_titleBar = nullptr;
    FatherTabBar* m_tabBar = nullptr;
    ChildTabWidget* m_windows[kSecondaryWindows] = {};
    CPageTabs* m_pageTabs = nullptr;
    CAlarmEventDialog* m_badge = nullptr;
    // The alarm video pop-up: a child window, shown on alarms, its timer stopped at shutdown.
    CAlarmVideoDlg* m_alarmVideo = nullptr;
    CEMapDlg* m_emap = nullptr; // the e-map viewer, a child made by the constructor
    CPUandRAM* m_loadPopup = nullptr;
    int m_timeSyncTimer = 0;
};

// The main window while it exists (set first in its constructor, cleared in its destructor).
FatherTabWidget* MainWindow();
