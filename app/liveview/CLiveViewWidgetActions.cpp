// What the operator does to one pane of the live-view page: the pane menu, the pane buttons and the
// actions they start.
#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDecodeChannel.h"
#include "CImageAdjustDialog.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "CPTZwnd.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CSaveViewDialog.h"
#include "Inner_Msg_ID.h"
#include "LiveService.h"
#include "LiveViewRules.h"
#include "LogicRoutes.h"
#include "SdkRegistry.h"
#include "TextKey.h"
#include "UserRights.h"

using namespace LiveViewRules;

namespace {

// The fields of a window record that the pane actions read, copied under the window-state lock.
struct WndFacts {
    // Only ReadWnd fills this. A default-built value (exists false, mouse mode -1) stands for a
    // pane without a record, so callers test exists or live() rather than the record pointer.
    bool exists = false;
    int state = 0;
    int playStatus = 0;
    int kind = 0;
    int stream = 0;
    int devId = 0;
    int channel = 0;
    QWidget* pane = nullptr;
    int mouseMode = -1;
    bool localRecord = false;
    bool soundOn = false;
    // A pane counts as live when its record exists and its state is 1. playStatus plays no part in
    // this test.
    bool live() const { return exists && state == 1; }
};

// Copies every field while holding the lock once, so the values agree with each other. A null
// record gives the default value without taking the lock. Callers then make GUI and device calls
// from the copy without holding the window-state lock.
WndFacts ReadWnd(const CPlayWndInfo* record)
{
    WndFacts f;
    if (!record)
        return f;
    const auto lock = CAppContext::LockWndStates();
    f.exists = true;
    f.state = record->nState;
    f.playStatus = record->nPlayStatus;
    f.kind = record->nWndKind;
    f.stream = record->nStreamType;
    f.devId = record->lDevID;
    f.channel = record->nChannel;
    f.pane = record->pWnd;
    f.mouseMode = record->nMouseMode;
    f.localRecord = record->bLocalRecord != 0;
    f.soundOn = record->bSoundOn != 0;
    return f;
}

// Writes only the mode field, under the lock. A null record is ignored, so callers may pass
// Record(pane) without checking it.
void SetMouseMode(CPlayWndInfo* record, int mode)
{
    if (!record)
        return;
    const auto lock = CAppContext::LockWndStates();
    record->nMouseMode = mode;
}

// Key for the data manager's channel lookups: device 12, channel 3 gives "12:3".
std::string ChannelKey(int devId, int channel)
{
    return std::to_string(devId) + ":" + std::to_string(channel);
}

// Takes the bare pane index of this page, not a window code. It is called after each change to a
// pane's audio button.
void FreshRtMonitor(int pane)
{
    LiveService::Instance()->freshRtMonitor(pane);
}

} // namespace

// ---- Pane menu ---------------------------------------------------------------------------------------

void CLiveViewWidget::slot_OnRBtnWnd(int nWndNo)
{
    // In remote-mouse mode a right click opens no menu. Device facts are gathered only for a live
    // pane; an idle pane reaches PaneMenuEntries with defaults, and a false return means no menu
    // at all.
    if (m_pPaneron->mousMsg(nWndNo))
        return;
    CPlayWndInfo* record = Record(nWndNo);
    const WndFacts wnd = ReadWnd(record);
    PaneFacts facts;
    facts.live = wnd.live();
    facts.mouseMode = wnd.mouseMode;
    facts.channel = wnd.channel;
    facts.fullScreen = m_pPaneron->IsFull();
    if (facts.live) {
        CDataManager* mgr = CDataManager::GetInstance();
        DeviceRef device(mgr->GetDevice(wnd.devId));
        if (device) {
            facts.deviceExists = true;
            facts.fac = device->devcFac;
            facts.totalChannels = device->nTotalChannel;
        }
        facts.recording = mgr->GetChannelRecording(ChannelKey(wnd.devId, wnd.channel)) != 0;
        facts.maySteer = UserRights::MaySteer(wnd.devId, wnd.channel);
    }
    std::vector<MenuEntry> entries;
    if (!PaneMenuEntries(facts, &entries))
        return;

    // The menu lives on the stack, so the chosen action is handled before this method returns.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("paneMenu"));
    // The pane's current picture scale, so the matching entry of the scale submenu shows as
    // checked.
    const int scale = int(m_pPaneron->getScaseType(nWndNo));
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::kSeparator) {
            menu.addSeparator();
        } else if (e.kind == MenuEntry::kScaleMenu) {
            QMenu* sub = menu.addMenu(Translate(e.key));
            sub->setObjectName(QStringLiteral("paneMenu"));
            for (const ScaleItem& item : ScaleItems()) {
                QAction* a =
                    sub->addAction(item.translated ? Translate(item.text) : QString::fromLatin1(item.text));
                a->setData(MenuIdOfScale(item.scale));
                a->setCheckable(true);
                a->setChecked(item.scale == scale);
            }
        } else {
            QString text = Translate(e.key);
            // The title entry carries the one-based pane number: pane 0 reads ":1" and pane 9
            // reads ":10".
            if (e.id == kMenuTitle)
                text += QStringLiteral(":%1").arg(nWndNo + 1);
            QAction* a = menu.addAction(text);
            a->setData(e.id);
            a->setCheckable(e.checkable);
            a->setChecked(e.checked);
        }
    }
    // m_menuPane names the pane only while the menu runs and goes back to -1 afterwards, so
    // slot_OnMenuTriggered drops any action that reaches it outside a run. A test hook, when set,
    // replaces the modal exec at the cursor.
    m_menuPane = nWndNo;
    const auto& run = PageHooks().runMenu;
    QAction* chosen = run ? run(&menu) : menu.exec(QCursor::pos());
    if (chosen)
        slot_OnMenuTriggered(chosen);
    m_menuPane = -1;
}

