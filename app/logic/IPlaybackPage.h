#pragma once
// The playback page as the playback request handle reaches it: the tool-bar buttons of a playback
// window and the rows of the download list. The page sits above this layer, so it registers itself as
// a port (LogicPort<IPlaybackPage>::Registration) while it exists.
//
// Threads: the handle calls both on the GUI thread.
#include <QString>

#include "LogicPort.h"

class IPlaybackPage {
public:
    virtual ~IPlaybackPage() = default;
    // The tool-bar buttons of playback window 0..8 go back to their idle look; other numbers are ignored.
    virtual void ResetWndBtnStatus(int wnd) = 0;
    // The download list's row of the play number: status 0 waiting, 1 downloading, 4 failed, with the
    // text shown beside it.
    virtual void FlushDownLoadStatus(int playNo, int status, const QString& text) = 0;
};

ZORVIK_LOGIC_PORT(IPlaybackPage);
