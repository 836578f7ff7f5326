/*
 * Turns a live page's window-state records into a saved view. CaptureLivePage takes the context's
 * window-state lock and hands CaptureView a lookup into the page's records. CaptureView keeps the
 * operator-opened windows among the first split-count ones, and ViewWindowOf writes each kept
 * record as text fields.
 */
#include "ViewCapture.h"

#include "CAppContext.h"
#include "CPlayWndInfo.h"

VIEW_WND_INFO ViewWindowOf(const CPlayWndInfo& wnd)
{
    VIEW_WND_INFO entry;
    entry.WndNo = QString::number(wnd.nWndNo);
    entry.RealPlayType = QString::number(wnd.nStreamType);
    // Cast to unsigned first, so a negative id is written as a large unsigned number rather than
    // with a minus sign.
    entry.DevID = QString::number(static_cast<uint>(wnd.lDevID));
    entry.ChannelNo = QString::number(wnd.nChannel);
    entry.PlayStatus = QString::number(wnd.nPlayStatus);
    entry.ShowType = QStringLiteral("0");
    entry.NerverFocus = QString::number(static_cast<uint>(wnd.bNeverFocus));
    return entry;
}

VIEW_INFO CaptureView(const QString& name, const QString& groupId, int splitCount,
                      const std::function<const CPlayWndInfo*(int window)>& recordOf)
{
    VIEW_INFO view;
    view.Groudid = groupId;
    view.ScreenNumber = QString::number(splitCount);
    view.Name = name;
    for (int i = 0; i < splitCount; ++i) {
        const CPlayWndInfo* wnd = recordOf(i);
        // A null record, or one with any opener kind but the operator's, gives no entry, so a view
        // can hold fewer entries than splitCount.
        if (wnd && wnd->nWndKind == kWndKindOperator)
            view.wnds << ViewWindowOf(*wnd);
    }
    return view;
}

VIEW_INFO CaptureLivePage(int page, int splitCount, const QString& name, const QString& groupId)
{
    CAppContext* ctx = CAppContext::GetInstance();
    // Held until the return, because CaptureView reads the records through the lambda while it
    // runs.
    const auto lock = CAppContext::LockWndStates();
    return CaptureView(name, groupId, splitCount, [&](int window) -> const CPlayWndInfo* {
        return ctx->GetLiveWndState(page, window); // null outside the table
    });
}