void CLiveViewWidget::slot_OnMenuTriggered(QAction* action)
{
    // Acts on the pane that slot_OnRBtnWnd recorded. If the pane is no longer live, only ids that
    // ActsOnIdlePane accepts go through. Scale ids are handled before the switch and end the
    // method.
    const int pane = m_menuPane;
    if (!action || pane < 0)
        return;
    const int id = action->data().toInt();
    CPlayWndInfo* record = Record(pane);
    const WndFacts wnd = ReadWnd(record);
    if (!wnd.live() && !ActsOnIdlePane(id))
        return;
    const int scale = ScaleOfMenuId(id);
    if (scale >= 0) {
        m_pPaneron->setScaseType(static_cast<WndScase>(scale), pane);
        return;
    }
    switch (id) {
    // Mouse PTZ started from the menu also flips the PTZ panel's mouse button, so the panel
    // matches the pane.
    case kMenuPtzSimulate:
        ToggleMousePtz(pane);
        if (m_pPTZwnd)
            m_pPTZwnd->ToggleMouseBtn();
        break;
    case kMenuRegionEnlarge:
        // For region enlarge and record, the menu first calls setBtnCheck on the pane's button,
        // then runs the same toggle that the pane button runs.
        m_pPaneron->setBtnCheck(pane, BTN_ZOOM);
        ToggleRegionEnlarge(record);
        break;
    case kMenuCloseVideo:
        CloseWindow(record);
        break;
    case kMenuCloseAll:
        slot_closeAllWnd();
        break;
    case kMenuRecord:
        m_pPaneron->setBtnCheck(pane, BTN_LOCAL_RECORD);
        ToggleRecord(record);
        break;
    case kMenuRemoteControl:
        // Only turns on the pane's remote-mouse flag. From then on, slot_OnRBtnWnd and
        // slot_DbClickWnd ignore right and double clicks on that pane.
        m_pPaneron->setMousMsg(pane, true);
        break;
    case kMenuImageAdjust:
        ShowImageAdjust(pane);
        break;
    case kMenuFullScreen:
        m_pPaneron->ChangeFull(true);
        break;
    case kMenuQuitFullScreen:
        m_pPaneron->ChangeFull(false);
        break;
    default:
        break;
    }
}

// ---- Pane buttons ------------------------------------------------------------------------------------

void CLiveViewWidget::slot_OnWndBtnClick(int nWnd, Btn_type_EX btntype)
{
    // Save view acts on the whole page and needs no live pane. Every other button is dropped on a
    // pane that is not live.
    if (btntype == BTN_SAVE_VIEW) {
        SaveCurrentView();
        return;
    }
    CPlayWndInfo* record = Record(nWnd);
    if (!ReadWnd(record).live())
        return;
    switch (btntype) {
    case BTN_LOCAL_RECORD:
        ToggleRecord(record);
        break;
    case BTN_SNAPSHOT:
        CapturePicture(record);
        break;
    case BTN_AUDIO:
        ToggleSound(record);
        break;
    case BTN_ZOOM:
        ToggleRegionEnlarge(record);
        break;
    case BTN_CLOSE:
        CloseWindow(record);
        break;
    default:
        break;
    }
}

