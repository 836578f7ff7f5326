#pragma once
// The GUI-side half of playback and download. The playback page calls it to query records, to play a
// device's recordings remotely by file or by time in one of the nine playback windows, to download
// them, to play local recording files, and for the picture operations of a window (pause, seek, speed,
// sound, volume, snapshot, local record, rectangles, zoom).
//
// Remote work: the request's record goes into CPlaybackStore under a fresh play number
// (CAppContext::NextRequestNumber), the window's state record (CAppContext::GetPlaybackWndState)
// takes the play, and a request (402..407) is posted (PostLogicMsg) to the playback module; the
// playback service (PlaybackService) hands the answers to 403 and 404 back to OnLogicMsgAck. The
// playback page, registered as LogicPort<IPlaybackPage>, receives tool-bar resets and download states. Local
// files and the picture operations go straight to the window's decode channel: playback window n (0..8)
// always uses decode-pool slot 75 + n. Without that channel an operation is skipped and answers false.
//
// Window states: idle (0) -> remote playback (2) by PlayByFile / PlayByTime, or -> local file (3) by
// PlayLocalFile; back to idle by StopWindow, a failed start answer or the end of the last local file.
// Play speed is in 1/1024 of normal, 128..8192. With a linked window (CPlayWndInfo::pLinked) the two
// share their play state; picture operations then use this window's decoder only when its
// bLinkOwner flag (own picture) is set, else the linked window's.
//
// Time bar: FillTimeBarColors colours the seconds of the shown day that the files of a record-query
// result cover, one 32-bit RGB value per second, by the tag in the file name ("[A]" alarm 1, "[D]" 2,
// "[R]" 3, "[M]" 4, "[I]" 5: the first "[" decides, when "]" follows two characters later), else by the
// entry's record type 0..5; any other type is painted grey, like the seconds without recording. Times
// are shown in local time.
//
// Threads: everything runs on the thread the handle lives on (the GUI thread). OnLogicMsgAck may be
// called from the main window's message-pump thread: it hands the answer to the handle's thread and
// returns. The decoder's end-of-file callback only hands the end to the handle's thread; the end is
// never handled on the decoder's own thread (stopping the decoder there would wait for itself). The
// window-state fields are read and written under CAppContext::LockWndStates(), never held across a
// decoder call. The running-play count and the synchronous flag are atomics for readers elsewhere.
#include <QDate>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Inner_Msg_t.h"
#include "PlayRecords.h"

class CDecodeChannel;
class CPlayWndInfo;
class ISyncTime;
class SyncPlayClock;
class DecodeChannelPool;
class QWidget;
class SdkRegistry;

class CPlaybackHandle : public QObject {
    Q_OBJECT

public:
    static constexpr int kSecondsPerDay = 86400;
    // The value of a second without recording (every byte 0x80: grey).
    static constexpr uint32_t kTimeBarGrey = 0x80808080u;
    static constexpr int kWindows = 9;
    static constexpr int kSlotBase = 75; // decode-pool slot of playback window 0
    static constexpr int kNormalSpeed = 1024;
    static constexpr int kMaxSpeed = 8192;
    static constexpr int kMinSpeed = 128;
    static constexpr int kVolumeStep = 6553; // decoder volume (0..65535) of one volume level (0..10)
    static constexpr int kMaxPathBytes = 255;

    // The program's handle on the program's decode pool and SDK registry, created on the first call
    // (GUI thread); DestroyInstance deletes it at shutdown, after StopAll.
    static CPlaybackHandle* GetInstance();
    static void DestroyInstance();

    // pool and registry must outlive the handle (tests give their own).
    CPlaybackHandle(DecodeChannelPool* pool, SdkRegistry* registry, QObject* parent = nullptr);
    // Stops the local files still playing (their decoders would call back into the handle).
    ~CPlaybackHandle() override;

