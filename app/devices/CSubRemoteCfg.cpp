#include "CSubRemoteCfg.h"

#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "CAppContext.h"
#include "CConfigureHandle.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "ConfigureService.h"
#include "LiveRules.h"
#include "LogicMessages.h"
#include "LogicRoutes.h"
#include "QMyLabel.h"
#include "ResultTexts.h"
#include "Setwright.h"
#include "SkinStyleSheet.h"
#include "UserRights.h"

namespace {
constexpr int kLoginCommand = SETWRIGHT_CMD_LOGIN;
constexpr int kPreviewCommand = SETWRIGHT_CMD_PREVIEW;
// The preview plays the sub stream (a small window) in the single window.
constexpr int kPreviewStream = 2;
const char kPreviewPaneName[] = "RemoteCfgPreviewPane";
} // namespace

static_assert(sizeof(SETWRIGHT_LOGIN_RECORD) == kLoginRecordBytes, "the library's login record");

CSubRemoteCfg::CSubRemoteCfg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CSubRemoteCfg"));
    resize(400, 300);
    setMinimumSize(300, 300);
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/devicecfgsheet.qss")));
    if (ConfigureService* service = ConfigureService::Instance()) {
        connect(service, &ConfigureService::sig_configGot, this, [this](const DeviceConfigAnswer& a) {
            OnGetCfgResult(a.seq, a.command, a.buffer, a.result);
        });
        connect(service, &ConfigureService::sig_configSet, this, [this](const DeviceConfigAnswer& a) {
            OnSetCfgResult(a.seq, a.command, a.buffer, a.result);
        });
    }
    Setwright_Language(CInitLanguage::GetInstance()->GetLanguageFilePath());
    Setwright_Init(this);
    Setwright_SetCallbackFunc(&CSubRemoteCfg::GetCfgCallback, &CSubRemoteCfg::SetCfgCallback,
                              reinterpret_cast<uintptr_t>(this));
}

CSubRemoteCfg::~CSubRemoteCfg()
{
    StopPreview();
    // The single-window record and the decoder's queued work may still point at the preview pane after
    // the stop: the pane leaves the library's window before that goes, and stays, hidden, until the
    // process ends.
    if (m_pane) {
        m_pane->hide();
        m_pane->setParent(nullptr);
        static std::vector<QPointer<QWidget>> kept;
        kept.emplace_back(m_pane.data());
    }
    Setwright_UnInit();
}

void CSubRemoteCfg::RefreshDevice(int devId)
{
    m_devId = devId;
    Setwright_Refresh();
}

bool CSubRemoteCfg::ShowCfgWindow(bool show)
{
    this->show();
    QRect area = geometry();
    m_placed = show;
    return Setwright_MoveWindow(&area, show);
}

void CSubRemoteCfg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The library's window covers the page: a shown window follows the page's size.
    if (m_placed) {
        QRect area = geometry();
        Setwright_MoveWindow(&area, true);
    }
}

// ---- Answers ----------------------------------------------------------------------------------------

void CSubRemoteCfg::OnGetCfgResult(int seq, int, void*, int result)
{
    OnAnswer(seq, result);
}

void CSubRemoteCfg::OnSetCfgResult(int seq, int, void*, int result)
{
    OnAnswer(seq, result);
}

void CSubRemoteCfg::OnAnswer(int seq, int result)
{
    // Answers to requests of others (or given up) are not ours.
    if (m_requests.Answer(seq, result))
        emit sig_exit();
}

// ---- Callbacks --------------------------------------------------------------------------------------

int CSubRemoteCfg::GetCfgCallback(int command, int channel, int value, void* buffer, uintptr_t user,
                                  int selector)
{
    if (!user)
        return 0;
    return reinterpret_cast<CSubRemoteCfg*>(user)->OnGetConfig(command, channel, value, buffer, selector);
}

int CSubRemoteCfg::SetCfgCallback(int command, int channel, void* buffer, uintptr_t user, int selector)
{
    if (!user)
        return 0;
    return reinterpret_cast<CSubRemoteCfg*>(user)->OnSetConfig(command, channel, buffer, selector);
}

int CSubRemoteCfg::OnGetConfig(int command, int channel, int value, void* buffer, int selector)
{
    if (command == kLoginCommand) {
        CDataManager* mgr = CDataManager::GetInstance();
        DeviceRef device(mgr->GetDevice(m_devId));
        if (!device || !buffer)
            return -1;
        mgr->Lock();
        WriteLoginRecord(*device, static_cast<unsigned char*>(buffer));
        mgr->Unlock();
        return 0;
    }
    return Request([&] {
        return CConfigureHandle::GetInstance()->GetDevConfig(m_devId, channel, command, value, buffer,
                                                             selector);
    });
}

int CSubRemoteCfg::OnSetConfig(int command, int channel, void* buffer, int selector)
{
    if (command == kPreviewCommand) {
        if (selector != 0)
            return StartPreview(channel, static_cast<QWidget*>(buffer));
        StopPreview();
        return 0;
    }
    return Request([&] {
        return CConfigureHandle::GetInstance()->SetDevConfig(m_devId, channel, command, buffer, selector);
    });
}

