#pragma once
// The program's one main window: a frameless tab widget whose tabs are the pages of the page
// registry. Its constructor starts the logic side of the program (SDK plug-ins and decoders, the
// decode pool, the router and its modules, the message pump with its dispatcher), the clock, the
// floating alarm badge, the system-load popup, the recording index, the login entry of the
// operation log, the daily time-sync check and, when the settings ask for it, the backup helper.
// The exit path (on_closeBtn_clicked) asks for confirmation, stops the local recordings (a bounded
// number of passes), lets the backup helper quit and closes the windows; the destructor shuts
// every service and module down in a fixed order.
//
// Threads: everything here runs on the GUI thread except what the header marks otherwise. The
// message pump (LogicDispatcher) calls the pump-group receivers of ILogicReceivers on its own thread;
// they never touch a widget. The emitters of IMainFrame and the signal emitters below may be called
// from the pump thread: their signals reach the pages through queued connections. PostLogicMsg is
// callable from any thread.
//
// The window is assembled from parts of its own: the title bar (CTitleBar), the page tabs and the
// new-tab launcher (CPageTabs, CNewtab), its tab bar with drag-out (FatherTabBar) and the 17 hidden
// secondary tab windows (ChildTabWidget, deleted by the destructor), the services for pages and logic
// (DeviceEdits, LogInserts, FrameEmitters, whose signals the window relays as its own), the lock screen, the
// backup controller (CClient), the load popup and the alarm badge. Pages connect themselves to the window's
// signals through MainWindow() (or the kit's MainWindowObject()) and call its services through the same
// pointer (Edits(), Emitters() for the emitters). The device trees and lists connect to the data notifier
// (DataNotifier.h) instead; the window's device, group, login, tree-icon and view signals only repeat the
// notifier's (ForwardDataChanges).
#include <QTabWidget>
#include <functional>

#include "CClient.h"
#include "DeviceEdits.h"
#include "FrameEmitters.h"
#include "ILogicReceivers.h"
#include "IMainFrame.h"
#include "Inner_Msg_t.h"
#include "LogInserts.h"
#include "PaneronTypes.h"
#include "QuenSDK.h"
#include "TabType.h"
#include "UnlockCheck.h"

class CAlarmEventDialog;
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

class FatherTabWidget : public QTabWidget, public IMainFrame, private ILogicReceivers {
    Q_OBJECT
public:
    // Tests replace the questions and the program end; the program keeps the defaults.
    struct Hooks {
        // The exit confirmation: true to go on. Default: a CInformation box with Cancel.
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

    // ---- IMainFrame ----------------------------------------------------------------------------
    // Any thread: registers a request (kind 0), then hands the message to the router. Always 0.
    int PostLogicMsg(Inner_Msg_t* msg) override;
    // Any thread: the tree changes of the live-view handle, announced through the data notifier
    // (DataNotifier.h), which hands them to the GUI thread; the window's signals of the same names
    // follow the notifier's.
    void SetChannelImage(int devId, int channel, int image, int ipc, int alarm) override;
    void SetDevImage(int devId, int image, bool ipc) override;
    void CreateDevChannelItem(QTreeWidgetItem* item, int devId, int channels, int extra, bool ipc) override;
    void LoginDevice(int devId) override;
    // Announced only when emitSignal is true.
    void LogoutDevice(int devId, int orgId, bool emitSignal) override;
    // Any thread (the live and playback request handles): each emits the window's signal of the same
    // name through the emitters, so the pages receive it on the GUI thread.
    void SetFunctionParam(int wndCode, int value) override { m_emitters.SetFunctionParam(wndCode, value); }
    void EnableRefresWnd(int wnd, bool on, int wndType) override
    {
        m_emitters.EnableRefresWnd(wnd, on, wndType);
    }
    void resetWnd(int wnd, int wndType) override { m_emitters.resetWnd(wnd, wndType); }
    void freshRtMonitor(int wndCode) override { m_emitters.freshRtMonitor(wndCode); }
    void SetWndMessage(int wnd, int wndType, const QString& text) override
    {
        m_emitters.SetWndMessage(wnd, wndType, text);
    }
    void SetWndTitle(int wnd, int wndType, const QString& title) override
    {
        m_emitters.SetWndTitle(wnd, wndType, title);
    }
    void setActiceWnd(int wndCode) override { m_emitters.setActiceWnd(wndCode); }
    // The record of the live window is looked up on the GUI thread, where the pages read it.
    void RefreshWndBtnStatus(int wndCode) override;
    void SetWndBtnState(int wndCode, int button, int state) override
    {
        m_emitters.SetWndBtnState(wndCode, static_cast<Btn_type_EX>(button), state);
    }
    void OnLogicMsgNotify(const Inner_Msg_t& msg) override;
    void startReconnectTimer() override { m_emitters.startReconnectTimer(); }
    void ChangeShowWnd(int count) override { m_emitters.ChangeShowWnd(count); }
    void showAlarmVideoDlg() override { m_emitters.showAlarmVideoDlg(); }
    void ShowEmap() override { m_emitters.ShowEmap(); }
    void SetToolBtnEnable(bool enable, bool audio) override { m_emitters.SetToolBtnEnable(enable, audio); }