    // ---- Remote playback and download ------------------------------------------------------------
    // Posts 402 for a condition the caller stored under queryNo; flag travels in param[6] for the
    // page's answer handler. The post's result (0 posted).
    int QueryRecord(int queryNo, bool flag);
    // Plays the record's current file in its window (nWnd). Writes the play number into *info. False
    // for a window outside 0..8 or a current file index outside the list.
    bool PlayByFile(Series_Play_Info_t* info);
    // Stops (stop true) or moves a play by file to another file: nextIndex -1 the following file,
    // else that index; localPlayNo, when not 0, is a stored local play started again when the module
    // has stopped (unless keepLocal). False when the number is unknown or its window shows another play.
    bool StopFilePlayback(int playNo, bool stop, int nextIndex = -1, int localPlayNo = 0,
                          bool keepLocal = false);
    // Plays the period of the record in its window; the window keeps the day's time-bar colours from a
    // stored query result of the channel. Writes the play number into *info. False for a window outside
    // 0..8. flag is handed over by the page and not used.
    bool PlayByTime(Time_Play_Info_t* info, bool flag = false);
    // As StopFilePlayback, for a play by time; one less running time play.
    bool StopTimePlayback(int playNo, int localPlayNo = 0, bool keepLocal = false);
    // Downloads into path (UTF-8, at most 255 bytes; false for a longer one). Write the play number
    // into *info; the download list learns the start's outcome through FlushDownLoadStatus.
    bool DownloadByFile(Series_Play_Info_t* info, const QString& path);
    bool DownloadByTime(Time_Play_Info_t* info, const QString& path);
    bool StopDownloadByFile(int playNo);
    bool StopDownloadByTime(int playNo);
    // PlayByTime for each record (numbers written back); sets synchronous time play: the windows share
    // one clock (SyncPlayClock), start together once each has its first picture and pause, change
    // speed and seek together. A window whose play ends alone (stopped, failed, its start refused)
    // leaves the clock; the synchronous play ends with StopAll or with the last of its windows.
    // Returns how many started.
    int PlayByTimeList(std::vector<Time_Play_Info_t>& list);
    // Restarts a play by time from info->tPlayFrom; with synchronous time play every window playing by
    // time moves there. True when a request was posted.
    bool SeekTimePlayback(const Time_Play_Info_t* info);

    // ---- Window operations (window 0..8) -------------------------------------------------------------
    // Seek to a position in per mille: remote, the module restarts there; local, the decoder jumps.
    bool SetPlayPos(int wnd, int permille);
    // Toggles pause; false when nothing plays or the decoder refuses (the play state stays then). A
    // pause of a remote play stills the window's decoder at once, before its request is posted.
    bool PauseOrResume(int wnd);
    // Doubles / halves the speed; false while paused, at the limit, or without a decoder channel.
    bool PlayFast(int wnd);
    bool PlaySlow(int wnd);
    // On: only for a playing window while no voice talk runs; every other sound stops first. Off
    // stops all sound. The decoder's answer when switching on, else false.
    bool EnableSound(int wnd, bool on);
    // Level 0..10 (clamped); the decoder's answer.
    bool SetVolume(int wnd, int level);
    // 1..10; 1 when the window plays nothing.
    int GetVolume(int wnd);
    // Stops whatever the window shows.
    void StopWindow(int wnd);
    // StopWindow for every window; ends synchronous time play.
    void StopAll();
    // Plays the record's current file (a local path) from disk in its window; with newNumber the
    // record gets a fresh play number and is stored. The decoder's start answer. The user's right to
    // play the files is judged here, for every road (FirstLocalFileRefused): with newNumber every file
    // of the record at once, else the current file; a refused file is not opened, false is returned and
    // its path goes to *refused (emptied otherwise) for the page's notice.
    bool PlayLocalFile(Series_Play_Info_t info, bool newNumber, QString* refused = nullptr);
    // Snapshot and local recording of the window's picture into path (UTF-8); the decoder's answer. A
    // snapshot that could not be written gives the system's error number in *error (0: no reason).
    // What the window makes is indexed (a picture at once, a recording when it is noted at its start and
    // when it stops) with the device channels of what the window plays (SourceChannels), so that it is
    // listed and judged as that channel's files are, whatever its name says; a file of a window whose
    // channel nothing tells is not indexed.
    bool CapturePicture(int wnd, const QString& path, int type, int* error = nullptr);
    // A recording that cannot start because its file cannot be made gives the system's reason in
    // *error (0: no reason). A stop (on false) is StopLocalRecord: true when a file was kept.
    bool SetLocalRecord(int wnd, const QString& path, int type, bool on, int* error = nullptr);
    // What became of a window's recording at its stop.
    struct RecordingStop {
        enum class Outcome {
            Kept,            // kept and indexed as `kept`
            NothingRecorded, // no picture reached the file (paused: the window was paused at the stop)
            Failed,          // the file could not be written or kept (error: the system's reason, or 0)
        };
        Outcome outcome = Outcome::Failed;
        QString kept;
        bool paused = false;
        int error = 0;
    };
    // Stops the window's recording: the file kept is judged and indexed, and the recording's note in
    // the index ends whatever the outcome (the recording is finished or discarded by then).
    RecordingStop StopLocalRecord(int wnd);
    // The decoder's rectangle and zoom on the window's pane; zoom is on when end x >= start x.
    bool DrawRectangle(int wnd, QPoint p1, QPoint p2);
    bool SetZoomRange(int wnd, QPoint start, QPoint end);

