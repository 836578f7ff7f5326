#pragma once
// One remote playback or one download of one device channel. The playback module keeps a session per
// device channel and drives it; the session calls the device's plug-in (NetSdkApi of the device's SDK
// family), feeds a playback's stream into the decode channel of its playback window (pool slot
// 75 + window) and tells its owner of progress, the end and failures through IPlaybackListener.
//
// Modes (PlayMode): 0 play by file, 1 play by time, 2 download by file, 3 download by time.
//
// Progress (event 3): per mille for play by file and for downloads, the decoder's picture time (time_t)
// for play by time, and 10000 once when the plug-in reports the end (position -1, or current = total).
// Nothing else completes a run: a playback whose pictures stop near the end is not taken as finished.
// A download that receives nothing for the stall time (30 s unless set otherwise) while not paused is
// reported failed (event 7, value 0) once. A download whose local file cannot be written is reported
// failed at once, with the system's error number as the value (ENOSPC for a full disk), when the
// plug-in says so (position kPositionFileFailed). A run whose login lost its link (LinkLost) is
// reported failed at once with the value kFailureLinkLost, playbacks too: nothing more will come.
//
// A finished download whose request asked for it is opened for the user with the desktop's default
// program (its own file) when the session is stopped.
//
// Threads:
// - The owner (the playback module's thread) calls every member; the session is not meant for two
//   owners at once.
// - The plug-in's receive thread calls the position and data callbacks; the session's watch thread runs
//   while a playback or download runs (started by a successful start, joined by Stop). The fields they
//   share with the owner are atomics; the rest is written only while neither runs (before the plug-in
//   call that starts the run, and after the plug-in call that stops it, which returns with no callback
//   running and none following).
// - OnPlaybackEvent arrives on the receive thread (positions, the end) or on the watch thread (progress,
//   failure). The listener must not call Stop, a start or a seek with restart from inside it (Stop waits
//   for the watch thread); it hands the event on (the playback module posts a message).
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "PlayRecords.h"

class CDecodeChannel;
class CMyThread;
class DecodeChannelPool;
class NetSdkApi;
class PlaybackSession;
class SdkRegistry;

class IPlaybackListener {
public:
    virtual ~IPlaybackListener() = default;
    // event: PLAYBACK_EVENT_PROGRESS or PLAYBACK_EVENT_FAILED. See the header for the threads.
    virtual int OnPlaybackEvent(int event, PlaybackSession* session, int value) = 0;
};

constexpr int PLAYBACK_EVENT_PROGRESS = 3;
constexpr int PLAYBACK_EVENT_FAILED = 7;
constexpr int PLAYBACK_PROGRESS_END = 10000;

enum PlayMode { PLAY_BY_FILE = 0, PLAY_BY_TIME = 1, DOWNLOAD_BY_FILE = 2, DOWNLOAD_BY_TIME = 3 };

class PlaybackSession {
public:
    static constexpr int kPlaybackSlotBase = 75; // decode-pool slot of playback window 0
    static constexpr int kPlaybackWindows = 9;
    static constexpr int kDefaultStallMs = 30000; // a download without news for this long has failed
    static constexpr int kMaxSaveNameBytes = 255; // the plug-in's buffer for the file name is 256 bytes
    static constexpr int kWatchPassMs = 5;
    // The position the plug-in reports when a download's local file cannot be written; its total is
    // then the system's error number. Nothing follows it.
    static constexpr int kPositionFileFailed = -2;
    // The value of the failure of a run whose device link was lost (LinkLost), told apart from a stalled
    // download's 0 and a file's error number: the device went offline.
    static constexpr int kFailureLinkLost = -1;

    // listener: not owned, outlives the session. registry and pool: the program's by default.
    explicit PlaybackSession(IPlaybackListener* listener, SdkRegistry* registry = nullptr,
                             DecodeChannelPool* pool = nullptr);
    // Stops what runs (as Stop).
    ~PlaybackSession();
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    // The download target: a path of this system in UTF-8, at most 255 bytes. False for a null, empty or
    // longer name, which is not kept (a later download then fails to start).
    bool SetSaveFileName(const char* utf8Path);
    QString SaveFileName() const;

    // Starts a playback (download false) or a download of the record's current file; by-span plays the
    // file by its time span; position in per mille of the file (playback only). The handle (> 0), 0 on
    // failure, -1 for an unknown device. A failed start leaves nothing open.
    int StartByFile(bool download, const Series_Play_Info_t* info, bool bySpan, unsigned position,
                    int reserved = 0);
    // Playback from the record's play-from time, or download of its span begin .. end.
    int StartByTime(bool download, const Time_Play_Info_t* info);

    // Without restart: the plug-in's seek (by file to the byte position of position per mille, by time
    // to the record's play-from time). With restart: Stop, then a new playback from there; true when it
    // started. False without a running playback.
    bool SeekByFile(unsigned position, const Series_Play_Info_t* info, bool restart);
    bool SeekByTime(int reserved, const Time_Play_Info_t* info, bool restart);

    // Pauses or resumes the run. A pause stops the window's decoder before the device is asked, so the
    // window is still at once (what the device sends until it pauses waits in the decoder's buffer), and
    // takes the decoder's pause back when the device refuses. False without a run or without the
    // window's decode channel, or when the device refuses (nothing changes then), or the decoder does.
    bool TogglePause();
    // The plug-in's playback control (1 faster, else slower, by value steps); false without a run.
    bool Control(int command, int value);
    // Ends what runs (watch thread first, then the plug-in, then the decode channel) and resets the
    // session. Always true.
    bool Stop();

