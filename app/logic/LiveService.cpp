/*
 * Bridges the logic layer's message pump to the GUI. The constructor subscribes to answer ranges
 * and a notice range on LogicRoutes, and each delivery goes either to a Qt signal or to one of
 * four injectable targets, which default to CRealPlayHandle, CDataManager and DecodeChannelPool.
 * OnDecodePassword, OnVolume and OnColor decide under LockWndStates and emit only after releasing
 * it. The emitters mostly re-emit their arguments, and the tree ones also tell DataNotifier.
 * Destruction drops the routes first.
 */
#include "LiveService.h"

#include <QTreeWidgetItem>
#include <algorithm>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "DataNotifier.h"
#include "DecodeChannelPool.h"
#include "Inner_Msg_ID.h"
#include "LiveRules.h"
#include "MsgPayloads.h"
#include "ResultTexts.h"

namespace {
// The single instance, created lazily by Instance and deleted only by DestroyInstance.
LiveService* s_instance = nullptr;
} // namespace

LiveService* LiveService::Instance()
{
    // It is created only from the GUI thread, so the QObject belongs there; a first call from
    // another thread gets null.
    if (!s_instance && LogicRoutes::OnGuiThread())
        s_instance = new LiveService(LogicRoutes::Program());
    return s_instance;
}

void LiveService::DestroyInstance()
{
    delete s_instance;
    // Resetting the pointer lets a later Instance on the GUI thread build a fresh service.
    s_instance = nullptr;
}

LiveService::LiveService(LogicRoutes& routes, Targets targets, QObject* parent)
    : QObject(parent), m_targets(std::move(targets))
{
    // The pointer and enum arguments travel queued when an emitter runs on the pump thread.
    qRegisterMetaType<Inner_Msg_t>("Inner_Msg_t");
    qRegisterMetaType<CPlayWndInfo*>("CPlayWndInfo*");
    qRegisterMetaType<QTreeWidgetItem*>("QTreeWidgetItem*");
    qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
    // Each empty target falls back to the matching singleton, so only the targets passed in
    // replace the defaults.
    if (!m_targets.answer)
        m_targets.answer = [](const Inner_Msg_t& q, const Inner_Msg_t& a) {
            CRealPlayHandle::GetInstance()->OnLogicMsgAck(q, a);
        };
    if (!m_targets.notice)
        m_targets.notice = [](const Inner_Msg_t& m) { CRealPlayHandle::GetInstance()->OnLogicMsgNotify(m); };
    if (!m_targets.saveDevice)
        m_targets.saveDevice = [](int devId) { CDataManager::GetInstance()->SaveDevice(devId); };
    if (!m_targets.panesOfPort)
        m_targets.panesOfPort = [](int port) { return DecodeChannelPool::GetInstance()->PanesOfPort(port); };

    // Queued from the pump thread: the record is read where the pages read it.
    connect(this, &LiveService::sig_RefreshWndBtnStatusOf, this, &LiveService::EmitWndBtnStatus);
    auto answer = [this](const Inner_Msg_t& q, const Inner_Msg_t& a) { OnAnswer(q, a); };
    // Each pair is an inclusive range of answer ids; 155 lies between the first two ranges and is
    // not subscribed.
    for (auto [first, last] : {std::pair{152, 154},
                               {156, 159},
                               {MSG_LOGIN_DEVICE, MSG_LOGIN_DEVICE},
                               {MSG_CFG_RELOGIN, MSG_CFG_RELOGIN},
                               {MSG_TALK_START, MSG_TALK_STOP},
                               {252, 257},
                               {259, 261}})
        m_routes.push_back(routes.OnAnswers(first, last, answer));
    // One notice range covers MSG_GUI_LOGIN_STATE to MSG_GUI_COLOR; OnNotice picks out the ids it
    // serves.
    m_routes.push_back(
        routes.OnNotices(MSG_GUI_LOGIN_STATE, MSG_GUI_COLOR, [this](const Inner_Msg_t& m) { OnNotice(m); }));
}

LiveService::~LiveService()
{
    m_routes.clear(); // waits for a delivery in progress
}

// ---- Routes (pump thread) ----------------------------------------------------------------------

void LiveService::OnAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    // PTZ answers, ids MSG_PTZ_GET_PRESETS to MSG_PTZ_CONTROL, go out as a signal; every other
    // subscribed answer reaches the answer target.
    if (answer.id >= MSG_PTZ_GET_PRESETS && answer.id <= MSG_PTZ_CONTROL)
        emit sig_ptzOnLogicMsgAck(request, answer);
    else
        m_targets.answer(request, answer);
}