    // ---- Answers ------------------------------------------------------------------------------------
    // The answer to a registered 403 or 404 (other ids are ignored); any thread. Returns 0.
    int OnLogicMsgAck(const Inner_Msg_t& request, const Inner_Msg_t& response);
    // Nothing to do for any notification; returns 0.
    int OnLogicMsgNotify(const Inner_Msg_t& msg);

    int RunningTimePlays() const { return m_runningTimePlays.load(); }
    bool IsSynchronousTimePlay() const { return m_syncTimePlay.load(); }
    // The clock of the running synchronous play; null without one (tests, benchmarks).
    std::shared_ptr<SyncPlayClock> SyncClock() const { return m_syncClock; }
    // The time the clocks of synchronous plays started from now on read (null: the steady clock); not
    // owned, outlives those plays (tests).
    void SetSyncTime(const ISyncTime* time) { m_syncTime = time; }

    // ---- Rules (plain functions, for the tests) --------------------------------------------------
    struct SpeedRequest {
        int command; // 1 faster, 0 slower (param[2] of 407)
        int code;    // steps away from normal speed (param[7] of 407)
    };
    // The 407 request that sets this speed: 2048/4096/8192 -> (1, 1/2/3), 512/256/128 -> (0, 1/2/3),
    // 1024 -> (1, 0). False for any other value.
    static bool SpeedRequestFor(int speed, SpeedRequest* out);
    // The volume level 1..10 of a decoder volume 0..65535.
    static int VolumeLevel(int volume);

