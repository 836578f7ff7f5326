// What the playback page does when the operator works a playback window: the pane and tool-bar buttons,
// the sliders, region zoom, the pane menu, and the names of snapshots and recordings.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <cstring>

#include "CAppContext.h"
#include "CDecodeChannel.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CPaneron.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "DecodeChannelPool.h"
#include "FileChooser.h"
#include "LiveRules.h"
#include "MakeFolder.h"
#include "OwnFiles.h"
#include "PlayWndDeviceName.h"
#include "PlaybackPageRules.h"
#include "PlaybackWndFacts.h"
#include "ResultTexts.h"
#include "TextKey.h"
#include "VideoPaneRules.h"

namespace {

// What the operator reads of a recording's stop: the file kept, named as the live page names it (a
// notice of kind 1, with the button that opens its folder), or why there is none (kind 0).
QString RecordingStopText(const CPlaybackHandle::RecordingStop& stop, int* kind)
{
    using Outcome = CPlaybackHandle::RecordingStop::Outcome;
    *kind = 0;
    // An outcome that matches none of the three cases also ends at the error text below, with kind
    // left at 0.
    switch (stop.outcome) {
    case Outcome::Kept:
        *kind = 1;
        return stop.kept;
    case Outcome::NothingRecorded:
        // Nothing recorded gives one of two reasons, chosen by whether the window was paused; both
        // notices keep kind 0.
        return stop.paused ? Translate(TEXT_KEY("PlayBack.Nothing was recorded: the window was paused."))
                           : Translate(TEXT_KEY("PlayBack.Nothing was recorded: no picture reached the "
                                                "recording."));
    case Outcome::Failed:
        break;
    }
    // Failed breaks out to here: a nonzero error number is told through strerror, and zero gives
    // the text without a reason.
    return stop.error != 0 ? Translate(TEXT_KEY("PlayBack.The recording could not be kept (%1)."))
                                 .arg(QString::fromLocal8Bit(std::strerror(stop.error)))
                           : Translate(TEXT_KEY("PlayBack.The recording could not be kept."));
}

} // namespace

using namespace PlaybackPageRules;

namespace {

// Every action below goes through this one playback handle instance.
CPlaybackHandle* Handle()
{
    return CPlaybackHandle::GetInstance();
}

// The mode is written under the window-state lock; 2 is the mode ToggleZoom sets for region zoom,
// and 0 leaves it.
void SetMouseMode(CPlayWndInfo* ws, int mode)
{
    const auto lock = CAppContext::LockWndStates();
    ws->nMouseMode = mode;
}

// Read under the window-state lock, after PlayFast or PlaySlow has run, so the emitted speed is
// the one the change left.
int RecordSpeed(const CPlayWndInfo* ws)
{
    const auto lock = CAppContext::LockWndStates();
    return ws->nSpeed;
}

} // namespace

