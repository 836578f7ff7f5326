// The answer side of CRealPlayHandle: answers to its requests and the live and login notifications,
// on the message-pump thread. Nothing here touches a widget: pages, trees and dialogs hear of it
// through the live service's emitters, IAlarmVideoWindow and IEmapAlarmView, which queue to the GUI thread.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "AlarmLinkItem.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CDevTalkMdl.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CRealPlayMdl.h"
#include "CRecordIndex.h"
#include "IAlarmVideoWindow.h"
#include "IEmapAlarmView.h"
#include "LeftoverRecordings.h"
#include "LiveRules.h"
#include "LiveService.h"
#include "LogicMessages.h"
#include "LogicRoutes.h"
#include "ResultTexts.h"
#include "TextKey.h"
#include "UserRights.h"
#include "UtilityFunctions.h"

namespace {
constexpr int kLoginStateLoggedIn = 2;
constexpr int kOpenTwice = -14;
constexpr int kLogoutConnectionLost = 16; // reason of 206: the connection was lost
constexpr int kLogOperation = 10;         // param[1] of notification 5: the operation log
constexpr int kButtonLocalRecord = 1;     // Btn_type_EX of the local-recording button
constexpr int kRecordTypeManual = 4;

enum RecordStopReason { kStopRequested = 0, kStopSplit = 1, kStopDiskFull = 2, kStopDeviceGone = 3 };

// A text field of a message: it may lack its terminating zero.
template <size_t N> QString FieldText(const char (&field)[N])
{
    return QString::fromUtf8(field, static_cast<qsizetype>(qstrnlen(field, N)));
}

int Param(const Inner_Msg_t& msg, int index)
{
    return static_cast<int>(msg.param[index]);
}

// Every idle live window is drawn empty again.
void ResetIdleLiveWindows(LiveService* frame)
{
    const auto lock = CAppContext::LockWndStates();
    ForEachLiveWnd([&](CPlayWndInfo* wnd) {
        if (wnd->nState == 0)
            frame->resetWnd(LiveWndCode(*wnd), kWndTypeLive);
    });
}

bool IsChannelOpen(int devId, int channel)
{
    CHANNEL_STATE state;
    return CDataManager::GetInstance()->GetChannelState(CRealPlayMdl::SessionKey(devId, channel), &state) &&
           state.bOpen != 0;
}
} // namespace

// ---- Dispatch ---------------------------------------------------------------------------------------------

int CRealPlayHandle::OnLogicMsgAck(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    switch (request.id) {
    case MSG_RP_CLOSE_VIEW:
        OnCloseViewAnswer(request);
        break;
    case MSG_RP_STOP_CHANNEL:
        OnStopChannelAnswer(request);
        break;
    case MSG_RP_CLOSE_DEVICE:
        OnCloseDeviceAnswer(request, answer);
        break;
    case MSG_RP_SWAP_WINDOWS:
        OnSwapWindowsAnswer(answer);
        break;
    case MSG_RP_START_RECORD:
    case MSG_RP_STOP_RECORD:
        OnRecordAnswer(request, answer);
        break;
    case MSG_RP_SWITCH_STREAM:
        OnSwitchStreamAnswer(request, answer);
        break;
    case MSG_LOGIN_DEVICE:
        OnLoginAnswer(request, answer);
        break;
    case MSG_CFG_RELOGIN:
        ReopenDeferredView(request);
        break;
    case MSG_TALK_START:
        if (answer.result != 0) {
            CAppContext::GetInstance()->lTalkDevID = 0;
            // The operator reads why nothing talks (no microphone, another talk, the device).
            if (LiveService* frame = LiveService::Instance())
                frame->showTipMessage(QString::fromUtf8(TalkNotStartedKey(answer.result)), true, 0);
        }
        break;
    default:
        break; // 353 and the rest
    }
    return 0;
}

