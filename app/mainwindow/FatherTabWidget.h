#pragma once
// STAND-IN until the main window frame lands: a plain main window that starts what the start-up
// relies on (the SDK registry's load, the skin pictures, the router, the recording index, the message
// pump thread with its dispatcher) and shows which start page Basic/Init chose; its destructor stops them and
// destroys the data manager last. The real frame replaces these files.
#include <QWidget>

#include "ILogicReceivers.h"
#include "IMainFrame.h"
#include "Inner_Msg_t.h"

class LogicDispatcher;
class QLabel;
struct Inner_Msg_Ex_t;

class FatherTabWidget : public QWidget, public IMainFrame, private ILogicReceivers {
    Q_OBJECT
public:
    explicit FatherTabWidget(QWidget* parent = nullptr);
    // Stops the pump thread (flag, then wait), deletes the router, the recording index and the data
    // manager.
    ~FatherTabWidget() override;

    // Opens the start page of Basic/Init: 0 home, 1 live view, 2 the pages of the last exit.
    void RestoreStartPage();

    // GUI thread: registers a request (kind 0) and hands the message to the logic layer.
    int PostLogicMsg(Inner_Msg_t* msg) override;
    // No device trees yet: nothing to change.
    void SetChannelImage(int devId, int channel, int image, int ipc, int alarm) override;

signals:
    // Notifications popped by the pump thread, delivered to the GUI thread.
    void sig_OnLogicMsgNotify(Inner_Msg_t msg);

private:
    // The router's GUI callback (router thread): the message goes into the context's GUI queue.
    static int OnLogicGuiMessage(const Inner_Msg_Ex_t* env, void* self);

    // Receivers of the dispatcher. No pages exist yet: the live-view notifications show as the last
    // notice, notices in the notice line, the rest reaches nobody.
    void RealPlayAck(const Inner_Msg_t&, const Inner_Msg_t&) override {}
    void RealPlayNotify(const Inner_Msg_t& msg) override;
    void ConfigureAck(const Inner_Msg_t& request, const Inner_Msg_t& response) override;
    void AddAlarm(const Inner_Msg_t& msg) override;
    void SaveDevice(int devId) override;
    void InsertOperateInfo(const Inner_Msg_t&) override {}
    void InsertAlarmInfo(const Inner_Msg_t&) override {}
    void PtzAck(const Inner_Msg_t&, const Inner_Msg_t&) override {}
    void CfgGetResult(int, int, int, int) override {}
    void CfgSetResult(int, int, int, int) override {}
    void ChangeDevInfoResult(int, const LOGININFO&, const VG_NET_CONFIGURE&) override {}
    void ChangeOverNetDevInfoResult(int, const LOGININFO&, const VG_CONFIG_NET_COMMON&) override {}
    void PlaybackAck(const Inner_Msg_t&, const Inner_Msg_t&) override {}
    void PlaybackNotify(const Inner_Msg_t&) override {}
    void SearchResult(int, int, int) override {}
    void ShowTip(const QString& text) override;
    void SetLiveWndMessage(int, const QString&) override {}
    void SetPlaybackWndMessage(int, const QString&) override {}
    void UpdateDevice(long) override {}
    void SetVoice(int) override {}
    void SetColor(int, int, int, int) override {}

    LogicDispatcher* m_dispatcher = nullptr;
    QLabel* m_page = nullptr;
    QLabel* m_notices = nullptr;
};
