// The request side of CRealPlayHandle: the operations the pages call on the GUI thread (the open
// re-issued after a login also runs here, on the pump thread). The answer side is in
// CRealPlayHandleAnswers.cpp.
#include "CRealPlayHandle.h"

#include <QCoreApplication>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CPlayWndInfo.h"
#include "CRealPlayMdl.h"
#include "CRecordIndex.h"
#include "LiveRules.h"
#include "LiveService.h"
#include "LogicMessages.h"
#include "LogicRoutes.h"
#include "UserRights.h"
#include "UtilityFunctions.h"

namespace {
// Guards creation and deletion of the one handle: the check-and-create in GetInstance and the
// delete-and-clear in DestroyInstance never interleave.
std::mutex s_instanceMutex;
CRealPlayHandle* s_instance = nullptr;

// Login states compared with CDataManager::GetDeviceLoginState in OpenLiveView: only the logged-in
// state lets an open go out at once, and the connection-lost state keeps OpenLiveView from posting
// a login.
constexpr int kLoginStateLoggedIn = 2;
constexpr int kLoginStateConnectionLost = 3;

// Every message built here starts zeroed and carries the device id in param[6]; callers fill the
// remaining params after it.
Inner_Msg_t NewMessage(int id, int kind, int devId)
{
    Inner_Msg_t msg = ZeroMsg();
    msg.id = id;
    msg.kind = kind;
    msg.param[6] = devId;
    return msg;
}
} // namespace

// The constructor is private, so this is the only way to get a handle; the same pointer comes back
// until DestroyInstance clears it.
CRealPlayHandle* CRealPlayHandle::GetInstance()
{
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance)
        s_instance = new CRealPlayHandle;
    return s_instance;
}

// After this, a later GetInstance builds a fresh handle with empty hooks and an empty deferred
// table.
void CRealPlayHandle::DestroyInstance()
{
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

// Replaces all hooks at once; a member left empty falls back to the program's own service (see
// Index, CheckRecordSpace and ToggleLocalRecord).
void CRealPlayHandle::SetHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
}

void CRealPlayHandle::Post(Inner_Msg_t* msg)
{
    PostLogicMsg(msg);
}

CRecordIndex* CRealPlayHandle::Index()
{
    // The index hook wins when set; otherwise the program-wide recording index is used.
    return m_hooks.index ? m_hooks.index : CRecordIndex::GetInstance();
}

void CRealPlayHandle::PostDeviceNotice(int id, int devId)
{
    Inner_Msg_t msg = NewMessage(id, MSG_KIND_NOTIFY, devId);
    Post(&msg);
}

// The login handle (param[7]) and family (param[1]) travel in the message, so the logout needs no
// device record.
void CRealPlayHandle::PostLogout(int devId, int loginHandle, int fac)
{
    Inner_Msg_t msg = NewMessage(MSG_LOGOUT_DEVICE, MSG_KIND_NOTIFY, devId);
    msg.param[7] = loginHandle;
    msg.param[1] = fac;
    Post(&msg);
}

// Callers hold the window-state lock. The request copies device, channel, pane, kind and recording
// flag out of the record because the record is reset straight after posting, so the window looks
// free to the next open while the close is still in flight.
void CRealPlayHandle::PostCloseView(CPlayWndInfo* wnd, int wndCode, CloseViewRequest::Notice notice)
{
    CloseViewRequest close;
    close.devId = wnd->lDevID;
    close.channel = wnd->nChannel;
    close.wndCode = wndCode;
    // A window that records locally asks, through stopRecording, for its recording to end with the
    // close.
    close.stopRecording = wnd->bLocalRecord != 0;
    close.wndKind = wnd->nWndKind;
    close.pane = wnd->pWnd;
    close.notice = notice;
    Inner_Msg_t msg = close.Pack();
    Post(&msg);
    // Reset comes only after packing and posting: resetting first would send a zeroed device,
    // channel and pane.
    wnd->Reset();
}