// ---- Recording, closing, sound, snapshot ------------------------------------------------------------

void CLiveViewWidget::ToggleRecord(CPlayWndInfo* record)
{
    // ToggleLocalRecord returns 0 when the toggle took. On any other result the pane button is set
    // back from bLocalRecord, copied before the call. A result of -1 (no folder) or -2 (no disk
    // space) also shows a message; other non-zero codes only reset the button.
    const WndFacts wnd = ReadWnd(record);
    if (!wnd.exists)
        return;
    const int pane = record->nWndNo;
    const int r = CRealPlayHandle::GetInstance()->ToggleLocalRecord(WndCode(m_nPage, pane));
    if (r == 0)
        return;
    // Nothing records: the pane's toggle goes back to what the record says.
    SetRecordButton(pane, wnd.localRecord ? 1 : 0);
    if (r == -1)
        Message(Translate(TEXT_KEY("LiveView.The directory is not exist!")), false);
    else if (r == -2)
        Message(Translate(TEXT_KEY("LiveView.There is no enough disk space!")), false);
}

void CLiveViewWidget::CloseWindow(CPlayWndInfo* record)
{
    // A recording pane asks first, and Cancel keeps the stream open. The pane's mouse function and
    // mode are set to -1 whichever answer is given.
    const WndFacts wnd = ReadWnd(record);
    if (!wnd.exists)
        return;
    const int pane = record->nWndNo;
    bool close = true;
    if (wnd.localRecord)
        close =
            Message(Translate(TEXT_KEY("LiveView.This operation will stop local record,continue or not?")),
                    true) == 1;
    if (close)
        CRealPlayHandle::GetInstance()->CloseLiveView(WndCode(m_nPage, pane), 1);
    m_pPaneron->SetFunctionParam(pane, -1);
    SetMouseMode(record, -1);
}

void CLiveViewWidget::slot_closeAllWnd()
{
    // Closes every pane index by window code, whether open or not, with no question about running
    // recordings. Each pane's mouse function and mode go to -1.
    for (int pane = 0; pane < kPanes; ++pane) {
        CRealPlayHandle::GetInstance()->CloseLiveView(WndCode(m_nPage, pane), 1);
        m_pPaneron->SetFunctionParam(pane, -1);
        SetMouseMode(Record(pane), -1);
    }
}

void CLiveViewWidget::ToggleSound(CPlayWndInfo* record)
{
    // Sound needs a live pane. Turning it off stops all sound and clears both bSoundOn and bOpened
    // before the button is unchecked.
    const WndFacts wnd = ReadWnd(record);
    if (!wnd.live())
        return;
    CRealPlayHandle* handle = CRealPlayHandle::GetInstance();
    const int pane = record->nWndNo;
    if (wnd.soundOn) {
        handle->CloseLiveSound(*record);
        StopAllSound(*SdkRegistry::GetInstance());
        {
            const auto lock = CAppContext::LockWndStates();
            record->bSoundOn = 0;
            record->bOpened = 0;
        }
        m_pPaneron->SetBtnCheck(pane, BTN_AUDIO, false);
        FreshRtMonitor(pane);
        return;
    }
    // Any non-zero talk device id blocks opening sound.
    if (CAppContext::GetInstance()->lTalkDevID.load() != 0) {
        // A voice talk holds the sound: the toggle goes back off.
        m_pPaneron->SetBtnCheck(pane, BTN_AUDIO, false);
        FreshRtMonitor(pane);
        return;
    }
    // Order when turning sound on: all sound stops, bSoundOn is set, the stream sound opens,
    // bOpened is set, then the volume is queried. The lock is held only around the field writes,
    // never across the handle calls.
    StopAllSound(*SdkRegistry::GetInstance());
    {
        const auto lock = CAppContext::LockWndStates();
        record->bSoundOn = 1;
    }
    handle->OpenLiveSound(*record);
    {
        const auto lock = CAppContext::LockWndStates();
        record->bOpened = 1;
    }
    handle->QueryLiveVolume(*record);
    // Only one window of a page has sound.
    for (int other = 0; other < kPanes; ++other) {
        if (other == pane) {
            m_pPaneron->SetBtnCheck(pane, BTN_AUDIO, true);
            FreshRtMonitor(pane);
            continue;
        }
        // Only other panes whose state is 1 lose bSoundOn and have their audio button unchecked;
        // idle panes keep their fields. The lock is released before the button call.
        CPlayWndInfo* r = Record(other);
        bool wasLive = false;
        {
            const auto lock = CAppContext::LockWndStates();
            if (r && r->nState == 1) {
                r->bSoundOn = 0;
                wasLive = true;
            }
        }
        if (wasLive)
            m_pPaneron->SetBtnCheck(other, BTN_AUDIO, false);
    }
}

