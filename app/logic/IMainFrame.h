#pragma once
// The main window as the logic layer's GUI-side handles reach it: the one way a page's request enters
// the logic layer, and the emitters the handles call. The main window sits above this layer, so it
// registers itself here (SetMainFrame) when it is built and unregisters before it dies.
//
// Threads: SetMainFrame on the GUI thread while no handle runs; the handles call PostLogicMsg on the GUI
// thread and the emitters on the message-pump thread (the main window queues them to the GUI thread).
#include <QString>

#include "Inner_Msg_t.h"

class QTreeWidgetItem;
struct ORG_INFO;

class IMainFrame {
public:
    virtual ~IMainFrame() = default;
    // Registers a request (kind 0: gives it its seq) with the application context, then hands the
    // message to the router. 0 when taken.
    virtual int PostLogicMsg(Inner_Msg_t* msg) = 0;
    // The device trees change the icon of a channel or alarm-output item.
    virtual void SetChannelImage(int devId, int channel, int image, int ipc, int alarm) = 0;

    // ---- Live view (CRealPlayHandle) ---------------------------------------------------------
    // Called on the GUI thread (requests) and on the message-pump thread (answers), some with the
    // window-state lock held: an implementation only queues the call to the GUI thread and never
    // blocks. PostLogicMsg is called from both threads as well (an open re-issued after a login, the
    // close of a stray stream, the logout of a lost connection).
    // Windows: a live window by its code page x 1000 + window, an alarm window by its number 0..74,
    // an e-map window by 0 or 1, a playback window by 0..8. Window types: 0 live, 1 alarm,
    // 2 playback, 4 the device-configuration page's window, 5 e-map.
    virtual void SetFunctionParam(int /*wndCode*/, int /*value*/) {}
    virtual void EnableRefresWnd(int /*wnd*/, bool /*on*/, int /*wndType*/) {}
    virtual void resetWnd(int /*wnd*/, int /*wndType*/) {}
    virtual void freshRtMonitor(int /*wndCode*/) {}
    virtual void SetWndMessage(int /*wnd*/, int /*wndType*/, const QString& /*text*/) {}
    virtual void SetWndTitle(int /*wnd*/, int /*wndType*/, const QString& /*title*/) {}
    virtual void setActiceWnd(int /*wndCode*/) {}
    // The active live window's buttons follow its record (nothing needs to receive it).
    virtual void RefreshWndBtnStatus(int /*wndCode*/) {}
    // button: a Btn_type_EX of the live tool bar (1 local recording).
    virtual void SetWndBtnState(int /*wndCode*/, int /*button*/, int /*state*/) {}
    virtual void SetDevImage(int /*devId*/, int /*image*/, bool /*ipc*/) {}
    // item: the device's tree item (DEVICE_INFO::pTreeItem), used on the GUI thread only.
    virtual void CreateDevChannelItem(QTreeWidgetItem* /*item*/, int /*devId*/, int /*channels*/,
                                      int /*extra*/, bool /*ipc*/)
    {
    }
    virtual void LoginDevice(int /*devId*/) {}
    virtual void LogoutDevice(int /*devId*/, int /*orgId*/, bool /*emitSignal*/) {}
    // A login-state notification (1) for the device trees.
    virtual void OnLogicMsgNotify(const Inner_Msg_t& /*msg*/) {}
    // The live-view page retries the windows marked for reopening.
    virtual void startReconnectTimer() {}
    virtual void ChangeShowWnd(int /*count*/) {}
    // A sliding tip with the text while show is true.
    virtual void showTipMessage(const QString& /*text*/, bool /*show*/, int /*tipType*/) {}
    virtual void showAlarmVideoDlg() {}
    virtual void ShowEmap() {}

    // ---- Organisation groups and views (GUI thread: the group name dialog, the tree menus) ------
    // The main window's group edits. Without a main window (the defaults) every edit is refused.
    // 0 when the group was added (its new id written into *org, announced to the trees); -1 when a
    // group of that name exists, the record is null or the store refused it.
    virtual int AddGroupOrg(ORG_INFO* org);
    // Renames or moves a group: the store's result (0 done), announced to the trees after a success.
    virtual int EditGroupOrg(ORG_INFO org);
    // Deletes a group with its sub-groups and their devices; 0.
    virtual int DelGroupOrg(ORG_INFO org);

    // ---- Playback (CPlaybackHandle, GUI thread) ------------------------------------------------
    // The playback page enables (or disables) its window tool bar, with or without the sound buttons.
    virtual void SetToolBtnEnable(bool /*enable*/, bool /*audio*/) {}
};

// The registered main window, or null.
void SetMainFrame(IMainFrame* frame);
IMainFrame* GetMainFrame();
// Posts through the registered main window; -1 when none is registered.
int PostLogicMsg(Inner_Msg_t* msg);
