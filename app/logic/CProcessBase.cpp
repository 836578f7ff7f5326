/*
 * Runs a module's message loop. Producers append envelopes to the queue with PushMessage, or to
 * the time-ordered m_later map with PushMessageAfter. The module thread runs RunLoop, which calls
 * ProcessOne: it moves every delayed message that is due to the back of the queue, then handles
 * the front one. A router hands every message to Route; other modules dispatch by kind, and the
 * base answers a request itself when OnRequest returns non-zero. Send numbers outgoing requests
 * and keeps them in m_pending, so Dispatch can pair each response with its request.
 */
#include "CProcessBase.h"

#include <QDebug>
#include <algorithm>
#include <chrono>

#include "CMyThread.h"

namespace {
// PushMessage and Stop wake an idle thread at once; the bound only guards against a lost wake-up.
constexpr int kIdleWaitBoundMs = 1000;
} // namespace

CProcessBase::CProcessBase(CProcessBase* router, bool route, int moduleId)
    : m_moduleId(moduleId), m_router(router), m_route(route), m_thread(std::make_unique<CMyThread>())
{
    // RunLoop is static and gets the module back through the `this` passed here.
    m_thread->SetCallback(&CProcessBase::RunLoop, this);
}

CProcessBase::~CProcessBase()
{
    // Waiting without limit ensures the thread no longer touches the queues or maps when they are
    // cleared below.
    Stop(-1);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
        m_later.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending.clear();
    }
    std::lock_guard<std::mutex> lock(m_contextMutex);
    m_contexts.clear();
}

void CProcessBase::Start(int)
{
    if (m_started)
        return;
    m_started = true;
    m_thread->start();
}

bool CProcessBase::Stop(int timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // The flag is set under the queue lock because the waiting thread tests it in its
        // predicate under the same lock. A notify therefore cannot fall between that test and the
        // wait.
        m_stop.store(true, std::memory_order_release);
    }
    m_queueCv.notify_all();
    qDebug("logic module %d stops (wait %d ms)", m_moduleId, timeoutMs);
    // Before Start there is no thread to wait for. The flag stays set, so a thread started later
    // leaves RunLoop at once.
    if (!m_started)
        return true;
    return timeoutMs < 0 ? m_thread->wait() : m_thread->wait(static_cast<unsigned long>(timeoutMs));
}

int CProcessBase::Route(const Inner_Msg_Ex_t&)
{
    return 0;
}

int CProcessBase::OnRequest(const Inner_Msg_Ex_t&)
{
    return 0;
}

int CProcessBase::OnNotify(const Inner_Msg_Ex_t&)
{
    return 0;
}

int CProcessBase::OnResponse(const Inner_Msg_Ex_t&, const Inner_Msg_Ex_t&)
{
    return 0;
}

int CProcessBase::Send(Inner_Msg_Ex_t env, CProcessBase* target)
{
    CProcessBase* to = target ? target : m_router;
    if (!to)
        return -1;
    if (env.msg.kind == MSG_KIND_REQUEST) {
        // The number comes from this module's own counter. Dispatch finds the request by this seq
        // only if the response is queued back to this module.
        env.msg.seq = m_requestCounter.Increment();
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending[env.msg.seq] = env;
    }
    return to->PushMessage(env);
}

int CProcessBase::PushMessage(const Inner_Msg_Ex_t& env)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(env);
    }
    m_queueCv.notify_one();
    return 0;
}

int CProcessBase::PushMessageAfter(const Inner_Msg_Ex_t& env, int delayMs)
{
    // A negative delay is clamped to 0, so the message is moved to the queue on the next
    // ProcessOne.
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(delayMs, 0));
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // The multimap keeps entries sorted by due time, so begin() is the earliest. Entries due
        // at the same time keep the order they were added in.
        m_later.emplace(due, env);
    }
    // The idle thread measures its wait again.
    m_queueCv.notify_one();
    return 0;
}

void CProcessBase::MakeResponse(const Inner_Msg_Ex_t& request, Inner_Msg_Ex_t* response, int result)
{
    // The whole request is copied first, so id, seq, parameters and context survive in the
    // response.
    response->msg = request.msg;
    response->source = request.target;
    response->target = request.source;
    response->msg.kind = MSG_KIND_RESPONSE;
    response->msg.result = result;
}