int CRealPlayHandle::OnLogicMsgNotify(const Inner_Msg_t& msg)
{
    switch (msg.id) {
    case MSG_GUI_LOGIN_STATE:
        OnLoginState(msg);
        break;
    case MSG_GUI_OPEN_RESULT:
        OnOpenResult(msg);
        break;
    case MSG_GUI_ALARM_LINK:
        return OnAlarmLink(msg);
    case MSG_GUI_STREAM_STATUS:
        OnStreamStatus(msg);
        break;
    case MSG_GUI_DATA_STALL:
        OnDataStall(msg, true);
        break;
    case MSG_GUI_DATA_RESUME:
        OnDataStall(msg, false);
        break;
    case MSG_GUI_RECORD_STOPPED:
        OnRecordState(msg);
        break;
    case MSG_GUI_DISK_LOW:
        OnDiskLow();
        break;
    case MSG_GUI_FILE_WRITTEN:
        OnFileWritten(msg);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Shared pieces -------------------------------------------------------------------------------------

void CRealPlayHandle::ShowChannelClosed(int devId, int channel)
{
    LiveService* frame = LiveService::Instance();
    const DeviceFacts device = ReadDeviceFacts(devId);
    if (!frame || !device.exists)
        return;
    const TreeIcon icon = ClosedChannelIcon(device.ipc());
    frame->SetChannelImage(devId, channel, icon.image, icon.ipc, false);
}

void CRealPlayHandle::ShowChannelOpened(int devId, int channel, bool ipc)
{
    if (LiveService* frame = LiveService::Instance()) {
        const TreeIcon icon = OpenedChannelIcon(ipc);
        frame->SetChannelImage(devId, channel, icon.image, icon.ipc, false);
    }
}

void CRealPlayHandle::EndChannelWindows(int devId, int channel, const QString& text)
{
    LiveService* frame = LiveService::Instance();
    const auto lock = CAppContext::LockWndStates();
    ForEachLiveWnd([&](CPlayWndInfo* wnd) {
        if (!ShowsChannel(wnd, devId, channel))
            return;
        const int code = LiveWndCode(*wnd);
        wnd->Reset();
        if (frame) {
            frame->resetWnd(code, kWndTypeLive);
            frame->freshRtMonitor(code);
            frame->SetWndMessage(code, kWndTypeLive, text);
        }
    });
    // freshRtMonitor names live windows only: an alarm window's number would refresh live window n.
    ForEachAlarmWnd([&](CPlayWndInfo* wnd) {
        if (!ShowsChannel(wnd, devId, channel))
            return;
        wnd->Reset();
        if (frame) {
            frame->resetWnd(wnd->nWndNo, kWndTypeAlarm);
            frame->SetWndMessage(wnd->nWndNo, kWndTypeAlarm, text);
        }
    });
}

// ---- Answers ---------------------------------------------------------------------------------------------

void CRealPlayHandle::OnCloseViewAnswer(const Inner_Msg_t& request)
{
    const int devId = Param(request, 6), channel = Param(request, 0);
    const int code = Param(request, 1), kind = Param(request, 3);
    const bool refused = request.param[CloseViewRequest::kNoticeParam] == CloseViewRequest::kNoPreviewRight;
    const bool known = ReadDeviceFacts(devId).exists;
    if (known && !IsChannelOpen(devId, channel))
        ShowChannelClosed(devId, channel);
    LiveService* frame = LiveService::Instance();
    if (!frame)
        return;
    const auto lock = CAppContext::LockWndStates();
    const CPlayWndInfo* wnd = LiveWndState(code, kind);
    if (!wnd || (!IsLiveKind(kind) && kind != WND_KIND_ALARM))
        return;
    // A refusal is said in any case: the window it closed may have shown nothing. The close of a
    // window whose record was already emptied (a tour's task ending, its tour stopping) takes what
    // the window said before (a refusal, a failed open) along, unless something opened in it meanwhile.
    if (!known && !refused) {
        if (wnd->nState == 0)
            frame->resetWnd(code, kind == WND_KIND_ALARM ? kWndTypeAlarm : kWndTypeLive);
        return;
    }
    const int wndType = kind == WND_KIND_ALARM ? kWndTypeAlarm : kWndTypeLive;
    frame->resetWnd(code, wndType);
    // A refused channel's window says so once it is empty, unless something opened in it meanwhile.
    if (refused && wnd->nState == 0)
        frame->SetWndMessage(code, wndType, Translate(UserRights::NoPreviewRightKey()));
}

void CRealPlayHandle::OnStopChannelAnswer(const Inner_Msg_t& request)
{
    const int devId = Param(request, 6), channel = Param(request, 0);
    if (!ReadDeviceFacts(devId).exists || IsChannelOpen(devId, channel))
        return;
    ShowChannelClosed(devId, channel);
    if (LiveService* frame = LiveService::Instance())
        ResetIdleLiveWindows(frame);
}

void CRealPlayHandle::OnCloseDeviceAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    LiveService* frame = LiveService::Instance();
    if (answer.result == 0 && frame)
        ResetIdleLiveWindows(frame);
    // The logout follows whatever the close found: a device whose streams were gone already (a
    // window waiting to reconnect) must not stay logged in.
    if (request.param[0] != 0)
        PostLogout(Param(request, 6), Param(request, 7), Param(request, 1));
}

void CRealPlayHandle::OnSwapWindowsAnswer(Inner_Msg_t answer)
{
    const int x = Param(answer, 6), y = Param(answer, 7);
    LiveService* frame = LiveService::Instance();
    const auto lock = CAppContext::LockWndStates();
    CPlayWndInfo* a = LiveWndState(y, WND_KIND_LIVE_USER);
    CPlayWndInfo* b = LiveWndState(x, WND_KIND_LIVE_USER);
    if (!a || !b)
        return;
    if (frame) {
        // Each window shows what the other one showed.
        if (a->nPlayStatus == 0)
            frame->resetWnd(x, kWndTypeLive);
        else
            frame->EnableRefresWnd(x, false, kWndTypeLive);
        if (b->nPlayStatus == 0)
            frame->resetWnd(y, kWndTypeLive);
        else
            frame->EnableRefresWnd(y, false, kWndTypeLive);
    }
    CPlayWndInfo swap(-1);
    swap.CopyFrom(*a);
    a->CopyFrom(*b);
    b->CopyFrom(swap);
    if (frame) {
        frame->setActiceWnd(LiveWndCode(*a));
        frame->SetWndTitle(LiveWndCode(*b), kWndTypeLive, b->strTitle);
        frame->SetWndTitle(LiveWndCode(*a), kWndTypeLive, a->strTitle);
    }
}

void CRealPlayHandle::OnRecordAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    const int devId = Param(request, 6), channel = Param(request, 0), code = request.context;
    const bool recording =
        CDataManager::GetInstance()->GetChannelRecording(CRealPlayMdl::SessionKey(devId, channel)) != 0;
    const DeviceFacts device = ReadDeviceFacts(devId);
    LiveService* frame = LiveService::Instance();
    const auto lock = CAppContext::LockWndStates();
    CPlayWndInfo* wnd = LiveWndState(code, WND_KIND_LIVE_USER);
    int image = 0;
    if (wnd) {
        wnd->bLocalRecord = recording ? 1 : 0;
        image = RecordImage(wnd->nState == 1, recording);
    }
    if (!frame)
        return;
    // The button shows what the module did, also when a start (a click, or a reconnect's restart) failed.
    if (wnd)
        frame->SetWndBtnState(code, kButtonLocalRecord, recording ? 1 : 0);
    if (device.exists && device.ipc())
        frame->SetDevImage(devId, image, true);
    else if (device.exists && wnd)
        frame->SetChannelImage(devId, wnd->nChannel, image, false, false);
    frame->freshRtMonitor(code);
    // A start refused because no file could be made (a folder not writable): the operator reads why.
    if (request.id == MSG_RP_START_RECORD && answer.result != 0 && answer.param[8] != 0)
        frame->showTipMessage(RecordingNotMadeText(int(answer.param[8])), true, 0);
}