void CLiveViewWidget::slot_setDecVoice(int nWndIndex, int nVoice)
{
    // A volume change reaches the device only for a live pane whose sound is on; otherwise it is
    // dropped.
    CPlayWndInfo* record = Record(nWndIndex);
    const WndFacts wnd = ReadWnd(record);
    if (wnd.live() && wnd.soundOn)
        CRealPlayHandle::GetInstance()->SetLiveVolume(*record, nVoice);
}

QString CLiveViewWidget::MakeCapturePath(int pane, int* pictureType)
{
    // pictureType is written only once the pane is live and its device is found. On an empty
    // result the caller's value stays as it was.
    const WndFacts wnd = ReadWnd(Record(pane));
    if (!wnd.live())
        return QString();
    DeviceRef device(CDataManager::GetInstance()->GetDevice(wnd.devId));
    if (!device)
        return QString();
    CAppContext* ctx = CAppContext::GetInstance();
    const int format = ctx->nPictureType.load();
    if (pictureType)
        *pictureType = format;
    const QString folder = ctx->GetStorageFolders().picture;
    const QString path = SnapshotPath(folder, device->szDevName, sizeof device->szDevName, device->szDevIP,
                                      sizeof device->szDevIP, Translate(TEXT_KEY("LiveView.Channel")),
                                      wnd.channel, QDateTime::currentDateTime(), format);
    // The folder is created only for a non-empty path and only when it is missing. mkpath also
    // builds any folders in between.
    if (path.isEmpty())
        return path;
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return path;
}

void CLiveViewWidget::CapturePicture(CPlayWndInfo* record)
{
    // format starts at 0 but is overwritten whenever a path comes back. An empty path sends no
    // capture.
    if (!ReadWnd(record).live())
        return;
    const int pane = record->nWndNo;
    int format = 0;
    const QString path = MakeCapturePath(pane, &format);
    if (path.isEmpty())
        return;
    CRealPlayHandle::GetInstance()->CaptureLivePicture(WndCode(m_nPage, pane), path, format);
}

// ---- Mouse PTZ and region enlarge -------------------------------------------------------------------

void CLiveViewWidget::slot_MousePtz()
{
    // The panel's mouse-PTZ button acts on the page's active window, read from the shared context.
    ToggleMousePtz(CAppContext::GetInstance()->nActiveWnd[m_nPage].load());
}

void CLiveViewWidget::ToggleMousePtz(int pane)
{
    CPlayWndInfo* record = Record(pane);
    const WndFacts wnd = ReadWnd(record);
    // With no record, or with playStatus 0, the pane is not changed and the panel's mouse button
    // is flipped back.
    if (!wnd.exists || wnd.playStatus == 0) {
        if (m_pPTZwnd)
            m_pPTZwnd->ToggleMouseBtn();
        return;
    }
    // Modes as this file sets them: 0 none, 1 mouse PTZ, 2 region enlarge, -1 after a close. Any
    // mode other than 1 goes to 1, and 1 goes back to 0. Leaving mode 2 first posts the
    // (0,0)-(0,0) zoom rectangle and updates the zoom button.
    if (wnd.mouseMode != 1) {
        if (wnd.mouseMode == 2) {
            slot_RealRange(pane, QPoint(0, 0), QPoint(0, 0));
            m_pPaneron->setBtnCheck(pane, BTN_ZOOM);
        }
        m_pPaneron->SetFunctionParam(pane, 1);
        SetMouseMode(record, 1);
    } else {
        m_pPaneron->SetFunctionParam(pane, 0);
        SetMouseMode(record, 0);
    }
}

void CLiveViewWidget::slot_OnPTZSend(int nWndIndex, int nCommand, int nType)
{
    (void)nWndIndex; // the command goes to the page's active window
    // Directions that have no PTZ code (a negative result) are dropped.
    const int code = PtzCodeOfDirection(nCommand);
    if (code < 0)
        return;
    CRealPlayHandle::GetInstance()->SendPtzCommand(m_nPage, code, nType, 0);
}

