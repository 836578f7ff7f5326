#pragma once
// The GUI end of the logic messages: the message-pump thread that empties the application context's
// GUI queue, and the dispatcher that matches each answer with its registered request and hands answers
// and notifications to the routes of the logic layer's services and pages (LogicRoutes), each route
// taking the ids of its range.
//
// Threads: construct, Start and Stop on the GUI thread; Dispatch runs on the pump thread (tests may
// call it from any thread but the GUI one). The routes' handlers run on the pump thread and never
// touch a widget (their services' signals reach the GUI receivers queued). No lock of its own: the GUI
// queue and the request register have theirs in CAppContext, the route table its own.
#include <atomic>
#include <cstdint>

#include "Inner_Msg_t.h"

class CMyThread;
class LogicRoutes;

class LogicDispatcher {
public:
    // routes is not owned and outlives the dispatcher.
    explicit LogicDispatcher(LogicRoutes* routes);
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
    // response without one is dropped); kinds other than response and notification and ids no route
    // takes are dropped.
    int Dispatch(const Inner_Msg_t& msg);

    // Wall nanoseconds the pump thread has spent dispatching since Start: its busy share over a span
    // is the growth of this over the span's length (the benchmarks report it). Any thread.
    int64_t BusyNanoseconds() const { return m_busyNs.load(std::memory_order_relaxed); }

private:
    static int PumpThreadProc(void* self);
    void RunMessagePump();

    LogicRoutes* m_routes;
    CMyThread* m_pump = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_busyNs{0};
};