void CRealPlayHandle::PostStreamNotice(int id, const CPlayWndInfo& wnd, int param1)
{
    // Shared shape of the sound, colour and volume notices: channel in param[0] and one
    // operation-specific value in param[1].
    Inner_Msg_t msg = NewMessage(id, MSG_KIND_NOTIFY, wnd.lDevID);
    msg.param[0] = wnd.nChannel;
    msg.param[1] = param1;
    Post(&msg);
}

// ---- Login, logout, device changes ------------------------------------------------------------------

bool CRealPlayHandle::LoginDevice(int devId)
{
    // Without the Devices right nothing is posted and false tells the page.
    if (!UserRights::MayChange(MenuRights::kDevices, QStringLiteral("log in device %1").arg(devId)))
        return false;
    Inner_Msg_t msg = NewMessage(MSG_LOGIN_DEVICE, MSG_KIND_REQUEST, devId);
    Post(&msg);
    return true;
}

bool CRealPlayHandle::LogoutDevice(int devId)
{
    if (!UserRights::MayChange(MenuRights::kDevices, QStringLiteral("log out device %1").arg(devId)))
        return false;
    // The device record is read before CloseDeviceWindows takes the window-state lock, never under
    // it.
    const DeviceFacts device = ReadDeviceFacts(devId);
    // Three cases: an unknown or logged-out device posts nothing; a device with open windows gets
    // a close-device request with logout flag 1; a logged-in device without windows gets the
    // logout notice directly. Example: device 5 logged in, shown nowhere, so CloseDeviceWindows
    // returns false and MSG_LOGOUT_DEVICE goes out.
    if (device.exists && device.loginHandle != 0 && !CloseDeviceWindows(devId, true))
        PostDeviceNotice(MSG_LOGOUT_DEVICE, devId);
    // Runs in every case, even for a device that was never logged in, and clears the program's
    // talk device id.
    StopTalk(devId);
    return true;
}

bool CRealPlayHandle::CloseDeviceWindows(int devId, bool logout)
{
    // Records are reset under the lock; the single request is posted after the lock is released.
    bool found = false;
    {
        const auto lock = CAppContext::LockWndStates();
        // Example: a device shown in two live windows and one alarm window has all three records
        // reset, yet only one close-device request is posted.
        ForEachLiveWnd([&](CPlayWndInfo* wnd) {
            if (wnd->nState != 0 && wnd->lDevID == devId) {
                wnd->Reset();
                found = true;
            }
        });
        ForEachAlarmWnd([&](CPlayWndInfo* wnd) {
            if (wnd->nState != 0 && wnd->lDevID == devId) {
                wnd->Reset();
                found = true;
            }
        });
    }
    if (found) {
        Inner_Msg_t msg = NewMessage(MSG_RP_CLOSE_DEVICE, MSG_KIND_REQUEST, devId);
        // param[0] tells the live module whether the device is to be logged out after its streams
        // close.
        msg.param[0] = logout ? 1 : 0;
        Post(&msg);
    }
    return found;
}

void CRealPlayHandle::CloseAndLogoutDevice(int devId, int loginHandle, int fac)
{
    // The same scan as CloseDeviceWindows, but it also resets the panes through the live service;
    // without a live service only the records are reset.
    LiveService* frame = LiveService::Instance();
    bool found = false;
    {
        const auto lock = CAppContext::LockWndStates();
        ForEachLiveWnd([&](CPlayWndInfo* wnd) {
            if (wnd->nState == 0 || wnd->lDevID != devId)
                return;
            wnd->Reset();
            if (frame)
                frame->resetWnd(LiveWndCode(*wnd), kWndTypeLive);
            found = true;
        });
        ForEachAlarmWnd([&](CPlayWndInfo* wnd) {
            if (wnd->nState == 0 || wnd->lDevID != devId)
                return;
            wnd->Reset();
            if (frame)
                frame->resetWnd(wnd->nWndNo, kWndTypeAlarm);
            found = true;
        });
    }
    // No window showed the device: the logout goes straight out, there being no close answer to
    // wait for.
    if (!found) {
        PostLogout(devId, loginHandle, fac);
        return;
    }
    Inner_Msg_t msg = NewMessage(MSG_RP_CLOSE_DEVICE, MSG_KIND_REQUEST, devId);
    // param[0] = 1 asks for the logout after the close; param[1] and param[7] carry what
    // PostLogout would otherwise have sent.
    msg.param[0] = 1;
    msg.param[1] = fac;
    msg.param[7] = loginHandle;
    Post(&msg);
}

