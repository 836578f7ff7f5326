#pragma once
// The rules of the playback page that need no widget: the pane count of a play by time, the split
// buttons, when a file play's progress moves the slider, which window a button acts on, the tool-bar
// view of the active window, the names of snapshots and recordings taken from a playback window, the
// pane menu's entries, and how a chosen local file is opened. Plain functions of their arguments;
// reentrant.
#include <QDateTime>
#include <QString>
#include <vector>

#include "PaneronTypes.h"

namespace PlaybackPageRules {

constexpr int kWindows = 9;
// The window states of a playback window's record (CPlayWndInfo::nState).
constexpr int kStateIdle = 0;
constexpr int kStateRemote = 2;
constexpr int kStateLocal = 3;
// A file play's progress value that marks the end of the current file.
constexpr int kFileEnd = 10000;
// After a seek request, progress reports of the old position keep coming for about this long.
constexpr int kSeekQuietSeconds = 2;

// ---- Split ---------------------------------------------------------------------------------------------
// Panes shown for a play by time of n channels: 1 for one channel (several false), else n raised to the
// next split (2, 3 -> 4; 5 -> 6; 7 -> 8; 4, 6, 8, 9 stay). 0 for n <= 0.
int TimePlaySplit(int channels, bool several);
// The pane count of split buttons 18..22 (1, 4, 6, 8, 9); 0 for any other button.
int SplitOfButton(Btn_type_EX button);

// ---- Progress -------------------------------------------------------------------------------------------
// A file play's progress moves the slider of the active window only: not while a seek is pending, and
// not within kSeekQuietSeconds after the window's last seek (seekStamp, seconds since 1970; 0 none).
bool ShowsFileProgress(bool active, bool seekPending, int seekStamp, qint64 now);

// ---- Targets -------------------------------------------------------------------------------------------
// The window that stop, close, fast and slow act on: the linked window (linked >= 0) unless the clicked
// record carries the stream itself.
int ActionTarget(int window, int linked, bool linkOwner);

// ---- Tool-bar view ---------------------------------------------------------------------------------------
// What the tool bar shows for the active window: the 24-hour time line (view 1) or the file slider
// (view 0), and whether the results dialog plays from the local index.
struct ViewChoice {
    int view = 1;
    bool localSource = false;
};
// hasRecord false: no record for the active window.
ViewChoice ChooseView(bool hasRecord, int state, bool byTime, bool deviceMode);

// ---- File names ---------------------------------------------------------------------------------------
enum FileKind { kSnapshot = 1, kRecording = 2 };

// What a snapshot or recording name is made of.
struct FileNameFacts {
    int kind = kSnapshot;
    int state = kStateIdle; // the window's state; kStateLocal names by window only
    int window = 0;
    QString device; // the device's display name (its address when the name is empty), as stored
    int channel = 0;
    bool byFile = false; // the window's play has a play-by-file request (recordings start with family)
    int family = 0;      // that request's device family key
    int format = 0;      // snapshots: 0 JPEG, else BMP; recordings: 1 AVI, 2 MP4, else raw H.264
    QDateTime time;
};
// The file name (no folder): snapshots "WndNo_<w>CapTime_<t>.<ext>" of a local file, else
// "<device>_<channel + 1>_<w>CapTime_<t>.<ext>"; recordings "[<family>_]Local_WndNo_<w>_StartTime_<t>.<ext>"
// of a local file, else "[<family>_]Net_<device>_<channel + 1>_<w>_StartTime_<t>.<ext>", the family part
// only for a play by file. <t> is yyyyMMdd_hhmmss. The device name is made safe for one file name as the
// live view's recordings make it (no folder separators, "..", ":" or control characters; bounded).
// Empty for an unknown kind, or when a remote window's device name is empty after making it safe.
QString PlaybackFileName(const FileNameFacts& facts);
// The extension of a snapshot format (jpg for 0, else bmp) and of a recording format (avi for 1, mp4 for
// 2, else h264).
QString SnapshotExtension(int format);
QString RecordingExtension(int format);

// ---- Local files ----------------------------------------------------------------------------------------
// A chosen local path fits the request's 256-byte name field with its terminator.
bool FitsFileNameField(const QString& path);

// Device families whose decoder draws into the window itself: their pictures cannot be recorded from a
// playback window.
bool IsOwnWindowFamily(int family);

// ---- Pane menu ---------------------------------------------------------------------------------------
enum MenuId { kMenuRegionEnlarge = 3, kMenuFullScreen = 10, kMenuQuitFullScreen = 11 };
struct MenuEntry {
    enum Kind { kAction, kScaleMenu };
    Kind kind = kAction;
    int id = 0;
    const char* key = nullptr; // language key
    bool checkable = false;
    bool checked = false;
};
// The entries of a playback pane's menu: region enlarge for a busy window whose decoder family allows
// it (checked in zoom mode), the ratio submenu, and full screen or its end.
std::vector<MenuEntry> PaneMenuEntries(bool busy, int family, int mouseMode, bool fullScreen);

} // namespace PlaybackPageRules