void LiveService::OnNotice(const Inner_Msg_t& msg)
{
    switch (msg.id) {
    case MSG_GUI_LOGIN_STATE:
    case MSG_GUI_OPEN_RESULT:
    case MSG_GUI_ALARM_LINK:
    case MSG_GUI_STREAM_STATUS:
    case MSG_GUI_DATA_STALL:
    case MSG_GUI_DATA_RESUME:
    case MSG_GUI_DISK_LOW:
        m_targets.notice(msg);
        break;
    case MSG_GUI_DEVICE_SAVE:
        // param[6] carries the device id, as in the other device notices here.
        m_targets.saveDevice(static_cast<int>(msg.param[6]));
        break;
    case MSG_GUI_RECORD_STOPPED:
        // The live handle tells the stop: the file it wrote, or why it stopped (a full disk).
        m_targets.notice(msg);
        break;
    case MSG_GUI_FILE_WRITTEN:
        m_targets.notice(msg);
        // A success with a non-empty path shows that path as a type-1 tip; a failure shows a
        // type-0 tip only when param[8] holds a reason code.
        if (msg.result == 0 && msg.text1[0] != '\0')
            showTipMessage(MsgFieldText(msg.text1), true, 1);
        else if (msg.result != 0 && msg.param[8] != 0)
            // A picture the disk did not take (a full disk): the operator hears why.
            showTipMessage(SnapshotNotWrittenText(int(msg.param[8])), true, 0);
        break;
    case MSG_GUI_VOLUME:
        OnVolume(msg);
        break;
    case MSG_GUI_DECODE_PASSWORD:
        OnDecodePassword(msg);
        break;
    case MSG_GUI_DEVICE_UPDATED:
        emit sig_UpdateDevice(static_cast<long>(msg.param[6]));
        DataNotifier::Instance()->DeviceChanged(static_cast<int>(msg.param[6]));
        break;
    case MSG_GUI_COLOR:
        OnColor(msg);
        break;
    default:
        break; // 2, 5, 9, 11: other services
    }
}

// The notice names a decoder port. Live ports are handed out lowest-free, so a port's number says
// nothing of the window: the live windows whose panes draw the port are told.
void LiveService::OnDecodePassword(const Inner_Msg_t& msg)
{
    // Ports outside the live pool are ignored before any pane lookup.
    const intptr_t port = msg.param[0];
    if (port < 0 || port >= DecodeChannelPool::kLivePorts)
        return;
    const std::vector<QWidget*> panes = m_targets.panesOfPort(static_cast<int>(port));
    std::vector<int> codes;
    {
        // Codes are collected under the window lock and the signals are emitted after it is
        // released; a port that no live window draws emits nothing.
        const auto lock = CAppContext::LockWndStates();
        ForEachLiveWnd([&](const CPlayWndInfo* wnd) {
            if (wnd->pWnd && std::find(panes.begin(), panes.end(), wnd->pWnd) != panes.end())
                codes.push_back(LiveWndCode(*wnd));
        });
    }
    for (int code : codes)
        emit sig_SetWndMessage(code, kLiveWnd, Translate("Main.Please input right decode password!"));
}

// The volume answer concerns the active window of its page while that window plays with sound.
void LiveService::OnVolume(const Inner_Msg_t& msg)
{
    CAppContext* ctx = CAppContext::GetInstance();
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd =
            ctx->FindPlayingWndState(static_cast<int>(msg.param[6]), static_cast<int>(msg.param[0]));
        // Any miss returns without emitting: no playing record for the channel, sound off, a page
        // outside the live pages, or a window that is not its page's active one.
        if (!wnd || !wnd->bSoundOn || wnd->nPage < 0 || wnd->nPage >= CAppContext::kLivePages ||
            wnd->nWndNo != ctx->nActiveWnd[wnd->nPage].load())
            return;
    }
    emit sig_setVoice(static_cast<int>(msg.param[1]));
}

// The colour answer concerns the active window of the current live page while it shows the channel.
void LiveService::OnColor(const Inner_Msg_t& msg)
{
    CAppContext* ctx = CAppContext::GetInstance();
    // The current live page is read once; an out-of-range page drops the answer.
    const int page = ctx->nCurLivePage.load();
    if (page < 0 || page >= CAppContext::kLivePages)
        return;
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd = ctx->GetLiveWndState(page, ctx->nActiveWnd[page].load());
        // The active window must show the device in param[6] and the channel in param[0];
        // otherwise the answer is dropped.
        if (!wnd || !wnd->IsChannel(static_cast<int>(msg.param[6]), static_cast<int>(msg.param[0])))
            return;
    }
    emit sig_setColor(static_cast<int>(msg.param[1]), static_cast<int>(msg.param[2]),
                      static_cast<int>(msg.param[3]), static_cast<int>(msg.param[7]));
}

// ---- Emitters ----------------------------------------------------------------------------------

void LiveService::SetFunctionParam(int wndCode, int value)
{
    emit sig_SetFunctionParam(wndCode, value);
}