    // The link of login loginHandle is lost: a run started on that login reports its failure (event 7,
    // value kFailureLinkLost) now, unless its end or a failure was reported already. Owner's thread.
    void LinkLost(int loginHandle);

    // Asked every 5 s by the playback module: 0 nothing new, 1 the playback's data stopped, 2 it came
    // back (or the stalled run ended). A download (its data is its position reports) answers 0; the first
    // check after a start never reports a stall.
    int CheckDataStall();

    // Tests and the module: the stall time of downloads, and how a finished download is opened (by
    // default QDesktopServices::openUrl, queued to the GUI thread). Set while nothing runs.
    void SetStallTimeoutMs(int ms) { m_stallMs = ms; }
    void SetFileOpener(std::function<void(const QString&)> opener) { m_opener = std::move(opener); }

    int Mode() const { return m_mode; }
    int PlayNo() const { return m_playNo; }
    int Handle() const { return m_handle.load(); }
    int DeviceId() const { return m_devId; }
    int Channel() const { return m_channel; }
    int Window() const { return m_window; }
    bool IsPaused() const { return m_paused.load(); }
    bool IsDownload() const { return m_download.load(); }
    // The last position the plug-in reported (seconds of a playback, bytes of a download).
    int Total() const { return m_total.load(); }
    int Current() const { return m_current.load(); }
    int DataCount() const { return m_dataCount.load(); }

private:
    static void OnPosition(int handle, int total, int current, void* user);
    static int OnData(int handle, int dataType, const unsigned char* data, int length, void* user);
    static int WatchLoop(void* self);

    void Position(int total, int current);
    int Data(int dataType, const unsigned char* data, int length);
    void WatchPass(int64_t nowMs);
    // The progress value of a playback for the watch; false when there is none to report.
    bool PlaybackProgress(int* value);
    // The picture time the decoder shows, as time_t; false when it has none.
    bool DecoderTime(uint32_t* time);
    void Raise(int event, int value);
    void ReportEnd();
    // Reports the run failed, once, unless its end was reported; value: the system's error number of a
    // local file that cannot be written, else 0.
    void ReportFailure(int value = 0);

    NetSdkApi* Api() const;
    CDecodeChannel* WindowChannel() const;
    // Takes the window's decode channel and opens it for a playback of family fac; null on failure
    // (then nothing stays open).
    CDecodeChannel* OpenWindowChannel(int window, QWidget* pane, void* nativeWindow, int fac);
    void CloseWindowChannel(CDecodeChannel* channel);
    // The common first steps of a start: stops a run, sets mode and request, looks the device up (its
    // family and login handle). 1 to go on, -1 unknown device, 0 no plug-in; the session is reset unless 1.
    int BeginRequest(bool download, int mode, int devId, int channel, int playNo, int* login);
    // Opens the playback window's decode channel and keeps window and span; null (session reset) on failure.
    CDecodeChannel* BeginWindow(int window, QWidget* pane, void* nativeWindow, uint32_t spanBegin,
                                uint32_t spanEnd);
    // Ends a start with the plug-in's handle: kept when > 0, else the channel (if any) closed and the
    // session reset. The start's result.
    int Settle(int handle, CDecodeChannel* channel);
    // The plug-in's download of file into the save name (see Series_Play_Info_t's nSaveIno): its
    // handle, or 0.
    int DownloadFile(NetSdkApi* api, int login, const VG_Record_File_Info& file,
                     const Series_Play_Info_t& info);
    // Clears what the callbacks write, before the plug-in call that starts a run.
    void PrepareRun();
    // Keeps the handle of a run that started, arms the stall test's grace and starts the watch thread.
    int Began(int handle);
    void StartWatch();
    void StopWatch();
    void Reset();
    static int64_t NowMs(); // steady clock

    IPlaybackListener* const m_listener;
    SdkRegistry* const m_registry;
    DecodeChannelPool* const m_pool;
    CMyThread* m_thread = nullptr;
    std::atomic<bool> m_stopWatch{false};
    std::function<void(const QString&)> m_opener;
    int m_stallMs = kDefaultStallMs;
    std::string m_saveName; // UTF-8

    // Written by the owner while no callback and no watch pass runs.
    int m_mode = PLAY_BY_FILE;
    int m_playNo = 0;
    std::atomic<bool> m_download{false};
    bool m_stopAsDownload = true;
    int m_devId = 0;
    int m_login = 0; // the device's login handle the run started on
    int m_channel = 0;
    int m_window = -1;
    int m_fac = 2;
    bool m_bySpan = false;
    uint32_t m_spanBegin = 0;
    uint32_t m_spanEnd = 0;
    bool m_openAfterDownload = false;

    std::atomic<int> m_handle{0};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_discardData{false}; // a by-file start drops what comes before its seek
    // Written by the callbacks, read by the watch and the owner.
    std::atomic<int> m_total{0};
    std::atomic<int> m_current{0};
    std::atomic<int> m_lastProgress{0};
    std::atomic<int64_t> m_lastDataMs{0}; // steady ms of the last news of the run (its start at first)
    std::atomic<int> m_dataCount{0};
    std::atomic<bool> m_endReported{false};
    std::atomic<bool> m_failReported{false};
    // Taken around every progress, end and failure report, so none follows the end or a failure.
    std::mutex m_reportMutex;
    // The watch's own.
    int64_t m_lastReportSec = -1;
    // The stall test's: the module's stall thread asks while the owner may start or stop a run.
    std::mutex m_stallMutex; // guards the three fields below
    bool m_stalled = false;
    bool m_grace = false;
    int m_countSeen = 0;
};