void CPlayBackWidget::slot_BtnClicked(int wnd, Btn_type_EX button)
{
    // Split buttons change the pane count before any window record is read; SplitOfButton gives 0
    // for every other button.
    if (const int split = SplitOfButton(button)) {
        m_pPaneron->SetShowWndNo(split);
        emit sig_ShowwndNo(split);
        return;
    }
    CPlayWndInfo* ws = Record(wnd);
    const WndFacts f = ReadWnd(ws);
    // A pane with no record, or an idle one, is reset first; an idle pane still goes on to zoom or
    // open a file, and one with no record stops here.
    if (!f.exists || f.state == kStateIdle)
        ResetPane(wnd);
    if (!f.exists)
        return;
    if (button == BTN_ZOOM) {
        ToggleZoom(wnd);
        return;
    }
    // In synchronous time play, play, stop, speed and the slider act on every window at once.
    const bool sync = Handle()->IsSynchronousTimePlay();
    if (button == BTN_OPEN_FILE) {
        // Opening a file is refused while several windows play in step; the operator is told to
        // close that first.
        if (sync) {
            emit sig_Messagebox(
                Translate(TEXT_KEY("PlayBack.Multiplaying now,please first close multiplay!")));
            return;
        }
        // A recording to open, from the recordings folder (without one where every chooser starts).
        FileChooserRequest request;
        request.kind = FileChooserRequest::OpenFile;
        request.caption = Translate(TEXT_KEY("PlayBack.Select Files"));
        request.startPath = CAppContext::GetInstance()->GetStorageFolders().handleRecord;
        request.filter = Translate(TEXT_KEY("PlayBack.Records (*.dav *.h264 *.264 *.h265 *.265 *.avi)"));
        const QString path = ChooseFile(this, request);
        // An empty path means the chooser was cancelled, so nothing is played.
        if (!path.isEmpty())
            PlayLocalPath(wnd, path);
        return;
    }
    // The buttons below need a window that is playing, remotely or from a local file.
    if (f.state != kStateRemote && f.state != kStateLocal)
        return;
    // ActionTarget picks the window that stop, close and the speed calls go to, from the pane's
    // linked window and its owner.
    const int target = ActionTarget(wnd, f.linked, f.linkOwner);
    switch (button) {
    case BTN_PLAY_PAUSE:
        if (!sync) {
            // The single window's button is set from the status read before the toggle, while the
            // synchronous loop reads each window after its toggle, hence the opposite tests.
            SetWndBtnState(wnd, BTN_PLAY_PAUSE, f.playStatus == 1 ? 1 : 0);
            Handle()->PauseOrResume(wnd);
        } else {
            for (int i = 0; i < kWindows; ++i) {
                Handle()->PauseOrResume(i);
                const WndFacts other = ReadWnd(Record(i));
                if (other.exists && other.state != kStateIdle)
                    SetWndBtnState(i, BTN_PLAY_PAUSE, other.playStatus != 1 ? 1 : 0);
            }
        }
        break;
    case BTN_STOP:
        // Stop in synchronous play stops all windows and resets each one's buttons; otherwise it
        // falls through and acts like close.
        if (sync) {
            Handle()->StopAll();
            for (int i = 0; i < kWindows; ++i)
                ResetWndBtnStatus(i);
            break;
        }
        [[fallthrough]];
    case BTN_CLOSE:
        Handle()->StopWindow(target);
        ResetWndBtnStatus(wnd);
        // Both the clicked pane and its linked pane lose their button states.
        ResetWndBtnStatus(f.linked);
        break;
    case BTN_FAST:
    case BTN_SLOW: {
        const bool faster = button == BTN_FAST;
        // change is true only when the handle accepted the speed step, and only then is a speed
        // reported.
        const auto change = [&](int w) { return faster ? Handle()->PlayFast(w) : Handle()->PlaySlow(w); };
        if (!sync) {
            if (change(target)) {
                // The speed is read from the clicked window's record and sent to it and to its
                // linked pane, if there is one.
                const int speed = RecordSpeed(ws);
                emit sig_SetSpeedInfo(wnd, speed);
                if (f.linked >= 0)
                    emit sig_SetSpeedInfo(f.linked, speed);
            }
        } else {
            // Each window whose speed changed reports its own speed.
            for (int i = 0; i < kWindows; ++i)
                if (change(i))
                    if (CPlayWndInfo* other = Record(i))
                        emit sig_SetSpeedInfo(i, RecordSpeed(other));
        }
        break;
    }
    case BTN_SNAPSHOT: {
        const int format = CAppContext::GetInstance()->nPictureType.load();
        QString path;
        int error = 0;
        QString text;
        // Both the name and the capture can set error; when either fails with error 0, text stays
        // empty and no notice is shown.
        if (MakeFileName(kSnapshot, wnd, path, format, &error) &&
            Handle()->CapturePicture(wnd, path, format, &error))
            text = Translate(TEXT_KEY("PlayBack.Save Picture Successful!"));
        else if (error != 0) // the disk did not take the picture (a full disk, no folder): say why
            text = SnapshotNotWrittenText(error);
        if (text.isEmpty())
            break;
        // A page hook, when set, takes the notice in place of the dialog.
        if (PageHooks().hint) {
            PageHooks().hint(text);
        } else {
            CHintDialog::Notify(this, text, 0); // snapshots in a row: one notice
        }
        break;
    }
    case BTN_LOCAL_RECORD:
        if (f.localRecord) {
            // The recording is stopped first; then the flag is cleared under the lock, the toggle
            // is set off and the stop's outcome is told.
            const CPlaybackHandle::RecordingStop stop = Handle()->StopLocalRecord(wnd);
            {
                const auto lock = CAppContext::LockWndStates();
                ws->bLocalRecord = 0;
            }
            SetWndBtnState(wnd, BTN_LOCAL_RECORD, 0);
            int kind = 0;
            const QString text = RecordingStopText(stop, &kind);
            if (PageHooks().hint)
                PageHooks().hint(text);
            else
                CHintDialog::Notify(this, text, kind);
        } else {
            const int format = CAppContext::GetInstance()->nRecordType.load();
            QString path;
            int folderError = 0;
            int fileError = 0;
            // The folder and the file report their errors apart, so a folder that could not be
            // made is told before a file that could not be made.
            if (MakeFileName(kRecording, wnd, path, format, &folderError) &&
                Handle()->SetLocalRecord(wnd, path, format, true, &fileError)) {
                {
                    const auto lock = CAppContext::LockWndStates();
                    ws->bLocalRecord = 1;
                }
                SetWndBtnState(wnd, BTN_LOCAL_RECORD, 1);
            } else {
                // Nothing records: the toggle stays off, and a folder the disk would not make is
                // told as the live page tells it.
                SetWndBtnState(wnd, BTN_LOCAL_RECORD, 0);
                if (folderError != 0)
                    Message(Translate(TEXT_KEY("LiveView.The directory is not exist!")));
                else if (fileError != 0) // no file can be made there (a folder not writable): say why
                    Message(RecordingNotMadeText(fileError));
            }
        }
        break;
    case BTN_AUDIO: {
        // The new sound state is the opposite of what was read before the click.
        const bool on = !f.soundOn;
        Handle()->EnableSound(wnd, on);
        SetWndBtnState(wnd, BTN_AUDIO, on ? 1 : 0);
        // The record is read again, and the volume slider is set only if sound really came on.
        if (ReadWnd(ws).soundOn)
            m_pPaneron->SetVoiceValue(wnd, Handle()->GetVolume(wnd));
        break;
    }
    default:
        break;
    }
}