void CRealPlayHandle::NotifyDeviceDisconnected(int devId)
{
    // Each of these four notices carries only the device id.
    PostDeviceNotice(MSG_DEVICE_DISCONNECTED, devId);
}

void CRealPlayHandle::NotifyDeviceAdded(int devId)
{
    PostDeviceNotice(MSG_DEVICE_ADDED, devId);
}

void CRealPlayHandle::NotifyDeviceDeleted(int devId)
{
    PostDeviceNotice(MSG_DEVICE_DELETED, devId);
}

void CRealPlayHandle::NotifyDeviceModified(int devId)
{
    PostDeviceNotice(MSG_DEVICE_MODIFIED, devId);
}

// ---- Opening and closing ----------------------------------------------------------------------------

Inner_Msg_t CRealPlayHandle::OpenMessage(int devId, int channel, int streamType, int wndCode, int kind,
                                         int openParam, const CPlayWndInfo* wnd) const
{
    // Built before the record changes so that it can wait in the deferred table; the pane pointer
    // and native handle travel as integers in param[4] and param[5], the window code in param[8],
    // openParam in param[9].
    Inner_Msg_t msg = NewMessage(MSG_RP_OPEN_VIEW, MSG_KIND_NOTIFY, devId);
    msg.param[0] = channel;
    msg.param[1] = streamType;
    msg.param[2] = kind;
    msg.param[4] = reinterpret_cast<intptr_t>(wnd->pWnd);
    msg.param[5] = static_cast<intptr_t>(wnd->hWnd);
    msg.param[8] = wndCode;
    msg.param[9] = openParam;
    return msg;
}

void CRealPlayHandle::OpenLiveView(int devId, int channel, int streamType, int wndCode, int kind, int, int,
                                   int, int, int openParam)
{
    LiveService* frame = LiveService::Instance();
    // The device first: the data manager's device lock is never taken under the window-state lock.
    const DeviceFacts device = ReadDeviceFacts(devId);
    CDataManager* mgr = CDataManager::GetInstance();
    // The login state is also read before the window-state lock, keeping the same lock order as
    // the device record.
    const int loginState = mgr->GetDeviceLoginState(devId);

    const auto lock = CAppContext::LockWndStates();
    CPlayWndInfo* wnd = LiveWndState(wndCode, kind);
    // A code and kind without a record return before any rights check, close or refresh.
    if (!wnd)
        return;
    if (!UserRights::HasPreviewRight(devId, channel)) {
        // The refusal goes through a close so that the window shows it once the close is answered;
        // nothing is opened.
        RefuseLiveView(wndCode, kind);
        return;
    }
    // A window already open closes its current channel first; PostCloseView resets the record, so
    // the fields filled below start from a blank record.
    if (wnd->nState == 1)
        CloseLiveView(wndCode, kind);
    // The window's function parameter is cleared whether or not the open goes on.
    if (frame)
        frame->SetFunctionParam(wndCode, 0);
    // Unknown device: the window stays empty after any close above.
    if (!device.exists)
        return;

    Inner_Msg_t open = OpenMessage(devId, channel, streamType, wndCode, kind, openParam, wnd);
    // Not logged in and not connection-lost: the open waits in the deferred table, its key rides
    // in login.context, and param[0] is 1 for a tour window. The record is not filled here; the
    // login answer re-issues the open.
    if (device.loginHandle == 0 && loginState != kLoginStateConnectionLost) {
        Inner_Msg_t login = NewMessage(MSG_LOGIN_DEVICE, MSG_KIND_REQUEST, devId);
        login.param[0] = kind == WND_KIND_TOUR ? 1 : 0;
        login.context = PutDeferredMessage(open);
        Post(&login);
        return;
    }
    // Everything else that is not logged in opens nothing. Example: handle nonzero but state 3
    // returns here, as does handle 0 with state 3.
    if (device.loginHandle == 0 || loginState != kLoginStateLoggedIn)
        return;

    // A kind-1 open takes the channel's open gate; while it is taken, such an open is under way. Only
    // the gate changes: the live module may be storing the close of the channel's last stream meanwhile.
    if (kind == WND_KIND_LIVE_USER &&
        !mgr->ModifyChannelState(CRealPlayMdl::SessionKey(devId, channel), true, [](CHANNEL_STATE& state) {
            // Only a gate at 1 is taken, by setting it to 0; any other value makes the lambda
            // decline and the open return with the window left as it is.
            if (state.bOpenGate != 1)
                return false;
            state.bOpenGate = 0;
            return true;
        }))
        return;
    // The record is filled only after every check passed, right before the open is posted; nState
    // 1 is what later closes, toggles and PTZ look for.
    wnd->lDevID = devId;
    wnd->nChannel = channel;
    wnd->nStreamType = streamType;
    wnd->nPlayStatus = 1;
    wnd->nState = 1;
    wnd->nWndKind = kind;
    // Channels below the device's video-channel count are marked analog: with 4 video channels,
    // channel 3 is analog and channel 4 is not.
    wnd->bAnalog = channel < device.videoChannels ? 1 : 0;
    wnd->bNeverFocus = openParam; // reopenings send it again
    Post(&open);
}

