#include "LogicDispatcher.h"

#include <chrono>

#include "CAppContext.h"
#include "CMyThread.h"
#include "LogicRoutes.h"

namespace {
// The pump's wait when the queue is empty: messages are user-visible, not real time.
constexpr unsigned kPumpIdleMs = 10;
} // namespace

LogicDispatcher::LogicDispatcher(LogicRoutes* routes) : m_routes(routes) {}

LogicDispatcher::~LogicDispatcher()
{
    Stop();
}

void LogicDispatcher::Start()
{
    if (m_pump)
        return;
    m_stop = false;
    m_pump = new CMyThread;
    m_pump->SetCallback(&LogicDispatcher::PumpThreadProc, this);
    m_pump->start();
}

void LogicDispatcher::Stop()
{
    if (!m_pump)
        return;
    m_stop = true;
    m_pump->wait();
    delete m_pump;
    m_pump = nullptr;
}

int LogicDispatcher::PumpThreadProc(void* self)
{
    if (self)
        static_cast<LogicDispatcher*>(self)->RunMessagePump();
    return 0;
}

void LogicDispatcher::RunMessagePump()
{
    CAppContext* ctx = CAppContext::GetInstance();
    while (!m_stop) {
        Inner_Msg_t msg{};
        if (ctx->PopGuiMessage(&msg) == 0) {
            const auto begin = std::chrono::steady_clock::now();
            Dispatch(msg);
            m_busyNs.fetch_add(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begin)
                    .count(),
                std::memory_order_relaxed);
        } else
            CMyThread::MSleep(kPumpIdleMs);
    }
}

int LogicDispatcher::Dispatch(const Inner_Msg_t& msg)
{
    if (msg.kind == MSG_KIND_RESPONSE) {
        Inner_Msg_t request{};
        if (CAppContext::GetInstance()->TakeRequest(msg.seq, &request) != 0)
            return 0; // an answer to nothing registered, or a second answer
        // An id no route takes reaches nobody; the request has left the register all the same.
        m_routes->DeliverAnswer(request, msg);
    } else if (msg.kind == MSG_KIND_NOTIFY) {
        m_routes->DeliverNotice(msg);
    }
    return 0;
}
