/*
 * Carries out the tour executor's window requests on live page 0, and wraps one executor for plan
 * and start/stop commands. The single instance is created by the first GetInstance and freed by
 * DestroyInstance. Window queries read the shared live-window records under the window-state lock.
 */
#include "CProjectCommandHandler.h"

#include "CAppContext.h"
#include "CDataManager.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "Inner_Msg_t.h"
#include "XMLTourRecords.h"

namespace {

CProjectCommandHandler* g_instance = nullptr;

// The record of window n of live page 0; null outside the page's windows.
CPlayWndInfo* LiveWnd(int window)
{
    if (window < 0 || window >= CProjectCommandHandler::kLiveWindows)
        return nullptr;
    // An index outside 0..kLiveWindows-1 yields null, which callers treat as busy or as nothing to
    // do.
    return CAppContext::GetInstance()->GetLiveWndState(0, window);
}

} // namespace

CProjectCommandHandler* CProjectCommandHandler::GetInstance()
{
    if (!g_instance)
        g_instance = new CProjectCommandHandler;
    return g_instance;
}

void CProjectCommandHandler::DestroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

CProjectCommandHandler::CProjectCommandHandler() : m_executor(this, nullptr) {}

CProjectCommandHandler::~CProjectCommandHandler()
{
    m_port.Reset();
    if (m_executor.IsRunning())
        m_executor.Stop();
}

bool CProjectCommandHandler::SetPlan(int planId, int clearWindows)
{
    const XMLPlan* plan = CDataManager::GetInstance()->GetMonitorScheme().FindPlan(planId);
    // An unknown plan id leaves the executor's current plan unchanged and returns false.
    if (!plan)
        return false;
    m_executor.SetPlan(plan, clearWindows != 0);
    return true;
}

bool CProjectCommandHandler::Start()
{
    return m_executor.Start();
}

void CProjectCommandHandler::Stop()
{
    m_executor.Stop();
}

bool CProjectCommandHandler::IsWndBusy(int window)
{
    const auto lock = CAppContext::LockWndStates();
    const CPlayWndInfo* wnd = LiveWnd(window);
    if (!wnd)
        return true;
    // A window is free at state 0, or at state 1 with a tour-kind video; any other state or kind,
    // or an unknown window, counts as busy.
    if (wnd->nState == 0)
        return false;
    return !(wnd->nState == 1 && wnd->nWndKind == WND_KIND_TOUR);
}

int CProjectCommandHandler::ClearWnds(int count)
{
    if (count <= 0)
        return 0;
    CRealPlayHandle* live = CRealPlayHandle::GetInstance();
    // Windows beyond kLiveWindows are skipped, and the view's split is then set to count.
    for (int w = 0; w < count && w < kLiveWindows; ++w)
        live->CloseLiveView(w, WND_KIND_LIVE_USER);
    live->ChangeShowWnd(count);
    return 0;
}

QString CProjectCommandHandler::GetWndChannel(int window)
{
    const auto lock = CAppContext::LockWndStates();
    const CPlayWndInfo* wnd = LiveWnd(window);
    if (!wnd)
        return QString();
    // This uses the executor's device:channel format, so the text compares directly with the
    // channel it opened.
    return QStringLiteral("%1:%2").arg(wnd->lDevID).arg(wnd->nChannel);
}

int CProjectCommandHandler::OpenChannel(const XMLChannel* channel, int window)
{
    if (!channel)
        return -1;
    {
        // The lock is held only for this check and is released before OpenLiveView; a window
        // already showing the same device and channel is not reopened.
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd = LiveWnd(window);
        if (!wnd)
            return -1;
        if (wnd->lDevID == channel->nDevID && wnd->nChannel == channel->nChannelNo)
            return 0;
    }
    // On live page 0 the window code is the window's index.
    CRealPlayHandle::GetInstance()->OpenLiveView(channel->nDevID, channel->nChannelNo, channel->nSubStream,
                                                 window, WND_KIND_TOUR, 1, 0, 0, 0, 0);
    return 0;
}

int CProjectCommandHandler::CloseWndUnless(int device, int channel, int window)
{
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd = LiveWnd(window);
        if (!wnd)
            return 0;
        // The operator's own video of exactly this channel stays.
        if (wnd->nState == 1 && wnd->nWndKind != WND_KIND_TOUR && wnd->lDevID == device &&
            wnd->nChannel == channel)
            return 0;
    }
    CRealPlayHandle::GetInstance()->CloseLiveView(window, WND_KIND_LIVE_USER);
    return 0;
}
