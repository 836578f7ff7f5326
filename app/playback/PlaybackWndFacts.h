#pragma once
// What the playback page and its window actions read of a playback window record, copied under the
// record lock so that the page never reads fields the playback handler writes meanwhile.
//
// Threads: any; ReadWnd takes the window-state lock for the copy.
#include "CAppContext.h"
#include "CPlayWndInfo.h"
#include "PlaybackPageRules.h"

struct WndFacts {
    bool exists = false;
    int state = 0;
    int playStatus = 0;
    int playNo = 0;
    int devId = 0;
    int channel = 0;
    bool byTime = false;
    bool soundOn = false;
    bool localRecord = false;
    bool seekPending = false;
    int seekStamp = 0;
    bool hasColors = false;
    int mouseMode = -1;
    int linked = -1; // the linked window's number, -1 without one
    bool linkOwner = false;
    bool busy() const { return exists && state != PlaybackPageRules::kStateIdle; }
    bool playing() const
    {
        return exists &&
               (state == PlaybackPageRules::kStateRemote || state == PlaybackPageRules::kStateLocal);
    }
};

inline WndFacts ReadWnd(const CPlayWndInfo* ws)
{
    WndFacts f;
    if (!ws)
        return f;
    const auto lock = CAppContext::LockWndStates();
    f.exists = true;
    f.state = ws->nState;
    f.playStatus = ws->nPlayStatus;
    f.playNo = ws->nPlayID;
    f.devId = ws->lDevID;
    f.channel = ws->nChannel;
    f.byTime = ws->bByTime != 0;
    f.soundOn = ws->bSoundOn != 0;
    f.localRecord = ws->bLocalRecord != 0;
    f.seekPending = ws->bWaitAnswer != 0;
    f.seekStamp = ws->nSeekTime;
    f.hasColors = ws->TimeBarColors() != nullptr;
    f.mouseMode = ws->nMouseMode;
    f.linked = ws->pLinked ? ws->pLinked->nWndNo : -1;
    f.linkOwner = ws->bLinkOwner != 0;
    return f;
}