    // ---- Services (GUI thread unless marked) ---------------------------------------------------
    // Any thread: a sliding notice with the translation of the text, built on the GUI thread.
    void showTipMessage(const QString& text, bool show, int type) override;
    // Pump thread: the two log inserts (an entry of the pool, the user's log table, the signal).
    void InsertOperateInfo(const Inner_Msg_t& msg) override;
    void InsertAlarmInfo(const Inner_Msg_t& msg) override;
    // Shows or hides the floating alarm badge by Alarm/EventDialog.
    void RefreshEventDialog();
    // The badge's count and the title bar.
    void RefreshAlarmCount();
    // Device and group edits (0 or -1 as DeviceEdits documents).
    int AddDevice(DEVICE_INFO device) { return m_edits.AddDevice(device); }
    void DelDevice(DEVICE_INFO device) { m_edits.DelDevice(device); }
    int ModifyDevice(DEVICE_INFO device) { return m_edits.ModifyDevice(device); }
    int AddGroupOrg(ORG_INFO* org) override { return m_edits.AddGroupOrg(org); }
    int DelGroupOrg(ORG_INFO org) override { return m_edits.DelGroupOrg(org); }
    int EditGroupOrg(ORG_INFO org) override { return m_edits.EditGroupOrg(org); }
    DeviceEdits* Edits() { return &m_edits; }
    // Any thread: the emitters (their signals are the window's own).
    FrameEmitters* Emitters() { return &m_emitters; }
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
    void sig_searchResult(int result, int family, int count);
    void sig_updateView();

public slots:
    void slot_showTipMessage(QString text, int type);
    void slot_ShowAlarmPaneron(bool show);
    void slot_ShowEmap();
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

    // ILogicReceivers: pump group.
    void RealPlayAck(const Inner_Msg_t& request, const Inner_Msg_t& response) override;
    void RealPlayNotify(const Inner_Msg_t& msg) override;
    void ConfigureAck(const Inner_Msg_t& request, const Inner_Msg_t& response) override;
    void AddAlarm(const Inner_Msg_t& msg) override;
    void SaveDevice(int devId) override;
    // ILogicReceivers: GUI group.
    void PtzAck(const Inner_Msg_t& request, const Inner_Msg_t& response) override;
    void CfgGetResult(int, int, int, int) override {}
    void CfgSetResult(int, int, int, int) override {}
    void ChangeDevInfoResult(int result, const LOGININFO& login, const VG_NET_CONFIGURE& net) override;
    void ChangeOverNetDevInfoResult(int result, const LOGININFO& login,
                                    const VG_CONFIG_NET_COMMON& net) override;
    void PlaybackAck(const Inner_Msg_t& request, const Inner_Msg_t& response) override;
    void PlaybackNotify(const Inner_Msg_t&) override {}
    void SearchResult(int result, int family, int count) override;
    void ShowTip(const QString& text) override;
    void SetLiveWndMessage(int window, const QString& text) override;
    void SetPlaybackWndMessage(int, const QString&) override {}
    void UpdateDevice(long devId) override;
    void SetVoice(int volume) override;
    void SetColor(int brightness, int contrast, int saturation, int hue) override;

    Hooks m_hooks;
    CLogining* m_logining = nullptr; // the loading splash while login() runs it
    QString m_clockText;
    CClient m_client;
    DeviceEdits m_edits;
    LogInserts m_logs;
    FrameEmitters m_emitters;
    StoredPasswordCheck m_passwordCheck;
    LogicDispatcher* m_dispatcher = nullptr;
    CMyThread* m_recordStopThread = nullptr;
    QTimer* m_clock = nullptr;
    CMyLabel* m_clockLabel = nullptr;
    CTitleBar* m_titleBar = nullptr;
    FatherTabBar* m_tabBar = nullptr;
    ChildTabWidget* m_windows[kSecondaryWindows] = {};
    CPageTabs* m_pageTabs = nullptr;
    CAlarmEventDialog* m_badge = nullptr;
    CPUandRAM* m_loadPopup = nullptr;
    int m_timeSyncTimer = 0;
};

// The main window while it exists (set first in its constructor, cleared in its destructor).
FatherTabWidget* MainWindow();
