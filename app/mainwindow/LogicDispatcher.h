#pragma once
// The GUI end of the logic messages: the message-pump thread that empties the application context's
// GUI queue, and the dispatcher that matches each answer with its registered request and routes
// answers and notifications by id to the receivers (ILogicReceivers).
//
// Threads: construct, Start and Stop on the GUI thread; Dispatch runs on the pump thread (tests may
// call it from any thread but the GUI one). Receivers of the GUI group are handed to the thread of
// `guiObject` through its event queue (queued), so the pump never touches a widget. No lock of its
// own: the GUI queue and the request register have theirs in CAppContext.
#include <QObject>
#include <atomic>

#include "Inner_Msg_t.h"

class CMyThread;
class ILogicReceivers;

class LogicDispatcher {
public:
    // Neither is owned; both outlive the dispatcher. guiObject lives on the GUI thread.
    LogicDispatcher(ILogicReceivers* receivers, QObject* guiObject);
    // Stops the pump when it still runs.
    ~LogicDispatcher();
    LogicDispatcher(const LogicDispatcher&) = delete;
    LogicDispatcher& operator=(const LogicDispatcher&) = delete;

    // Starts the pump thread once; it pops one message at a time and dispatches it, waiting 10 ms
    // when the queue is empty.
    void Start();
    // Sets the stop flag and waits for the pump thread (at most one wait of 10 ms plus the message in
    // hand).
    void Stop();

    // Routes one message; always 0. A response takes its request out of the register first (a
    // response without one is dropped); ids without a receiver, kinds other than response and
    // notification and out-of-range window numbers are dropped.
    int Dispatch(const Inner_Msg_t& msg);

private:
    static int PumpThreadProc(void* self);
    void RunMessagePump();
    void DispatchResponse(const Inner_Msg_t& request, const Inner_Msg_t& response);
    void DispatchNotify(const Inner_Msg_t& msg);
    // Runs fn on the GUI thread, after the calls handed over before it.
    template <typename Fn> void OnGui(Fn&& fn);

    ILogicReceivers* m_receivers;
    QObject* m_gui;
    CMyThread* m_pump = nullptr;
    std::atomic<bool> m_stop{false};
};
