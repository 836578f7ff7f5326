#pragma once
// The panes of a live page as the operator sees them: playing by the page's window records, and
// showing video that changes on the screen. Header-only; include it only from tests that link the
// live page (CAppContext). GUI thread.
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include "CAppContext.h"
#include "CPlayWndInfo.h"
#include "ScreenPixels.h"

// The pane's window record says it plays.
inline bool LivePanePlaying(int page, int pane)
{
    const auto lock = CAppContext::LockWndStates();
    const CPlayWndInfo* w = CAppContext::GetInstance()->GetLiveWndState(page, pane);
    return w && w->nState == 1 && w->nPlayStatus == 1;
}

// The screen shows video that changes on the pane's surface: many colours, and a picture 700 ms later
// differs from the first.
inline bool ShowsChangingVideo(const QWidget* surface)
{
    const QImage first = GrabScreenOf(surface);
    QTest::qWait(700);
    const QImage second = GrabScreenOf(surface);
    return DistinctColours(second, QRect(), 2) > 40 && ChangedShare(first, second) > 0.02;
}

// Waits (at most ms) until the pane plays and its surface shows changing video.
inline bool WaitLiveVideo(int page, int pane, const QWidget* surface, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (LivePanePlaying(page, pane) && ShowsChangingVideo(surface))
            return true;
        QTest::qWait(200);
    }
    return false;
}