    // The record type a file of this name and entry type is coloured by.
    static int TimeBarType(const VG_Record_File_Info& entry);
    // The colour of a record type (grey for types outside 0..5).
    static uint32_t TimeBarColor(int recordType);
    // Colours colors[0 .. 86399] for the entries of result that touch the shown day: an entry from
    // start to end covers the seconds from its start's time of day (0 when it began on an earlier day)
    // up to, not including, its end's time of day (86399 when it ends on a later day). Later entries
    // overwrite earlier ones; entries ending before they start or outside the day are skipped. Returns
    // the number of entries of the result.
    static int FillTimeBarColors(uint32_t* colors, const VG_Record_Result_Info& result, QDate shownDay);

signals:
    // A window started playing (or its start was answered) while it is the page's active window.
    void sig_activeWnd(int wnd);

private:
    CPlayWndInfo* Wnd(int wnd) const;
    CDecodeChannel* Channel(int wnd) const;
    // The decoder for picture operations of a window (see the linked-window rule above).
    CDecodeChannel* PictureChannel(int wnd) const;
    // The device channels (device id, channel) of what the window's picture shows: a remote play's
    // channel, or the channels the local file is judged by (LocalFileChannels); empty when nothing tells.
    QList<QPair<int, int>> SourceChannels(int wnd) const;
    // Indexes the picture made from a window's picture under each of the channels, when it is a regular
    // file of this user (judged on the opened file).
    void IndexMadeFile(const QList<QPair<int, int>>& channels, bool picture, int recordType, uint32_t start,
                       uint32_t end, const QString& path);
    // Indexes a judged file of bytes bytes under each of the channels.
    void IndexFile(const QList<QPair<int, int>>& channels, bool picture, int recordType, uint32_t start,
                   uint32_t end, const QString& path, int64_t bytes);
    // A window's recording began (noted in the index with what identifies the file the decoder made),
    // or is stopped: the file the recorder kept is judged and indexed, and the note ends.
    void NoteRecording(int wnd, const QString& path, CDecodeChannel* channel);
    RecordingStop StopAndIndexRecording(int wnd, CDecodeChannel* channel);
    // The same, with the window's pane (in *pane), which the decoder draws rectangles and zooms on.
    CDecodeChannel* PictureChannel(int wnd, QWidget** pane) const;
    void Post(Inner_Msg_t* msg);
    // Posts the 404 of a remote play when its window (*shown) still shows it; false otherwise.
    bool PostStop(int playNo, int mode, int wnd, bool remove, int localPlayNo, bool keepLocal,
                  CPlayWndInfo** shown);
    bool ChangeSpeed(int wnd, bool faster);
    void OneLessTimePlay(); // never below 0
    // A window stopped alone leaves the synchronous play's clock; EndSyncClock takes the clock from
    // every window's channel.
    void LeaveSyncClock(int wnd);
    // The window's play by time has ended: it leaves the clock, and the synchronous play ends when no
    // window plays by time any more (never while PlayByTimeList starts its windows).
    void LeaveSyncPlay(int wnd);
    void EndSyncClock();
    // Window state of a play by file showing file index of the record.
    void ShowFile(CPlayWndInfo* ws, const VG_Record_File_Info& file);
    bool StartDownload(int playNo, int mode, const QByteArray& path);
    void AfterStart(int wnd);
    // Whether the window plays something other than playNo now: a stop answer that comes after the
    // window went on to a new play leaves its panes alone.
    bool ShowsAnotherPlay(int wnd, int playNo) const;
    void PlayLocalAgain(int localPlayNo);
    void HandleAck(const Inner_Msg_t& request, const Inner_Msg_t& response);
    void OpenAnswered(const Inner_Msg_t& request, const Inner_Msg_t& response);
    void CloseAnswered(const Inner_Msg_t& request);
    void LocalFileEnded(int wnd, unsigned generation);
    static void OnFileEnd(int port, void* user);

    DecodeChannelPool* const m_pool;
    SdkRegistry* const m_registry;
    std::atomic<int> m_runningTimePlays{0};
    std::atomic<bool> m_syncTimePlay{false};
    std::shared_ptr<SyncPlayClock> m_syncClock; // of the running synchronous play
    const ISyncTime* m_syncTime = nullptr;
    bool m_startingList = false; // PlayByTimeList is starting its windows
    // Raised each time a window's local file is stopped, so an end callback of that file that is still
    // on its way to the handle's thread is recognised as stale.
    std::atomic<unsigned> m_localGeneration[kWindows] = {};
    // The recording each window makes of its picture, from its start to its stop (GUI thread).
    struct RecordingNote {
        QList<QPair<int, int>> channels;
        QString path;
        uint32_t start = 0;
    };
    RecordingNote m_recordings[kWindows];
    // The index's record type of a manual snapshot (as the live view's, CRealPlayMdl::kCaptureLive).
    static constexpr int kManualSnapshotType = 14;

    static CPlaybackHandle* s_instance;
};