int CProcessBase::SaveContext(const Inner_Msg_Ex_t& env)
{
    const int key = m_contextCounter.Increment();
    std::lock_guard<std::mutex> lock(m_contextMutex);
    m_contexts[key] = env;
    return key;
}

namespace {
int TakeFrom(std::mutex& mutex, std::map<int, Inner_Msg_Ex_t>& map, int key, Inner_Msg_Ex_t* out)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = map.find(key);
    if (it == map.end())
        return -1;
    if (out)
        *out = it->second;
    map.erase(it);
    return 0;
}
} // namespace

int CProcessBase::TakePending(int seq, Inner_Msg_Ex_t* out)
{
    return TakeFrom(m_pendingMutex, m_pending, seq, out);
}

int CProcessBase::TakeContext(int key, Inner_Msg_Ex_t* out)
{
    return TakeFrom(m_contextMutex, m_contexts, key, out);
}

int CProcessBase::ProcessOne()
{
    Inner_Msg_Ex_t env;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        const auto now = std::chrono::steady_clock::now();
        // Due messages go behind what is already queued, earliest first.
        while (!m_later.empty() && m_later.begin()->first <= now) {
            m_queue.push_back(m_later.begin()->second);
            m_later.erase(m_later.begin());
        }
        if (m_queue.empty())
            return 1;
        env = m_queue.front();
        m_queue.pop_front();
    }
    if (m_route) {
        // The router's result is ignored, and nothing is answered for it.
        Route(env);
        return 0;
    }
    switch (env.msg.kind) {
    case MSG_KIND_REQUEST: {
        const int r = OnRequest(env);
        // Without a router, a non-zero result goes unanswered. The response is pushed to the
        // router directly rather than through Send, so it keeps the request's seq.
        if (r != 0 && m_router) {
            Inner_Msg_Ex_t response = ZeroEnvelope();
            MakeResponse(env, &response, r);
            m_router->PushMessage(response);
        }
        break;
    }
    default:
        Dispatch(env);
        break;
    }
    return 0;
}

void CProcessBase::Dispatch(const Inner_Msg_Ex_t& env)
{
    switch (env.msg.kind) {
    case MSG_KIND_REQUEST:
        OnRequest(env);
        break;
    case MSG_KIND_RESPONSE: {
        Inner_Msg_Ex_t request;
        // A response whose seq is not pending here is dropped.
        if (TakePending(env.msg.seq, &request) == 0)
            OnResponse(env, request);
        break;
    }
    case MSG_KIND_NOTIFY:
        OnNotify(env);
        break;
    default:
        break;
    }
}

int CProcessBase::Answer(const Inner_Msg_Ex_t& request, int result)
{
    Inner_Msg_Ex_t response = ZeroEnvelope();
    MakeResponse(request, &response, result);
    return Send(response);
}

int CProcessBase::NotifyGui(Inner_Msg_t msg)
{
    Inner_Msg_Ex_t env = ZeroEnvelope();
    env.msg = msg;
    env.msg.kind = MSG_KIND_NOTIFY;
    env.source = m_moduleId;
    env.target = LOGIC_MDL_GUI;
    return Send(env);
}

int CProcessBase::RunLoop(void* arg)
{
    auto* self = static_cast<CProcessBase*>(arg);
    while (!self->IsStopping()) {
        if (self->ProcessOne() == 0)
            continue;
        std::unique_lock<std::mutex> lock(self->m_queueMutex);
        // The wait ends at the earlier of the safety bound and the first delayed message's due
        // time.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleWaitBoundMs);
        if (!self->m_later.empty())
            until = std::min(until, self->m_later.begin()->first);
        // Comparing with this size wakes the thread when PushMessageAfter adds an entry that may
        // be due sooner than `until`.
        const size_t waiting = self->m_later.size();
        self->m_queueCv.wait_until(lock, until, [self, waiting] {
            return !self->m_queue.empty() || self->IsStopping() || self->m_later.size() != waiting;
        });
    }
    return 0;
}