void CLiveViewWidget::ToggleRegionEnlarge(CPlayWndInfo* record)
{
    // Needs a live pane. Mode 2 is the toggle's on state; any other mode turns it on, including
    // mouse PTZ (1), which it replaces.
    const WndFacts wnd = ReadWnd(record);
    if (!wnd.live())
        return;
    const int pane = record->nWndNo;
    if (wnd.mouseMode != 2) {
        m_pPaneron->SetFunctionParam(pane, 2);
        SetMouseMode(record, 2);
    } else {
        EndRegionEnlarge(pane);
    }
}

void CLiveViewWidget::EndRegionEnlarge(int pane)
{
    // The (0,0)-(0,0) rectangle is posted only for a live pane, but the function and mode reset to
    // 0 happen in every case.
    slot_RealRange(pane, QPoint(0, 0), QPoint(0, 0));
    m_pPaneron->SetFunctionParam(pane, 0);
    SetMouseMode(Record(pane), 0);
}

void CLiveViewWidget::PostRectangle(int id, int pane, QPoint first, QPoint second)
{
    // Both rectangle kinds carry channel, stream, pane widget pointer and device id in the same
    // slots. The zoom rectangle adds the on flag and puts the window code in param 8; the PTZ
    // rectangle puts the bare pane in 8 and the page in 10. Nothing is posted for a pane that is
    // not live.
    const WndFacts wnd = ReadWnd(Record(pane));
    if (!wnd.live())
        return;
    Inner_Msg_t msg{};
    msg.id = id;
    msg.kind = MSG_KIND_NOTIFY;
    msg.param[0] = wnd.channel;
    msg.param[1] = wnd.stream;
    msg.param[4] = reinterpret_cast<intptr_t>(wnd.pane);
    msg.param[6] = wnd.devId;
    if (id == MSG_RP_ZOOM_RECT) {
        msg.param[2] = ZoomOnFlag(first, second);
        msg.param[8] = WndCode(m_nPage, pane);
    } else {
        msg.param[8] = pane;
        msg.param[10] = m_nPage;
    }
    // Each point goes into its own text field, bounded by that field's size.
    PackPoint(first, msg.text1, sizeof msg.text1);
    PackPoint(second, msg.text2, sizeof msg.text2);
    PostLogicMsg(&msg);
}

void CLiveViewWidget::slot_RealRange(int nWndIndex, QPoint start, QPoint end)
{
    PostRectangle(MSG_RP_ZOOM_RECT, nWndIndex, start, end);
}

void CLiveViewWidget::slot_RectanglePoint(int nWndIndex, QPoint start, QPoint end)
{
    PostRectangle(MSG_RP_PTZ_RECT, nWndIndex, start, end);
}

// ---- Exchange, double click, remote mouse -----------------------------------------------------------