void CRealPlayHandle::CloseLiveView(int wndCode, int kind)
{
    // Single-kind windows are never closed here.
    if (kind == WND_KIND_SINGLE)
        return;
    LiveService* frame = LiveService::Instance();
    const auto lock = CAppContext::LockWndStates();
    if (frame)
        frame->EnableRefresWnd(wndCode, true, WndTypeOfKind(kind));
    // An e-map window closes its own record, not the live window of the same number.
    if (CPlayWndInfo* wnd = LiveWndState(wndCode, kind))
        PostCloseView(wnd, wndCode);
}

void CRealPlayHandle::RefuseLiveView(int wndCode, int kind)
{
    LiveService* frame = LiveService::Instance();
    const auto lock = CAppContext::LockWndStates();
    CPlayWndInfo* wnd = LiveWndState(wndCode, kind);
    if (!wnd)
        return;
    if (frame)
        frame->EnableRefresWnd(wndCode, true, WndTypeOfKind(kind));
    // Always through a close, also for an empty window: said at once, the refusal could be wiped by
    // the answer of a close posted just before (a tour's task start closes its windows first). An
    // empty window's close carries the kind asked for, so that its answer finds the window.
    if (wnd->nState == 0)
        wnd->nWndKind = kind;
    PostCloseView(wnd, wndCode, CloseViewRequest::kNoPreviewRight);
}

void CRealPlayHandle::CloseChannelViews(int devId, int channel)
{
    const auto lock = CAppContext::LockWndStates();
    ForEachLiveWnd([&](CPlayWndInfo* wnd) {
        if (ShowsChannel(wnd, devId, channel))
            PostCloseView(wnd, LiveWndCode(*wnd));
    });
    ForEachAlarmWnd([&](CPlayWndInfo* wnd) {
        if (ShowsChannel(wnd, devId, channel))
            PostCloseView(wnd, wnd->nWndNo);
    });
}

void CRealPlayHandle::CloseAllLiveViews()
{
    const auto lock = CAppContext::LockWndStates();
    ForEachLiveWnd([&](CPlayWndInfo* wnd) {
        // Only windows marked playing are closed; the others are neither posted nor reset.
        if (wnd->nPlayStatus != 1)
            return;
        // No pane: the live module stops the whole stream.
        Inner_Msg_t msg = NewMessage(MSG_RP_CLOSE_VIEW, MSG_KIND_REQUEST, wnd->lDevID);
        msg.param[0] = wnd->nChannel;
        msg.param[1] = LiveWndCode(*wnd);
        msg.param[2] = 1;
        msg.param[3] = wnd->nWndKind;
        Post(&msg);
        wnd->Reset();
    });
}

