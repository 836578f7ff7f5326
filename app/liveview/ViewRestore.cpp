/*
 * Reads a saved view's window entries back into a live page's window-state records.
 * WindowsToReopen parses and filters the entries without touching shared state. PrepareViewWindows
 * writes the entries whose device the data manager knows and starts the reconnect timers once.
 * RestoreViewWindows joins the two with the user's Preview rights and tells the operator about
 * refused channels.
 */
#include "ViewRestore.h"

#include <cstdint>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "ChannelRights.h"
#include "LiveService.h"
#include "TextKey.h"
#include "UserRights.h"
#include "ViewCapture.h"

namespace {

// The window code used by the live service's message and title calls: page 2, window 5 gives 2005.
constexpr int kWindowCodeStep = 1000; // window code = page x 1000 + window
constexpr int kStreamMain = 1;
constexpr int kStreamSub = 2;
constexpr int kLiveState = 1;
constexpr int kPlaying = 1;
constexpr int kLiveWindowType = 0;
// clang-format off
constexpr const char* kNoRightText = TEXT_KEY("LiveView.You have no right to preview some channels of this view: their windows stay closed.");
// clang-format on

bool ReadInt(const QString& text, int* out)
{
    bool ok = false;
    // Decimal only; *out keeps its old value when the text is not a number, so the caller's
    // default survives a failed read.
    const int value = text.toInt(&ok, 10);
    if (ok)
        *out = value;
    return ok;
}

} // namespace

int ViewSplitCount(const VIEW_INFO& view)
{
    int count = 0;
    // "0", a negative number or non-numeric text all give 0.
    return ReadInt(view.ScreenNumber, &count) && count > 0 ? count : 0;
}

std::vector<ViewWindowToOpen>
WindowsToReopen(const VIEW_INFO& view, const std::function<bool(const QString& key)>& hasRight, int* refused)
{
    std::vector<ViewWindowToOpen> out;
    // Reset before any entry is looked at, so the counter covers only this view.
    if (refused)
        *refused = 0;
    for (const VIEW_WND_INFO& entry : view.wnds) {
        if (entry.PlayStatus.isEmpty() || entry.WndNo.isEmpty() || entry.DevID.isEmpty() ||
            entry.ChannelNo.isEmpty() || entry.RealPlayType.isEmpty())
            continue;
        int playStatus = 0;
        // Windows with any status but 1 are dropped silently and are not counted as refused.
        if (!ReadInt(entry.PlayStatus, &playStatus) || playStatus != kPlaying)
            continue;
        ViewWindowToOpen w;
        // Device ids are stored as unsigned text; the program's ids are positive ints.
        bool devOk = false;
        const qlonglong devId = entry.DevID.toLongLong(&devOk, 10);
        // For example, "4294967295" reads as a 64-bit number but is above INT32_MAX, so the entry
        // is skipped.
        if (!devOk || devId < 0 || devId > INT32_MAX)
            continue;
        w.devId = static_cast<int>(devId);
        if (!ReadInt(entry.WndNo, &w.window) || !ReadInt(entry.ChannelNo, &w.channel) ||
            !ReadInt(entry.RealPlayType, &w.streamType))
            continue;
        // Only the page's 75 windows have records; a damaged number names none of them.
        if (w.window < 0 || w.window >= CAppContext::kLiveWindows || w.channel < 0)
            continue;
        if (w.streamType != kStreamMain && w.streamType != kStreamSub)
            continue;
        // The right is checked last, so refused counts only entries that were otherwise valid and
        // would have been reopened.
        if (!hasRight(ChannelRights::Key(w.devId, w.channel))) {
            if (refused)
                ++*refused;
            continue;
        }
        if (!entry.NerverFocus.isEmpty()) {
            bool ok = false;
            const uint option = entry.NerverFocus.toUInt(&ok, 10);
            // An unreadable option falls back to 0, as an absent one does; the entry itself is
            // kept.
            w.openOption = ok ? static_cast<int>(option) : 0;
        }
        out.push_back(w);
    }
    return out;
}

int PrepareViewWindows(int page, const std::vector<ViewWindowToOpen>& windows)
{
    CAppContext* ctx = CAppContext::GetInstance();
    CDataManager* mgr = CDataManager::GetInstance();
    LiveService* frame = LiveService::Instance();
    int prepared = 0;
    for (const ViewWindowToOpen& w : windows) {
        DEVICE_INFO* device = mgr->GetDevice(w.devId);
        if (!device)
            continue;
        // The device is looked up only to confirm that the data manager knows it; its reference is
        // given back at once, before the window-state lock is taken.
        device->Release();
        // Checked before any message or title is set, so a window without a record is skipped
        // untouched.
        if (!ctx->GetLiveWndState(page, w.window))
            continue;
        if (frame)
            frame->SetWndMessage(page * kWindowCodeStep + w.window, kLiveWindowType,
                                 Translate("LiveView.Connecting device now"));
        const QString title = mgr->GetChannelDisplayName(w.devId, w.channel);
        CRealPlayHandle::GetInstance()->NotifyDeviceAdded(w.devId);
        if (frame)
            frame->SetWndTitle(page * kWindowCodeStep + w.window, kLiveWindowType, title);
        {
            const auto lock = CAppContext::LockWndStates();
            CPlayWndInfo* wnd = ctx->GetLiveWndState(page, w.window);
            wnd->lDevID = w.devId;
            wnd->nChannel = w.channel;
            wnd->nWndKind = kWndKindOperator;
            wnd->nStreamType = w.streamType;
            wnd->nState = kLiveState;
            wnd->nPlayStatus = kPlaying;
            // bReopen asks the reconnect timer to open this window once the device is logged in;
            // nothing here starts playback.
            wnd->bReopen = 1;
            wnd->bNeverFocus = w.openOption;
        }
        ++prepared;
    }
    // Started once for the whole view, not once per window, and only when something was written.
    if (prepared > 0 && frame)
        frame->startReconnectTimer();
    return prepared;
}

int RestoreViewWindows(int page, const VIEW_INFO& view)
{
    int refused = 0;
    const auto windows = WindowsToReopen(
        view, [](const QString& key) { return UserRights::HasPreviewRight(key); }, &refused);
    // The tip goes out before the windows are prepared, once per view however many entries were
    // refused.
    if (refused > 0)
        LiveService::Instance()->showTipMessage(QString::fromUtf8(kNoRightText), true, 0);
    return PrepareViewWindows(page, windows);
}