void CLiveViewWidget::slot_ExchangeDisplay(int nSrcWndIndex, int nDstWndIndex)
{
    CPlayWndInfo* source = Record(nSrcWndIndex);
    CPlayWndInfo* target = Record(nDstWndIndex);
    const WndFacts src = ReadWnd(source);
    const WndFacts dst = ReadWnd(target);
    CDataManager* mgr = CDataManager::GetInstance();
    // Describes one side for CanExchange. Device facts are filled only when the record exists and
    // the device is known. channelOpen needs both a found channel state and a non-zero bOpen.
    auto side = [mgr](const WndFacts& w) {
        ExchangeSide s;
        s.exists = w.exists;
        s.live = w.live();
        s.kind = w.kind;
        if (!w.exists)
            return s;
        DeviceRef device(mgr->GetDevice(w.devId));
        if (device) {
            s.deviceExists = true;
            s.fac = device->devcFac;
            CHANNEL_STATE state;
            s.channelOpen = mgr->GetChannelState(ChannelKey(w.devId, w.channel), &state) && state.bOpen != 0;
        }
        return s;
    };
    // Dropping a pane on itself does nothing.
    if (nSrcWndIndex == nDstWndIndex || !CanExchange(side(src), side(dst)))
        return;

    // The swap request carries the facts read before any pane state below is changed.
    Inner_Msg_t msg{};
    msg.id = MSG_RP_SWAP_WINDOWS;
    msg.kind = MSG_KIND_REQUEST;
    msg.param[0] = src.devId;
    msg.param[1] = dst.devId;
    msg.param[2] = src.channel;
    msg.param[3] = dst.channel;
    msg.param[4] = reinterpret_cast<intptr_t>(src.pane);
    msg.param[5] = reinterpret_cast<intptr_t>(dst.pane);
    msg.param[6] = WndCode(m_nPage, nSrcWndIndex);
    msg.param[7] = WndCode(m_nPage, nDstWndIndex);
    PostLogicMsg(&msg);

    // After posting, the page swaps its own pane state. Remote-mouse flags are swapped only when
    // they differ, then the record button checks are swapped. Next, both zoom buttons go off and
    // region enlarge ends on both panes, and only then do the displays trade places.
    const bool srcMouse = m_pPaneron->mousMsg(nSrcWndIndex);
    const bool dstMouse = m_pPaneron->mousMsg(nDstWndIndex);
    if (srcMouse != dstMouse) {
        m_pPaneron->setMousMsg(nSrcWndIndex, dstMouse);
        m_pPaneron->setMousMsg(nDstWndIndex, srcMouse);
    }
    const bool srcRecord = m_pPaneron->btncheck(nSrcWndIndex, BTN_LOCAL_RECORD);
    const bool dstRecord = m_pPaneron->btncheck(nDstWndIndex, BTN_LOCAL_RECORD);
    m_pPaneron->SetBtnCheck(nSrcWndIndex, BTN_LOCAL_RECORD, dstRecord);
    m_pPaneron->SetBtnCheck(nDstWndIndex, BTN_LOCAL_RECORD, srcRecord);
    m_pPaneron->SetBtnCheck(nSrcWndIndex, BTN_ZOOM, false);
    m_pPaneron->SetBtnCheck(nDstWndIndex, BTN_ZOOM, false);
    EndRegionEnlarge(nSrcWndIndex);
    EndRegionEnlarge(nDstWndIndex);
    m_pPaneron->ExchangeDisplay(nSrcWndIndex, nDstWndIndex);
}

void CLiveViewWidget::slot_DbClickWnd(int nWndIndex)
{
    // A double click on a remote-mouse pane is ignored here. Otherwise a running region enlarge
    // ends before the show mode is refreshed and the stream is switched.
    if (m_pPaneron->mousMsg(nWndIndex))
        return;
    if (ReadWnd(Record(nWndIndex)).mouseMode == 2) {
        m_pPaneron->setBtnCheck(nWndIndex, BTN_ZOOM);
        EndRegionEnlarge(nWndIndex);
    }
    RefreshShowMode();
    CRealPlayHandle::GetInstance()->SwitchLiveStream(WndCode(m_nPage, nWndIndex));
}

void CLiveViewWidget::slot_MouseMsg(int nMousType, int nDownUp, QPoint pt)
{
    CAppContext* ctx = CAppContext::GetInstance();
    // The active pane must fall inside this page's own split: with m_nSplit 4 only panes 0 to 3
    // send clicks, so pane 5 sends nothing. A zero width or height also drops the click; the
    // pane's size is sent along with the point.
    const int pane = ctx->nActiveWnd[m_nPage].load();
    if (pane < 0 || pane >= m_nSplit)
        return;
    int width = 0, height = 0;
    m_pPaneron->GetWindowRect(pane, width, height);
    if (width == 0 || height == 0)
        return;
    CRealPlayHandle::GetInstance()->SendMouseClick(WndCode(m_nPage, pane), nMousType, nDownUp, pt, width,
                                                   height);
}

// ---- Picture adjustment and saving the view ---------------------------------------------------------

void CLiveViewWidget::ShowImageAdjust(int pane)
{
    // The current live page is set, and the pane made active, even when no dialog exists.
    CAppContext::GetInstance()->nCurLivePage = m_nPage;
    // The sliders act on the active window of the page: the pane the menu was opened for becomes it.
    m_pPaneron->SetActiveWnd(pane);
    if (!m_pImageAdjust)
        return;
    // Centres the dialog on the primary screen: a 1920-wide screen and a 400-wide dialog give x =
    // 960 - 200 = 760. With no primary screen the dialog stays where it is. Its sliders are loaded
    // from the pane, then it runs modally.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        m_pImageAdjust->move(desk.width() / 2 - m_pImageAdjust->width() / 2,
                             desk.height() / 2 - m_pImageAdjust->height() / 2);
    }
    m_pImageAdjust->LoadWindowColor(pane);
    m_pImageAdjust->exec();
}

void CLiveViewWidget::SaveCurrentView()
{
    SaveLiveView(m_nPage, m_nSplit);
}