void CRealPlayHandle::OnSwitchStreamAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    const int devId = Param(request, 6), channel = Param(request, 0);
    if (answer.result != 0) {
        // The answer's param[1] is the window code: the open-result text is looked up by the result.
        Inner_Msg_t failed = answer;
        failed.param[1] = answer.result;
        EndChannelWindows(devId, channel, GetOpenChannelResultText(failed));
        ShowChannelClosed(devId, channel);
        return;
    }
    CHANNEL_STATE state;
    const bool known =
        CDataManager::GetInstance()->GetChannelState(CRealPlayMdl::SessionKey(devId, channel), &state);
    const auto lock = CAppContext::LockWndStates();
    CPlayWndInfo* wnd = LiveWndState(Param(request, 1), WND_KIND_LIVE_USER);
    if (wnd && known)
        wnd->nStreamType = state.nStreamType;
}

void CRealPlayHandle::OnLoginAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    const int key = request.context;
    const int devId = Param(request, 6);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const DeviceFacts device = ReadDeviceFacts(devId);
    if (device.exists) {
        const QString deviceText =
            Translate(TEXT_KEY("Oper.Device")) + QStringLiteral("[%1]").arg(device.shownName);
        const QString success = deviceText + Translate(TEXT_KEY("Tip.Login success"));
        QString logText = success;
        bool log = true;
        if (answer.result == 0) {
            if (LiveService* frame = LiveService::Instance()) {
                const int extra = device.fac == 3 ? device.alarmOutputs : 0;
                frame->CreateDevChannelItem(
                    device.treeItem, devId,
                    ChannelItemCount(device.totalChannels, device.digitalChannels, device.ipChannels), extra,
                    device.ipc());
                frame->SetDevImage(devId, 0, device.ipc());
                frame->LoginDevice(devId);
            }
        } else if (device.loginHandle == 0) {
            logText = deviceText + Translate(TEXT_KEY("Tip.Login error"));
            log = request.param[0] != 1; // a login for the tour writes no error
        }
        if (log) {
            // The main window's dispatcher writes notification 5 into the operation log.
            Inner_Msg_t entry = ZeroMsg();
            entry.id = MSG_GUI_LOG;
            entry.kind = MSG_KIND_NOTIFY;
            entry.param[1] = kLogOperation;
            entry.param[6] = devId;
            entry.param[7] = static_cast<intptr_t>(now);
            CopyToCharBuffer(logText, entry.text1, sizeof entry.text1);
            CAppContext::GetInstance()->PostGuiMessage(entry);
        }
    }

    Inner_Msg_t open;
    if (TakeDeferredMessage(key, &open) != 0)
        return;
    // The entry is gone from here on: a failed login drops the open that waited for it.
    const int kind = Param(open, 2);
    if ((answer.result != 0 && answer.result != 1) || open.id != MSG_RP_OPEN_VIEW)
        return;
    if (kind == WND_KIND_LIVE_USER || kind == WND_KIND_TOUR)
        OpenLiveView(Param(open, 6), Param(open, 0), Param(open, 1), Param(open, 8), kind, 0, 0, 0, 0,
                     Param(open, 9));
    else if (kind == WND_KIND_ALARM)
        OpenDeferredAlarmPane(open);
}

