#pragma once
// STAND-IN until the main window frame lands: a plain main window that starts what the start-up
// relies on (the SDK registry's load, the skin pictures, the router, the recording index, the message
// pump thread) and shows which start page Basic/Init chose; its destructor stops them and destroys
// the data manager last. The real frame replaces these files.
#include <QWidget>
#include <atomic>

#include "IMainFrame.h"
#include "Inner_Msg_t.h"

class CMyThread;
class QLabel;
struct Inner_Msg_Ex_t;

class FatherTabWidget : public QWidget, public IMainFrame {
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
    static int MessagePumpLoop(void* self);
    // Pump thread: 0 when handled, non-zero to pause before the next message.
    int DispatchMessage(const Inner_Msg_t& msg);

    CMyThread* m_pump = nullptr;
    std::atomic<bool> m_stopPump{false};
    QLabel* m_page = nullptr;
    QLabel* m_notices = nullptr;
};
