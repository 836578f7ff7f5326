/*
 * Runs the alarm video pop-up. An alarm arrives on the message-pump thread and is copied and
 * queued to the GUI thread. There it fills the header and walks the linkage item's targets, and
 * each target opens, restarts or replaces its pane. Pane state lives in the application context's
 * alarm-window table and is touched only under LockWndStates. Streams are opened, closed and
 * captured by posting packed messages to the logic layer. The link timer scans that table each
 * second and closes panes whose stay has run out, and the destructor closes alarm panes whose
 * stream has started.
 */
#include "CAlarmVideoDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

#include "AlarmLinkItem.h"
#include "AlarmSoundPlayer.h"
#include "AlarmTexts.h"
#include "AlarmVideoRules.h"
#include "CAppContext.h"
#include "CConfigureHandle.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CRecordIndex.h"
#include "LiveService.h"
#include "LogicRoutes.h"
#include "MsgPayloads.h"
#include "TextKey.h"
#include "UserRights.h"

using namespace AlarmVideoRules;

namespace {

// What the pop-up reads of a device, copied under the data manager's device lock.
struct AlarmDevice {
    // False when the data manager has no such device; the other fields then keep their defaults.
    bool exists = false;
    QString shownName; // the name, or the address when the name is empty
    int connectMode = 0;
    int loginHandle = 0;
};

AlarmDevice ReadAlarmDevice(int devId)
{
    AlarmDevice out;
    CDataManager* mgr = CDataManager::GetInstance();
    // The device is looked up before the lock is taken; only the reads of its fields happen under
    // it.
    DeviceRef device(mgr->GetDevice(devId));
    if (!device)
        return out;
    mgr->Lock();
    out.exists = true;
    // qstrnlen stops at the end of the buffer when no zero byte ends the name, so a full buffer
    // still converts within its bounds.
    out.shownName =
        QString::fromUtf8(device->szDevName, qstrnlen(device->szDevName, sizeof device->szDevName));
    if (out.shownName.isEmpty())
        out.shownName = QString::fromUtf8(device->szDevIP, qstrnlen(device->szDevIP, sizeof device->szDevIP));
    out.connectMode = device->Model;
    out.loginHandle = device->lLoginHandle;
    mgr->Unlock();
    return out;
}

// PostLogicMsg gets the address of this by-value copy, which lives until Post returns.
void Post(Inner_Msg_t msg)
{
    PostLogicMsg(&msg);
}

QLabel* HeaderLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QCheckBox* HeaderCheckBox(QWidget* parent, const char* name, const char* key)
{
    auto* box = new QCheckBox(Translate(key), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

CAlarmVideoDlg::CAlarmVideoDlg(QWidget* parent, LiveService* live, Hooks hooks)
    : CTitleDialog(parent, false), m_hooks(std::move(hooks)), m_port(this)
{
    // The form is built first because the loop below asks the paneron for its pane surfaces.
    BuildForm();
    resize(1024, 768);
    setTitle(Translate(TEXT_KEY("EventCfg.Alarm Link Video")));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_sound = new AlarmSoundPlayer(this);

    {
        // Gives the context each pane's surface and native window id under the table lock;
        // OpenPane later reads pWnd and hWnd from the same table by pane number. A pane with no
        // surface is skipped.
        CAppContext* ctx = CAppContext::GetInstance();
        const auto lock = CAppContext::LockWndStates();
        for (int pane = 0; pane < kPanes; ++pane)
            if (auto* surface = static_cast<QWidget*>(m_paneron->GetHWND(pane)))
                ctx->SetAlarmWindow(surface, surface->winId(), pane);
    }

    connect(&m_linkTimer, &QTimer::timeout, this, &CAlarmVideoDlg::slot_timerOut);
    connect(this, &CAlarmVideoDlg::sig_playSound, this, &CAlarmVideoDlg::slot_playSound);
    connect(this, &CAlarmVideoDlg::sig_setShowWndNo, this, &CAlarmVideoDlg::slot_setShowWndNo);
    connect(m_paneron, &CPaneron::sig_OnWndBtnClick, this, &CAlarmVideoDlg::slot_OnWndBtnClicked);
    if (live) {
        connect(live, &LiveService::sig_SetWndMessage, this, &CAlarmVideoDlg::slot_SetMessage);
        connect(live, &LiveService::sig_SetWndTitle, this, &CAlarmVideoDlg::slot_SetWindTitle);
        connect(live, &LiveService::sig_resetAlarmWnd, this, &CAlarmVideoDlg::slot_resetWnd);
    }
    connect(m_ckbPopup, &QCheckBox::clicked, this, &CAlarmVideoDlg::slot_Popup);
    // The timer starts only after its timeout is connected, so no tick is lost.
    m_linkTimer.start(kLinkTimerMs);
}

CAlarmVideoDlg::~CAlarmVideoDlg()
{
    // The port registration ends before the panes are closed, ahead of the rest of the teardown.
    m_port.Reset();
    {
        const auto lock = CAppContext::LockWndStates();
        CAppContext* ctx = CAppContext::GetInstance();
        for (int pane = 0; pane < kPanes; ++pane) {
            const CPlayWndInfo* wnd = ctx->GetAlarmWndState(pane);
            // Only panes that this pop-up opened and whose stream has started are closed here;
            // ClosePane itself skips any pane that is not live.
            if (wnd && wnd->nWndKind == WND_KIND_ALARM && wnd->nAlarmStart != 0)
                ClosePane(pane);
        }
    }
    StopTimer();
}

void CAlarmVideoDlg::BuildForm()
{
    QWidget* form = addInnerForm(QSize(819, 548));
    form->setObjectName(QStringLiteral("CAlarmVideoDlg"));
    auto* outer = new QVBoxLayout(form);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_labAlarmStr = HeaderLabel(form, "labAlarmStr");
    m_labAlarmStr->setMinimumHeight(23);
    m_labAlarmType = HeaderLabel(form, "labAlarmType");
    m_labAlarmType->setMinimumHeight(23);
    QLabel* caption = HeaderLabel(form, "labAlarmtime");
    caption->setText(Translate(TEXT_KEY("EventCfg.Occur Time:")));
    m_labAlarmTime = HeaderLabel(form, "labAlarmTime");
    m_cbkRefresh = HeaderCheckBox(form, "cbkRefresh", TEXT_KEY("EventCfg.Stop Refresh"));
    m_ckbPopup = HeaderCheckBox(form, "ckbpopup", TEXT_KEY("EventCfg.Stop Popup"));
    header->addWidget(m_labAlarmStr);
    header->addStretch();
    header->addWidget(m_labAlarmType);
    header->addStretch();
    header->addWidget(caption);
    header->addWidget(m_labAlarmTime);
    header->addStretch();
    header->addWidget(m_cbkRefresh);
    header->addWidget(m_ckbPopup);
    outer->addLayout(header);

    auto* paneArea = new QWidget(form);
    paneArea->setObjectName(QStringLiteral("widget"));
    paneArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(paneArea);
    auto* grid = new QGridLayout(paneArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    grid->setSizeConstraint(QLayout::SetMaximumSize);
    m_paneron = new CPaneron(paneArea, WND_TYPE_ALARM, kPanes);
    grid->addWidget(m_paneron, 0, 0);
    m_paneron->SetShowWndNo(kPanesShownAtStart);
    ShowPopupSetting();
}

int64_t CAlarmVideoDlg::Now() const
{
    // A test's clock hook takes the place of the wall clock. Both give seconds since 1970, which
    // the link timer compares with the stored link start.
    return m_hooks.now ? m_hooks.now() : QDateTime::currentSecsSinceEpoch();
}

void CAlarmVideoDlg::ShowPopupSetting()
{
    m_ckbPopup->setChecked(!CAppContext::GetInstance()->bPopDialog.load());
}

void CAlarmVideoDlg::showEvent(QShowEvent* event)
{
    // The setting may have changed elsewhere (the system configuration) while the window was hidden.
    ShowPopupSetting();
    CTitleDialog::showEvent(event);
}

// ---- Alarms ------------------------------------------------------------------------------------

void CAlarmVideoDlg::ShowAlarmVideo(const AlarmLinkTask& task)
{
    // The caller deletes its item when this returns: the GUI thread works on a copy.
    std::shared_ptr<AlarmLinkItem> item(task.pItem ? task.pItem->Clone() : nullptr);
    // The copy carries a null item pointer. The clone travels beside it in a shared_ptr captured
    // by the lambda, so it lives until the queued call has run and is freed with the lambda.
    const AlarmLinkTask copy{task.nNumber, task.lDevID, task.nChannel, task.nAlarmType, nullptr};
    // Queued, the lambda runs later on this object's thread, the GUI thread, although this
    // overload is called on the pump thread.
    QMetaObject::invokeMethod(
        this,
        [this, copy, item] {
            ShowAlarmVideo(copy.nNumber, copy.lDevID, copy.nChannel, copy.nAlarmType, item.get());
        },
        Qt::QueuedConnection);
}

int CAlarmVideoDlg::ShowAlarmVideo(int /*taskNo*/, int devId, int channel, int alarmType, AlarmLinkItem* item)
{
    // An alarm of what the user may not preview is not announced: no name, no sound, no video.
    if (!item || !UserRights::MayHearOfAlarm(devId, channel, alarmType))
        return -1;
    // The box shows the setting: an alarm does not clear "Stop Popup" behind the setting's back.
    ShowPopupSetting();
    // The box has already been synced before this return, so a frozen window still shows the
    // current pop-up setting.
    if (m_cbkRefresh->isChecked())
        return -1;
    // An unknown device stops here before any label changes, which keeps -1 meaning that nothing
    // was changed.
    const AlarmDevice device = ReadAlarmDevice(devId);
    if (!device.exists)
        return -1;

    m_labAlarmStr->setText(SourceText(device.shownName, channel));
    emit sig_setShowWndNo(item->nWndCount);
    CAppContext* ctx = CAppContext::GetInstance();
    // Sound needs both the linkage's sound flag and the global alarm voice setting; slot_playSound
    // picks the sound by type code.
    if (item->nSound != 0 && ctx->bAlarmVoice.load())
        emit sig_playSound(alarmType);
    const char* typeKey = AlarmVideoTypeKey(alarmType);
    // Sound detection (6) and codes outside 0..8 have no key, so the label is cleared rather than
    // left showing the previous alarm's type.
    m_labAlarmType->setText(typeKey ? QStringLiteral("[%1]").arg(Translate(typeKey)) : QString());
    // The time shown is when this window handled the alarm, taken from the wall clock rather than
    // from the alarm or the test hook.
    m_labAlarmTime->setText(HandledTimeText(QDateTime::currentDateTime()));

    const bool capture = item->nCapture != 0;
    AlarmLinkTarget target;
    // GetFirstTarget and GetNextTarget return 0 while they have filled target, so the loop ends at
    // the first nonzero result; an item with no targets runs no pass.
    for (int more = item->GetFirstTarget(&target); more == 0; more = item->GetNextTarget(&target)) {
        // A channel the user may not watch never plays here: its pane says so instead.
        if (UserRights::HasPreviewRight(target.nDevID, target.nChannel))
            ShowTarget(target, alarmType, capture);
        else
            CRealPlayHandle::GetInstance()->RefuseLiveView(target.nWindow, WND_KIND_ALARM);
        if (target.nDecoder != 0)
            CConfigureHandle::GetInstance()->LinkDecoderChannel(target.nDevID, target.nChannel,
                                                                target.nDecoder, target.nDecoderChannel);
    }
    return 0;
}

void CAlarmVideoDlg::ShowTarget(const AlarmLinkTarget& target, int alarmType, bool capture)
{
    // target.nWindow is the pane index. If the table has no record for it, nothing happens at all,
    // not even the preset call.
    const int pane = target.nWindow;
    PaneStep step = PaneStep::Open;
    {
        const auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* wnd = CAppContext::GetInstance()->GetAlarmWndState(pane);
        if (!wnd)
            return;
        // Example: a pane live on device 5, channel 0 gives Restart for device 5, channel 0 and
        // Replace for device 5, channel 1; an idle pane gives Open whatever it held before.
        step = StepForPane(wnd->nState, wnd->lDevID, wnd->nChannel, target.nDevID, target.nChannel);
        // A restart only stamps a new link start and stay time, under the lock. The stream keeps
        // playing, and the timer counts the stay from now.
        if (step == PaneStep::Restart) {
            wnd->nAlarmStart = static_cast<int>(Now());
            wnd->nAlarmStay = target.nStayTime;
        }
    }
    // The snapshot and the open run after the lock is released; OpenPane reads the device first
    // and then takes the lock itself.
    if (step == PaneStep::Restart) {
        // A restarted pane captures from its open stream with start value 0, while an open starts
        // from 11. So a type that PictureTypeCode does not map files as 0 here and as 11 on open.
        if (capture)
            TakeSnapshot(target.nDevID, target.nChannel, PictureTypeCode(alarmType, kPictureTypeOnSnapshot));
    } else {
        // Replace: opening closes the pane first.
        OpenPane(target.nDevID, target.nChannel, target.nStayTime, pane, capture,
                 PictureTypeCode(alarmType, kPictureTypeOnOpen), target.nStream);
    }
    // A preset is called for every target that has one, whichever step was taken, by posting a
    // request to the logic layer.
    if (target.nPreset != 0) {
        PresetCallRequest preset;
        preset.devId = target.nDevID;
        preset.channel = target.nChannel;
        preset.preset = target.nPreset;
        Post(preset.Pack());
    }
}

void CAlarmVideoDlg::OpenPane(int devId, int channel, int stayTime, int pane, bool capture, int pictureType,
                              int stream)
{
    // Closing first lets Open and Replace share this path; ClosePane posts nothing for an idle
    // pane.
    ClosePane(pane);
    const AlarmDevice device = ReadAlarmDevice(devId);
    // With no device record the pane is left closed.
    if (!device.exists)
        return;
    OpenViewNotice open;
    open.devId = devId;
    open.channel = channel;
    // Example: connect mode 3 with a target stream of 1 opens stream 2.
    open.streamType = OpenStream(device.connectMode, stream);
    open.wndKind = WND_KIND_ALARM;
    open.pictureType = pictureType;
    open.capture = capture;
    open.wndCode = pane;

    // The lock is held from here to the end of the method, covering both the record update and the
    // posted open.
    const auto lock = CAppContext::LockWndStates();
    CPlayWndInfo* wnd = CAppContext::GetInstance()->GetAlarmWndState(pane);
    if (!wnd)
        return;
    open.pane = wnd->pWnd;
    open.nativeWindow = static_cast<uintptr_t>(wnd->hWnd);
    // A logged-in device opens at once. Its record is marked live and alarm-owned before the open
    // is posted, so a second alarm for this pane, or the stop button, finds it in use.
    if (device.loginHandle != 0) {
        wnd->lDevID = devId;
        wnd->nChannel = channel;
        // The stream the open asks for, which a P2P device decides.
        wnd->nStreamType = open.streamType;
        wnd->nState = kPaneLive;
        wnd->nPlayStatus = 1;
        wnd->nWndKind = WND_KIND_ALARM;
        wnd->nAlarmStay = stayTime;
        // The link start time is stamped when the stream has opened (the open result).
        if (capture) {
            // Snapshots need room on the picture drive, so room is requested before an open that
            // captures; a test's hook replaces the recycle request.
            if (m_hooks.makePictureRoom)
                m_hooks.makePictureRoom();
            else
                CRecordIndex::GetInstance()->RequestRecycle(true, false);
        }
        Post(open.Pack());
        return;
    }
    // Not logged in: the open waits for the login's answer.
    open.stayTime = stayTime;
    LoginRequest login;
    login.devId = devId;
    // The parked open is found again by the key that the login request carries.
    login.deferredKey = CRealPlayHandle::GetInstance()->PutDeferredMessage(open.Pack());
    Post(login.Pack());
}

void CAlarmVideoDlg::ClosePane(int pane)
{
    const auto lock = CAppContext::LockWndStates();
    CPlayWndInfo* wnd = CAppContext::GetInstance()->GetAlarmWndState(pane);
    // Only a live pane is closed, so closing twice or closing an idle pane posts nothing.
    if (!wnd || wnd->nState != kPaneLive)
        return;
    CloseViewRequest close;
    close.devId = wnd->lDevID;
    close.channel = wnd->nChannel;
    close.wndCode = pane;
    close.wndKind = WND_KIND_ALARM;
    close.pane = wnd->pWnd;
    Post(close.Pack());
    // The record is reset last, after the request has copied the device, channel and pane from it.
    wnd->Reset();
}

void CAlarmVideoDlg::TakeSnapshot(int devId, int channel, int pictureType)
{
    CaptureNotice capture;
    capture.devId = devId;
    capture.channel = channel;
    capture.captureKind = pictureType;
    capture.wndKind = WND_KIND_ALARM;
    // The format the open's snapshot uses too (Storage/Picture).
    capture.pictureFormat = CAppContext::GetInstance()->nPictureType.load();
    Post(capture.Pack());
}

void CAlarmVideoDlg::StopTimer()
{
    if (m_linkTimer.isActive())
        m_linkTimer.stop();
}

// ---- Slots -------------------------------------------------------------------------------------

void CAlarmVideoDlg::slot_timerOut()
{
    // Now is read once before the scan, so every pane in one tick is judged against the same
    // second.
    const int64_t now = Now();
    const auto lock = CAppContext::LockWndStates();
    CAppContext* ctx = CAppContext::GetInstance();
    for (int pane = 0; pane < kPanes; ++pane) {
        const CPlayWndInfo* wnd = ctx->GetAlarmWndState(pane);
        // Example: with a link start of 1000 and a stay of 30, the pane survives the tick at 1030
        // and is closed by the tick at 1031.
        if (wnd && StayOver(wnd->nWndKind, wnd->nAlarmStart, wnd->nAlarmStay, now))
            ClosePane(pane);
    }
}

void CAlarmVideoDlg::slot_playSound(int nType)
{
    CAppContext* ctx = CAppContext::GetInstance();
    // The type indexes the context's sound table, so a code outside its size is logged and dropped
    // instead of being read.
    if (nType < 0 || nType >= CAppContext::kAlarmSounds) {
        qWarning("alarm sound: no sound for alarm type %d", nType);
        return;
    }
    m_sound->Play(ctx->strAlarmSound[nType]);
}

void CAlarmVideoDlg::slot_setShowWndNo(int count)
{
    m_paneron->SetShowWndNo(count);
}

void CAlarmVideoDlg::slot_OnWndBtnClicked(int nWndIndex, Btn_type_EX btnType)
{
    // Only a pane's stop button closes it; other buttons do nothing here.
    if (btnType == BTN_STOP)
        ClosePane(nWndIndex);
}

void CAlarmVideoDlg::slot_SetMessage(int nWndNo, int nWndType, const QString& strMsg)
{
    // Messages for other window types belong to other views and are ignored.
    if (nWndType == LiveService::kAlarmWnd)
        m_paneron->SetMessage(nWndNo, strMsg);
}

void CAlarmVideoDlg::slot_SetWindTitle(int nWndNo, int nWndType, const QString& strMsg)
{
    if (nWndType == LiveService::kAlarmWnd)
        m_paneron->SetTitle(nWndNo, strMsg);
}

void CAlarmVideoDlg::slot_resetWnd(int nWndIndex)
{
    m_paneron->ResetWnd(nWndIndex);
}

void CAlarmVideoDlg::slot_Popup()
{
    // A checked Stop Popup turns popping up off; the setting is stored at once in the shared
    // context.
    CAppContext::GetInstance()->bPopDialog = !m_ckbPopup->isChecked();
}
