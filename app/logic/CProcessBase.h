#pragma once
// The base of every logic module: a thread that takes the messages of its queue one at a time and
// hands each to the module's handler for its kind, the requests the module sent and still waits for,
// and the contexts it saved while another module works for it.
//
// Threads:
//  - The module's own thread (started by Start) is the only consumer of the queue and runs every
//    handler (Route, OnRequest, OnNotify, OnResponse).
//  - Any thread may produce: PushMessage, Send, SaveContext, TakePending and TakeContext each take
//    their own lock only for the copy in or out; handlers run without them.
//  - Start and Stop are called by the owner (the router's constructor and destructor).
// Locks (leaves, never two at once): m_queueMutex guards m_queue and m_later; m_pendingMutex m_pending;
// m_contextMutex m_contexts.
//
// An idle thread waits on a condition that PushMessage and Stop signal, so it neither spins nor
// polls; the wait is bounded only as a safety net, and ends when the first message of PushMessageAfter
// is due.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "AtomicCounter.h"
#include "LogicMessages.h"

class CMyThread;

class CProcessBase {
public:
    // router: where Send hands messages by default (the router passes itself); route: true only in the
    // router, whose loop hands every message to Route. moduleId is the source of what this module sends.
    CProcessBase(CProcessBase* router, bool route, int moduleId);
    // Stops the thread (without limit) when it still runs, then drops what is queued.
    virtual ~CProcessBase();
    CProcessBase(const CProcessBase&) = delete;
    CProcessBase& operator=(const CProcessBase&) = delete;

    // Starts the thread; priority is accepted for the callers' sake (every module inherits its
    // creator's priority).
    virtual void Start(int priority = 7);
    // Sets the stop flag, wakes the thread and waits for it: timeoutMs < 0 without limit. True when the
    // thread has ended (or never ran). The thread ends after the message in hand.
    virtual bool Stop(int timeoutMs);

    // The handlers, on the module's thread. OnRequest: 0 when the handler answers itself (now or
    // later, with Answer/MakeResponse and Send), any other value to have the base answer at once with it
    // as result. The results of Route, OnNotify and OnResponse are not used.
    virtual int Route(const Inner_Msg_Ex_t& env);
    virtual int OnRequest(const Inner_Msg_Ex_t& env);
    virtual int OnNotify(const Inner_Msg_Ex_t& env);
    virtual int OnResponse(const Inner_Msg_Ex_t& response, const Inner_Msg_Ex_t& request);

    // Hands a copy to target's queue (null: the router's). A request (kind 0) first gets this module's
    // next request number in seq and is kept in the pending requests. 0, or -1 with neither a target
    // nor a router (nothing queued, no number taken). Any thread.
    int Send(Inner_Msg_Ex_t env, CProcessBase* target = nullptr);
    // Appends a copy to this module's queue. Any thread. Returns 0.
    int PushMessage(const Inner_Msg_Ex_t& env);
    // Appends a copy to this module's queue once delayMs have passed; meanwhile the thread serves the
    // rest of its queue (a message waits, the thread does not). What waits when the module stops is
    // dropped with the queue. Any thread. Returns 0.
    int PushMessageAfter(const Inner_Msg_Ex_t& env, int delayMs);
    // The response to a request: its whole message (id, seq, parameters, texts, context kept), kind 1,
    // the result, source and target swapped.
    static void MakeResponse(const Inner_Msg_Ex_t& request, Inner_Msg_Ex_t* response, int result);
    // Keeps a copy under a new key (1 first) and returns the key. Any thread.
    int SaveContext(const Inner_Msg_Ex_t& env);
    // Copy out and remove: 0, or -1 when there is none. Any thread.
    int TakePending(int seq, Inner_Msg_Ex_t* out);
    int TakeContext(int key, Inner_Msg_Ex_t* out);
    // One step of the loop: 1 when the queue was empty, else 0. Module thread (or a test driving a
    // module that was never started).
    int ProcessOne();

    int ModuleId() const { return m_moduleId; }
    bool IsStopping() const { return m_stop.load(std::memory_order_acquire); }

protected:
    // Answers a request with result r (MakeResponse and Send).
    int Answer(const Inner_Msg_Ex_t& request, int result);
    // Sends a notification (kind 2) of this module to the GUI.
    int NotifyGui(Inner_Msg_t msg);
    // The handler by kind, without answering a request: 0 OnRequest, 1 TakePending then OnResponse
    // (a response without a pending request is dropped), 2 OnNotify; other kinds nothing.
    void Dispatch(const Inner_Msg_Ex_t& env);

private:
    static int RunLoop(void* self);

    const int m_moduleId;
    std::atomic<bool> m_stop{false};
    CProcessBase* const m_router;
    const bool m_route;
    std::unique_ptr<CMyThread> m_thread;
    bool m_started = false; // owner's thread only

    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::deque<Inner_Msg_Ex_t> m_queue;
    std::multimap<std::chrono::steady_clock::time_point, Inner_Msg_Ex_t> m_later; // by when each is due

    std::mutex m_pendingMutex;
    std::map<int, Inner_Msg_Ex_t> m_pending;
    AtomicCounter m_requestCounter;

    std::mutex m_contextMutex;
    std::map<int, Inner_Msg_Ex_t> m_contexts;
    AtomicCounter m_contextCounter;
};