void CPlayBackWidget::ToggleZoom(int wnd)
{
    CPlayWndInfo* ws = Record(wnd);
    if (!ws)
        return;
    // Entering zoom sets the pane's function and the window's mode to 2; leaving clears the zoom
    // range with zero points before both go back to 0.
    if (ReadWnd(ws).mouseMode != 2) {
        m_pPaneron->SetFunctionParam(wnd, 2);
        SetMouseMode(ws, 2);
    } else {
        slot_PlaybackRange(wnd, QPoint(0, 0), QPoint(0, 0));
        m_pPaneron->SetFunctionParam(wnd, 0);
        SetMouseMode(ws, 0);
    }
}

void CPlayBackWidget::slot_SliderMoved(int wnd, int value)
{
    if (!Handle()->IsSynchronousTimePlay()) {
        Handle()->SetPlayPos(wnd, value);
        return;
    }
    // In synchronous play the same slider value is the position of every window.
    for (int i = 0; i < kWindows; ++i)
        Handle()->SetPlayPos(i, value);
}

void CPlayBackWidget::slot_VoiceChange(int wnd, int level)
{
    Handle()->SetVolume(wnd, level);
}

void CPlayBackWidget::slot_RectanglePoint(int wnd, QPoint start, QPoint end)
{
    Handle()->DrawRectangle(wnd, start, end);
}

// Zero start and end points are what ToggleZoom and a double click pass to drop the zoom.
void CPlayBackWidget::slot_PlaybackRange(int wnd, QPoint start, QPoint end)
{
    Handle()->SetZoomRange(wnd, start, end);
}

void CPlayBackWidget::slot_DbClickWnd(int wnd)
{
    CPlayWndInfo* ws = Record(wnd);
    // A double click does something only while the window is in zoom mode 2; it then does what
    // leaving zoom in ToggleZoom does, and also sets the zoom button's check.
    if (!ws || ReadWnd(ws).mouseMode != 2)
        return;
    m_pPaneron->setBtnCheck(wnd, BTN_ZOOM);
    slot_PlaybackRange(wnd, QPoint(0, 0), QPoint(0, 0));
    m_pPaneron->SetFunctionParam(wnd, 0);
    SetMouseMode(ws, 0);
}

// ---- The pane menu ------------------------------------------------------------------------------------

void CPlayBackWidget::slot_OnRBtnWnd(int wnd)
{
    const WndFacts f = ReadWnd(Record(wnd));
    // The decoder family is read only for a busy pane, from the channel at kSlotBase plus the
    // window; with no channel it stays 0.
    const bool busy = f.exists && f.state != kStateIdle;
    int family = 0;
    if (busy) {
        CDecodeChannel* channel =
            DecodeChannelPool::GetInstance()->GetChannel(CPlaybackHandle::kSlotBase + wnd);
        family = channel ? channel->DecodeType() : 0;
    }
    QMenu menu(this);
    // The pane's current scale is the one the scale submenu marks as checked.
    const int scale = int(m_pPaneron->getScaseType(wnd));
    for (const MenuEntry& e : PaneMenuEntries(busy, family, f.mouseMode, m_pPaneron->IsFull())) {
        if (e.kind == MenuEntry::kScaleMenu) {
            QMenu* sub = menu.addMenu(Translate(e.key));
            for (const VideoPaneRules::ScaleItem& item : VideoPaneRules::ScaleItems()) {
                QAction* a =
                    sub->addAction(item.translated ? Translate(item.text) : QString::fromLatin1(item.text));
                a->setCheckable(true);
                a->setChecked(item.scale == scale);
                // Each scale item carries the menu id MenuIdOfScale gives, which
                // slot_OnMenuTriggered turns back into a scale.
                a->setData(VideoPaneRules::MenuIdOfScale(item.scale));
            }
            connect(sub, &QMenu::triggered, this, &CPlayBackWidget::slot_OnMenuTriggered);
            continue;
        }
        QAction* a = menu.addAction(Translate(e.key));
        a->setCheckable(e.checkable);
        a->setChecked(e.checked);
        a->setData(e.id);
    }
    // The submenu's actions reach the slot through the submenu; the menu's own through its result.
    QAction* chosen = PageHooks().runMenu ? PageHooks().runMenu(&menu) : menu.exec(QCursor::pos());
    // Without the parent check, a scale picked in the submenu would reach slot_OnMenuTriggered
    // twice: once from the submenu's signal and once here.
    if (chosen && chosen->parent() == &menu)
        slot_OnMenuTriggered(chosen);
}