void LiveService::EnableRefresWnd(int wnd, bool on, int wndType)
{
    // Only the live, playback, config and e-map types have a signal; any other type, alarm
    // included, is ignored.
    switch (wndType) {
    case kLiveWnd:
        emit sig_EnableRefresWnd(wnd, on);
        break;
    case kPlaybackWnd:
        emit sig_PlaybackEnableRefresWnd(wnd, on);
        break;
    case kConfigWnd:
        emit sig_CFGEnableRefresWnd(wnd, on);
        break;
    case kEmapWnd:
        emit sig_EmapEnableRefresWnd(wnd, on);
        break;
    default:
        break;
    }
}

void LiveService::resetWnd(int wnd, int wndType)
{
    // Only live and alarm windows can be reset; other types emit nothing.
    if (wndType == kLiveWnd)
        emit sig_resetWnd(wnd);
    else if (wndType == kAlarmWnd)
        emit sig_resetAlarmWnd(wnd);
}

void LiveService::freshRtMonitor(int wndCode)
{
    emit sig_freshRtMonitor(wndCode);
}

void LiveService::SetWndMessage(int wnd, int wndType, const QString& text)
{
    emit sig_SetWndMessage(wnd, wndType, text);
}

void LiveService::SetWndTitle(int wnd, int wndType, const QString& title)
{
    emit sig_SetWndTitle(wnd, wndType, title);
}

void LiveService::setActiceWnd(int wndCode)
{
    emit sig_setActiceWnd(wndCode);
}

void LiveService::RefreshWndBtnStatus(int wndCode)
{
    // The internal signal lets a pump-thread caller reach EmitWndBtnStatus on this object's
    // thread, where the record is read.
    emit sig_RefreshWndBtnStatusOf(wndCode);
}

void LiveService::EmitWndBtnStatus(int wndCode)
{
    // The window lock stays held while the signal is emitted, so receivers called directly see the
    // record unchanged; an unknown code emits nothing.
    auto lock = CAppContext::LockWndStates();
    if (CPlayWndInfo* record = LiveWndState(wndCode, WND_KIND_LIVE))
        emit sig_RefreshWndBtnStatus(record);
}

void LiveService::SetWndBtnState(int wndCode, int button, int state)
{
    // The button number is cast straight to Btn_type_EX for the signal.
    emit sig_SetWndBtnState(wndCode, static_cast<Btn_type_EX>(button), state);
}

void LiveService::SetDevImage(long devId, int image, bool ipc)
{
    // Tree updates go out twice: as the Qt signal, and to DataNotifier with the id narrowed to
    // int.
    emit sig_SetDevImage(devId, image, ipc);
    DataNotifier::Instance()->DeviceIconChanged(int(devId), image, ipc);
}

void LiveService::SetChannelImage(long devId, int channel, int image, bool ipc, bool alarm)
{
    emit sig_SetChannelImage(devId, channel, image, ipc, alarm);
    DataNotifier::Instance()->ChannelIconChanged(int(devId), channel, image, ipc, alarm);
}

void LiveService::CreateDevChannelItem(QTreeWidgetItem* item, long devId, int channels, int extra, bool ipc)
{
    emit sig_CreateDevChannelItem(item, devId, channels, extra, ipc);
    DataNotifier::Instance()->DeviceChannelsKnown(int(devId), channels, extra, ipc);
}

void LiveService::LoginDevice(long devId)
{
    emit sig_LoginDevice(devId);
    DataNotifier::Instance()->DeviceLoggedIn(int(devId));
}

void LiveService::LogoutDevice(long devId, long orgId, bool notify)
{
    // With notify false the logout is silent: neither the signal nor DataNotifier hears of it.
    if (!notify)
        return;
    emit sig_LogoutDevice(devId, orgId);
    DataNotifier::Instance()->DeviceLoggedOut(int(devId), int(orgId));
}

void LiveService::OnLogicMsgNotify(const Inner_Msg_t& msg)
{
    emit sig_OnLogicMsgNotify(msg);
    // Only login-state notices also update DataNotifier, with the device id unpacked from the
    // message.
    if (msg.id == MSG_GUI_LOGIN_STATE)
        DataNotifier::Instance()->LoginStateChanged(LoginStateNotice::Unpack(msg).devId);
}

void LiveService::startReconnectTimer()
{
    emit sig_startReconnectTimer();
}

void LiveService::ChangeShowWnd(int count)
{
    emit sig_ChangeShowWnd(count);
}

void LiveService::showTipMessage(const QString& text, bool show, int type)
{
    // With show false the tip is dropped.
    if (show)
        emit sig_showTipMessage(text, type);
}

void LiveService::showAlarmVideoDlg()
{
    // The dialog signal always carries true.
    emit sig_showAlarmVideoDlg(true);
}

void LiveService::ShowEmap()
{
    emit sig_ShowEmap();
}

void LiveService::updateCmbTourPlan()
{
    emit sig_updateCmbTourPlan();
}

void LiveService::changePageNo(int kind, int index)
{
    emit sig_changePageNo(kind, index);
}