void CRealPlayHandle::SwitchLiveStream(int wndCode)
{
    CDataManager* mgr = CDataManager::GetInstance();
    const auto lock = CAppContext::LockWndStates();
    // Only an open user live window can switch streams.
    CPlayWndInfo* wnd = LiveWndState(wndCode, WND_KIND_LIVE_USER);
    if (!wnd || wnd->nState != 1)
        return;
    // The wanted stream type follows the current live show mode.
    const int wanted = WantedStreamType(CAppContext::GetInstance()->nLiveShowMode.load());
    const std::string key = CRealPlayMdl::SessionKey(wnd->lDevID, wnd->nChannel);
    if (!mgr->ModifyChannelState(key, false, [wanted](CHANNEL_STATE& state) {
            // Nothing is posted unless open param and open flag are 1, the switch gate is free and
            // the channel is not already on the wanted type; a passing check takes the gate (sets
            // it to 0) before the request goes out.
            if (state.nOpenParam != 1 || state.bOpen != 1 || state.bSwitchGate != 1 ||
                state.nStreamType == wanted)
                return false;
            state.bSwitchGate = 0;
            return true;
        }))
        return;
    Inner_Msg_t msg = NewMessage(MSG_RP_SWITCH_STREAM, MSG_KIND_REQUEST, wnd->lDevID);
    msg.param[0] = wnd->nChannel;
    msg.param[1] = wndCode;
    Post(&msg);
}

void CRealPlayHandle::ChangeShowWnd(int count)
{
    if (LiveService* frame = LiveService::Instance())
        frame->ChangeShowWnd(count);
}

// ---- Talk ---------------------------------------------------------------------------------------------

void CRealPlayHandle::StartTalk(int devId, int audioFormat)
{
    // The talk device is recorded before the request is posted.
    CAppContext::GetInstance()->lTalkDevID = devId;
    Inner_Msg_t msg = NewMessage(MSG_TALK_START, MSG_KIND_REQUEST, devId);
    msg.param[0] = audioFormat;
    Post(&msg);
}

void CRealPlayHandle::StopTalk(int devId)
{
    // Cleared to 0 whichever device was talking, not only devId.
    CAppContext::GetInstance()->lTalkDevID = 0;
    Inner_Msg_t msg = NewMessage(MSG_TALK_STOP, MSG_KIND_REQUEST, devId);
    Post(&msg);
}

// ---- Local recording ------------------------------------------------------------------------------------

int CRealPlayHandle::CheckRecordSpace(const QString& folder)
{
    // -1 when free space cannot be read, -2 at or below kRecordMinimumMiB, otherwise 0. With the
    // minimum at 1: 1 MiB free gives -2, 2 MiB gives 0.
    uint32_t freeMiB = 0;
    const bool read =
        m_hooks.freeSpace ? m_hooks.freeSpace(folder, &freeMiB) : UserFreeSpaceMiB(folder, &freeMiB);
    if (!read)
        return -1;
    return freeMiB <= kRecordMinimumMiB ? -2 : 0;
}

int CRealPlayHandle::ToggleLocalRecord(int wndCode)
{
    CAppContext* ctx = CAppContext::GetInstance();
    CDataManager* mgr = CDataManager::GetInstance();
    int devId = 0, channel = 0;
    {
        const auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* wnd = LiveWndState(wndCode, WND_KIND_LIVE_USER);
        // Phase one under the lock decides between stop and start; a recording channel is stopped
        // at once and 0 returned.
        if (!wnd || wnd->nState != 1)
            return 0;
        if (mgr->GetChannelRecording(CRealPlayMdl::SessionKey(wnd->lDevID, wnd->nChannel))) {
            StopLocalRecord(*wnd);
            return 0;
        }
        // Device and channel are copied out so that the lock can be released for the disk checks
        // and the recycling.
        devId = wnd->lDevID;
        channel = wnd->nChannel;
    }
    const QString folder = ctx->GetStorageFolders().handleRecord;
    if (folder.isEmpty())
        return -1;
    int space = CheckRecordSpace(folder);
    // An unreadable volume is reported as -2, the same as a full one.
    if (space == -1)
        return -2;
    if (space == -2) {
        // With overwriting off, a full volume ends with -2 and nothing is recycled.
        if (!ctx->bIsCover.load())
            return -2;
        // The recycler deletes files for a while: the window-state lock is not held meanwhile.
        if (m_hooks.recycle)
            m_hooks.recycle(true);
        else
            Index()->RequestRecycle(false, true);
        // Checked again after recycling: still full or unreadable gives -2.
        space = CheckRecordSpace(folder);
        if (space != 0)
            return -2;
    }
    // The lock is taken again and the window re-checked: if it closed or now shows another
    // channel, nothing starts but 0 is still returned.
    const auto lock = CAppContext::LockWndStates();
    CPlayWndInfo* wnd = LiveWndState(wndCode, WND_KIND_LIVE_USER);
    if (wnd && wnd->nState == 1 && wnd->IsChannel(devId, channel))
        StartLocalRecord(*wnd);
    return 0;
}