void CPlayBackWidget::slot_OnMenuTriggered(QAction* action)
{
    if (!action)
        return;
    // The choice acts on the active playback window from the app context, not on a window passed
    // with the menu.
    const int active = CAppContext::GetInstance()->nPlaybackWnd.load();
    const int id = action->data().toInt();
    const WndFacts f = ReadWnd(Record(active));
    if (id == kMenuRegionEnlarge) {
        if (f.exists && f.state != kStateIdle) {
            m_pPaneron->setBtnCheck(active, BTN_ZOOM);
            ToggleZoom(active);
        }
    } else if (id == kMenuFullScreen) {
        m_pPaneron->ChangeFull(true);
    } else if (id == kMenuQuitFullScreen) {
        m_pPaneron->ChangeFull(false);
    } else if (const int scale = VideoPaneRules::ScaleOfMenuId(id); scale >= 0) {
        m_pPaneron->setScaseType(WndScase(scale), active);
    }
}

// ---- File names ---------------------------------------------------------------------------------------

bool CPlayBackWidget::MakeFileName(int kind, int wnd, QString& path, int format, int* folderError)
{
    // The error is cleared first, so callers read 0 after any failure that is not a folder
    // failure.
    if (folderError)
        *folderError = 0;
    CPlayWndInfo* ws = Record(wnd);
    // Only snapshots and recordings get names; an unknown kind or a missing record fails.
    if (!ws || (kind != kSnapshot && kind != kRecording))
        return false;
    FileNameFacts facts;
    facts.kind = kind;
    facts.window = wnd;
    facts.format = format;
    facts.time = QDateTime::currentDateTime();
    const WndFacts f = ReadWnd(ws);
    facts.state = f.state;
    {
        const auto lock = CAppContext::LockWndStates();
        // The channel is read under the window-state lock.
        facts.channel = ws->nChannel;
    }
    // A remote play needs its device's name; without one there is no file name.
    if (f.state == kStateRemote && !GetPlayWndDeviceName(*ws, &facts.device))
        return false;
    // A recording of a play by file starts with the family key the decoder choice reads back: the
    // device's family for a remote play, the decoder's for a local file.
    Series_Play_Info_t request;
    // Only recordings look up the file play that window playNo stands for; snapshots never set
    // byFile.
    if (kind == kRecording && CPlaybackStore::GetInstance()->FindFilePlayInfo(f.playNo, &request)) {
        facts.byFile = true;
        facts.family = f.state == kStateRemote ? ReadDeviceFacts(request.nDevId).fac : request.nDecodeType;
    }
    const QString name = PlaybackFileName(facts);
    // An empty name from PlaybackFileName, or an empty folder below, fails with folderError still
    // 0.
    if (name.isEmpty())
        return false;
    const StorageFolders folders = CAppContext::GetInstance()->GetStorageFolders();
    const QString folder = kind == kSnapshot ? folders.picture : folders.handleRecord;
    if (folder.isEmpty())
        return false;
    // MakeFolder gives a nonzero error when the folder cannot be made; only this failure sets
    // folderError.
    if (const int error = MakeFolder(folder)) {
        if (folderError)
            *folderError = error;
        return false;
    }
    path = QDir(folder).filePath(name);
    if (kind == kRecording) {
        // A name taken already (a recording begun in the same second) gives the next numbered one; a
        // snapshot's name is chosen as it is written (CDecodeChannel::CatchPic).
        path = QFile::decodeName(
            QByteArray::fromStdString(ownfiles::FirstFreeName(QFile::encodeName(path).toStdString())));
        // An empty result means no free name was found, and the recording does not start.
        if (path.isEmpty())
            return false;
    }
    return true;
}