template <class PostFn> int CSubRemoteCfg::Request(PostFn post)
{
    if (m_waiting) {
        qWarning() << "remote configuration: a callback came while another waits; refused";
        return kCfgBusy;
    }
    m_requests.BeginPost();
    const int seq = post();
    m_requests.Posted(seq);
    if (seq <= 0)
        return kCfgNotPosted;
    return WaitForAnswer(seq);
}

int CSubRemoteCfg::WaitForAnswer(int seq)
{
    int result = 0;
    if (m_requests.Take(seq, &result))
        return result;
    m_waiting = true;
    QEventLoop loop;
    connect(this, &CSubRemoteCfg::sig_exit, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer); // a coarse timer may end the wait up to 5% early
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(m_answerWaitMs);
    const QPointer<CSubRemoteCfg> self(this);
    while (!m_requests.Take(seq, &result)) {
        // Ends on the time-out, and when the application leaves its event loops (exec() answers
        // non-zero at once then).
        const bool ended = !timeout.isActive() || loop.exec() != 0;
        if (!self)
            return kCfgTimedOut; // the page went while it waited
        if (ended && !m_requests.Take(seq, &result)) {
            m_requests.Forget(seq);
            qWarning() << "remote configuration: request" << seq << "got no answer within" << m_answerWaitMs
                       << "ms";
            result = kCfgTimedOut;
            break;
        }
        if (ended)
            break;
    }
    m_waiting = false;
    return result;
}

// ---- Preview ----------------------------------------------------------------------------------------

QMyLabel* CSubRemoteCfg::PaneIn(QWidget* widget)
{
    if (auto* pane =
            widget->findChild<QMyLabel*>(QLatin1String(kPreviewPaneName), Qt::FindDirectChildrenOnly))
        return pane;
    auto* pane = new QMyLabel(widget);
    pane->setObjectName(QLatin1String(kPreviewPaneName));
    m_pane = pane;
    auto* layout = widget->layout() ? widget->layout() : new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pane);
    pane->show();
    return pane;
}

int CSubRemoteCfg::StartPreview(int channel, QWidget* widget)
{
    if (!widget)
        return 0;
    // The device first: its lock is never taken under the window-state lock.
    const DeviceFacts device = ReadDeviceFacts(m_devId);
    QMyLabel* pane = PaneIn(widget);
    // A channel the user may not watch never plays here either: the pane says the live page's refusal.
    if (!UserRights::HasPreviewRight(m_devId, channel)) {
        pane->SetOverlayText(Translate(UserRights::NoPreviewRightKey()));
        return 0;
    }
    const WId handle = pane->winId();
    Inner_Msg_t open = ZeroMsg();
    {
        const auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* wnd = CAppContext::GetInstance()->GetSingleWndState();
        if (!wnd || wnd->nState != 0 || !device.exists)
            return 0;
        wnd->SetWindow(pane, handle);
        if (device.loginHandle == 0) {
            // Nothing plays: the pane says why, as a live pane does.
            pane->SetOverlayText(DeviceNotOnlineText());
            return 0;
        }
        wnd->lDevID = m_devId;
        wnd->nChannel = channel;
        wnd->nStreamType = kPreviewStream;
        wnd->nState = 1;
        wnd->nPlayStatus = 1;
        wnd->nWndKind = WND_KIND_SINGLE;
        open.id = MSG_RP_OPEN_VIEW;
        open.kind = MSG_KIND_NOTIFY;
        open.param[0] = channel;
        open.param[1] = kPreviewStream;
        open.param[2] = WND_KIND_SINGLE;
        open.param[4] = reinterpret_cast<intptr_t>(pane);
        open.param[5] = static_cast<intptr_t>(handle);
        open.param[6] = m_devId;
    }
    pane->SetOverlayText(QString());
    PostLogicMsg(&open);
    return 0;
}

void CSubRemoteCfg::StopPreview()
{
    // A stop also ends what a start for an offline device said.
    if (m_pane)
        m_pane->SetOverlayText(QString());
    Inner_Msg_t close = ZeroMsg();
    QWidget* pane = nullptr;
    {
        const auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* wnd = CAppContext::GetInstance()->GetSingleWndState();
        if (!wnd || wnd->nState != 1)
            return;
        pane = wnd->pWnd;
        close.id = MSG_RP_CLOSE_VIEW;
        close.kind = MSG_KIND_REQUEST;
        close.param[0] = wnd->nChannel;
        close.param[3] = WND_KIND_SINGLE;
        close.param[4] = reinterpret_cast<intptr_t>(pane);
        close.param[6] = wnd->lDevID;
        wnd->Reset();
    }
    PostLogicMsg(&close);
    // The last picture of the stopped channel does not stay on the pane.
    if (auto* label = qobject_cast<QMyLabel*>(pane)) {
        label->ClearFrame();
        label->update();
    }
}