void CRealPlayHandle::OpenDeferredAlarmPane(Inner_Msg_t open)
{
    // The alarm pop-up kept this open (its stay time in param[9]) while the device logged in. The pane
    // may have been given to another alarm meanwhile: then the later alarm keeps it.
    const auto lock = CAppContext::LockWndStates();
    CPlayWndInfo* wnd = CAppContext::GetInstance()->GetAlarmWndState(Param(open, 8));
    if (!wnd || wnd->nState != 0 || reinterpret_cast<intptr_t>(wnd->pWnd) != open.param[4])
        return;
    wnd->lDevID = Param(open, 6);
    wnd->nChannel = Param(open, 0);
    wnd->nStreamType = Param(open, 1);
    wnd->nState = 1;
    wnd->nPlayStatus = 1;
    wnd->nWndKind = WND_KIND_ALARM;
    wnd->nAlarmStay = Param(open, 9);
    open.param[9] = 0;
    // A snapshot follows the open: room on the picture drive first, as for a device already logged in.
    if (CRecordIndex* index = Index(); open.param[7] != 0 && index)
        index->RequestRecycle(true, false);
    Post(&open);
}

void CRealPlayHandle::ReopenDeferredView(const Inner_Msg_t& request)
{
    Inner_Msg_t open;
    if (TakeDeferredMessage(request.context, &open) != 0)
        return;
    OpenLiveView(Param(open, 6), Param(open, 0), Param(open, 1), Param(open, 8), Param(open, 2));
}

// ---- Notifications ----------------------------------------------------------------------------------------

