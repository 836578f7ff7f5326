#include "LogicDispatcher.h"

#include <cstring>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CMyThread.h"
#include "CPlayWndInfo.h"
#include "ILogicReceivers.h"
#include "Inner_Msg_ID.h"

namespace {
// The pump's wait when the queue is empty: messages are user-visible, not real time.
constexpr unsigned kPumpIdleMs = 10;
// Live windows are 0..74 in notification 15; 75 onwards are the playback windows.
constexpr int kLiveWindows = CAppContext::kLiveWindows;
constexpr int kPlaybackWindows = CAppContext::kPlaybackWindows;

// A text field of the message: it may lack its terminating zero.
template <size_t N> QString FieldText(const char (&field)[N])
{
    return QString::fromUtf8(field, static_cast<qsizetype>(qstrnlen(field, N)));
}

// Copies an embedded record out of a text field (the fields are larger than the records).
template <typename T, size_t N> T FieldRecord(const char (&field)[N])
{
    static_assert(sizeof(T) <= N, "the record fits in a text field");
    T record;
    std::memcpy(&record, field, sizeof(T));
    return record;
}

bool InRange(int id, int first, int last)
{
    return id >= first && id <= last;
}
} // namespace

LogicDispatcher::LogicDispatcher(ILogicReceivers* receivers, QObject* guiObject)
    : m_receivers(receivers), m_gui(guiObject)
{
}

LogicDispatcher::~LogicDispatcher()
{
    Stop();
}

void LogicDispatcher::Start()
{
    if (m_pump)
        return;
    m_stop = false;
    m_pump = new CMyThread;
    m_pump->SetCallback(&LogicDispatcher::PumpThreadProc, this);
    m_pump->start();
}

void LogicDispatcher::Stop()
{
    if (!m_pump)
        return;
    m_stop = true;
    m_pump->wait();
    delete m_pump;
    m_pump = nullptr;
}

int LogicDispatcher::PumpThreadProc(void* self)
{
    if (self)
        static_cast<LogicDispatcher*>(self)->RunMessagePump();
    return 0;
}

void LogicDispatcher::RunMessagePump()
{
    CAppContext* ctx = CAppContext::GetInstance();
    while (!m_stop) {
        Inner_Msg_t msg{};
        if (ctx->PopGuiMessage(&msg) == 0)
            Dispatch(msg);
        else
            CMyThread::MSleep(kPumpIdleMs);
    }
}

template <typename Fn> void LogicDispatcher::OnGui(Fn&& fn)
{
    QMetaObject::invokeMethod(m_gui, std::forward<Fn>(fn), Qt::QueuedConnection);
}

int LogicDispatcher::Dispatch(const Inner_Msg_t& msg)
{
    if (msg.kind == MSG_KIND_RESPONSE) {
        Inner_Msg_t request{};
        if (CAppContext::GetInstance()->TakeRequest(msg.seq, &request) != 0)
            return 0; // an answer to nothing registered, or a second answer
        DispatchResponse(request, msg);
    } else if (msg.kind == MSG_KIND_NOTIFY) {
        DispatchNotify(msg);
    }
    return 0;
}

void LogicDispatcher::DispatchResponse(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    ILogicReceivers* r = m_receivers;
    const int id = response.id;
    if (InRange(id, 152, 154) || InRange(id, 156, 159) || id == MSG_LOGIN_DEVICE || id == MSG_CFG_RELOGIN ||
        id == MSG_TALK_START || id == MSG_TALK_STOP) {
        r->RealPlayAck(request, response);
    } else if (InRange(id, 252, 257) || InRange(id, 259, 261)) {
        OnGui([r, request, response] { r->PtzAck(request, response); });
    } else if (id == MSG_CFG_GET || id == MSG_CFG_SET) {
        const int seq = request.seq;
        const int command = static_cast<int>(response.param[7]);
        const int channel = static_cast<int>(response.param[4]);
        const int result = response.result;
        if (id == MSG_CFG_GET)
            OnGui([r, seq, command, channel, result] { r->CfgGetResult(seq, command, channel, result); });
        else
            OnGui([r, seq, command, channel, result] { r->CfgSetResult(seq, command, channel, result); });
    } else if (InRange(id, 264, 271) || id == MSG_IO_CONTROL) {
        r->ConfigureAck(request, response);
    } else if (id == MSG_CFG_SET_NET) {
        const auto login = FieldRecord<LOGININFO>(request.text2);
        const auto net = FieldRecord<VG_NET_CONFIGURE>(request.text1);
        const int result = response.result;
        OnGui([r, result, login, net] { r->ChangeDevInfoResult(result, login, net); });
    } else if (id == MSG_CFG_SET_NET_OVER_LAN) {
        const auto login = FieldRecord<LOGININFO>(request.text2);
        const auto net = FieldRecord<VG_CONFIG_NET_COMMON>(request.text1);
        const int result = response.result;
        OnGui([r, result, login, net] { r->ChangeOverNetDevInfoResult(result, login, net); });
    } else if (InRange(id, MSG_PB_QUERY_RECORD, MSG_PB_SEEK)) {
        OnGui([r, request, response] { r->PlaybackAck(request, response); });
    }
    // 155, 258, 407 and every other id reach nobody; the request has left the register all the same.
}

