#pragma once
// The GUI-side half of live view. The pages call the request operations to open and close channels
// in video windows, switch streams, log devices in and out, steer PTZ cameras, talk, record locally,
// take snapshots and set sound, colour and volume; each builds a message and posts it
// (PostLogicMsg), keeping the window-state records (CPlayWndInfo) and the channel states of the data
// manager up to date. The live service (LiveService) hands the answers to the handle's requests to
// OnLogicMsgAck and the live and login notifications to OnLogicMsgNotify; these update the same
// records and tell the pages what to show through the live service's emitters and the ports of the
// alarm-video dialog (IAlarmVideoWindow) and the e-map (IEmapAlarmView).
//
// An open for a device that is not logged in waits in the deferred table: its key travels in the
// login request's context, and the login answer re-issues the open (kinds 1 and 3 only).
//
// Threads: the request operations run on the GUI thread; OnLogicMsgAck and OnLogicMsgNotify run on
// the message-pump thread and call OpenLiveView, CloseChannelViews, NotifyDeviceDisconnected and the
// deferred table from there. No handler touches a widget. Locks: m_deferredMutex guards the deferred
// table (a leaf); every read-and-change of window-state records holds CAppContext::LockWndStates(),
// under which the data manager's table locks (channel states, recording flags, PTZ status), the
// deferred table and the live service's (queuing) emitters may be taken; a device record is read
// before that lock, never under it. GetInstance and DestroyInstance are guarded; DestroyInstance runs
// after the pump thread stopped. The program's recording index (CRecordIndex::GetInstance) exists
// before the pump starts (the main window creates it).
#include <QPoint>
#include <QString>
#include <functional>
#include <map>
#include <mutex>

#include "AtomicCounter.h"
#include "Inner_Msg_t.h"
#include "KeptRecording.h"
#include "LogicEnvironment.h"
#include "MsgPayloads.h"

class CPlayWndInfo;
class CRecordIndex;

class CRealPlayHandle {
public:
    // Manual recordings need more than this much free space on their volume.
    static constexpr uint32_t kRecordMinimumMiB = 1;
    // Capture kind of a manual snapshot (param[1] of 162).
    static constexpr int kCaptureManual = 14;
    // Recordings of this size or less hold no picture: they are deleted instead of indexed.
    static constexpr int64_t kEmptyRecordBytes = KeptRecording::kEmptyRecordBytes;

    // What the handle takes from outside, so that a test can give its own. Empty members mean the
    // program's: free space of the record folder's volume, the recording index, the recycler of the
    // manual-recording volume (wait: block until it ended), and the hand-over of a call to the GUI
    // thread (the application object's event queue).
    struct Hooks {
        FreeSpaceProbe freeSpace;
        CRecordIndex* index = nullptr;
        std::function<void(bool wait)> recycle;
        std::function<void(std::function<void()>)> runOnGui;
    };

    static CRealPlayHandle* GetInstance();
    static void DestroyInstance();
    // GUI thread, while no handler runs.
    void SetHooks(Hooks hooks);

    // ---- Requests (GUI thread) ---------------------------------------------------------------
    // Logging a device in or out changes it for every page and user of the client: both need the right
    // of the Devices page (UserRights::MayChange); without it nothing is sent, the refusal is
    // logged and false returned.
    bool LoginDevice(int devId);
    // Closes the device's windows and logs it out (after the close answer when windows were open),
    // then stops a talk with it.
    bool LogoutDevice(int devId);
    // For a device being deleted: the login handle and family travel with the message because the
    // record may be gone when the login module logs the device out.
    void CloseAndLogoutDevice(int devId, int loginHandle, int fac);
    // Opens the channel in the window of the code and kind; the four unnamed values are not used.
    // A window code without a record opens nothing. A channel the user may not preview
    // (UserRights::HasPreviewRight) is never opened, whichever road asks (the tree, a view, a tour,
    // the restored preview): the window's video closes and the window says the refusal.
    void OpenLiveView(int devId, int channel, int streamType, int wndCode, int kind, int = 0, int = 0,
                      int = 0, int = 0, int openParam = 0);
    void CloseLiveView(int wndCode, int kind);
    // A channel the user may not preview, asked for in the window of the code and kind (a live or an
    // alarm window): the window's video closes and, once the close is answered (after the answers of
    // earlier closes of the window, which reset its pane), the window says the refusal.
    void RefuseLiveView(int wndCode, int kind);
    void CloseChannelViews(int devId, int channel);
    void CloseAllLiveViews();
    // Resets every live and alarm window of the device and asks the live module to close its
    // streams (logging the device out afterwards with the flag): false when no window showed it.
    bool CloseDeviceWindows(int devId, bool logout);
    void SwitchLiveStream(int wndCode);
    void ChangeShowWnd(int count);
    void StartTalk(int devId, int audioFormat);
    void StopTalk(int devId);
    void NotifyDeviceDisconnected(int devId);
    void NotifyDeviceAdded(int devId);
    void NotifyDeviceDeleted(int devId);
    void NotifyDeviceModified(int devId);
    // Stops the window's manual recording, or starts one: 0, -1 no record folder, -2 no disk space
    // (after recycling old recordings when Storage/isCover allows it).
    int ToggleLocalRecord(int wndCode);
    void StartLocalRecord(const CPlayWndInfo& wnd);
    void StopLocalRecord(const CPlayWndInfo& wnd);
    void StopChannelRecord(int devId, int channel);
    // ToggleLocalRecord's checks for every playing live window that does not record; the first -1
    // or -2 ends the loop with that result.
    int StartAllLocalRecords();
    void StopAllLocalRecords();
    // Asks the live module to write a snapshot of the window to path (UTF-8; its folder is created).
    // False when the window does not play or the path does not fit the message's text field (a cut
    // path would name another file); the result arrives as notification 16.
    bool CaptureLivePicture(int wndCode, const QString& path, int pictureFormat);
    // param[1] of 163 is the window's sound flag: a window whose sound is on already does not ask the
    // device for its audio again.
    bool OpenLiveSound(const CPlayWndInfo& wnd);
    bool CloseLiveSound(const CPlayWndInfo& wnd);
    // For the active window of the current live page; false when it does not play.
    bool SetLiveColor(int brightness, int contrast, int saturation, int hue);
    bool QueryLiveColor(const CPlayWndInfo* wnd);
    bool SetLiveVolume(const CPlayWndInfo& wnd, int level);
    bool QueryLiveVolume(const CPlayWndInfo& wnd);
    // The one gate of every PTZ request on the user's behalf (pad, lens, presets, functions, cruises,
    // the window's mouse PTZ): whether the user may steer the channel's camera (UserRights::MaySteer,
    // which follows the channel's Preview right). A refusal is logged in one form ("refused to steer
    // channel N of device D: ...") and the operator reads it in one notice (the live page's "no right to
    // preview this channel"). The alarm linkage's preset call is the system's, not the user's, and does
    // not ask. GUI thread, without the window-state lock.
    bool MayDrivePtz(int devId, int channel);
    // A PTZ panel command for the active window of the page; nothing when MayDrivePtz refuses.
    void SendPtzCommand(int page, int command, int value, int speed);
    // A click in a window showing a device's own screen, scaled to the screen; a window without size
    // sends nothing.
    void SendMouseClick(int wndCode, int button1, int button2, QPoint point, int width, int height);