void CRealPlayHandle::OnLoginState(const Inner_Msg_t& msg)
{
    const int devId = Param(msg, 6);
    LiveService* frame = LiveService::Instance();
    if (CDataManager::GetInstance()->GetDeviceLoginState(devId) == kLoginStateLoggedIn) {
        if (frame)
            frame->LoginDevice(devId);
    } else if (const DeviceFacts device = ReadDeviceFacts(devId); device.exists) {
        const int lostHandle = Param(msg, 7);
        if (lostHandle != 0) {
            PostLogout(devId, lostHandle, kLogoutConnectionLost);
            NotifyDeviceDisconnected(devId);
            // The live-view page retries the windows the user opened; the flag keeps their records
            // through the failed attempts.
            bool marked = false;
            {
                const auto lock = CAppContext::LockWndStates();
                ForEachLiveWnd([&](CPlayWndInfo* wnd) {
                    if (wnd->nState == 0 || wnd->lDevID != devId || wnd->nWndKind != WND_KIND_LIVE_USER)
                        return;
                    if (frame)
                        frame->EnableRefresWnd(LiveWndCode(*wnd), true, kWndTypeLive);
                    wnd->bReopen = 1;
                    marked = true;
                });
            }
            if (marked && frame)
                frame->startReconnectTimer();
        }
        if (IEmapAlarmView* emap = LogicPort<IEmapAlarmView>::Get())
            emap->ClearDeviceAlarm(devId, device.alarmInputs);
        if (frame)
            frame->LogoutDevice(devId, device.orgId, true);
    }
    if (frame)
        frame->OnLogicMsgNotify(msg);
}

void CRealPlayHandle::OnOpenResult(const Inner_Msg_t& msg)
{
    const int devId = Param(msg, 6), channel = Param(msg, 0), result = Param(msg, 1);
    const int code = Param(msg, 3), kind = Param(msg, 7);
    const int wndType = WndTypeOfKind(kind);
    LiveService* frame = LiveService::Instance();
    CDataManager* mgr = CDataManager::GetInstance();
    const std::string key = CRealPlayMdl::SessionKey(devId, channel);
    // Device facts and title before the window-state lock (the device lock comes first).
    const DeviceFacts device = result == 0 ? ReadDeviceFacts(devId) : DeviceFacts();
    const QString title = device.exists ? mgr->GetChannelDisplayName(devId, channel) : QString();

    const auto lock = CAppContext::LockWndStates();
    CPlayWndInfo* wnd = LiveWndState(code, kind);
    mgr->ModifyChannelState(key, false, [](CHANNEL_STATE& state) {
        state.bOpenGate = 1;
        return true;
    });
    if (wnd && !wnd->IsChannel(devId, channel)) {
        // The window was given another channel meanwhile: the stream opened for it goes again.
        if (result == 0) {
            Inner_Msg_t close = ZeroMsg();
            close.id = MSG_RP_CLOSE_VIEW;
            close.kind = MSG_KIND_REQUEST;
            close.param[0] = channel;
            close.param[1] = code;
            close.param[3] = kind;
            close.param[4] = reinterpret_cast<intptr_t>(wnd->pWnd);
            close.param[6] = devId;
            Post(&close);
        }
        return;
    }
    if (result != 0) {
        if (wnd) {
            if (result != kOpenTwice) {
                if (!wnd->bReopen)
                    wnd->Reset();
            } else if (!IsLiveKind(kind) && kind != WND_KIND_ALARM) {
                wnd->Reset();
            } else {
                // The kind shows the channel already: this window is emptied only when another
                // window of its table shows the same stream.
                bool shownElsewhere = false;
                const auto check = [&](CPlayWndInfo* other) {
                    shownElsewhere = shownElsewhere || (other != wnd && other->IsSameStream(*wnd));
                };
                if (kind == WND_KIND_ALARM)
                    ForEachAlarmWnd(check);
                else
                    ForEachLiveWnd(check);
                if (shownElsewhere)
                    wnd->Reset();
            }
        }
        if (frame)
            frame->SetWndMessage(code, wndType, GetResultText(msg));
        return;
    }
    if (!wnd)
        return;
    if (device.exists)
        ShowChannelOpened(devId, channel, device.ipc());
    wnd->bReopen = 0;
    CAppContext* ctx = CAppContext::GetInstance();
    if (IsLiveKind(kind) && frame && wnd->nPage >= 0 && wnd->nPage < CAppContext::kLivePages &&
        ctx->nActiveWnd[wnd->nPage].load() == wnd->nWndNo)
        frame->RefreshWndBtnStatus(code);
    if (kind == WND_KIND_ALARM)
        wnd->nAlarmStart = static_cast<int>(QDateTime::currentSecsSinceEpoch());
    if (device.exists) {
        wnd->strTitle = title;
        if (frame) {
            frame->SetWndTitle(code, wndType, title);
            frame->EnableRefresWnd(code, false, wndType);
        }
    }
}