void LogicDispatcher::DispatchNotify(const Inner_Msg_t& msg)
{
    ILogicReceivers* r = m_receivers;
    CAppContext* ctx = CAppContext::GetInstance();
    switch (msg.id) {
    case MSG_GUI_LOGIN_STATE:
    case MSG_GUI_OPEN_RESULT:
    case MSG_GUI_ALARM_LINK:
    case MSG_GUI_STREAM_STATUS:
    case MSG_GUI_DATA_STALL:
    case MSG_GUI_DATA_RESUME:
    case MSG_GUI_DISK_LOW:
        r->RealPlayNotify(msg);
        break;
    case MSG_GUI_DEVICE_ALARM:
        r->AddAlarm(msg);
        break;
    case MSG_GUI_LOG:
        if (msg.param[1] == 10)
            r->InsertOperateInfo(msg);
        else
            r->InsertAlarmInfo(msg);
        break;
    case MSG_GUI_PLAYBACK_EVENT:
        OnGui([r, msg] { r->PlaybackNotify(msg); });
        break;
    case MSG_GUI_DEVICE_SAVE:
        r->SaveDevice(static_cast<int>(msg.param[6]));
        break;
    case MSG_GUI_SEARCH_RESULT: {
        const int result = msg.result;
        const int family = static_cast<int>(msg.param[0]);
        const int count = static_cast<int>(msg.param[1]);
        OnGui([r, result, family, count] { r->SearchResult(result, family, count); });
        break;
    }
    case MSG_GUI_RECORD_STOPPED:
        r->RealPlayNotify(msg);
        if (msg.result == 0) {
            // The folder and the file name may together be longer than one text field.
            const QString path = FieldText(msg.text2) + QLatin1Char('/') + FieldText(msg.text1);
            OnGui([r, path] { r->ShowTip(path); });
        }
        break;
    case MSG_GUI_VOLUME: {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd =
            ctx->FindPlayingWndState(static_cast<int>(msg.param[6]), static_cast<int>(msg.param[0]));
        if (!wnd || !wnd->bSoundOn || wnd->nPage < 0 || wnd->nPage >= CAppContext::kLivePages ||
            wnd->nWndNo != ctx->nActiveWnd[wnd->nPage].load())
            break;
        const int volume = static_cast<int>(msg.param[1]);
        OnGui([r, volume] { r->SetVoice(volume); });
        break;
    }
    case MSG_GUI_DECODE_PASSWORD: {
        const int window = static_cast<int>(msg.param[0]);
        const QString text = Translate("Main.Please input right decode password!");
        if (window >= 0 && window < kLiveWindows)
            OnGui([r, window, text] { r->SetLiveWndMessage(window, text); });
        else if (window >= kLiveWindows && window < kLiveWindows + kPlaybackWindows)
            OnGui([r, window, text] { r->SetPlaybackWndMessage(window - kLiveWindows, text); });
        break;
    }
    case MSG_GUI_FILE_WRITTEN:
        r->RealPlayNotify(msg);
        if (msg.result == 0 && msg.text1[0] != '\0') {
            const QString path = FieldText(msg.text1);
            OnGui([r, path] { r->ShowTip(path); });
        }
        break;
    case MSG_GUI_DEVICE_UPDATED: {
        const long devId = static_cast<long>(msg.param[6]);
        OnGui([r, devId] { r->UpdateDevice(devId); });
        break;
    }
    case MSG_GUI_COLOR: {
        const int page = ctx->nCurLivePage.load();
        if (page < 0 || page >= CAppContext::kLivePages)
            break;
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd = ctx->GetLiveWndState(page, ctx->nActiveWnd[page].load());
        if (!wnd || !wnd->IsChannel(static_cast<int>(msg.param[6]), static_cast<int>(msg.param[0])))
            break;
        const int b = static_cast<int>(msg.param[1]), c = static_cast<int>(msg.param[2]);
        const int s = static_cast<int>(msg.param[3]), h = static_cast<int>(msg.param[7]);
        OnGui([r, b, c, s, h] { r->SetColor(b, c, s, h); });
        break;
    }
    default:
        break; // 19 and above, 0 and below: nobody
    }
}
