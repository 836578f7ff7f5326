#pragma once
// Fixtures of the PTZ panel's, the cruise editor's and the picture dialog's tests (their requests and
// answers go through the fakes of LogicFakes.h): a live window record set up by LiveWindow, the data
// manager's key of a channel and the visible message box. Test thread only.
#include <QApplication>
#include <string>
#include <vector>

#include "CAppContext.h"
#include "CInformation.h"
#include "CPlayWndInfo.h"
#include "Inner_Msg_t.h"
#include "LogicFakes.h"

// Window `window` of `page` plays live video of the device's channel (state 1) or is idle, and is the
// page's active window.
inline void LiveWindow(int page, int window, int devId, int channel, bool live = true, int mouseMode = -1)
{
    CAppContext* ctx = CAppContext::GetInstance();
    {
        const auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* wnd = ctx->GetLiveWndState(page, window);
        wnd->Reset();
        wnd->nState = live ? 1 : 0;
        wnd->nPlayStatus = live ? 1 : 0;
        wnd->lDevID = live ? devId : 0;
        wnd->nChannel = live ? channel : 0;
        wnd->nMouseMode = mouseMode;
    }
    ctx->nActiveWnd[page] = window;
}

// The data manager's key of a channel.
inline std::string PtzKey(int devId, int channel)
{
    return std::to_string(devId) + ":" + std::to_string(channel);
}

// The message box shown without parent, or null when none is visible.
inline CInformation* VisibleNotice()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* info = qobject_cast<CInformation*>(w); info && info->isVisible())
            return info;
    return nullptr;
}