int CRealPlayHandle::OnAlarmLink(const Inner_Msg_t& msg)
{
    CAppContext* ctx = CAppContext::GetInstance();
    AlarmLinkTask task;
    if (ctx->TakeAlarmLinkTask(Param(msg, 0), &task) != 0)
        return -1;
    // The item copy is ours from here and goes on every path.
    const std::unique_ptr<AlarmLinkItem> item(task.pItem);
    const int state = Param(msg, 2);
    IAlarmVideoWindow* video = LogicPort<IAlarmVideoWindow>::Get();
    if (!video || !item || item->nOpen != 1)
        return 0;
    // What the user may not preview is not announced to it: no pop-up, sound, e-map or blink.
    if (!UserRights::MayHearOfAlarm(task.lDevID, task.nChannel, task.nAlarmType))
        return 0;
    LiveService* frame = LiveService::Instance();
    if (ctx->bPopDialog.load() && state == 1 && !item->IsLinkListEmpty() && frame)
        frame->showAlarmVideoDlg();
    if (state == 1)
        video->ShowAlarmVideo(task);
    IEmapAlarmView* emap = LogicPort<IEmapAlarmView>::Get();
    if (emap && item->nEmap != 0) {
        if (ctx->bPopEmap.load() && state == 1 && frame)
            frame->ShowEmap();
        emap->emapAlarm(task.lDevID, task.nChannel, task.nAlarmType != 0 ? 1 : 0, state);
    }
    return 0;
}

void CRealPlayHandle::OnStreamStatus(const Inner_Msg_t& msg)
{
    const int devId = Param(msg, 6), channel = Param(msg, 7);
    EndChannelWindows(devId, channel, GetResultText(msg));
    ShowChannelClosed(devId, channel);
}

void CRealPlayHandle::OnDataStall(const Inner_Msg_t& msg, bool stalled)
{
    const int devId = Param(msg, 6), channel = Param(msg, 7);
    LiveService* frame = LiveService::Instance();
    if (!frame)
        return;
    CAppContext* ctx = CAppContext::GetInstance();
    // A stalled pane says what a pane whose device dropped says, until its video comes back (the
    // resumed live page clears its message with the refresh).
    const QString stallText = stalled ? Translate(TEXT_KEY("LiveView.Connecting device now")) : QString();
    const auto lock = CAppContext::LockWndStates();
    if (msg.param[8] == 0) {
        ForEachLiveWnd([&](CPlayWndInfo* wnd) {
            if (!ShowsChannel(wnd, devId, channel))
                return;
            frame->EnableRefresWnd(LiveWndCode(*wnd), stalled, kWndTypeLive);
            if (stalled)
                frame->SetWndMessage(LiveWndCode(*wnd), kWndTypeLive, stallText);
        });
        ForEachAlarmWnd([&](CPlayWndInfo* wnd) {
            if (!ShowsChannel(wnd, devId, channel))
                return;
            frame->EnableRefresWnd(wnd->nWndNo, stalled, kWndTypeAlarm);
            frame->SetWndMessage(wnd->nWndNo, kWndTypeAlarm, stallText);
        });
        if (CPlayWndInfo* single = ctx->GetSingleWndState(); ShowsChannel(single, devId, channel))
            frame->EnableRefresWnd(single->nWndNo, stalled, kWndTypeSingle);
        for (int n = 0; n < CAppContext::kEmapWindows; ++n)
            if (ShowsChannel(ctx->GetEmapWndState(n), devId, channel))
                frame->EnableRefresWnd(n, stalled, kWndTypeEmap);
    } else if (msg.param[8] == 1) {
        for (int n = 0; n < CAppContext::kPlaybackWindows; ++n)
            if (ShowsChannel(ctx->GetPlaybackWndState(n), devId, channel))
                frame->EnableRefresWnd(n, stalled, kWndTypePlayback);
    }
}