void CRealPlayHandle::StartLocalRecord(const CPlayWndInfo& wnd)
{
    const auto lock = CAppContext::LockWndStates();
    Inner_Msg_t msg = NewMessage(MSG_RP_START_RECORD, MSG_KIND_REQUEST, wnd.lDevID);
    msg.param[0] = wnd.nChannel;
    msg.param[1] = CAppContext::GetInstance()->nRecordType.load();
    // The window's live code rides in context; StopChannelRecord below sends none.
    msg.context = LiveWndCode(wnd);
    Post(&msg);
}

void CRealPlayHandle::StopLocalRecord(const CPlayWndInfo& wnd)
{
    const auto lock = CAppContext::LockWndStates();
    Inner_Msg_t msg = NewMessage(MSG_RP_STOP_RECORD, MSG_KIND_REQUEST, wnd.lDevID);
    msg.param[0] = wnd.nChannel;
    msg.context = LiveWndCode(wnd);
    Post(&msg);
}

void CRealPlayHandle::StopChannelRecord(int devId, int channel)
{
    Inner_Msg_t msg = NewMessage(MSG_RP_STOP_RECORD, MSG_KIND_REQUEST, devId);
    msg.param[0] = channel;
    Post(&msg);
}

int CRealPlayHandle::StartAllLocalRecords()
{
    CDataManager* mgr = CDataManager::GetInstance();
    std::vector<int> codes;
    {
        // Codes are collected under the lock, then ToggleLocalRecord runs per code outside it,
        // because it takes the lock itself and may recycle in between. Each chosen window did not
        // record when collected, so its toggle starts a recording; the first negative result stops
        // the loop, leaving earlier windows recording.
        const auto lock = CAppContext::LockWndStates();
        ForEachLiveWnd([&](CPlayWndInfo* wnd) {
            if (wnd->nPlayStatus == 1 && wnd->nState == 1 &&
                !mgr->GetChannelRecording(CRealPlayMdl::SessionKey(wnd->lDevID, wnd->nChannel)))
                codes.push_back(LiveWndCode(*wnd));
        });
    }
    for (int code : codes) {
        const int result = ToggleLocalRecord(code);
        if (result < 0)
            return result;
    }
    return 0;
}

void CRealPlayHandle::StopAllLocalRecords()
{
    CDataManager* mgr = CDataManager::GetInstance();
    const auto lock = CAppContext::LockWndStates();
    ForEachLiveWnd([&](CPlayWndInfo* wnd) {
        // Only open, playing windows whose channel records get a stop.
        if (wnd->nPlayStatus == 1 && wnd->nState == 1 &&
            mgr->GetChannelRecording(CRealPlayMdl::SessionKey(wnd->lDevID, wnd->nChannel)))
            StopLocalRecord(*wnd);
    });
}

// ---- Pictures, sound, colour, volume -----------------------------------------------------------------

