#pragma once
// The device configuration page (tab type 10). It draws no configuration itself: it hosts the
// remote-configuration library (libSetwright.so, Setwright.h), whose window lies over the page, and
// serves the library's two callbacks: command 0 hands over the device's 44-byte login record, command
// 147 starts or stops a live preview of a channel in a widget the library supplies (the single-window
// record and the live pipeline), and every other command becomes a configuration read (262) or write
// (263) whose answer the callback waits for.
//
// Threads: construction, RefreshDevice, ShowCfgWindow and the callbacks on the GUI thread. The library
// calls the callbacks on the GUI thread; a read or write waits in a nested event loop (the interface
// stays responsive) for at most AnswerWaitMs(), longer than the device call of the logic layer, and
// returns kCfgTimedOut when no answer came. One callback waits at a time: a callback that arrives while
// another waits is refused with kCfgBusy. OnGetCfgResult and OnSetCfgResult may be called on any thread
// (the program delivers the answers of 262 and 263 through ConfigureService's signals, queued on the
// GUI thread); they keep the result of an awaited request under a lock and emit sig_exit(), which ends
// the wait. The request's number is registered before it is posted, so no answer can come too early.
//
// Ownership: the page owns the library's window (a child); the library owns the buffers it hands to the
// callbacks. The preview pane (a video pane the page puts into the library's preview widget) outlives the
// page: the single-window record keeps pointing at it, so the page's destructor takes it out of the
// library's window and keeps it, hidden, to the end of the process.
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "RemoteCfgRules.h"

class QMyLabel;

class CSubRemoteCfg : public QWidget {
    Q_OBJECT
public:
    // Results the callbacks return besides the logic layer's (0 success, -1 refused by the device).
    static constexpr int kCfgTimedOut = -2;  // no answer within the wait
    static constexpr int kCfgBusy = -3;      // another callback waits
    static constexpr int kCfgNotPosted = -4; // no logic layer took the request
    // The longest wait for an answer: the logic layer's device call takes up to 1000 ms per device
    // read, and a record of two device reads (network settings) takes two of them.
    static constexpr int kDefaultAnswerWaitMs = 5000;

    explicit CSubRemoteCfg(QWidget* parent = nullptr);
    ~CSubRemoteCfg() override;

    // Points the page at a device and asks the library to read it again.
    void RefreshDevice(int devId);
    int DeviceId() const { return m_devId; }
    // Shows the page, then places the library's window over it (shown or hidden); the library's answer.
    bool ShowCfgWindow(bool show);

    // The answers to 262 and 263 (any thread).
    void OnGetCfgResult(int seq, int command, void* buffer, int result);
    void OnSetCfgResult(int seq, int command, void* buffer, int result);

    // The callbacks given to the library; user is the page.
    static int GetCfgCallback(int command, int channel, int value, void* buffer, uintptr_t user,
                              int selector);
    static int SetCfgCallback(int command, int channel, void* buffer, uintptr_t user, int selector);
    int OnGetConfig(int command, int channel, int value, void* buffer, int selector);
    int OnSetConfig(int command, int channel, void* buffer, int selector);

    int AnswerWaitMs() const { return m_answerWaitMs; }
    void SetAnswerWaitMs(int ms) { m_answerWaitMs = ms; }

signals:
    // An awaited answer came.
    void sig_exit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnAnswer(int seq, int result);
    // Posts through post (which returns the request number) and waits for the answer.
    template <class PostFn> int Request(PostFn post);
    int WaitForAnswer(int seq);
    int StartPreview(int channel, QWidget* widget);
    void StopPreview();
    // The video pane inside the library's preview widget, made on first use.
    QMyLabel* PaneIn(QWidget* widget);

    int m_devId = 0;
    int m_answerWaitMs = kDefaultAnswerWaitMs;
    bool m_waiting = false; // a callback waits for an answer
    bool m_placed = false;  // the library's window was shown by ShowCfgWindow
    QPointer<QMyLabel> m_pane;
    RemoteCfgRequests m_requests;
};