void CRealPlayHandle::OnRecordState(const Inner_Msg_t& msg)
{
    const int devId = Param(msg, 6), channel = Param(msg, 0), reason = Param(msg, 1);
    const bool recording = reason == kStopSplit;
    const DeviceFacts device = ReadDeviceFacts(devId);
    if (!device.exists)
        return;
    LiveService* frame = LiveService::Instance();
    CDataManager::GetInstance()->SetChannelRecording(CRealPlayMdl::SessionKey(devId, channel),
                                                     recording ? 1 : 0);
    int image = 0;
    {
        // The recording is the channel's: every pane that shows the channel shows it, not only the
        // first one found (the pane that started it may be another).
        const auto lock = CAppContext::LockWndStates();
        bool imageSet = false;
        ForEachLiveWnd([&](CPlayWndInfo* wnd) {
            if (!ShowsChannel(wnd, devId, channel))
                return;
            const int code = LiveWndCode(*wnd);
            // A window that waits for its lost device keeps its recording: the live page's reconnect
            // starts it again into a new file (and the answer to that start sets the button).
            const bool resumes = reason == kStopDeviceGone && wnd->bReopen && wnd->bLocalRecord;
            const bool shown = recording || resumes;
            if (frame) {
                frame->SetWndBtnState(code, kButtonLocalRecord, shown ? 1 : 0);
                frame->freshRtMonitor(code);
            }
            wnd->bLocalRecord = shown ? 1 : 0;
            if (!imageSet || wnd->nState == 1) {
                image = RecordImage(wnd->nState == 1, recording);
                imageSet = wnd->nState == 1;
            }
        });
    }

    // The file the recording was kept in (the module names it, never the planned name when the decoder
    // took another): judged on its opened file (JudgeKeptRecording), indexed, or removed when it holds
    // nothing worth keeping.
    const QString name = FieldText(msg.text1);
    const QString path = FieldText(msg.text2) + QLatin1Char('/') + name;
    bool kept = false;
    if (!name.isEmpty()) {
        const KeptRecording judged = JudgeKeptRecording(path, "live");
        if (judged.verdict == KeptRecording::Verdict::Kept) {
            kept = true;
            VG_Record_File_Info entry;
            uint32_t end = uint32_t(msg.param[8]);
            if (reason == kStopDiskFull) {
                // Cut by the disk: the file spans what it holds, which may end well before the stop.
                const int64_t heldMs = RecordingVideoMs(path);
                const uint32_t start = uint32_t(msg.param[7]);
                if (heldMs >= 0 && start + uint32_t((heldMs + 500) / 1000) < end)
                    end = start + uint32_t((heldMs + 500) / 1000);
            }
            if (MakeIndexEntry(devId, channel, false, kRecordTypeManual, uint32_t(msg.param[7]), end, path,
                               qint64(judged.bytes), device.address, &entry))
                Index()->AddRecord(entry);
            else
                qWarning("live: recording path too long for the index: %s", qUtf8Printable(path));
        }
    }

    if (frame) {
        // One notice per stop: a full disk says why the recording stopped (its file is kept and
        // indexed); any other stop names the file it kept.
        if (reason == kStopDiskFull)
            frame->showTipMessage(
                Translate(TEXT_KEY("Tip.The disk is full,so all the handle record is stoped,"
                                   "please remove the files in the disk!")),
                true, 0);
        else if (msg.result == 0 && kept)
            frame->showTipMessage(path, true, 1);
    }

    if (reason == kStopDeviceGone || !frame)
        return;
    if (device.ipc())
        frame->SetDevImage(devId, image, true);
    else
        frame->SetChannelImage(devId, channel, image, false, false);
}

void CRealPlayHandle::OnDiskLow()
{
    // The recycler reads the folder settings, which only the GUI thread reads: the request goes there.
    // Nobody waits for it.
    std::function<void()> request;
    if (m_hooks.recycle)
        request = [recycle = m_hooks.recycle] { recycle(false); };
    else if (CRecordIndex* index = m_hooks.index)
        request = [index] { index->RequestRecycle(false, false); };
    else
        request = [] { CRecordIndex::GetInstance()->RequestRecycle(false, false); };
    if (m_hooks.runOnGui)
        m_hooks.runOnGui(std::move(request));
    else if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(request), Qt::QueuedConnection);
}

void CRealPlayHandle::OnFileWritten(const Inner_Msg_t& msg)
{
    const int devId = Param(msg, 6);
    if (msg.result != 0)
        return;
    const DeviceFacts device = ReadDeviceFacts(devId);
    const QFileInfo file(FieldText(msg.text1));
    if (!device.exists || msg.text1[0] == '\0' || !file.isFile())
        return;
    const uint32_t when = uint32_t(msg.param[7]);
    VG_Record_File_Info entry;
    if (MakeIndexEntry(devId, Param(msg, 0), true, PictureRecordType(Param(msg, 1)), when, when,
                       file.filePath(), file.size(), device.address, &entry))
        Index()->AddRecord(entry);
}