bool CRealPlayHandle::CaptureLivePicture(int wndCode, const QString& path, int pictureFormat)
{
    const auto lock = CAppContext::LockWndStates();
    const CPlayWndInfo* wnd = LiveWndState(wndCode, WND_KIND_LIVE_USER);
    if (!wnd || wnd->nPlayStatus != 1)
        return false;
    // The byte length must leave room for the terminator: with an N-byte text1, a path of N-1
    // UTF-8 bytes fits and one of N is refused.
    if (path.toUtf8().size() >= qsizetype(sizeof(Inner_Msg_t::text1)))
        return false;
    Inner_Msg_t msg = NewMessage(MSG_RP_CAPTURE, MSG_KIND_NOTIFY, wnd->lDevID);
    msg.param[0] = wnd->nChannel;
    msg.param[1] = kCaptureManual;
    msg.param[2] = wnd->nWndKind;
    msg.param[7] = pictureFormat;
    // The path stays UTF-8 inside the program.
    CopyToCharBuffer(path, msg.text1, sizeof msg.text1);
    Post(&msg);
    return true;
}

bool CRealPlayHandle::OpenLiveSound(const CPlayWndInfo& wnd)
{
    const auto lock = CAppContext::LockWndStates();
    // A window whose sound is on already does not ask the device for its audio again.
    PostStreamNotice(MSG_RP_SOUND_ON, wnd, wnd.bSoundOn ? 1 : 0);
    return true;
}

bool CRealPlayHandle::CloseLiveSound(const CPlayWndInfo& wnd)
{
    const auto lock = CAppContext::LockWndStates();
    // param[1] is always 1 for sound-off.
    PostStreamNotice(MSG_RP_SOUND_OFF, wnd, 1);
    return true;
}

bool CRealPlayHandle::SetLiveColor(int brightness, int contrast, int saturation, int hue)
{
    CAppContext* ctx = CAppContext::GetInstance();
    const int page = ctx->nCurLivePage.load();
    // An out-of-range current page returns false before the lock is taken.
    if (page < 0 || page >= CAppContext::kLivePages)
        return false;
    const auto lock = CAppContext::LockWndStates();
    const CPlayWndInfo* wnd = ctx->GetLiveWndState(page, ctx->nActiveWnd[page].load());
    // Any nonzero play status counts as playing here.
    if (!wnd || wnd->nPlayStatus == 0)
        return false;
    Inner_Msg_t msg = NewMessage(MSG_RP_SET_COLOR, MSG_KIND_NOTIFY, wnd->lDevID);
    msg.param[0] = wnd->nChannel;
    msg.param[1] = brightness;
    msg.param[2] = contrast;
    // The live module reads saturation and hue from these two fields.
    msg.context = saturation;
    msg.seq = hue;
    Post(&msg);
    return true;
}

bool CRealPlayHandle::QueryLiveColor(const CPlayWndInfo* wnd)
{
    const auto lock = CAppContext::LockWndStates();
    // A null window is refused under the lock like a stopped one.
    if (!wnd || wnd->nPlayStatus == 0)
        return false;
    PostStreamNotice(MSG_RP_GET_COLOR, *wnd, 0);
    return true;
}

bool CRealPlayHandle::SetLiveVolume(const CPlayWndInfo& wnd, int level)
{
    const auto lock = CAppContext::LockWndStates();
    PostStreamNotice(MSG_RP_SET_VOLUME, wnd, level);
    return true;
}

bool CRealPlayHandle::QueryLiveVolume(const CPlayWndInfo& wnd)
{
    const auto lock = CAppContext::LockWndStates();
    PostStreamNotice(MSG_RP_GET_VOLUME, wnd, 0);
    return true;
}

// ---- PTZ and the device's own screen ------------------------------------------------------------------

bool CRealPlayHandle::MayDrivePtz(int devId, int channel)
{
    if (UserRights::MaySteer(devId, channel))
        return true;
    // The channel appears 1-based in the log (channel + 1); the tip is shown only when a live
    // service exists.
    qWarning("refused to steer channel %d of device %d: the user \"%s\" holds neither its Preview nor its "
             "PTZ right; nothing is sent",
             channel + 1, devId, qUtf8Printable(CAppContext::GetInstance()->strUserName));
    if (LiveService* frame = LiveService::Instance())
        frame->showTipMessage(QString::fromUtf8(UserRights::NoPreviewRightKey()), true, 0);
    return false;
}

