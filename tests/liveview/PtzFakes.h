#pragma once
// What the PTZ panel, the cruise editor and the picture dialog see of the main window, for their
// tests: PtzRecordingFrame keeps every message posted (giving requests their numbers as the main
// window does) and PtzMainWindow carries the two signals they connect to by signature. A live window
// record is set up by LiveWindow. A test that uses this header lists it among its sources,
// so that it is moc'ed. Test thread only.
#include <QApplication>
#include <QObject>
#include <string>
#include <vector>

#include "CAppContext.h"
#include "CInformation.h"
#include "CPlayWndInfo.h"
#include "IMainFrame.h"
#include "Inner_Msg_t.h"
#include "MainWindowLink.h"

class PtzRecordingFrame : public IMainFrame {
public:
    PtzRecordingFrame() { SetMainFrame(this); }
    ~PtzRecordingFrame() override { SetMainFrame(nullptr); }

    int PostLogicMsg(Inner_Msg_t* msg) override
    {
        if (msg->kind == 0)
            msg->seq = ++m_seq;
        posted.push_back(*msg);
        return 0;
    }
    void SetChannelImage(int, int, int, int, int) override {}

    std::vector<Inner_Msg_t> Posted(int id) const
    {
        std::vector<Inner_Msg_t> out;
        for (const Inner_Msg_t& m : posted)
            if (m.id == id)
                out.push_back(m);
        return out;
    }

    std::vector<Inner_Msg_t> posted;

private:
    int m_seq = 0;
};

class PtzMainWindow : public QObject {
    Q_OBJECT
public:
    PtzMainWindow() { SetMainWindowObject(this); }
    ~PtzMainWindow() override { SetMainWindowObject(nullptr); }

    // The answer to a request as the dispatcher hands it on: the request as posted, the result.
    void Answer(const Inner_Msg_t& request, int result)
    {
        Inner_Msg_t response = request;
        response.kind = 1;
        response.result = result;
        emit sig_ptzOnLogicMsgAck(request, response);
    }

signals:
    void sig_ptzOnLogicMsgAck(Inner_Msg_t request, Inner_Msg_t& response);
    void sig_setColor(int brightness, int contrast, int saturation, int hue);
};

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
