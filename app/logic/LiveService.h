#pragma once
// The live view's service object: the typed front of the live request handle (CRealPlayHandle) that
// the live pages connect to with pointer-to-member connects. It takes the live answers and
// notifications from the logic routes (handing the handle its own on the pump thread), and it is
// what the handle calls to tell the pages what to show: each emitter emits one signal with its
// arguments unchanged (resetWnd and EnableRefresWnd choose the signal by window type).
//
// Routes: answers 152-154, 156-159, 202, 272, 352, 353 and notifications 1, 3, 4, 6, 7, 8, 12, 13,
// 16 to the handle (12 and 16 also show the written file as a notice); PTZ answers 252-257 and
// 259-261 as sig_ptzOnLogicMsgAck; 10 saves the device record; 14 and 18 (volume and colour of the
// active live window), 15 (decode password of a live decoder port: every live window whose pane
// draws that port) and 17 as signals (17 is also announced to the trees through the data notifier).
//
// Threads: Instance, DestroyInstance and construction on the GUI thread, where the object lives. The
// emitters may be called on any thread (some with the window-state lock held): a signal emitted on
// the message-pump thread reaches the GUI receivers queued, a copy of every argument; on the GUI
// thread it is delivered directly. The route handlers run on the pump thread and touch no widget.
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "Inner_Msg_t.h"
#include "LogicRoutes.h"
#include "PaneronTypes.h"

class CPlayWndInfo;
class QTreeWidgetItem;
class QWidget;

class LiveService : public QObject {
    Q_OBJECT
public:
    // Window types of resetWnd, EnableRefresWnd, SetWndMessage and SetWndTitle.
    enum WndType { kLiveWnd = 0, kAlarmWnd = 1, kPlaybackWnd = 2, kConfigWnd = 4, kEmapWnd = 5 };

    // Where the route handlers hand the handle's messages and ask for the panes of a decoder port
    // (pump thread). Empty members mean the program's: CRealPlayHandle::GetInstance(),
    // CDataManager::SaveDevice and DecodeChannelPool::GetInstance()->PanesOfPort.
    struct Targets {
        LogicRoutes::AnswerHandler answer;
        LogicRoutes::NoticeHandler notice;
        std::function<void(int devId)> saveDevice;
        std::function<std::vector<QWidget*>(int port)> panesOfPort;
    };

    // The program's service on the program's routes, created by the first call on the GUI thread
    // (the main window makes it before the message pump starts); null before that on other threads.
    static LiveService* Instance();
    static void DestroyInstance();

    explicit LiveService(LogicRoutes& routes, Targets targets = Targets(), QObject* parent = nullptr);
    ~LiveService() override;

    // ---- Emitters (any thread) -----------------------------------------------------------------
    // Windows: a live window by its code page x 1000 + window, an alarm window by its number 0..74,
    // an e-map window by 0 or 1, a playback window by 0..8.
    void SetFunctionParam(int wndCode, int value);
    void EnableRefresWnd(int wnd, bool on, int wndType);
    void resetWnd(int wnd, int wndType);
    void freshRtMonitor(int wndCode);
    void SetWndMessage(int wnd, int wndType, const QString& text);
    void SetWndTitle(int wnd, int wndType, const QString& title);
    void setActiceWnd(int wndCode);
    // The live window's record is looked up on the GUI thread, where the pages read it.
    void RefreshWndBtnStatus(int wndCode);
    // button: a Btn_type_EX of the live tool bar (1 local recording).
    void SetWndBtnState(int wndCode, int button, int state);
    // The tree changes: each emits its signal and announces the change to the trees through the data
    // notifier (DataNotifier), which hands it to the GUI thread.
    void SetDevImage(long devId, int image, bool ipc);
    void SetChannelImage(long devId, int channel, int image, bool ipc, bool alarm);
    // item: the device's tree item (DEVICE_INFO::pTreeItem), used on the GUI thread only; the trees
    // look the item up again when the announcement arrives.
    void CreateDevChannelItem(QTreeWidgetItem* item, long devId, int channels, int extra, bool ipc);
    void LoginDevice(long devId);
    // Only when notify is true.
    void LogoutDevice(long devId, long orgId, bool notify);
    // A login-state notification (1) for the device trees.
    void OnLogicMsgNotify(const Inner_Msg_t& msg);
    void startReconnectTimer();
    void ChangeShowWnd(int count);
    // A sliding notice with the translation of text, while show is true.
    void showTipMessage(const QString& text, bool show, int type);
    void showAlarmVideoDlg();
    void ShowEmap();
    void updateCmbTourPlan();
    // The first live page shows page index of the split kind (the restored preview).
    void changePageNo(int kind, int index);

signals:
    void sig_SetFunctionParam(int wnd, int value);
    void sig_EnableRefresWnd(int wnd, bool enable);
    void sig_PlaybackEnableRefresWnd(int wnd, bool enable);
    void sig_CFGEnableRefresWnd(int wnd, bool enable);
    void sig_EmapEnableRefresWnd(int wnd, bool enable);
    void sig_resetWnd(int wnd);
    void sig_resetAlarmWnd(int wnd);
    void sig_freshRtMonitor(int wnd);
    void sig_SetWndMessage(int wnd, int wndType, QString text);
    void sig_SetWndTitle(int wnd, int wndType, QString text);
    void sig_setActiceWnd(int wnd);
    // The buttons of the live window of the code follow its record; on the GUI thread the service
    // answers it with sig_RefreshWndBtnStatus and the record, looked up there.
    void sig_RefreshWndBtnStatusOf(int wndCode);
    void sig_RefreshWndBtnStatus(CPlayWndInfo* info);
    void sig_SetWndBtnState(int wnd, Btn_type_EX button, int state);
    void sig_SetDevImage(long devId, int image, bool ipc);
    void sig_SetChannelImage(long devId, int channel, int image, bool ipc, bool alarm);
    void sig_CreateDevChannelItem(QTreeWidgetItem* item, long devId, int a, int b, bool c);
    void sig_LoginDevice(long devId);
    void sig_LogoutDevice(long devId, long orgId);
    void sig_OnLogicMsgNotify(Inner_Msg_t msg);
    void sig_startReconnectTimer();
    void sig_ChangeShowWnd(int count);
    void sig_showTipMessage(QString text, int type);
    void sig_showAlarmVideoDlg(bool show);
    void sig_ShowEmap();
    void sig_updateCmbTourPlan();
    void sig_changePageNo(int kind, int index);
    // Routed answers and notifications.
    void sig_ptzOnLogicMsgAck(Inner_Msg_t request, Inner_Msg_t answer);
    void sig_setVoice(int volume);
    void sig_setColor(int brightness, int contrast, int saturation, int hue);
    void sig_UpdateDevice(long devId);

private:
    void OnAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer);
    void OnNotice(const Inner_Msg_t& msg);
    void OnVolume(const Inner_Msg_t& msg);
    void OnColor(const Inner_Msg_t& msg);
    void OnDecodePassword(const Inner_Msg_t& msg);
    void EmitWndBtnStatus(int wndCode);

    Targets m_targets;
    std::vector<LogicRoutes::Route> m_routes;
};
