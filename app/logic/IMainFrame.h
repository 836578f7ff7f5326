#pragma once
// The main window as the logic layer's GUI-side handles reach it: the one way a page's request enters
// the logic layer, and the emitters the handles call. The main window sits above this layer, so it
// registers itself here (SetMainFrame) when it is built and unregisters before it dies.
//
// Threads: SetMainFrame on the GUI thread while no handle runs; the handles call PostLogicMsg on the GUI
// thread and the emitters on the message-pump thread (the main window queues them to the GUI thread).
#include <QString>

#include "Inner_Msg_t.h"

class IMainFrame {
public:
    virtual ~IMainFrame() = default;
    // Registers a request (kind 0: gives it its seq) with the application context, then hands the
    // message to the router. 0 when taken.
    virtual int PostLogicMsg(Inner_Msg_t* msg) = 0;
    // The device trees change the icon of a channel or alarm-output item.
    virtual void SetChannelImage(int devId, int channel, int image, int ipc, int alarm) = 0;

    // ---- Emitters of the playback request handle (called on the GUI thread) ----
    // The picture refresh of a window: wndType 0 live, 2 playback, 4 configuration, 5 e-map.
    virtual void EnableRefresWnd(int /*wnd*/, bool /*on*/, int /*wndType*/) {}
    // The playback page enables (or disables) its window tool bar, with or without the sound buttons.
    virtual void SetToolBtnEnable(bool /*enable*/, bool /*audio*/) {}
    // A sliding tip with the text while show is true.
    virtual void showTipMessage(const QString& /*text*/, bool /*show*/, int /*tipType*/) {}
};

// The registered main window, or null.
void SetMainFrame(IMainFrame* frame);
IMainFrame* GetMainFrame();
// Posts through the registered main window; -1 when none is registered.
int PostLogicMsg(Inner_Msg_t* msg);