void CRealPlayHandle::SendPtzCommand(int page, int command, int value, int speed)
{
    CAppContext* ctx = CAppContext::GetInstance();
    if (page < 0 || page >= CAppContext::kLivePages)
        return;
    const int active = ctx->nActiveWnd[page].load();
    // A page without an active window (negative index) sends nothing.
    if (active < 0)
        return;
    int devId = 0, channel = 0;
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd = ctx->GetLiveWndState(page, active);
        if (!wnd || wnd->nState != 1)
            return;
        devId = wnd->lDevID;
        channel = wnd->nChannel;
    }
    // Asked outside the lock: a refusal shows a notice.
    if (!MayDrivePtz(devId, channel))
        return;
    // The lock is taken again and the same window must still be open on the same device and
    // channel, so a window changed during the rights check gets no command.
    const auto lock = CAppContext::LockWndStates();
    const CPlayWndInfo* wnd = ctx->GetLiveWndState(page, active);
    if (!wnd || wnd->nState != 1 || wnd->lDevID != devId || wnd->nChannel != channel)
        return;
    // Speed 0 means the page's stored PTZ speed.
    if (speed == 0)
        speed = ctx->nPtzSpeed[page].load();
    PTZ_STATUS status;
    // The PTZ function is -1 when the channel's status cannot be read (a nonzero result).
    const int function = CDataManager::GetInstance()->GetPtzStatus(
                             CRealPlayMdl::SessionKey(wnd->lDevID, wnd->nChannel), &status) == 0
                             ? status.nFunction
                             : -1;
    PtzRequest request;
    // When MapPtzCommand declines, nothing is posted; otherwise the request's id becomes the
    // message id.
    if (!MapPtzCommand(command, value, speed, ctx->nPtzParam[0].load(), ctx->nPtzParam[1].load(),
                       ctx->nPtzParam[2].load(), ctx->nPtzParam[3].load(), function, &request))
        return;
    Inner_Msg_t msg = NewMessage(request.id, MSG_KIND_REQUEST, wnd->lDevID);
    msg.param[0] = wnd->nChannel;
    msg.param[1] = request.command;
    msg.param[2] = request.argument;
    msg.param[8] = request.value;
    Post(&msg);
}

void CRealPlayHandle::SendMouseClick(int wndCode, int button1, int button2, QPoint point, int width,
                                     int height)
{
    int devId = 0, channel = 0;
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd = LiveWndState(wndCode, WND_KIND_LIVE_USER);
        if (!wnd || wnd->nState != 1)
            return;
        devId = wnd->lDevID;
        channel = wnd->nChannel;
    }
    // Only channels that carry a device's own screen take clicks.
    if (!CDataManager::GetInstance()->IsScreenChannel(devId, channel))
        return;
    const DeviceFacts device = ReadDeviceFacts(devId);
    int x = 0, y = 0;
    // An unknown device or a click that cannot be scaled sends nothing.
    if (!device.exists ||
        !ScaleMouseClick(point, width, height, device.screenWidth, device.screenHeight, &x, &y))
        return;
    Inner_Msg_t msg = NewMessage(MSG_MOUSE_CLICK, MSG_KIND_NOTIFY, devId);
    msg.param[0] = x;
    msg.param[1] = y;
    msg.param[2] = button1;
    msg.param[3] = button2;
    Post(&msg);
}

// ---- Deferred messages ----------------------------------------------------------------------------------

int CRealPlayHandle::PutDeferredMessage(Inner_Msg_t msg)
{
    std::lock_guard<std::mutex> lock(m_deferredMutex);
    // Keys come from the counter, so each put gets a new key; the stored copy stays until it is
    // taken.
    const int key = m_deferredKeys.Increment();
    m_deferred[key] = msg;
    return key;
}

int CRealPlayHandle::TakeDeferredMessage(int key, Inner_Msg_t* out)
{
    std::lock_guard<std::mutex> lock(m_deferredMutex);
    const auto it = m_deferred.find(key);
    // An unknown or already taken key returns -1, so a deferred open is re-issued at most once.
    if (it == m_deferred.end())
        return -1;
    // A null out still removes the message, discarding it.
    if (out)
        *out = it->second;
    m_deferred.erase(it);
    return 0;
}