    // ---- Deferred messages (any thread) ------------------------------------------------------
    // Stores a copy under a new key (1 first) and returns the key.
    int PutDeferredMessage(Inner_Msg_t msg);
    // Copies out and removes the message of the key: 0, or -1 when there is none.
    int TakeDeferredMessage(int key, Inner_Msg_t* out);

    // ---- Answers and notifications (message-pump thread) -------------------------------------
    // Answers to 152-154, 156-159, 202, 272 and 352 with their registered request; always 0.
    int OnLogicMsgAck(const Inner_Msg_t& request, const Inner_Msg_t& answer);
    // Notifications 1, 3, 4, 6, 7, 8, 12, 13 and 16; 0, or -1 for an alarm link nobody holds.
    int OnLogicMsgNotify(const Inner_Msg_t& msg);

private:
    CRealPlayHandle() = default;

    void Post(Inner_Msg_t* msg);
    Inner_Msg_t OpenMessage(int devId, int channel, int streamType, int wndCode, int kind, int openParam,
                            const CPlayWndInfo* wnd) const;
    // 152 with a window's fields and what the window says once the answer has emptied it; the record
    // is reset after it.
    void PostCloseView(CPlayWndInfo* wnd, int wndCode,
                       CloseViewRequest::Notice notice = CloseViewRequest::kNoNotice);
    void PostLogout(int devId, int loginHandle, int fac);
    void PostDeviceNotice(int id, int devId);
    void PostStreamNotice(int id, const CPlayWndInfo& wnd, int param1);
    int CheckRecordSpace(const QString& folder);
    CRecordIndex* Index();
    // Icons of a channel in the trees.
    void ShowChannelClosed(int devId, int channel);
    void ShowChannelOpened(int devId, int channel, bool ipc);
    // Empties every live and alarm window that shows the channel and shows the text in it.
    void EndChannelWindows(int devId, int channel, const QString& text);

    void OnCloseViewAnswer(const Inner_Msg_t& request);
    void OnStopChannelAnswer(const Inner_Msg_t& request);
    void OnCloseDeviceAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer);
    void OnSwapWindowsAnswer(Inner_Msg_t answer);
    void OnRecordAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer);
    void OnSwitchStreamAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer);
    void OnLoginAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer);
    void ReopenDeferredView(const Inner_Msg_t& request);
    // The alarm pop-up's open that waited for its device's login, into the alarm pane it names.
    void OpenDeferredAlarmPane(Inner_Msg_t open);

    void OnLoginState(const Inner_Msg_t& msg);
    void OnOpenResult(const Inner_Msg_t& msg);
    int OnAlarmLink(const Inner_Msg_t& msg);
    void OnStreamStatus(const Inner_Msg_t& msg);
    void OnDataStall(const Inner_Msg_t& msg, bool stalled);
    void OnRecordState(const Inner_Msg_t& msg);
    void OnDiskLow();
    void OnFileWritten(const Inner_Msg_t& msg);

    std::map<int, Inner_Msg_t> m_deferred;
    std::mutex m_deferredMutex;
    AtomicCounter m_deferredKeys;
    Hooks m_hooks;
};
